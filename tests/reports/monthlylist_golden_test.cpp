// The monthly list's sheets and file: how columns flow over sheets, recorded pages against
// reviewed golden dumps, and the CSV bytes.
#include "golden.h"
#include "reports/files/csvfile.h"
#include "reports/files/xlsxfile.h"
#include "reports/layout/monthlylist.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace orv::reports {
namespace {

using test::SlipFixture;

constexpr const char *kPrintDate = "令和  8年 12月 13日";

// An employee of `busyo` in `slot` with a monthly base pay and one deduction.
void staff(PayImage &img, int slot, const char *busyo, std::int32_t kihon)
{
    char name[32];
    std::snprintf(name, sizeof name, "社員　%02d", slot);
    TSyainRec &s = img.Syain[static_cast<std::size_t>(slot)];
    s.Simei.set(sjis(name));
    s.UniqueKey.set("260101_1000" + std::to_string(10 + slot));
    s.Busyo.set(sjis(busyo));
    s.Keitai = 1;
    s.Kubun = 2;
    img.Sikyu[static_cast<std::size_t>(slot)].Kihonkyu = kihon;
    img.Sikyu[static_cast<std::size_t>(slot)].KazeiTotal = kihon;
    img.Sikyu[static_cast<std::size_t>(slot)].SikyuTotal = kihon;
    img.Koujo[static_cast<std::size_t>(slot)].Syotoku = kihon / 50;
    img.Koujo[static_cast<std::size_t>(slot)].KoujoTotal = kihon / 50;
}

// The fixture company with its three active employees in slots 1..3, the retired one in 4 and
// `extra` more in slots 5.. of the department "開発部".
SlipFixture company(int extra)
{
    SlipFixture f;
    for (int i = 0; i < extra; ++i)
        staff(*f.img, 5 + i, "開発部", 200000 + 1000 * i);
    return f;
}

std::vector<int> slotsInUse(const PayImage &img)
{
    std::vector<int> out;
    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a))
            out.push_back(a);
    return out;
}

MonthlyTable build(const SlipFixture &f, MonthlyMethod method, std::string_view add = "",
                   bool oldLayout = false, std::string_view del = "")
{
    const MonthlySource src{*f.img,
                            f.opt,
                            f.items,
                            LedgerFlags::fromStrings(add, del),
                            method,
                            oldLayout,
                            SlipFixture::kFileEra,
                            SlipFixture::kFileYear};
    return buildMonthlyList(src, slotsInUse(*f.img));
}

