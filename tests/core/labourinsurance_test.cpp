// The labour-insurance return: the wage summary from saved runs and the return's figures, with
// the rates as the program ships them.
#include "core/labourinsurance/labourreturn.h"
#include "core/labourinsurance/wagesummary.h"
#include "core/util/sjis.h"

#include <gtest/gtest.h>

#include <functional>

namespace orv::labour {
namespace {

const LabourRates &shipped()
{
    static const LabourRates rates = [] {
        auto r = LabourRates::loadFromProgram(ORV_BIN_DIR);
        EXPECT_TRUE(r) << r.message();
        return r ? *r : LabourRates();
    }();
    return rates;
}

// One employee of the retailer: class, insured, and what each run pays.
struct Person {
    const char *key;
    int kubun;     // 1 役員, 2 一般社員, 4 パート, 5 アルバイト
    bool insured;
};

// The retailer of the worked example, 末締め翌月25日払い: periods are work months, each paid on
// the 25th of the month after.
class Retailer : public ::testing::Test {
protected:
    std::shared_ptr<YearSnapshot> y2026 = YearSnapshot::blank(), y2027 = YearSnapshot::blank();

    static constexpr Person kPeople[] = {
        {"A", 2, true}, {"B", 2, true}, {"C", 2, true}, {"D", 2, true}, {"E", 4, true},
        {"OFC", 1, true}, {"PRES", 1, false}, {"S1", 5, false}, {"S2", 5, false}};

    void SetUp() override
    {
        for (auto *s : {&y2026, &y2027})
            for (int k = 1; k <= kPeriods; ++k)
                (*s)->edit(k).KikanNo = k;
    }
    YearSnapshot &file(int year) { return year == 2026 ? *y2026 : *y2027; }

    // Pays slot by slot: amounts in the order of kPeople (0: not in the run).
    void pay(int year, int k, const std::vector<std::int32_t> &totals,
             const std::function<void(TSikyuRec &, int)> &extra = {})
    {
        for (int j = 1; j <= kPeriods; ++j)
            file(year).edit(j).Head.Sakusei[k - 1] = true;
        PayImage &img = file(year).edit(k);
        img.Kihon.SikyuKbn = 1;
        img.Kihon.Sikyubi = 25;
        for (std::size_t i = 0; i < std::size(kPeople); ++i) {
            const int a = static_cast<int>(i) + 1;
            TSyainRec &r = img.Syain[a];
            r.UniqueKey.set(kPeople[i].key);
            r.Simei.set(kPeople[i].key);
            r.Kubun = kPeople[i].kubun;
            r.Keitai = 1;
            r.Koyou = kPeople[i].insured;
            img.Sikyu[a].Kihonkyu = totals[i];
            img.Sikyu[a].SikyuTotal = totals[i];
            if (extra)
                extra(img.Sikyu[a], a);
        }
    }
    void bonusDate(int year, int k, int m, int d)
    {
        for (int j = 1; j <= kPeriods; ++j) {
            file(year).edit(j).Head.SikyuM[k - 13] = m;
            file(year).edit(j).Head.SikyuD[k - 13] = d;
        }
    }

