#include "reports/model/ledgertable.h"

#include "core/util/sjis.h"
#include "golden.h"
#include "reports/files/csvfile.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::reports {
namespace {

// The fixture company's year: January to March saved from the slip fixture's months (the
// monthly employee in slot 5 in February), April as the fixture's run, May never created, the
// summer bonus saved with one figure.
struct LedgerYear {
    test::SlipFixture f;
    SlipItems bonusItems = SlipItems::defaults(SlipKind::Syoyo);
    std::string key = "260101_090001"; // 月給　一郎

    LedgerYear()
    {
        for (TEditItems &e : bonusItems.SonotaItems)
            e.Use = {false, false, false};
        bonusItems.derive();
        f.opt.FixKoujo2 = "=社宅,寮";
        PayImage &apr = f.year->edit(4);
        apr = *f.img;
        f.year->edit(13).Sikyu[1].Kihonkyu = 400000;
        f.year->edit(13).Sikyu[1].SikyuTotal = 400000;
        f.year->edit(13).Sikyu[1].Sonota[0] = 700; // in use only in salary runs' lists
        f.year->edit(13).Syain[1] = f.img->Syain[1];
        f.year->edit(13).Kintai[1].SyoteiNissu = 99; // bonus runs show no attendance
        THeadRec &h = f.year->edit(1).Head;
        for (int k : {1, 2, 3, 4, 13})
            h.Sakusei[k - 1] = true;
        h.PrnSikyuM[3] = 4;
        h.PrnSikyuD[3] = 25;
        h.PrnSikyuM[12] = 7; // day missing: not remembered
    }

