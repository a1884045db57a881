// The printed standard-remuneration lists: a long remark wraps onto further lines of its row
// in the list's font instead of shrinking, and rows still break onto the next page whole.
#include "reports/layout/insurancelists.h"

#include <gtest/gtest.h>

namespace orv::reports
{
namespace
{

InsuranceList listOf(int rows, const std::string &remark)
{
    InsuranceList l;
    l.title = "算定基礎一覧";
    l.headings = {"No", "氏名", "備考"};
    l.widths = {10, 34, 33};
    l.wrapColumn = 2;
    for (int r = 1; r <= rows; ++r)
        l.rows.push_back({LedgerCell::ofAmount(r), LedgerCell::ofText("社員　" + std::to_string(r)),
                          LedgerCell::ofText(r == 1 ? remark : "")});
    return l;
}

std::vector<const Op *> textsOf(const Page &p)
{
    std::vector<const Op *> out;
    for (const Op &op : p.ops)
        if (op.kind == OpKind::Text)
            out.push_back(&op);
    return out;
}

TEST(InsuranceListPrint, LongRemarkWrapsInTheListFont)
{
    const std::string remark = "対象外: 7月〜9月の月額変更で改定（2026-07から）";
    const Document doc = insuranceListDocument(listOf(2, remark), "IPAexGothic", Date{2026, 7, 1});
    ASSERT_EQ(doc.pages.size(), 1u);
    const double nameSize = [&] {
        for (const Op *op : textsOf(doc.pages[0]))
            if (op->text == "社員　2")
                return op->font.sizeMm;
        return 0.0;
    }();
    ASSERT_GT(nameSize, 0);
    std::string joined;
    std::vector<double> tops;
    for (const Op *op : textsOf(doc.pages[0]))
        if (op->x1 > 10 + 10 + 34 && op->y1 > 28 + 6) { // the remark column, below the heading
            joined += op->text;
            tops.push_back(op->y1);
            EXPECT_DOUBLE_EQ(op->font.sizeMm, nameSize) << op->text; // never shrunk
        }
    EXPECT_EQ(joined, remark);
    ASSERT_GE(tops.size(), 2u);
    EXPECT_GT(tops[1], tops[0] + 3); // a line below, not over it
    // The next row starts below the wrapped remark.
    for (const Op *op : textsOf(doc.pages[0])) {
        if (op->text == "社員　2") {
            EXPECT_GT(op->y1, tops.back() + 3);
        }
    }
}

TEST(InsuranceListPrint, WrappedRowsMovePagesWhole)
{
    const std::string remark(500, 'X'); // some 27 lines
    const Document one = insuranceListDocument(listOf(20, ""), "IPAexGothic", Date{2026, 7, 1});
    const Document more = insuranceListDocument(listOf(20, remark), "IPAexGothic", Date{2026, 7, 1});
    EXPECT_EQ(one.pages.size(), 1u);
    EXPECT_EQ(more.pages.size(), 2u);
    // Every row is printed once, each page's rows below its heading and above the bottom margin.
    int names = 0;
    for (const Page &p : more.pages)
        for (const Op *op : textsOf(p))
            if (op->text.rfind("社員　", 0) == 0) {
                ++names;
                EXPECT_LT(op->y1, 200);
            }
    EXPECT_EQ(names, 20);
}

} // namespace
} // namespace orv::reports
