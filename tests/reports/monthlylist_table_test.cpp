// The monthly list as a table: which employees become columns and in which order, the groups'
// and the total's sums, the net pay, the bonus labels and the header texts.
#include "reports/model/monthlylist.h"

#include "core/util/sjis.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

namespace orv::reports {
namespace {

using test::SlipFixture;

MonthlyTable build(const SlipFixture &f, MonthlyMethod method, const std::vector<int> &order,
                   bool oldLayout = false)
{
    const MonthlySource src{*f.img,
                            f.opt,
                            f.items,
                            LedgerFlags::fromStrings("", ""),
                            method,
                            oldLayout,
                            SlipFixture::kFileEra,
                            SlipFixture::kFileYear};
    return buildMonthlyList(src, order);
}

std::vector<std::string> headings(const MonthlyTable &t)
{
    std::vector<std::string> out;
    for (const MonthlyColumn &c : t.columns)
        out.push_back(c.heading);
    return out;
}

std::int64_t cell(const MonthlyTable &t, std::size_t column, int line)
{
    return t.columns.at(column).cells.at(static_cast<std::size_t>(t.lineIndex(line))).amount;
}

TEST(MonthlyListTable, ColumnsByMethodWithoutTheRetired)
{
    SlipFixture f;
    // The retired employee carries figures: they must reach no column and no sum.
    f.img->Sikyu[4].Kihonkyu = 99999;
    f.img->Sikyu[4].SikyuTotal = 99999;
    f.img->Syain[5].Simei.set(sjis("長い区分　五郎"));
    f.img->Syain[5].UniqueKey.set("260101_090005");
    f.img->Syain[5].Kubun = -1;
    f.img->Syain[5].KubunMei.set(sjis("長期契約社員"));
    f.img->Sikyu[5].Kihonkyu = 1000;
    const std::vector<int> order = {3, 4, 1, 5, 2}; // the main list's order
    struct Case {
        const char *what;
        MonthlyMethod method;
        bool oldLayout;
        std::vector<std::string> headings;
    };
    const Case cases[] = {
        {"list order",
         MonthlyMethod::Normal,
         false,
         {"時給　花子", "月給　一郎", "長い区分　五郎", "日給　二郎", "合 計(4名)"}},
        {"by class: the editor's classes first, then the others in slot order",
         MonthlyMethod::ByClass,
         false,
         {"月給　一郎", "一般社員計(1名)", "日給　二郎", "パート計(1名)", "時給　花子",
          "嘱託計(1名)", "長い区分　五郎", "長期契約社員計(1名)", "合 計(4名)"}},
        {"by department in slot order of first appearance, the empty one included",
         MonthlyMethod::ByDepartment,
         false,
         {"月給　一郎", "営業部計(1名)", "長い区分　五郎", "日給　二郎", "計(2名)", "時給　花子",
          "製造部計(1名)", "合 計(4名)"}},
        {"old layout: slot order, class subtotals (short form past 16 bytes), total",
         MonthlyMethod::Normal,
         true,
         {"月給　一郎", "日給　二郎", "時給　花子", "長い区分　五郎", "一般社員計(1名)",
          "パート計(1名)", "嘱託計(1名)", "長期契約社員計(1)", "合 計(4名)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const MonthlyTable t = build(f, c.method, order, c.oldLayout);
        EXPECT_EQ(headings(t), c.headings);
        EXPECT_EQ(t.activeCount, 4);
        const std::size_t total = t.columns.size() - 1;
        EXPECT_EQ(cell(t, total, 18), 245000 + 186900 + 123995 + 1000);
        // Every subtotal is the sum of the employee columns before it since the last subtotal.
        std::int64_t run = 0;
        for (const MonthlyColumn &col : t.columns) {
            const std::int64_t v = col.cells[static_cast<std::size_t>(t.lineIndex(36))].amount;
            if (col.kind == MonthlyColumnKind::Employee) {
                EXPECT_NE(col.slot, 4);
                run += v;
            } else if (col.kind == MonthlyColumnKind::Subtotal && !c.oldLayout) {
                EXPECT_EQ(v, run) << col.heading;
                run = 0;
            }
        }
    }
}

TEST(MonthlyListTable, NetIsTheSlipsAndCellsFollowTheirLines)
{
    SlipFixture f;
    MonthlySource src{*f.img,
                      f.opt,
                      f.items,
                      LedgerFlags::fromStrings("10000000100000001", ""),
                      MonthlyMethod::ByClass,
                      false,
                      SlipFixture::kFileEra,
                      SlipFixture::kFileYear};
    f.img->Head.PrnSikyuM[3] = 4;
    f.img->Head.PrnSikyuD[3] = 25;
    const MonthlyTable t = buildMonthlyList(src, {1, 2, 3});
    // Slot 1: other item 1 is paid, the value in the unused item 3 is not.
    const MonthlyColumn &m = t.columns[0];
    ASSERT_EQ(m.slot, 1);
    EXPECT_EQ(cell(t, 0, kNetLine), 268126 - 48951 + 3000);
    EXPECT_EQ(cell(t, 0, 58), 5000); // shown on its line all the same
    EXPECT_EQ(m.cells[static_cast<std::size_t>(t.lineIndex(1))].text, " 21.00");
    EXPECT_EQ(m.cells[static_cast<std::size_t>(t.lineIndex(9))].text, " 10:15");
    EXPECT_EQ(m.cells[static_cast<std::size_t>(t.lineIndex(17))].text, "  4/25");
    // A subtotal has no attendance or pay date, only sums.
    const MonthlyColumn &sub = t.columns[1];
    ASSERT_EQ(sub.kind, MonthlyColumnKind::Subtotal);
    EXPECT_EQ(sub.cells[static_cast<std::size_t>(t.lineIndex(1))].kind, CellKind::Empty);
    EXPECT_EQ(sub.cells[static_cast<std::size_t>(t.lineIndex(17))].kind, CellKind::Empty);
    EXPECT_EQ(cell(t, 1, kNetLine), 268126 - 48951 + 3000);
    EXPECT_EQ(cell(t, t.columns.size() - 1, kNetLine),
              (268126 - 48951 + 3000) + (186900 - 4774) + (127995 - 13618));
}

TEST(MonthlyListTable, BonusRunReadsBonusLabels)
{
    SlipFixture f(13);
    const MonthlyTable t = build(f, MonthlyMethod::Normal, {1, 2, 3});
    EXPECT_EQ(t.lines[static_cast<std::size_t>(t.lineIndex(18))].label, "賞与");
    EXPECT_EQ(t.lines[static_cast<std::size_t>(t.lineIndex(19))].label, "役員報酬");
    EXPECT_EQ(cell(t, 0, 18), 500000);
    EXPECT_EQ(cell(t, 3, 18), 550000);
    EXPECT_EQ(build(SlipFixture(4), MonthlyMethod::Normal, {1}).lines[17].label, "基本給");
}

TEST(MonthlyListTable, HeaderTexts)
{
    struct Case {
        int period, sikyuKbn, rememberedMonth, rememberedDay;
        int fileEra, fileYear;
        const char *title;
        double titleX;
        const char *payDate;
        double payDateX;
    };
    const Case cases[] = {
        {4, 0, 0, 0, kEraReiwa, 8, "令和8年 4 月 分 給 与 一 覧", 100, "", 0},
        {4, 0, 4, 25, kEraReiwa, 8, "令和8年 4月分給与一覧", 95, "支給日:4月25日", 165},
        {4, 0, 4, 0, kEraReiwa, 8, "令和8年 4 月 分 給 与 一 覧", 100, "", 0},
        {4, -1, 0, 0, kEraReiwa, 8, "令和8年 3月分給与一覧", 100, "(4月支給)", 170},
        {1, -1, 0, 0, kEraReiwa, 8, "令和7年 12月分給与一覧", 100, "(1月支給)", 170},
        {5, 0, 0, 0, kEraHeisei, 31, "令和1年 5 月 分 給 与 一 覧", 100, "", 0},
        {4, 0, 0, 0, kEraHeisei, 31, "平成31年 4 月 分 給 与 一 覧", 100, "", 0},
        {13, 0, 0, 0, kEraReiwa, 8, "令和8年 夏 期 賞 与 一 覧", 100, "", 0},
        {14, 0, 12, 10, kEraReiwa, 8, "令和8年 冬期賞与一覧", 95, "支給日:12月10日", 165},
        {15, 0, 0, 0, kEraReiwa, 8, "令和8年 決 算 特 別 一 覧", 100, "", 0},
        {15, 0, 3, 1, kEraReiwa, 8, "令和8年 決算特別賞与一覧", 95, "支給日:3月1日", 165},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        SlipFixture f(c.period);
        f.opt.TokuSyoyo = "決算特別賞与";
        f.img->Kihon.SikyuKbn = c.sikyuKbn;
        f.img->Head.PrnSikyuM[c.period - 1] = static_cast<std::uint8_t>(c.rememberedMonth);
        f.img->Head.PrnSikyuD[c.period - 1] = static_cast<std::uint8_t>(c.rememberedDay);
        const MonthlySource src{*f.img, f.opt,     f.items,   LedgerFlags{}, MonthlyMethod::Normal,
                                false,  c.fileEra, c.fileYear};
        const MonthlyTable t = buildMonthlyList(src, {1});
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.titleX, c.titleX);
        EXPECT_EQ(t.payDateText, c.payDate);
        if (*c.payDate) {
            EXPECT_EQ(t.payDateX, c.payDateX);
        }
        EXPECT_EQ(t.company, "テスト商事株式会社");
    }
}

TEST(MonthlyListTable, FileTitle)
{
    const RunNames names{true, "決算賞与"};
    EXPECT_EQ(monthlyListFileTitle(kEraReiwa, 8, 4, 0, names), "令和8年･4月分給与一覧");
    EXPECT_EQ(monthlyListFileTitle(kEraHeisei, 31, 5, 0, names), "令和1年･5月分給与一覧");
    EXPECT_EQ(monthlyListFileTitle(kEraHeisei, 31, 13, 7, names), "令和1年･夏季賞与一覧");
    EXPECT_EQ(monthlyListFileTitle(kEraHeisei, 31, 15, 3, names), "平成31年･決算賞与一覧");
}

} // namespace
} // namespace orv::reports