    LedgerTable build(std::string_view add = "", std::string_view del = "") const
    {
        const LedgerSource src{*f.year, f.opt, f.items, bonusItems,
                               LedgerFlags::fromStrings(add, del)};
        return buildLedger(src, key);
    }
};

std::vector<std::string> writtenLabels(const LedgerTable &t)
{
    std::vector<std::string> out;
    for (const LedgerLine *l : t.writtenLines())
        out.push_back(l->label);
    return out;
}

TEST(LedgerTable, LinesInFileOrderWithUserNamesAndTheLevy)
{
    const LedgerTable t = LedgerYear().build();
    ASSERT_EQ(t.lines.size(), 59u);
    for (std::size_t i = 0; i < t.lines.size(); ++i)
        EXPECT_EQ(t.lines[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(t.line(15)->label, "出張日数");
    EXPECT_EQ(t.line(21)->label, "資格手当");
    EXPECT_EQ(t.line(38)->label, "介護保険料");
    EXPECT_EQ(t.line(39)->label, "子ども・子育て支援金");
    EXPECT_EQ(t.line(47)->label, "年調過不足");
    EXPECT_FALSE(t.line(47)->onlyWhenUsed && lineUsed(t.line(47)->cells)); // no settlement: not written
    EXPECT_EQ(t.line(49)->label, "=社宅,寮");
    EXPECT_EQ(t.line(56)->label, "立替精算");
    EXPECT_EQ(t.line(59)->label, "差引支給額");
    const auto written = writtenLabels(t);
    EXPECT_EQ(written.size(), 41u); // no attendance, no pay date, nothing removed
    EXPECT_EQ(written.front(), "基本給");
    for (int n : {36, 54, 55, 59})
        EXPECT_TRUE(t.line(n)->bold) << n;
    EXPECT_FALSE(t.line(35)->bold);
    EXPECT_EQ(t.headings[0], "１月給与");
    EXPECT_EQ(t.headings[12], "夏期賞与");
    EXPECT_EQ(t.headings[14], "特別賞与");
    EXPECT_EQ(t.headings[15], "合計");
}

TEST(LedgerTable, FlagStringsShortOrOddCountAsOff)
{
    struct Case {
        const char *add, *del;
        std::vector<int> shown;  // lines among 1..17 written
        std::vector<int> hidden; // lines among the removable ones not written
    };
    const Case cases[] = {
        {"", "", {}, {}},
        {"1", "1", {1}, {21}},
        {"00000000000000001", "0000000000001", {17}, {56}},
        {"1x1 1", "2221", {1, 3, 5}, {32}},
        {"11111111111111111111",
         "111111111111111111",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {21, 22, 23, 32, 33, 34, 48, 49, 50, 51, 52, 53, 56, 57, 58}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.add) + " / " + c.del);
        const LedgerTable t = LedgerYear().build(c.add, c.del);
        std::vector<int> shown, hidden;
        for (const LedgerLine &l : t.lines) {
            if (l.number <= 17 && l.written)
                shown.push_back(l.number);
            if (l.number > 17 && !l.written)
                hidden.push_back(l.number);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(hidden, c.hidden);
    }
}

TEST(LedgerTable, PeriodColumnsFoundByKeyWithZerosEmptiesAndNet)
{
    const LedgerTable t = LedgerYear().build("11111111111111111");
    const LedgerLine &kihon = *t.line(18);
    EXPECT_EQ(kihon.cells[0].kind, CellKind::Amount);
    EXPECT_EQ(kihon.cells[0].amount, 0);
    EXPECT_EQ(t.line(35)->cells[1].amount, 250000); // February, slot 5
    EXPECT_EQ(kihon.cells[3].amount, 245000);
    EXPECT_EQ(kihon.cells[4].kind, CellKind::Empty); // May never created
    EXPECT_EQ(kihon.cells[12].amount, 400000);
    EXPECT_EQ(kihon.cells[15].amount, 645000);
    EXPECT_EQ(t.line(37)->cells[3].amount, 11880);
    EXPECT_EQ(t.line(58)->cells[3].amount, 5000); // the unused other item shows its value
    // Net as the slip pays it: other item 1 counts, the unused item 3 does not.
    const LedgerLine &net = *t.line(kNetLine);
    EXPECT_EQ(net.cells[3].amount, 268126 - 48951 + 3000);
    EXPECT_EQ(net.cells[0].amount, 0);       // the saved months hold no totals
    EXPECT_EQ(net.cells[12].amount, 400000); // the bonus lists use no other item
    EXPECT_EQ(net.cells[15].amount, 222175 + 400000);

    const LedgerLine &days = *t.line(1);
    EXPECT_EQ(days.cells[3].text, " 21.00");
    EXPECT_EQ(days.cells[0].text, "  0.00");
    EXPECT_EQ(days.cells[4].kind, CellKind::Empty);
    EXPECT_EQ(days.cells[12].kind, CellKind::Empty); // bonus
    EXPECT_EQ(days.cells[15].text, " 21.00");
    EXPECT_EQ(t.line(9)->cells[3].text, " 10:15");
    EXPECT_TRUE(t.line(9)->cells[3].hours);
    EXPECT_FALSE(t.line(16)->hasTotal);
    EXPECT_EQ(t.line(16)->cells[15].kind, CellKind::Empty);

    const LedgerLine &date = *t.line(17);
    EXPECT_EQ(date.cells[3].text, "  4/25"); // " %2d/%2d"
    EXPECT_EQ(date.cells[12].kind, CellKind::Empty);
    EXPECT_FALSE(date.hasTotal);
}

TEST(LedgerTable, UnknownEmployeeGivesZerosInCreatedPeriods)
{
    LedgerYear y;
    y.key = "nobody";
    const LedgerTable t = y.build();
    EXPECT_FALSE(t.found);
    EXPECT_EQ(t.line(kNetLine)->cells[0].amount, 0);
    EXPECT_EQ(t.line(kNetLine)->cells[15].amount, 0);
    EXPECT_EQ(t.line(kNetLine)->cells[5].kind, CellKind::Empty);
}

TEST(LedgerTable, AttendanceSumsFormatAsTheirCells)
{
    // Days 0.1 + 0.2 and hours `jan` + 0.2: the sums are what the cells' format shows, never
    // 0.30000000000000004; decimal hours keep their hundredths (1.21, not 1.2167 from minutes).
    struct Case {
        int timeStyle;
        double jan, hoursValue;
        const char *hoursText;
    };
    for (const Case &c : {Case{0, 0.1, 0.3, "  0.30"}, Case{0, 1.01, 1.21, "  1.21"},
                          Case{1, 0.1, 0.3, "  0:18"}}) {
        SCOPED_TRACE(c.hoursText);
        LedgerYear y;
        y.f.opt.TimeStyle = c.timeStyle;
        y.f.year->edit(1).Kintai[1].TokkyuNissu = 0.1;
        y.f.year->edit(2).Kintai[5].TokkyuNissu = 0.2;
        y.f.year->edit(1).Kintai[1].ChisouJikan = c.jan;
        y.f.year->edit(2).Kintai[5].ChisouJikan = 0.2;
        const LedgerTable t = y.build("1111111111111111");
        EXPECT_EQ(t.line(6)->cells[15].value, 0.3);
        EXPECT_EQ(t.line(6)->cells[15].text, "  0.30");
        EXPECT_EQ(t.line(14)->cells[15].value, c.hoursValue);
        EXPECT_EQ(t.line(14)->cells[15].text, c.hoursText);
    }
}

TEST(LedgerCsv, GoldenFileOfTheMonthlyEmployee)
{
    const LedgerTable t = LedgerYear().build("10000001100000101", "001000000000001");
    Result<std::string> csv = ledgerCsv(t);
    ASSERT_TRUE(csv) << csv.message();
    test::expectGolden("ledger_monthly.csv", *csv);
}

TEST(LedgerCsv, LinesEndCrLfAndCellsEndWithComma)
{
    const LedgerTable t = LedgerYear().build("00000000000000011");
    Result<std::string> bytes = ledgerCsv(t);
    ASSERT_TRUE(bytes);
    const std::string csv = sjisToUtf8(*bytes);
    const auto lines = test::goldenLines(csv);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind(",１月給与,", 0), 0u);
    EXPECT_NE(lines[0].find(",特別賞与,合計\r"), std::string::npos);
    // Fifteen period cells and no total cell.
    EXPECT_EQ(lines[1], "有休残日数,  0.00,  0.00,  0.00,  8.00," + std::string(11, ',') + "\r");
    EXPECT_EQ(lines[2], "支給月日,,,,  4/25," + std::string(11, ',') + "\r");
    EXPECT_EQ(lines[3].rfind("基本給,0,0,0,245000,,,,,,,,,400000,,,645000,\r", 0), 0u);
    // The user's item name holding a comma and starting with "=" stays one cell, not a formula.
    EXPECT_NE(csv.find("\r\n\"'=社宅,寮\",0,"), std::string::npos);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

// The year-end settlement's line is written only in a year that has one, after 住民税.
TEST(LedgerTable, SettlementLineOnlyWhereARunSettles)
{
    LedgerYear y;
    const auto before = writtenLabels(y.build());
    EXPECT_EQ(std::count(before.begin(), before.end(), "年調過不足"), 0);
    y.f.year->edit(13).Koujo[1].NentyoKafusoku = -25745;
    const LedgerTable t = y.build();
    const auto after = writtenLabels(t);
    ASSERT_EQ(after.size(), before.size() + 1);
    auto it = std::find(after.begin(), after.end(), "年調過不足");
    ASSERT_NE(it, after.end());
    EXPECT_EQ(*(it - 1), "住民税");
    EXPECT_EQ(t.line(kSettlementLine)->cells[12].amount, -25745);
    EXPECT_EQ(t.line(kSettlementLine)->cells[15].amount, -25745);
}

} // namespace
} // namespace orv::reports
