// The standard remuneration determinations: base days, the 定時決定 of April to June, the
// 随時改定 candidates with the exceptions at the ends of the tables, and the dated pension cap.
#include "core/insurance/determination.h"
#include "core/tables/tableset.h"
#include "core/util/sjis.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

const GradeTable &grades(int year)
{
    static const TableSet t2026 = TableSet::load(ORV_BIN_DIR, 2026);
    static const TableSet t2027 = TableSet::load(ORV_BIN_DIR, 2027);
    const TableSet &t = year == 2027 ? t2027 : t2026;
    EXPECT_TRUE(t.grades() && t.grades()->hasPensionCaps());
    return *t.grades();
}

// A yearly file in memory: salary periods with employees whose pay counted for insurance and
// days are set per period.
struct Year {
    std::shared_ptr<YearSnapshot> snap = YearSnapshot::blank();
    int year;
    explicit Year(int y, int sikyuKbn = 0) : year(y)
    {
        for (int k = 1; k <= 15; ++k) {
            snap->edit(k).KikanNo = k;
            snap->edit(k).Kihon.SikyuKbn = sikyuKbn;
        }
    }
    // Employee `slot` in period k: monthly pay of `santei` counted, full attendance.
    TSyainRec &pay(int k, int slot, std::int64_t santei, int grade, std::int32_t chingin)
    {
        PayImage &img = snap->edit(k);
        snap->edit(1).Head.Sakusei[k - 1] = true;
        TSyainRec &s = img.Syain[slot];
        s.UniqueKey.set("key" + std::to_string(slot));
        s.Simei.set(sjis("社員" + std::to_string(slot)));
        s.Keitai = 1;
        s.Kenkou = true;
        s.NenHoken = true;
        s.KenhoTokyu = static_cast<std::uint16_t>(grade);
        s.Chingin1 = chingin;
        img.Koujo[slot].SyahoSantei = static_cast<std::int32_t>(santei);
        return s;
    }
    void absent(int k, int slot, double days)
    {
        snap->edit(k).Kintai[slot].KekkinNissu = days;
        snap->edit(k).Sikyu[slot].Kekkin = -1000;
    }
    void hourly(int k, int slot, double worked, double leave = 0)
    {
        snap->edit(k).Syain[slot].Keitai = 3;
        snap->edit(k).Kintai[slot].SyukkinNissu = worked;
        snap->edit(k).Kintai[slot].YukyuNissu = leave;
    }
    YearData data() const { return {year, snap}; }
};

struct Determinations {
    PayHistory history;
    DeterminationInput in;
    Determinations(std::vector<YearData> years, int gradeYear, InsuranceOffice office = {},
        std::map<std::string, InsuredInfo> info = {})
        : history(std::move(years), office.closing), in{history, grades(gradeYear), office, std::move(info)}
    {
    }
};

TEST(BaseDays, PeriodCoveredAndWhatCountsInIt)
{
    EXPECT_EQ(coveredDays({2026, 3}, 31), 31);
    EXPECT_EQ(coveredDays({2026, 2}, 31), 28);
    EXPECT_EQ(coveredDays({2026, 3}, 20), 28);  // 21 February to 20 March
    EXPECT_EQ(coveredDays({2026, 5}, 20), 30);  // 21 April to 20 May
    EXPECT_EQ(coveredDays({2026, 3}, 30), 30);  // 1 March to 30 March (February has no 30th)

    TSyainRec m{};
    TKintaiRec k{};
    TSikyuRec s{};
    m.Keitai = 1;
    k.KekkinNissu = 3;
    EXPECT_EQ(paymentBaseDays(m, k, s, {2026, 5}, 31), 31); // absent but paid in full
    s.Kekkin = -30000;
    EXPECT_EQ(paymentBaseDays(m, k, s, {2026, 5}, 31), 28); // pay reduced for the absence
    m.Keitai = 3;
    k.SyukkinNissu = 10.5;
    k.YukyuNissu = 2;
    EXPECT_EQ(paymentBaseDays(m, k, s, {2026, 5}, 31), 13); // a half day counts as a day
    m.Keitai = 2;
    k.SyukkinNissu = 40;
    EXPECT_EQ(paymentBaseDays(m, k, s, {2026, 4}, 31), 30); // never beyond the period
}

