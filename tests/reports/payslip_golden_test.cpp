// Pay slip pages as recorded drawing operations, against reviewed golden dumps; the print
// position adjustment, the slip shifts and NoBakCol against the plain page.
#include "golden.h"
#include "reports/layout/payslips.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

namespace orv::reports {
namespace {

using test::SlipFixture;

std::string slips(const SlipFixture &f, std::vector<int> slots)
{
    return dump(paySlipDocument(f.source(), slipSheets(slots, f.opt.FormType)));
}

TEST(PaySlipGolden, EachFormType)
{
    SlipFixture f;
    f.opt.FormType = 0;
    test::expectGolden("slip_form0_monthly_cash.txt", slips(f, {1}));
    f.opt.FormType = 1; // three employees: the second sheet's lower half stays empty
    test::expectGolden("slip_form1_three.txt", slips(f, slipTargets(*f.img)));
    f.opt.FormType = 2; // cash above, transfer below
    test::expectGolden("slip_form2_cash_transfer.txt", slips(f, {1, 3}));
}

TEST(PaySlipGolden, Bonus)
{
    SlipFixture f(13);
    test::expectGolden("slip_bonus.txt", slips(f, {1, 2}));
}

TEST(PaySlipGolden, OptionsLeaveOutTheirParts)
{
    SlipFixture f;
    f.opt.PrnRuikei = false;
    f.opt.PrnJuryo = false;
    f.opt.PrnFuyou = false;
    f.opt.NoBakCol = true;
    const std::string d = slips(f, {1});
    EXPECT_EQ(d.find("shade"), std::string::npos);
    EXPECT_EQ(d.find("受領印"), std::string::npos);
    EXPECT_EQ(d.find("扶 養 人 数"), std::string::npos);
    EXPECT_EQ(d.find("甲欄"), std::string::npos);
    EXPECT_EQ(d.find("rect 182.00"), std::string::npos);
    // The year-to-date box is part of the form; only its figures go.
    EXPECT_NE(d.find("\"支　給　額\""), std::string::npos);
    EXPECT_EQ(d.find("1,008,126"), std::string::npos);
    f.opt.PrnRuikei = true;
    EXPECT_NE(slips(f, {1}).find("\" 1,008,126\""), std::string::npos);
}

// Every operation of the shifted page is the plain one moved by (dx, dy); nothing else changes.
TEST(PaySlipGolden, AdjustmentsMoveEveryOperation)
{
    struct Case {
        const char *what;
        double adjustH, adjustV; // millimetres, as the settings record holds them
        double dx, dy;
    } cases[] = {
        {"PrAdjustH 15", 1.5, 0, 1.5, 0},
        {"PrAdjustV -7", 0, -0.7, 0, -0.7},
        {"both", -2.0, 3.1, -2.0, 3.1},
    };
    SlipFixture plain;
    const Document base = paySlipDocument(plain.source(), slipSheets({1, 2}, 1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SlipFixture f;
        f.opt.PrAdjustH = c.adjustH;
        f.opt.PrAdjustV = c.adjustV;
        const Document moved = paySlipDocument(f.source(), slipSheets({1, 2}, 1));
        ASSERT_EQ(moved.pages.size(), base.pages.size());
        const auto &a = base.pages[0].ops, &b = moved.pages[0].ops;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_NEAR(b[i].x1 - a[i].x1, c.dx, 1e-9) << i;
            EXPECT_NEAR(b[i].y1 - a[i].y1, c.dy, 1e-9) << i;
            if (a[i].kind != OpKind::Text) {
                EXPECT_NEAR(b[i].x2 - a[i].x2, c.dx, 1e-9) << i;
                EXPECT_NEAR(b[i].y2 - a[i].y2, c.dy, 1e-9) << i;
            }
            EXPECT_EQ(b[i].text, a[i].text);
        }
    }
    // The lower slip is the upper one 148.5 mm further down.
    const auto &ops = base.pages[0].ops;
    const std::size_t half = ops.size() / 2;
    ASSERT_EQ(ops[0].kind, OpKind::Rect);
    EXPECT_DOUBLE_EQ(ops[0].y1, 10 - 0.5);
    bool found = false;
    for (std::size_t i = half; i < ops.size() && !found; ++i)
        found = ops[i].kind == OpKind::Rect && ops[i].x1 == 17.5 && ops[i].y1 == 10 + 148.0;
    EXPECT_TRUE(found);
}

// The width a text op advances, in millimetres.
double advance(const Op &op)
{
    int units = 0;
    for (const TextUnit &u : textUnits(op.text))
        units += u.units;
    return units * op.pitchMm;
}

const Op *findText(const Document &d, const std::string &text)
{
    for (const Page &p : d.pages)
        for (const Op &op : p.ops)
            if (op.kind == OpKind::Text && op.text == text)
                return &op;
    return nullptr;
}

// A memo line wider than the memo box is drawn smaller so that it ends inside the box, clear of
// the receipt-stamp box at 182 mm; one that fits keeps the memo's 10 pt.
TEST(PaySlipMemo, LinesEndInsideTheMemoBox)
{
    const std::string wide = "令和８年４月分より通勤手当の支給方法と支給日が変更となりますので、";
    const std::string fits = "１７文字までなら縮めずに印刷します";
    struct Case {
        std::string line;
        bool fits;
    } cases[] = {{wide, false}, {fits, true}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567", true},
                 {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678", false}, {"", true}};
    SlipFixture f;
    f.opt.FormType = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(memoLineFits(c.line), c.fits);
        if (c.line.empty())
            continue;
        f.memo = {c.line};
        const Document d = paySlipDocument(f.source(), slipSheets({1}, 0));
        const Op *op = findText(d, c.line);
        ASSERT_NE(op, nullptr);
        EXPECT_NEAR(op->x1, 115, 1e-9);
        EXPECT_LE(op->x1 + advance(*op), 177 + 1e-9); // 1 mm inside the box's rule at 178 mm
        EXPECT_EQ(op->font.sizeMm == 10 / 2.8, c.fits) << op->font.sizeMm;
    }
}

// The levy's deduction row reads 「子育て支援金」 at the slip's full size, as every other name does.
TEST(PaySlipLevy, ShortCaptionAtFullSize)
{
    SlipFixture f;
    f.opt.FormType = 0;
    const Document d = paySlipDocument(f.source(), slipSheets({1}, 0));
    EXPECT_EQ(findText(d, "子ども・子育て支援金"), nullptr);
    const Op *levy = findText(d, "子育て支援金");
    ASSERT_NE(levy, nullptr) << dump(d);
    const Op *health = findText(d, "健康保険料");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(levy->font, health->font);
    EXPECT_LE(levy->x1 + advance(*levy), 128.5 - 0.5 + 1e-9);
}

} // namespace
} // namespace orv::reports