    // The year as the example has it: five insured regulars (one a part-timer) paid 1,412,345 a
    // month from April and 1,398,210 from October (commuting pay, tax-free part included), the
    // working officer 300,000 of worker pay and 100,000 of 役員報酬, the president 600,000, two
    // students; bonuses in July and December; a travel allowance free of tax that is not wages.
    void buildExample()
    {
        const std::int32_t casual[12] = {86400, 91250, 78900, 102600, 120300, 84150,
                                         79800, 88650, 110200, 72450,  69300,  95370};
        for (int i = 0; i < 12; ++i) {
            const int year = i < 9 ? 2026 : 2027, k = i < 9 ? i + 4 : i - 8;
            const bool h1 = i < 6;
            pay(year, k,
                {400000, 350000, 300000, 250000, h1 ? 112345 : 98210, 400000, 600000,
                 casual[i] / 2, casual[i] - casual[i] / 2},
                [&](TSikyuRec &p, int a) {
                    if (a == 1) { // 10,000 of it tax-free commuting pay
                        p.Kihonkyu -= 10000;
                        p.Koutuhi0 = 10000;
                    }
                    if (a == 6) { // 役職手当 in the salary list: the worker part is set instead
                        p.Kihonkyu = 300000;
                        p.Yakuin = 100000;
                    }
                    if (a == 2 && i == 3) { // a tax-free travel allowance, on top
                        p.Hendo[0] = 15000;
                        p.SikyuTotal += 15000;
                    }
                });
        }
        // Runs of the years on each side: a March closing paid in April 2026 and the April 2027
        // closing are not this year's.
        pay(2026, 3, {999999, 0, 0, 0, 0, 0, 0, 0, 0});
        pay(2027, 4, {888888, 0, 0, 0, 0, 0, 0, 0, 0});
        // Bonuses: 2,150,000 in July and 2,300,000 in December to the regulars, 300,000 to the
        // officer each time with 50,000 of 役員報酬 (the bonus list names item 2 so).
        auto officerBonus = [](TSikyuRec &p, int a) {
            if (a == 6) {
                p.Yakuin = 50000;
                p.SikyuTotal += 50000;
            }
        };
        bonusDate(2026, 13, 7, 10);
        pay(2026, 13, {500000, 450000, 450000, 400000, 350000, 300000, 0, 0, 0}, officerBonus);
        bonusDate(2026, 14, 12, 10);
        pay(2026, 14, {550000, 500000, 450000, 450000, 350000, 300000, 0, 0, 0}, officerBonus);
        // A bonus paid in April 2027 is next year's.
        bonusDate(2027, 13, 4, 10);
        pay(2027, 13, {777777, 0, 0, 0, 0, 0, 0, 0, 0});
    }