TEST(Santei, MonthsUnder17DaysLeftOutAndTheAverageFloored)
{
    Year y(2026);
    for (int k = 1; k <= 8; ++k)
        y.pay(k, 1, 300000, 22, 300000);
    y.pay(4, 1, 200000, 22, 300000);
    y.absent(4, 1, 15); // April: 30 - 15 = 15 days
    y.pay(5, 1, 310001, 22, 300000);
    y.pay(6, 1, 320000, 22, 300000);
    Determinations r({y.data()}, 2026);
    auto s = santeiDetermination(r.in, 2026);
    ASSERT_EQ(s.size(), 1u);
    const SanteiEntry &e = s[0];
    ASSERT_EQ(e.months.size(), 3u);
    EXPECT_EQ(e.months[0].month, (YearMonth{2026, 4}));
    EXPECT_EQ(e.months[0].days, 15);
    EXPECT_FALSE(e.months[0].counted);
    EXPECT_TRUE(e.months[1].counted && e.months[2].counted);
    EXPECT_EQ(e.average, 315000); // (310,001 + 320,000) / 2 = 315,000.5
    EXPECT_EQ(e.healthGrade, 23);  // 320,000: 310,000 to 330,000
    EXPECT_EQ(e.healthStandard, 320000);
    EXPECT_EQ(e.pensionGrade, 20);
    EXPECT_EQ(e.previousHealthGrade, 22);
    EXPECT_EQ(e.previousPensionGrade, 19);
    EXPECT_FALSE(e.excluded);
}

TEST(Santei, AMonthWithNothingPaidIsLeftOut)
{
    // May unpaid (leave without pay, no absence days entered): no day was paid for, so the
    // average is April's and June's, not (300,000 + 0 + 300,000) / 3 = 200,000.
    Year y(2026);
    for (int k = 1; k <= 8; ++k)
        y.pay(k, 1, k == 5 ? 0 : 300000, 22, 300000);
    Determinations r({y.data()}, 2026);
    auto s = santeiDetermination(r.in, 2026);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].months.size(), 3u);
    EXPECT_EQ(s[0].months[1].days, 0);
    EXPECT_FALSE(s[0].months[1].counted);
    EXPECT_EQ(s[0].average, 300000);
    EXPECT_EQ(s[0].healthGrade, 22);

    // A raise to 500,000 followed by an unpaid month is no 随時改定 (each of the three months
    // must be paid for 17 days), though (500,000 + 0 + 500,000) / 3 = 333,333 is two grades up.
    Year g(2026);
    for (int k = 1; k <= 8; ++k)
        g.pay(k, 1, k < 4 ? 300000 : (k == 5 ? 0 : 500000), 22, k < 4 ? 300000 : 500000);
    Determinations rg({g.data()}, 2026);
    auto c = getsuhenCandidates(rg.in, 2026);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FALSE(c[0].revise());
}

TEST(Santei, PaidInTheMonthAfterWorkCountsTheMonthWorked)
{
    // Pay of month k paid in k+1: April's payment is March's, 31 days; the payments of April to
    // June are periods 3 to 5.
    Year y(2026, 1);
    for (int k = 1; k <= 6; ++k)
        y.pay(k, 1, 100000 * k, 10, 200000);
    Determinations r({y.data()}, 2026);
    auto s = santeiDetermination(r.in, 2026);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].months.size(), 3u);
    EXPECT_EQ(s[0].months[0].pay, 300000);
    EXPECT_EQ(s[0].months[0].days, 31);
    EXPECT_EQ(s[0].months[1].days, 30);
    EXPECT_EQ(s[0].months[2].days, 31);
    EXPECT_EQ(s[0].average, 400000);
}

