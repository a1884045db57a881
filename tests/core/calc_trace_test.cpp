// The working of a calculation: every figure it records equals the figure the calculation of all
// slots stores, every figure it sets has a step, and tax steps name their table row.
#include "tests/core/calc_fixture.h"

#include "core/calc/tax.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace orv {
namespace {

// A stored figure by the name a step gives it; nullopt for a name without a field.
std::optional<std::int64_t> storedFigure(const PayImage &img, int a, const SlipItems &items,
                                         const std::string &item)
{
    if (item == "SasihikiSikyu")
        return SasihikiSikyu(img, a, items);
    for (int k = 1; k <= 22; ++k) {
        if (item == payFieldName(k))
            return payItem(img.Sikyu[a], k);
        if (item == deductFieldName(k))
            return deductItem(img.Koujo[a], k);
    }
    return std::nullopt;
}

class TraceTest : public BonusTest {
protected:
    // Thirty employees of every pay form with overtime, commuting of several cycles, fixed and
    // variable items, insurances joined or not, hand-entered items and both tax columns.
    void generateCompany(bool bonusPeriod)
    {
        useItem("固定手当１");
        useItem("普通残業手当");
        useItem("深夜残業手当");
        useItem("変動手当１");
        useItem("固定控除１");
        useItem("変動控除１");
        for (int a = 1; a <= 30; ++a) {
            const int keitai = 1 + a % 3;
            TSyainRec &s = employee(a, keitai, keitai == 1 ? 180000 + 7919 * a : keitai == 2 ? 8000 + 97 * a : 1000 + 13 * a);
            s.UniqueKey.set("key" + std::to_string(a));
            s.Chingin2 = 1300 + a;
            s.Chingin3 = 1600 + a;
            s.Yukyu = 7000;
            s.Kekkin = 9000;
            s.Chisou = 1500;
            s.Teate[0] = a % 4 ? 5000 : 0;
            s.Koujo[0] = 2000;
            s.Kenkou = a % 5 != 0;
            s.Kaigo = a % 3 == 0;
            s.NenHoken = a % 7 != 0;
            s.Koyou = a % 6 != 0;
            s.KenhoRyo = 9000 + 100 * a;
            s.KaigoRyo = 1500;
            s.KoseiRyo = 17000 + 100 * a;
            s.SienRyo = 300;
            s.Juumin = 8000;
            s.Juumin6 = 8600;
            s.Zeigaku = a % 9 == 0 ? kOtsu : kKou;
            s.Sinzoku = a % 10; // 8 and 9: beyond the seven columns
            s.NoSyoto = a == 29;
            s.SikUnit = 1 + a % 6;
            s.Koutuhi0 = a % 2 ? 12000 : 600;
            s.Koutuhi1 = a % 8 == 0 ? 3000 : 0;
            TKintaiRec &t = img->Kintai[a];
            t.SyukkinNissu = 18 + a % 4;
            t.YukyuNissu = a % 3;
            t.JitudoJikan = 120.5 + a;
            t.ZangyoJikan = 0.25 * a;
            t.SinyaJikan = a % 4 * 1.5;
            t.KekkinNissu = a % 11 == 0 ? 2 : 0;
            t.ChisouJikan = a % 7 == 0 ? 1.75 : 0;
            img->Sikyu[a].Hendo[0] = 1000 * (a % 3);
            img->Koujo[a].HendoKoujo[0] = 500 * (a % 2);
            if (bonusPeriod)
                img->Sikyu[a].Kihonkyu = 200000 + 31337 * a;
        }
        // Items entered by hand keep their amounts.
        img->Sikyu[3].Manual[6] = true; // Zangyo
        img->Sikyu[3].Zangyo = 12345;
        img->Koujo[5].Manual[7] = true; // Syotoku
        img->Koujo[5].Syotoku = 4321;
        // An employee with a salary far beyond the table's rows.
        img->Syain[30].Keitai = 1;
        img->Syain[30].Chingin1 = 2400000;
    }