TEST(MonthlyListPages, ColumnsFlowTenASheet)
{
    struct Case {
        const char *what;
        int extra;
        MonthlyMethod method;
        bool oldLayout;
        std::vector<std::size_t> columnsPerSheet;
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {"nine active: the total in column 10", 6, MonthlyMethod::Normal, false, {10}, {""}},
        {"ten active: the total alone on sheet 2",
         7,
         MonthlyMethod::Normal,
         false,
         {10, 1},
         {"", ""}},
        {"a department of 12: its total in column 3 of its second sheet, the next department "
         "on a new sheet",
         12,
         MonthlyMethod::ByDepartment,
         false,
         {3, 2, 10, 3},
         {"営業部", "製造部", "開発部", "開発部"}},
        {"old layout: 15 employees, 3 class subtotals and the total",
         12,
         MonthlyMethod::Normal,
         true,
         {10, 9},
         {"", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SlipFixture f = company(c.extra);
        if (c.method == MonthlyMethod::ByDepartment) // only the retired one is left in ""
            f.img->Syain[2].Busyo.set(sjis("営業部"));
        const MonthlyTable t = build(f, c.method, "", c.oldLayout);
        const std::vector<MonthlyPage> pages = monthlyPages(t);
        std::vector<std::size_t> counts;
        std::vector<std::string> groups;
        for (const MonthlyPage &p : pages) {
            counts.push_back(p.columns.size());
            groups.push_back(p.group);
        }
        EXPECT_EQ(counts, c.columnsPerSheet);
        EXPECT_EQ(groups, c.groups);
        // The last column of the list's (or each group's) last sheet is its total.
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const bool lastOfGroup = p + 1 == pages.size() || pages[p + 1].group != pages[p].group;
            const auto col = static_cast<std::size_t>(pages[p].columns.back());
            EXPECT_EQ(t.columns[col].kind != MonthlyColumnKind::Employee, lastOfGroup) << p;
        }
    }
}

TEST(MonthlyListPages, RowsBeyondTheSheetAreNotPrinted)
{
    SlipFixture f;
    const Document d = monthlyListDocument(build(f, MonthlyMethod::Normal, "11111111111111111"),
                                           f.opt, kPrintDate);
    ASSERT_EQ(d.pages.size(), 1u);
    double lowest = 0;
    for (const Op &op : d.pages[0].ops)
        lowest = std::max(lowest, op.kind == OpKind::Text ? op.y1 + op.font.sizeMm : op.y2);
    EXPECT_LE(lowest, 205.0);
    EXPECT_EQ(dump(d).find("差引支給額"), std::string::npos); // line 58 of 58: beyond the sheet
}

// Employee headings of 16 bytes are fitted to end at least 1 mm before the next column's rule;
// the levy's line label is 「子育て支援金」 at the labels' size.
TEST(MonthlyListPages, HeadingsKeepAGapAndTheLevyLabelFits)
{
    SlipFixture f;
    f.img->Syain[1].Simei.set(sjis("長谷川　左衛門丸")); // 16 bytes
    const Document d = monthlyListDocument(build(f, MonthlyMethod::Normal, "11111111111111111"),
                                           f.opt, kPrintDate);
    ASSERT_FALSE(d.pages.empty());
    bool name = false, levy = false;
    double labelSize = 0;
    for (const Op &op : d.pages[0].ops) {
        if (op.kind != OpKind::Text)
            continue;
        int units = 0;
        for (const TextUnit &u : textUnits(op.text))
            units += u.units;
        if (op.text == "長谷川　左衛門丸") {
            name = true;
            EXPECT_LE(op.x1 + units * op.pitchMm, 35 + 25.5 - 1 + 1e-9);
        }
        if (op.text == "健康保険料")
            labelSize = op.font.sizeMm;
        if (op.text == "子育て支援金") {
            levy = true;
            EXPECT_LE(op.x1 + units * op.pitchMm, 35 - 0.5 + 1e-9);
        }
        EXPECT_NE(op.text, "子ども・子育て支援金");
    }
    EXPECT_TRUE(name);
    ASSERT_TRUE(levy) << dump(d);
    for (const Op &op : d.pages[0].ops) {
        if (op.text == "子育て支援金") {
            EXPECT_EQ(op.font.sizeMm, labelSize);
        }
    }
}

TEST(MonthlyListGolden, NormalSheet)
{
    // Two lines added and two removed: 41 body rows, as many as the sheet holds. A long name
    // and the levy's label are drawn smaller to stay in their cells.
    SlipFixture f;
    f.img->Head.PrnSikyuM[3] = 4;
    f.img->Head.PrnSikyuD[3] = 25;
    f.img->Syain[2].Simei.set(sjis("日給　二郎左衛門之助"));
    const MonthlyTable t =
        build(f, MonthlyMethod::Normal, "10000000000000001", false, "000000000000011");
    test::expectGolden("monthly_normal.txt", dump(monthlyListDocument(t, f.opt, kPrintDate)));
}

TEST(MonthlyListGolden, SecondSheetOfADepartmentOfTwelve)
{
    SlipFixture f = company(12);
    f.img->Syain[2].Busyo.set(sjis("営業部"));
    const MonthlyTable t = build(f, MonthlyMethod::ByDepartment);
    const std::vector<MonthlyPage> pages = monthlyPages(t);
    ASSERT_EQ(pages.size(), 4u); // 営業部, 製造部, then 開発部 on two sheets
    CanvasOptions co;
    Canvas c(co, 297, 210);
    c.newPage();
    drawMonthlyListPage(c, f.opt, t, pages, 4, kPrintDate);
    test::expectGolden("monthly_department_p4.txt", dump(c.take()));
}

TEST(MonthlyListCsv, GoldenFileByDepartmentWithThePayDate)
{
    SlipFixture f = company(2);
    f.opt.FixTeate1 = "資格,免許手当"; // quoted, the cells stay under their headings
    f.img->Head.PrnSikyuM[3] = 4;
    f.img->Head.PrnSikyuD[3] = 25;
    const MonthlyTable t = build(f, MonthlyMethod::ByDepartment, "01000001000000001");
    Result<std::string> csv = monthlyListCsv(t);
    ASSERT_TRUE(csv) << csv.message();
    test::expectGolden("monthly_department.csv", *csv);
    // The workbook sheet holds the same cells, row for line.
    const WorkbookSheet sheet = monthlyListSheet(t, "4月[本社]");
    EXPECT_EQ(sheet.name, "4月_本社_");
    const std::vector<std::string> lines = test::goldenLines(sjisToUtf8(*csv));
    ASSERT_EQ(sheet.rows.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string joined;
        for (const LedgerCell &c : sheet.rows[i])
            joined += csvCell(c) + ",";
        EXPECT_EQ(joined + "\r", lines[i]);
    }
}

} // namespace
} // namespace orv::reports