TEST(Santei, ElevenDaysForShortTimeWorkersAndFifteenForPartTimers)
{
    struct Case {
        const char *what;
        bool shortTime, specified;
        int days[3];
        bool counted[3];
        bool fallback;
    } cases[] = {
        {"short-time at a specified office: 11", true, true, {11, 10, 16}, {true, false, true}, false},
        {"short-time elsewhere: 17, then 15", true, false, {15, 14, 16}, {true, false, true}, true},
        {"hourly part-timer, one month of 17: 17 only", false, false, {17, 16, 15}, {true, false, false}, false},
        {"hourly part-timer, none of 17: 15", false, false, {15, 16, 14}, {true, true, false}, true},
    };
    for (const Case &c : cases) {
        Year y(2026);
        for (int k = 3; k <= 7; ++k) {
            y.pay(k, 1, 100000 + k, 5, 1000);
            y.hourly(k, 1, k >= 4 && k <= 6 ? c.days[k - 4] : 20);
        }
        Determinations r({y.data()}, 2026, InsuranceOffice{c.specified, 31}, {{"key1", InsuredInfo{{}, c.shortTime, false}}});
        auto s = santeiDetermination(r.in, 2026);
        ASSERT_EQ(s.size(), 1u) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(s[0].months[static_cast<std::size_t>(i)].counted, c.counted[i]) << c.what << " month " << i;
        EXPECT_EQ(s[0].fallback15, c.fallback) << c.what;
    }
}

TEST(Santei, ExcludedWithTheirReasonAndNoMonthKeepsThePreviousGrade)
{
    Year y(2026);
    for (int k = 1; k <= 9; ++k) {
        y.pay(k, 1, 300000, 22, 300000); // left on 30 June
        y.pay(k, 2, 300000, 22, 300000); // joined 1 June
        y.pay(k, 3, 300000, 22, k >= 4 ? 360000 : 300000); // raised in April: revised from July
        y.pay(k, 4, 300000, 22, 300000); // absent April to June
        if (k >= 4 && k <= 6)
            y.absent(k, 4, 20);
    }
    y.snap->edit(7).Syain[1].TaiYMD.set("080630");
    for (int k = 4; k <= 9; ++k)
        y.snap->edit(k).Koujo[3].SyahoSantei = 360000;
    Determinations r({y.data()}, 2026, {}, {{"key2", InsuredInfo{Date{2026, 6, 1}, false, false}}});
    auto s = santeiDetermination(r.in, 2026);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].excluded.value_or(""), "6月30日以前に退職");
    EXPECT_EQ(s[1].excluded.value_or(""), "6月1日以降に資格取得");
    EXPECT_EQ(s[2].excluded.value_or(""), "7月〜9月の月額変更で改定（2026-07から）");
    EXPECT_FALSE(s[3].excluded);
    EXPECT_EQ(s[3].average, 0);
    EXPECT_EQ(s[3].healthGrade, 22);
    EXPECT_FALSE(s[3].note.empty());
}

TEST(Santei, CurrentGradeOfAJoinerSinceTheMonthTheyJoined)
{
    Year y(2026);
    for (int k = 1; k <= 8; ++k) {
        y.pay(k, 1, 300000, 22, 300000); // insured since 2020: last September's grade
        y.pay(k, 2, 300000, 22, 300000); // joined last November: the file starts in January
        if (k >= 2)
            y.pay(k, 3, 300000, 22, 300000); // joined in February
    }
    Determinations r({y.data()}, 2026, {},
                     {{"key1", InsuredInfo{Date{2020, 4, 1}, false, false}},
                      {"key2", InsuredInfo{Date{2025, 11, 10}, false, false}},
                      {"key3", InsuredInfo{Date{2026, 2, 2}, false, false}}});
    auto s = santeiDetermination(r.in, 2026);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(formatYearMonth(s[0].previousEffective), "2025-09");
    EXPECT_EQ(formatYearMonth(s[1].previousEffective), "2025-11");
    EXPECT_EQ(formatYearMonth(s[2].previousEffective), "2026-02");
}

TEST(Santei, From2027SeptemberThePensionGoesToGrade33)
{
    for (int year : {2026, 2027}) {
        Year y(year);
        for (int k = 1; k <= 8; ++k)
            y.pay(k, 1, 700000, 37, 700000);
        Determinations r({y.data()}, year);
        auto s = santeiDetermination(r.in, year);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].healthGrade, 37);
        EXPECT_EQ(s[0].pensionGrade, year == 2027 ? 33 : 32) << year;
        EXPECT_EQ(s[0].pensionStandard, year == 2027 ? 680000 : 650000) << year;
        EXPECT_EQ(s[0].previousPensionGrade, 32) << year; // August still under the old cap
    }
}

