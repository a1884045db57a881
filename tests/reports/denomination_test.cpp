// The cash denomination table: the greedy split, who is paid in cash and with what net pay,
// the sheets and the total row, and the page against a reviewed golden dump.
#include "core/calc/calc.h"
#include "core/util/sjis.h"
#include "golden.h"
#include "reports/layout/denomination.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

namespace orv::reports
{
namespace
{

using test::SlipFixture;

TEST(Denomination, SplitIsGreedyLargestFirst)
{
    struct Case {
        std::int64_t yen;
        bool use2k;
        DenominationCounts want; // 1万 5千 2千 千 500 100 50 10 5 1
    } cases[] = {
        {123456, false, {12, 0, 0, 3, 0, 4, 1, 0, 1, 1}},
        {123456, true, {12, 0, 1, 1, 0, 4, 1, 0, 1, 1}},
        {7000, true, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {7000, false, {0, 1, 0, 2, 0, 0, 0, 0, 0, 0}},
        {9999, false, {0, 1, 0, 4, 1, 4, 1, 4, 1, 4}},
        {0, true, {}},
        {-13100, false, {}}, // a negative net pay takes no pieces
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.yen) + (c.use2k ? " with 2,000" : ""));
        EXPECT_EQ(splitDenominations(c.yen, c.use2k), c.want);
    }
}

// April of the slip fixture: the monthly employee (slot 1) is paid in cash and has 5,000 yen in
// an "other" item that is not in use; slot 2 is made a cash employee with a negative net pay,
// slot 3 one of a 20-byte name whose leaving date is only blanks, and the retired slot 4 is
// marked cash too.
struct CashFixture : SlipFixture {
    CashFixture()
    {
        img->Syain[2].Genkin = true;
        img->Koujo[2].KoujoTotal = 200000;
        img->Syain[3].Genkin = true;
        img->Syain[3].Simei.set(sjis("長谷川　左衛門之助丸")); // 20 bytes: drawn smaller
        img->Syain[3].TaiYMD.set("   ");
        img->Syain[4].Genkin = true;
    }
    DenominationTable table(bool use2k = false) const
    {
        return buildDenominationTable(*img, items, {4, 3, 2, 1, 2, 0, 91}, use2k);
    }
};

TEST(Denomination, CashEmployeesInListOrderWithTheSlipsNetPay)
{
    CashFixture f;
    const DenominationTable t = f.table();
    std::vector<int> slots;
    for (const DenominationRow &r : t.rows) {
        slots.push_back(r.slot);
        EXPECT_EQ(r.netPay, SasihikiSikyu(*f.img, r.slot, f.items)) << r.slot;
    }
    // The retired employee, the transfer-paid one, a repeat and numbers outside 1..90 are left
    // out; the given order is kept. Slot 2 is paid in cash but its net pay is -13,100 yen: no
    // envelope, no row, counted as left out.
    EXPECT_EQ(slots, (std::vector<int>{3, 1}));
    EXPECT_EQ(t.leftOut, 1);
    // 268,126 + 3,000 in use - 48,951: the unused item's 5,000 is not in the envelope.
    EXPECT_EQ(t.rows[1].netPay, 222175);
    EXPECT_EQ(t.rows[1].counts, splitDenominations(222175, false));
    EXPECT_EQ(t.amountTotal, 222175 + 114377);

    // Net pay of exactly 0 (a cash employee without this bonus) is left out too.
    f.img->Koujo[1].KoujoTotal += static_cast<std::int32_t>(SasihikiSikyu(*f.img, 1, f.items));
    ASSERT_EQ(SasihikiSikyu(*f.img, 1, f.items), 0);
    const DenominationTable zero = f.table();
    EXPECT_EQ(zero.leftOut, 2);
    ASSERT_EQ(zero.rows.size(), 1u);
    EXPECT_EQ(zero.rows[0].slot, 3);
    DenominationCounts sum{};
    for (const DenominationRow &r : t.rows)
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] += r.counts[k];
    EXPECT_EQ(t.countTotals, sum);
}

TEST(Denomination, Golden)
{
    CashFixture f;
    const ListHeading h = listHeading(*f.img, f.source().label, {2026, 5, 8});
    const Document d = denominationDocument(f.opt, h, f.table());
    test::expectGolden("denomination_april.txt", dump(d));
    ASSERT_NE(dump(d).find("\"長谷川　左衛門之助丸\""), std::string::npos);
    for (const Op &op : d.pages[0].ops) {
        if (op.kind != OpKind::Text || op.x1 != 20 || op.y1 < 29)
            continue;
        int units = 0;
        for (const TextUnit &u : textUnits(op.text))
            units += u.units;
        EXPECT_LE(op.x1 + op.pitchMm * units, 50) << op.text; // clear of the first column
    }
}

// A company of n cash employees, slot k paid k thousand yen and 1 yen.
DenominationTable company(int n, PayImage &img, const SlipItems &items)
{
    std::vector<int> order;
    for (int k = 1; k <= n; ++k) {
        img.Syain[k].UniqueKey.set("key" + std::to_string(k));
        img.Syain[k].Simei.set("emp" + std::to_string(k));
        img.Syain[k].Genkin = true;
        img.Sikyu[k].SikyuTotal = 1000 * k + 1;
        order.push_back(k);
    }
    return buildDenominationTable(img, items, order, false);
}

TEST(Denomination, FiftyRowsASheetTotalsOnTheLast)
{
    struct Case {
        int employees;
        std::vector<int> rowsPerSheet;
        std::string total; // the amount total as printed
    } cases[] = {
        {0, {0}, "         0"},
        {50, {50}, " 1,275,050"},
        {51, {50, 1}, " 1,326,051"},
    };
    const SlipItems items = SlipItems::defaults(SlipKind::Kyuyo);
    const TOption opt;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.employees);
        auto img = std::make_unique<PayImage>();
        const DenominationTable t = company(c.employees, *img, items);
        const Document d = denominationDocument(opt, {"[run]", "co", "date"}, t);
        ASSERT_EQ(d.pages.size(), c.rowsPerSheet.size());
        for (std::size_t p = 0; p < d.pages.size(); ++p) {
            int rows = 0, totals = 0;
            bool pageText = false;
            std::string lastAmount;
            for (const Op &op : d.pages[p].ops) {
                rows += op.text.rfind("emp", 0) == 0;
                totals += op.text == "合　計";
                pageText = pageText || op.text == "Page " + std::to_string(p + 1) + " / " +
                                                      std::to_string(d.pages.size());
                if (op.kind == OpKind::Text && op.x1 == 174)
                    lastAmount = op.text;
            }
            EXPECT_EQ(rows, c.rowsPerSheet[p]) << "sheet " << p + 1;
            EXPECT_TRUE(pageText) << "sheet " << p + 1;
            const bool last = p + 1 == d.pages.size();
            EXPECT_EQ(totals, last ? 1 : 0) << "sheet " << p + 1;
            if (last) {
                EXPECT_EQ(lastAmount, c.total);
            }
        }
    }
}

} // namespace
} // namespace orv::reports