    // Traces every slot in use and compares each step with the figures of a run over all slots.
    void compareWithRun(const char *what, const std::set<std::string> &required)
    {
        SCOPED_TRACE(what);
        auto stored = std::make_unique<PayImage>(*img);
        const ZenKeisanResult run = ZenKeisan(*stored, ctx());
        ASSERT_TRUE(run.errors.empty()) << run.errors.front();
        int traced = 0;
        for (int a = 1; a <= kSlots; ++a) {
            if (!SlotInUse(*img, a))
                continue;
            SCOPED_TRACE("slot " + std::to_string(a));
            auto work = std::make_unique<PayImage>(*img);
            CalcTrace trace;
            CalcContext c = ctx();
            c.trace = &trace;
            if (img->isBonus())
                ASSERT_TRUE(SyoyoKeisan(*work, a, c));
            else
                ASSERT_TRUE(KyuyoKeisan(*work, a, c));
            std::set<std::string> seen;
            for (const TraceStep &s : trace.steps()) {
                seen.insert(s.item);
                EXPECT_FALSE(s.rule.empty()) << s.item;
                if (s.item == "Proposed") {
                    const auto at = std::find(run.exceptionSlots.begin(), run.exceptionSlots.end(), a);
                    ASSERT_NE(at, run.exceptionSlots.end());
                    EXPECT_EQ(s.value, run.proposed[static_cast<std::size_t>(at - run.exceptionSlots.begin())]);
                    continue;
                }
                auto figure = storedFigure(*stored, a, items, s.item);
                ASSERT_TRUE(figure) << s.item;
                EXPECT_EQ(s.value, *figure) << s.item << ": " << traceStepText(s);
            }
            for (const std::string &name : required)
                EXPECT_TRUE(seen.count(name)) << "no step for " << name;
            ++traced;
        }
        EXPECT_EQ(traced, 30);
    }
};

const std::set<std::string> kSalaryFigures = {
    "Kihonkyu",  "Yakuin",     "Family",      "Teate1",      "Teate2",      "Teate3",
    "Zangyo",    "Sinya",      "KyuZangyo",   "KyuSinya",    "Koutuhi0",    "Koutuhi1",
    "Hendo1",    "Hendo2",     "Hendo3",      "Kekkin",      "Chisou",      "KazeiTotal",
    "SikyuTotal", "KenhoRyo",  "KoseiRyo",    "Kakekin",     "KoyouRyo",    "KaigoRyo",
    "SyahoTotal", "SyahoGo",   "Syotoku",     "Juumin",      "Koujo1",      "Koujo2",
    "Koujo3",    "HendoKoujo1", "HendoKoujo2", "HendoKoujo3", "KoujoTotal", "SyahoSantei",
    "SienRyo",   "SasihikiSikyu"};
// A bonus explains the same items; those of a salary alone it leaves as recorded.
const std::set<std::string> kBonusFigures = kSalaryFigures;

TEST_F(TraceTest, EveryFigureOfTheWorkingIsTheStoredOne)
{
    struct Case {
        const char *what;
        int period;
    } cases[] = {{"April salary (commuting of quarterly cycles paid)", 4},
                 {"May salary (some commuting not paid)", 5},
                 {"June salary (June resident tax)", 6}};
    for (const Case &c : cases) {
        openPeriod(c.period);
        generateCompany(false);
        compareWithRun(c.what, kSalaryFigures);
    }

    // Bonuses: with the previous month saved most employees get the rate table; those whose
    // bonus is over ten times that pay, or who had none, are exceptions with a proposal.
    openPeriod(6);
    generateCompany(false);
    ZenKeisan(*img, ctx());
    for (int a = 1; a <= 30; ++a) {
        if (a % 10 == 7)
            img->Koujo[a].SyahoGo = 20000; // a bonus over ten times this
    }
    save();
    openPeriod(13);
    img->Head.SikyuM[0] = 7;
    img->Head.SikyuD[0] = 10;
    generateCompany(true);
    for (int a = 1; a <= 30; ++a)
        if (a % 10 == 3)
            img->Syain[a].UniqueKey.set("newcomer" + std::to_string(a)); // no June pay
    compareWithRun("summer bonus", kBonusFigures);

    const ZenKeisanResult r = ZenKeisan(*std::make_unique<PayImage>(*img), ctx());
    ASSERT_FALSE(r.exceptionSlots.empty());
    // An exception's proposal is a step of its own; the tax stays 0.
    const int a = r.exceptionSlots.front();
    CalcTrace trace;
    CalcContext c = ctx();
    c.trace = &trace;
    ASSERT_TRUE(SyoyoKeisan(*img, a, c));
    ASSERT_TRUE(trace.find("Proposed"));
    EXPECT_EQ(trace.find("Proposed")->value, r.proposed.front());
    EXPECT_EQ(trace.find("Syotoku")->value, 0);
    // The rate table's row and rate for an employee who is no exception.
    const int normal = 1;
    ASSERT_TRUE(std::find(r.exceptionSlots.begin(), r.exceptionSlots.end(), normal) ==
                r.exceptionSlots.end());
    trace.clear();
    ASSERT_TRUE(SyoyoKeisan(*img, normal, c));
    const TraceStep *tax = trace.find("Syotoku");
    ASSERT_TRUE(tax && tax->table);
    EXPECT_EQ(tax->table->file, "税額表(賞与).dat");
    EXPECT_EQ(tax->table->year, 2026);
    EXPECT_TRUE(tax->table->row);
    EXPECT_GT(trace.find("SyoyoRitu")->value, 0);
}

TEST(TraceTable, SalaryTaxNamesTheRowOrTheFormula)
{
    const TableSet &set = tables2026();
    struct Case {
        const char *what;
        std::int64_t amount;
        int kind, deps;
        bool row;
        std::int64_t from, to;
        const char *column;
    } cases[] = {
        {"a row, two dependants", 300000, kKou, 2, true, 299000, 302000, "甲欄 扶養2人"},
        {"乙欄", 300000, kOtsu, 0, true, 299000, 302000, "乙欄"},
        {"above the rows", 2400000, kKou, 1, false, 0, 0, "甲欄 扶養1人"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TraceTable how;
        const std::int64_t tax = KyuyoZei(set, c.amount, c.kind, c.deps, 0, &how);
        EXPECT_EQ(tax, KyuyoZei(set, c.amount, c.kind, c.deps, 0)); // the same figure untraced
        EXPECT_EQ(how.file, "税額表(給与).dat");
        EXPECT_EQ(how.year, 2026);
        EXPECT_EQ(how.column, c.column);
        EXPECT_EQ(how.row, c.row);
        if (c.row) {
            EXPECT_EQ(how.from, c.from);
            EXPECT_EQ(how.to, c.to);
            EXPECT_TRUE(how.formula.empty());
        } else {
            EXPECT_NE(how.formula.find("×"), std::string::npos) << how.formula;
            EXPECT_NE(how.formula.find(yenText(c.amount)), std::string::npos) << how.formula;
        }
    }
}

TEST_F(TraceTest, TheTaxStepOfASalaryShowsItsRow)
{
    // 300,000 taxable after premiums, two dependants.
    TSyainRec &s = employee(1, 1, 300000);
    s.Sinzoku = 2;
    CalcTrace trace;
    CalcContext c = ctx();
    c.trace = &trace;
    ASSERT_TRUE(KyuyoKeisan(*img, 1, c));
    const TraceStep *tax = trace.find("Syotoku");
    ASSERT_TRUE(tax && tax->table);
    EXPECT_EQ(tax->value, img->Koujo[1].Syotoku);
    EXPECT_EQ(traceTableText(*tax->table),
              "税額表(給与).dat（2026年） 299,000円以上302,000円未満の行 甲欄 扶養2人");
    EXPECT_EQ(tax->inputs.front().value, "300,000円");

    // Off, nothing is recorded and the figures are the same.
    const TKoujoRec traced = img->Koujo[1];
    ASSERT_TRUE(KyuyoKeisan(*img, 1, ctx()));
    EXPECT_EQ(std::memcmp(&traced, &img->Koujo[1], sizeof traced), 0);
}

} // namespace
} // namespace orv