TEST(GradeScaleTest, VirtualBandsBeyondEachEnd)
{
    const GradeScale health(grades(2026), false, {2026, 9});
    EXPECT_EQ(health.highest(), 50);
    EXPECT_EQ(health.lowerBound(), 53000);
    EXPECT_EQ(health.upperBound(), 1415000);
    EXPECT_EQ(health.virtualGradeOf(52999), 0);
    EXPECT_EQ(health.virtualGradeOf(53000), 1);
    EXPECT_EQ(health.virtualGradeOf(1414999), 50);
    EXPECT_EQ(health.virtualGradeOf(1415000), 51);
    const GradeScale before(grades(2027), true, {2027, 8});
    EXPECT_EQ(before.highest(), 32);
    EXPECT_EQ(before.lowerBound(), 83000);
    EXPECT_EQ(before.upperBound(), 665000);
    const GradeScale after(grades(2027), true, {2027, 9});
    EXPECT_EQ(after.highest(), 33);
    EXPECT_EQ(after.upperBound(), 695000);
    EXPECT_EQ(after.standard(33), 680000);
}

// One employee whose fixed pay changes in May from `before` to `after`: pay counted of
// `payBefore` until April, `avg` in May to July, at grade `grade` (health numbering).
std::vector<GetsuhenEntry> change(int grade, std::int64_t payBefore, std::int32_t before,
                                  std::int32_t after, std::int64_t avg, int year = 2026,
                                  int shortDays = 0)
{
    static std::vector<std::unique_ptr<Year>> keep;
    keep.push_back(std::make_unique<Year>(year));
    Year &y = *keep.back();
    for (int k = 1; k <= 7; ++k)
        y.pay(k, 1, k < 5 ? payBefore : avg, grade, k < 5 ? before : after);
    if (shortDays)
        y.absent(6, 1, 31 - shortDays);
    static std::vector<std::unique_ptr<Determinations>> runs;
    runs.push_back(std::make_unique<Determinations>(std::vector<YearData>{y.data()}, year));
    return getsuhenCandidates(runs.back()->in, year);
}

TEST(Getsuhen, TwoGradesInTheDirectionOfTheChangeFromTheFourthMonth)
{
    struct Case {
        const char *what;
        int grade;
        std::int64_t payBefore;
        std::int32_t before, after;
        std::int64_t avg;
        bool health, pension;
        int healthGrade;
    } cases[] = {
        {"raise by two grades", 22, 300000, 300000, 340000, 340000, true, true, 24},
        {"raise by one grade", 22, 300000, 300000, 320000, 320000, false, false, 23},
        {"cut by two grades", 24, 340000, 340000, 300000, 300000, true, true, 22},
        {"raise, yet the pay fell two grades", 24, 340000, 300000, 310000, 300000, false, false, 22},
        // The top of health: 49 to 50 from 1,415,000; 50 back from pay of 1,415,000 or more.
        {"health 49 -> 50 at 1,415,000", 49, 1330000, 1330000, 1415000, 1415000, true, false, 50},
        {"health 49, 1,414,999: one grade", 49, 1330000, 1330000, 1414999, 1414999, false, false, 50},
        {"health 50 paid 1,415,000 -> 49", 50, 1415000, 1415000, 1330000, 1330000, true, false, 49},
        {"health 50 paid 1,400,000 -> 49: one grade", 50, 1400000, 1400000, 1330000, 1330000, false, false, 49},
        // The bottom of health: grade 1 paid under 53,000 to grade 2; grade 2 to under 53,000.
        {"health 1 paid 52,999 -> 2", 1, 52999, 52999, 63000, 63000, true, false, 2},
        {"health 1 paid 53,000 -> 2: one grade", 1, 53000, 53000, 63000, 63000, false, false, 2},
        {"health 2 -> under 53,000", 2, 63000, 63000, 52999, 52999, true, false, 1},
        // The top of pension: 31 to 32 from 665,000; 32 paid 665,000 or more back to 31.
        {"pension 31 -> 32 at 665,000 (health 34 -> 36)", 34, 620000, 620000, 665000, 665000, true, true, 36},
        {"pension 32 paid 665,000 -> 31 (health 36 -> 34)", 36, 665000, 665000, 620000, 620000, true, true, 34},
        {"health 36 -> 38, pension stays at the top", 36, 670000, 670000, 750000, 750000, true, false, 38},
        // The bottom of pension: 1 paid under 83,000 to 2 (health 3 -> 5).
        {"pension 1 paid 82,999 -> 2", 3, 82999, 82999, 95000, 95000, true, true, 5},
    };
    for (const Case &c : cases) {
        auto list = change(c.grade, c.payBefore, c.before, c.after, c.avg);
        ASSERT_EQ(list.size(), 1u) << c.what;
        const GetsuhenEntry &e = list[0];
        EXPECT_EQ(e.changeMonth, (YearMonth{2026, 5})) << c.what;
        EXPECT_EQ(e.effective, (YearMonth{2026, 8})) << c.what;
        EXPECT_EQ(e.average, c.avg) << c.what;
        EXPECT_EQ(e.healthRevise, c.health) << c.what << ": " << e.reason;
        EXPECT_EQ(e.pensionRevise, c.pension) << c.what << ": " << e.reason;
        EXPECT_EQ(e.healthGrade, c.healthGrade) << c.what;
        EXPECT_FALSE(e.reason.empty()) << c.what;
    }
}