    SummaryInput input()
    {
        SummaryInput in;
        in.fiscal = 2026;
        in.first = y2026;
        in.second = y2027;
        in.items.officerPay[1][1] = true; // the bonus list's item 2 is 役員報酬
        in.items.notWages = {13};
        in.items.notWageNames = {"出張日当"};
        in.choices["OFC"] = {Category::OfficerWorker, 300000};
        return in;
    }
};

TEST_F(Retailer, WorkedExampleFromSavedRuns)
{
    buildExample();
    const Summary s = summarize(input());
    EXPECT_TRUE(s.complete()) << s.warnings.front();
    EXPECT_EQ(s.totals[RosaiRegular], 21313330);
    EXPECT_EQ(s.totals[RosaiOfficer], 4200000);
    EXPECT_EQ(s.totals[RosaiCasual], 1079370);
    EXPECT_EQ(s.totals[KoyouInsured], 21313330);
    EXPECT_EQ(s.totals[KoyouOfficer], 4200000);
    EXPECT_EQ(s.rosai, 26592700);
    EXPECT_EQ(s.rosaiBase, 26592000);
    EXPECT_EQ(s.koyouBase, 25513000);
    // Twelve months and the two bonuses of the year (not April 2027's).
    ASSERT_EQ(s.rows.size(), 14u);
    EXPECT_EQ(s.rows[0].label, "2026年4月");
    EXPECT_EQ(s.rows[0].payDate, (Date{2026, 5, 25}));
    EXPECT_EQ(s.rows[11].closing, (Date{2027, 3, 31}));
    EXPECT_EQ(s.rows[11].payDate, (Date{2027, 4, 25}));
    EXPECT_EQ(s.rows[3].wages[RosaiRegular], 1412345); // the travel allowance left out
    EXPECT_EQ(s.rows[12].label, "賞与 2026-07-10");
    EXPECT_EQ(s.rows[12].wages[RosaiRegular], 2150000);
    EXPECT_EQ(s.rows[12].wages[RosaiOfficer], 300000);
    EXPECT_EQ(s.rows[13].wages[KoyouInsured], 2300000);
    // 8 workers a month (the president is out), 6 of them insured.
    EXPECT_EQ(s.rows[0].heads[RosaiRegular] + s.rows[0].heads[RosaiOfficer] + s.rows[0].heads[RosaiCasual], 8);
    EXPECT_EQ(s.averageWorkers, 8);
    EXPECT_EQ(s.averageInsured, 6);
    ASSERT_EQ(s.employees.size(), 9u);
    EXPECT_EQ(s.employees[6].category, Category::Excluded); // derived: an uninsured officer
    EXPECT_EQ(s.employees[6].excluded, 7200000);
    EXPECT_EQ(s.employees[7].category, Category::Casual);
    EXPECT_TRUE(s.employees[5].stored);
    // Both year boundaries are said: the March closings paid in April.
    std::string notes;
    for (const std::string &n : s.notes)
        notes += n + "\n";
    EXPECT_NE(notes.find("2027年3月締めの給与（2027-04-25支給）はこの年度"), std::string::npos) << notes;
    EXPECT_NE(notes.find("2026年3月締めの給与（2026-04-25支給）は前年度"), std::string::npos);

    ReturnInput ri;
    ri.fiscal = 2026;
    ri.rosaiWages = s.rosai;
    ri.koyouWages = s.koyou;
    ri.business = 98;
    ri.declared = 417000;
    ri.instalments = true;
    auto r = computeReturn(ri, shipped());
    ASSERT_TRUE(r) << r.message();
    EXPECT_FALSE(r->confirmed.combined);
    EXPECT_EQ(r->confirmed.rosai.wages, 26592000);
    EXPECT_EQ(r->confirmed.rosai.rate.milli, 3000);
    EXPECT_EQ(r->confirmed.rosai.premium, 79776);
    EXPECT_EQ(r->confirmed.koyou.wages, 25513000);
    EXPECT_EQ(r->confirmed.koyou.rate.milli, 13500);
    EXPECT_EQ(r->confirmed.koyou.premium, 344425);
    EXPECT_EQ(r->confirmed.total, 424201);
    EXPECT_EQ(r->general.premium, 531);
    EXPECT_EQ(r->difference, 7201);
    // 令和9年度 rates are not out: the 令和8年度 ones stand in, and it is said.
    EXPECT_TRUE(r->provisional);
    EXPECT_TRUE(r->estimate.rosai.rate.provisional);
    EXPECT_EQ(r->estimate.total, 424201);
    EXPECT_TRUE(r->instalmentsAllowed);
    ASSERT_EQ(r->instalments.size(), 3u);
    EXPECT_EQ(r->instalments[0].estimate, 141401);
    EXPECT_EQ(r->instalments[0].amount, 149133);
    EXPECT_EQ(r->instalments[0].due, (Date{2027, 7, 12}));
    EXPECT_EQ(r->instalments[1].amount, 141400);
    EXPECT_EQ(r->instalments[1].statutory, (Date{2027, 10, 31}));
    EXPECT_EQ(r->instalments[1].due, (Date{2027, 11, 1}));
    EXPECT_EQ(r->instalments[2].amount, 141400);
    EXPECT_EQ(r->instalments[2].due, (Date{2028, 1, 31}));
    EXPECT_EQ(r->payable(), 149133 + 141400 + 141400);

    ri.instalments = false; // paid at once
    r = computeReturn(ri, shipped());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->instalments.size(), 1u);
    EXPECT_EQ(r->instalments[0].amount, 431933);
}

// A run that should be there is named, and the totals say they are incomplete.
TEST_F(Retailer, MissingRunsAndFilesAreNamed)
{
    buildExample();
    for (int j = 1; j <= kPeriods; ++j)
        file(2027).edit(j).Head.Sakusei[1] = false;
    SummaryInput in = input();
    Summary s = summarize(in);
    ASSERT_EQ(s.warnings.size(), 1u);
    EXPECT_EQ(s.warnings[0], "2027年2月締めの給与（2027年 第2期）が保存されていません");
    in.second = nullptr;
    in.secondName = "R09.dat";
    s = summarize(in);
    ASSERT_FALSE(s.warnings.empty());
    EXPECT_NE(s.warnings[0].find("2027年のデータファイル（R09.dat）がない"), std::string::npos);
    EXPECT_EQ(s.rows[9].wages[RosaiRegular], 0);
}

TEST(LabourReturn, CombinedRateIsTruncatedOnce)
{
    // 印刷業 3.5 ‰ and 一般 13.5 ‰ on equal totals of 1,001,000: one line at 17 ‰.
    auto rosai = shipped().rate(RateKind::Rosai, 46, 2026);
    auto koyou = shipped().rate(RateKind::Koyou, 0, 2026);
    ASSERT_TRUE(rosai && koyou);
    const Premiums p = premiumsOf(1001000, *rosai, 1001000, *koyou);
    EXPECT_EQ(p.rosai.premium + p.koyou.premium, 17016);
    EXPECT_TRUE(p.combined);
    EXPECT_EQ(p.both.rate.milli, 17000);
    EXPECT_EQ(p.total, 17017);
    EXPECT_EQ(premiumsOf(1001000, *rosai, 1000000, *koyou).total, 3503 + 13500);
}

TEST(LabourReturn, EstimateCreditAndInstalmentRules)
{
    ReturnInput in;
    in.fiscal = 2026;
    in.rosaiWages = 10000999;
    in.koyouWages = 9000000;
    in.business = 94;
    in.instalments = true;
    // Expected wages inside 50 %..200 % are not used; outside they are.
    struct Case {
        std::optional<std::int64_t> expected;
        bool used;
    } cases[] = {{5000000, false}, {4999999, true}, {20000000, false}, {20000001, true}};
    for (const Case &c : cases) {
        in.expectedRosai = c.expected;
        auto r = computeReturn(in, shipped());
        ASSERT_TRUE(r) << r.message();
        EXPECT_EQ(r->estimateFromExpected[0], c.used) << *c.expected;
        EXPECT_EQ(r->estimate.rosai.wages, c.used ? *c.expected / 1000 * 1000 : 10000000);
    }
    in.expectedRosai.reset();
    // 概算 30,000 + 121,500 = 151,500: below 400,000, paid at once even when asked; a declared
    // estimate above the 確定 is credited against what is paid, the rest refunded.
    in.declared = 400000;
    auto r = computeReturn(in, shipped());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->estimate.total, 151500);
    EXPECT_FALSE(r->instalmentsAllowed);
    ASSERT_EQ(r->instalments.size(), 1u);
    EXPECT_EQ(r->difference, 151500 - 400000);
    EXPECT_EQ(r->instalments[0].amount, 0);
    EXPECT_EQ(r->refund, 400000 - 151500 - 151500 - 200);
    // Only 労災 applies: 200,000 is enough for 延納.
    in.koyouWages = 0;
    in.rosaiWages = 70000000;
    in.declared.reset();
    r = computeReturn(in, shipped());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->estimate.total, 210000);
    EXPECT_TRUE(r->instalmentsAllowed);
    EXPECT_EQ(r->instalments.size(), 3u);
    // An unknown business and a year before the table are refused.
    in.business = 12;
    EXPECT_FALSE(computeReturn(in, shipped()));
    in.business = 94;
    in.fiscal = 2022;
    EXPECT_FALSE(computeReturn(in, shipped()));
}

