// Resident tax by municipality: what the run deducted, grouped by municipality in slot order of
// first appearance; refused in bonus runs; the line format and the second column.
#include "core/util/sjis.h"
#include "golden.h"
#include "reports/layout/residenttax.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::reports
{
namespace
{

using test::SlipFixture;

// April of the slip fixture with municipalities: slots 1 and 3 in 千代田区, slot 2 without one,
// the retired slot 4 in 港区. Slot 3's resident tax was typed over (hand-entry flag) and
// differs from its master amounts.
struct TaxFixture : SlipFixture {
    TaxFixture()
    {
        img->Syain[1].Chouson.set(sjis("千代田区"));
        img->Syain[3].Chouson.set(sjis(" 千代田区 "));
        img->Syain[4].Chouson.set(sjis("港区"));
        img->Syain[4].Juumin = 7000;
        img->Koujo[4].Juumin = 7000;
        img->Syain[3].Juumin = 9900;
        img->Syain[3].Juumin6 = 12300;
        img->Koujo[3].Juumin = 4500;
        img->Koujo[3].Manual[8] = true;
    }
};

TEST(ResidentTax, TheRunsDeductionsByMunicipality)
{
    TaxFixture f;
    const Result<ResidentTaxList> r = buildResidentTaxList(*f.img);
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->entries.size(), 2u);
    EXPECT_EQ(r->entries[0].name, "");
    EXPECT_EQ(r->entries[0].heads, 1);
    EXPECT_EQ(r->entries[0].amount, 0);
    EXPECT_EQ(r->entries[1].name, "千代田区");
    EXPECT_EQ(r->entries[1].heads, 2);
    EXPECT_EQ(r->entries[1].amount, 10000 + 4500);
    // Slot 2 has no municipality and no resident tax: no nameless line of 0 yen.
    EXPECT_EQ(r->shown(), (std::vector<int>{1}));
    EXPECT_EQ(r->targetCount(), 1);
    EXPECT_EQ(r->total().heads, 2);
    EXPECT_EQ(r->total().amount, 14500);

    // Resident tax typed for someone without a municipality is not lost: the nameless line
    // shows it and the total counts it.
    f.img->Koujo[2].Juumin = 800;
    const Result<ResidentTaxList> typed = buildResidentTaxList(*f.img);
    EXPECT_EQ(typed->shown(), (std::vector<int>{0, 1}));
    EXPECT_EQ(typed->total().heads, 3);
    EXPECT_EQ(typed->total().amount, 15300);
    f.img->Koujo[2].Juumin = 0;

    // Everyone with a municipality: entry 0 is not shown nor counted.
    f.img->Syain[2].Chouson.set(sjis("横浜市"));
    const Result<ResidentTaxList> all = buildResidentTaxList(*f.img);
    EXPECT_EQ(all->shown(), (std::vector<int>{1, 2}));
    EXPECT_EQ(all->entries[2].name, "横浜市");
}

TEST(ResidentTax, BonusRunsAreRefused)
{
    for (int period : {13, 14, 15}) {
        SlipFixture f(period);
        const Result<ResidentTaxList> r = buildResidentTaxList(*f.img);
        EXPECT_FALSE(r) << period;
        EXPECT_EQ(r.message(), kResidentTaxSalaryOnly);
    }
}

TEST(ResidentTax, LinePadsTheNameToTheWholeTwentyByteField)
{
    struct Case {
        ResidentTaxEntry e;
        const char *want;
    } cases[] = {
        {{"千代田区", 2, 14500}, "千代田区             ( 2名)      14,500円"},
        {{"", 1, 800}, "                     ( 1名)         800円"},
        {{"ｶﾅ市", 3, 1234567}, "ｶﾅ市                 ( 3名)   1,234,567円"},
        // 18 and 20 bytes: the count and amount stay in their columns.
        {{"北海道札幌市中央区", 12, 100}, "北海道札幌市中央区   (12名)         100円"},
        {{"鹿児島県鹿児島郡三島", 1, 100}, "鹿児島県鹿児島郡三島 ( 1名)         100円"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.e.name);
        EXPECT_EQ(residentTaxLine(c.e), c.want);
    }
}

TEST(ResidentTax, EntryFiftyStartsTheSecondColumn)
{
    auto img = std::make_unique<PayImage>();
    img->KikanNo = 5;
    for (int k = 1; k <= 60; ++k) {
        img->Syain[k].UniqueKey.set("key" + std::to_string(k));
        img->Syain[k].Chouson.set("town" + std::to_string(k));
        img->Koujo[k].Juumin = 100 * k;
    }
    const Result<ResidentTaxList> r = buildResidentTaxList(*img);
    ASSERT_TRUE(r);
    ASSERT_EQ(residentTaxPageCount(*r), 1);
    const Document d = residentTaxDocument(TOption{}, {"[run]", "co", "date"}, *r);
    ASSERT_EQ(d.pages.size(), 1u);
    std::vector<std::pair<double, double>> headings;
    for (const Op &op : d.pages[0].ops) {
        if (op.text.rfind("納税市町村名称", 0) == 0)
            headings.emplace_back(op.x1, op.y1);
        if (op.text.rfind("town1 ", 0) == 0 || op.text.rfind("town49 ", 0) == 0 ||
            op.text.rfind("town50 ", 0) == 0 || op.text.rfind("town60 ", 0) == 0) {
            SCOPED_TRACE(op.text);
            const int n = std::stoi(op.text.substr(4));
            EXPECT_DOUBLE_EQ(op.x1, n < 50 ? 25 : 120);
            EXPECT_NEAR(op.y1, 29.7 + 5 * (n < 50 ? n - 1 : n - 50), 1e-9);
        }
    }
    EXPECT_EQ(headings, (std::vector<std::pair<double, double>>{{25, 24.7}, {120, 24.7}}));
}

TEST(ResidentTax, TotalLineFollowsTheLastMunicipality)
{
    auto img = std::make_unique<PayImage>();
    img->KikanNo = 5;
    for (int k = 1; k <= 60; ++k) {
        img->Syain[k].UniqueKey.set("key" + std::to_string(k));
        img->Syain[k].Chouson.set("town" + std::to_string(k % 30)); // two in each town
        img->Koujo[k].Juumin = 100 * k;
    }
    const Result<ResidentTaxList> r = buildResidentTaxList(*img);
    ASSERT_TRUE(r);
    const Document d = residentTaxDocument(TOption{}, {"[run]", "co", "date"}, *r);
    std::vector<const Op *> totals;
    double lastTown = 0;
    for (const Op &op : d.pages[0].ops) {
        if (op.text.rfind("合　計", 0) == 0)
            totals.push_back(&op);
        if (op.text.rfind("town", 0) == 0)
            lastTown = std::max(lastTown, op.y1);
    }
    ASSERT_EQ(totals.size(), 1u);
    // 60 heads, 100 + 200 + … + 6,000 yen, on the row after town0 (30 towns: rows 1..30).
    EXPECT_EQ(totals[0]->text, "合　計               (60名)     183,000円");
    EXPECT_DOUBLE_EQ(totals[0]->x1, 25);
    EXPECT_NEAR(totals[0]->y1, lastTown + 5, 1e-9);
}

TEST(ResidentTax, Golden)
{
    TaxFixture f;
    const ListHeading h = listHeading(*f.img, f.source().label, {2026, 5, 8});
    test::expectGolden("residenttax_april.txt",
                       dump(residentTaxDocument(f.opt, h, *buildResidentTaxList(*f.img))));
}

} // namespace
} // namespace orv::reports