TEST(Getsuhen, PensionTopAfterTheCapRises)
{
    // Effective 2027-09 (change paid in June): pension grade 33 is the top, 695,000 its bound.
    Year y(2027);
    for (int k = 1; k <= 8; ++k)
        y.pay(k, 1, k < 6 ? 650000 : 700000, 35, k < 6 ? 650000 : 700000);
    Determinations r({y.data()}, 2027);
    auto list = getsuhenCandidates(r.in, 2027);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].effective, (YearMonth{2027, 9}));
    EXPECT_EQ(list[0].previousPensionGrade, 32);
    EXPECT_EQ(list[0].pensionGrade, 33);
    EXPECT_TRUE(list[0].pensionRevise); // 650,000 -> the virtual band from 695,000: two grades
    EXPECT_EQ(list[0].pensionStandard, 680000);
}

TEST(Getsuhen, TooFewDaysOrPaymentsStillListedWithTheReason)
{
    auto fewDays = change(22, 300000, 300000, 360000, 360000, 2026, 16);
    ASSERT_EQ(fewDays.size(), 1u);
    EXPECT_FALSE(fewDays[0].revise());
    EXPECT_NE(fewDays[0].reason.find("17日未満"), std::string::npos) << fewDays[0].reason;

    Year y(2026);
    for (int k = 1; k <= 6; ++k)
        y.pay(k, 1, k < 5 ? 300000 : 400000, 22, k < 5 ? 300000 : 400000);
    Determinations r({y.data()}, 2026);
    auto open = getsuhenCandidates(r.in, 2026);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].months.size(), 2u);
    EXPECT_FALSE(open[0].revise());
}

TEST(Getsuhen, ChangeAcrossTheYearEndReadsTheNextFile)
{
    Year a(2026), b(2027);
    for (int k = 9; k <= 12; ++k)
        a.pay(k, 1, k < 11 ? 300000 : 400000, 22, k < 11 ? 300000 : 400000);
    for (int k = 1; k <= 2; ++k)
        b.pay(k, 1, 400000, 22, 400000);
    Determinations r({a.data(), b.data()}, 2026);
    auto list = getsuhenCandidates(r.in, 2026);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].changeMonth, (YearMonth{2026, 11}));
    EXPECT_EQ(list[0].effective, (YearMonth{2027, 2}));
    EXPECT_TRUE(list[0].revise());
    EXPECT_TRUE(getsuhenCandidates(r.in, 2027).empty()); // listed under the year of the change
}

} // namespace
} // namespace orv
