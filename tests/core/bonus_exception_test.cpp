// The bonus tax where the rate table does not apply (no salary the month before, or a bonus over
// ten times that salary): the monthly-table figure the law prescribes, proposed to the user.
#include "tests/core/calc_fixture.h"

#include "core/calc/tax.h"

namespace orv {
namespace {

TEST(BonusException, TaxAuthorityWorkedExamples)
{
    // The tax authority's worked examples for bonuses paid in 2025 (甲欄, one dependant, a
    // bonus for six months), on the 2025 monthly table.
    static const TableSet r07 = TableSet::load(ORV_BIN_DIR, 2025);
    ASSERT_TRUE(r07.salary());
    struct Case {
        const char *what;
        std::int64_t previous, bonus, tax;
    } cases[] = {
        // 1,668,062 / 6 = 278,010; + 166,531 = 444,541 taxed 16,950; 166,531 alone 1,930.
        {"over ten times the previous month", 166531, 1668062, (16950 - 1930) * 6},
        // 769,300 / 6 = 128,216 taxed 530.
        {"no salary the month before", 0, 769300, 530 * 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(bonusNeedsMonthlyTable(c.previous, c.bonus));
        EXPECT_EQ(SyoyoZeiByMonthlyTable(r07, c.previous, c.bonus, 1, kKou, 0, false), c.tax);
    }
}

TEST_F(BonusTest, ExceptionProposesTheMonthlyTableFigure)
{
    saveMonth(6, 166531);
    TSyainRec &s = openBonus(13, 7, 10, 0);
    s.Kenkou = s.NenHoken = s.Koyou = false; // the bonus is its own amount after premiums
    s.Sinzoku = 1;
    img->Sikyu[1].Kihonkyu = 1668062;
    const std::int64_t six = SyoyoZeiByMonthlyTable(tables2026(), 166531, 1668062, 1, kKou, 0, false);
    const std::int64_t twelve =
        SyoyoZeiByMonthlyTable(tables2026(), 166531, 1668062, 1, kKou, 0, true);
    ASSERT_GT(six, 0);
    ASSERT_NE(six, twelve);

    BonusResult r = bonus(1);
    EXPECT_EQ(r.exception, TaxException::OverTenTimes);
    EXPECT_EQ(r.previousPay, 166531);
    EXPECT_EQ(r.proposed, six);
    EXPECT_EQ(img->Koujo[1].Syotoku, 0); // not the tax until the user accepts it

    // A company whose bonuses cover more than six months divides by twelve.
    img->Kihon.SyoyoTuki = 12;
    EXPECT_EQ(bonus(1).proposed, twelve);
    img->Kihon.SyoyoTuki = 0;

    // Accepting enters the figure by hand; the totals follow at the next calculation.
    ZenKeisanResult all = ZenKeisan(*img, ctx());
    ASSERT_EQ(all.proposed, std::vector<std::int64_t>{six});
    switchTaxToManual(*img, all, true);
    EXPECT_TRUE(bonus(1).ok());
    EXPECT_EQ(img->Koujo[1].Syotoku, six);
    EXPECT_EQ(img->Koujo[1].KoujoTotal, six);
}

TEST_F(BonusTest, ARunKeepsTheSavedPeriodsItRead)
{
    saveMonth(6, 250000);
    openBonus(13, 7, 10, 600000);
    SavedPeriods saved;
    CalcContext c = ctx();
    c.saved = &saved;
    auto first = SyoyoKeisan(*img, 1, c);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->ok());
    // The run's copy stays as read; without it the file is read afresh.
    std::filesystem::remove(file);
    EXPECT_EQ(previousMonthPay(file, 7, 0, "key1", &saved).syahoGo, 250000);
    EXPECT_FALSE(previousMonthPay(file, 7, 0, "key1").known);
}

TEST_F(BonusTest, SavedPeriodsFindEmployeesByKeyInAnySlot)
{
    // June holds key3 in slot 3 and again (a damaged file) in slot 5, key1 in slot 1.
    openPeriod(6);
    employee(1, 1, 300000);
    img->Koujo[1].SyahoGo = 150000;
    employee(3, 1, 300000);
    img->Koujo[3].SyahoGo = 210000;
    employee(5, 1, 300000).UniqueKey.set("key3");
    img->Koujo[5].SyahoGo = 999;
    save();
    SavedPeriods saved;
    EXPECT_EQ(saved.slotOf(file, 6, "key3"), 3); // the first slot holding the key
    EXPECT_EQ(saved.slotOf(file, 6, "key1"), 1);
    EXPECT_EQ(saved.slotOf(file, 6, "key"), 0);
    EXPECT_EQ(saved.slotOf(file, 11, "key3"), 0);                      // never saved
    EXPECT_EQ(saved.slotOf((dir / "none.dat").string(), 6, "key3"), 0); // no such file
    for (SavedPeriods *run : {&saved, static_cast<SavedPeriods *>(nullptr)}) {
        EXPECT_EQ(previousMonthPay(file, 7, 0, "key3", run).syahoGo, 210000);
        EXPECT_EQ(previousMonthPay(file, 7, 0, "key1", run).syahoGo, 150000);
        const PreviousMonthPay absent = previousMonthPay(file, 7, 0, "key9", run);
        EXPECT_TRUE(absent.known);
        EXPECT_EQ(absent.syahoGo, 0);
    }
}

} // namespace
} // namespace orv
