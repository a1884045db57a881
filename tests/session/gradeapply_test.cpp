// Applying a new grade through the application layer across a year boundary: a company paying the
// month after, so that December's salary is paid in January of the next year and withheld by that
// year's table, whose figures differ from the file year's.

#include "core/calc/tax.h"
#include "session/insurance/gradeapply.h"
#include "session/periodsetup.h"
#include "tests/session/clicompany.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace orv;

namespace
{

// Periods 1..12 of 2026 paid on the 10th of the next month; employee K1 earns 230,000 (grade 19)
// and is raised to 300,000 from period 4, employee K2 stays.
void saveRaisedYear(const fixture::CliCompany &c)
{
    const auto premium = nlohmann::json::parse(
        c.cli("premium --grade 19 --ken 4.955 --kai 0.81 --nen 9.15 --year 2026 --month 1"));
    const std::string k19 = std::to_string(premium["KenhoRyo"].get<int>());
    for (int k = 1; k <= 12; ++k) {
        const std::string pay = k >= 4 ? "300000" : "230000";
        c.saveRun(
            2026, k,
            R"({"Kihon":{"Syamei":"翌月払商事","SikyuKbn":1,"Sikyubi":10,"Nissu":21,"Jikan":168,
                   "KenRitu":4.955,"KaiRitu":0.81,"NenRitu":9.15},"Syain":[
                   {"slot":1,"Simei":"昇給　一郎","UniqueKey":"K1","Keitai":1,"Chingin1":)" +
                pay + R"(,"Kenkou":true,"KenhoTokyu":19,"KenhoRyo":)" + k19 +
                R"(,"Tanjobi":19800401},
                   {"slot":2,"Simei":"据置　二郎","UniqueKey":"K2","Keitai":1,"Chingin1":230000,
                   "Kenkou":true,"KenhoTokyu":19,"KenhoRyo":)" +
                k19 +
                R"(,"Tanjobi":19800401}],
                   "Kintai":[{"slot":1,"SyukkinNissu":21},{"slot":2,"SyukkinNissu":21}]})");
    }
}

Session sessionOf(const fixture::CliCompany &c)
{
    Session s;
    s.loc.ProgDir = ORV_BIN_DIR "/";
    s.loc.BaseDir = c.base;
    s.loc.SysIni = c.base + "Orvane.ini";
    s.today = [] { return Date{2026, 12, 14}; };
    s.selectCompany("");
    s.loadOptions();
    return s;
}

} // namespace

TEST(GradeApply, DecemberPaidInJanuaryIsComputedWithThePayYearsTables)
{
    fixture::CliCompany c("grade");
    saveRaisedYear(c);
    const CompanyPlace place = c.place();
    const TableSet t2026 = loadYearTables(place, 2026), t2027 = loadYearTables(place, 2027);
    ASSERT_TRUE(t2026.grades() && t2026.salary() && t2027.salary());

    auto run = loadDeterminationRun(place.dataDir, 2026, *t2026.grades());
    ASSERT_TRUE(run) << run.message();
    auto plan = planGetsuhenGrades(**run, 2026, {"K1"});
    ASSERT_TRUE(plan) << plan.message();
    ASSERT_EQ(plan->changes.size(), 1u);
    const GradeChange &change = plan->changes[0];
    EXPECT_EQ(change.healthGrade, 22);
    ASSERT_GE(change.periods.size(), 2u);
    ASSERT_EQ(change.periods.back(), (GradePeriod{2026, 12, {}}));

    Session company = sessionOf(c);
    auto done = applyGradePlan(*plan, company);
    ASSERT_TRUE(done) << done.message();
    EXPECT_EQ(done->written, change.periods);

    // Every period of the change holds the new grade; November (paid in December) is withheld by
    // 2026's table, December (paid in January 2027) by 2027's, which gives another figure.
    for (const GradePeriod &p : change.periods) {
        const PayImage img = c.saved(2026, p.period);
        EXPECT_EQ(img.Syain[1].KenhoTokyu, 22) << p.text();
        EXPECT_EQ(img.Syain[2].KenhoTokyu, 19) << p.text();
    }
    const PayImage nov = c.saved(2026, 11), dec = c.saved(2026, 12);
    EXPECT_EQ(nov.Koujo[1].Syotoku, KyuyoZei(t2026, nov.Koujo[1].SyahoGo, kKou, 0, 0));
    const std::int64_t a = dec.Koujo[1].SyahoGo;
    ASSERT_NE(KyuyoZei(t2027, a, kKou, 0, 0), KyuyoZei(t2026, a, kKou, 0, 0))
        << "the two years' tables must differ at " << a << " for the case to show anything";
    EXPECT_EQ(dec.Koujo[1].Syotoku, KyuyoZei(t2027, a, kKou, 0, 0));
}