TEST(LabourRates, MalformedLinesAreRefusedWithTheirNumber)
{
    const std::string head = "format,orvane2-labour-rates,1\n";
    const char *bad[] = {
        "rate,rosai,9,2026,2026,3,x,y\n",          // key not two digits
        "rate,koyou,other,2026,2026,3,x,y\n",      // unknown kind
        "rate,rosai,98,2026,2025,3,x,y\n",         // years backwards
        "rate,rosai,98,2026,2026,3.1234,x,y\n",    // four places
        "rate,rosai,98,2026,2026,1000,x,y\n",      // not below 1,000 ‰
        "rate,rosai,98,2024,2026,3,x,y\nrate,rosai,98,2026,2027,3,x,y\n", // overlap
    };
    for (const char *b : bad) {
        auto r = LabourRates::parse(head + b, "t.csv");
        ASSERT_FALSE(r) << b;
        EXPECT_NE(r.message().find("t.csv"), std::string::npos);
    }
    EXPECT_FALSE(LabourRates::parse("rate,rosai,98,2026,2026,3,x,y\n", "t.csv"));
    auto ok = LabourRates::parse(head + "rate,general,,2026,2026,0.02,x,y\n", "t.csv");
    ASSERT_TRUE(ok) << ok.message();
    EXPECT_EQ(ok->rate(RateKind::General, 0, 2026)->milli, 20);
    EXPECT_EQ(permilleText(20), "0.02");
    EXPECT_EQ(permilleText(13500), "13.5");
}

} // namespace
} // namespace orv::labour
