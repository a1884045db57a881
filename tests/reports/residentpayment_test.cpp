// The month's resident-tax payment by municipality: amounts the run deducted, counted under the
// municipality code of the levying year, with the 指定番号; the employees without a code last.
#include "reports/model/residentpayment.h"

#include "core/util/sjis.h"
#include "reports/model/residenttax.h"
#include "slip_fixture.h"

#include <gtest/gtest.h>

namespace orv::reports
{
namespace
{

TEST(ResidentPayment, ByMunicipalityWithTheDesignation)
{
    test::SlipFixture f; // April: slot 1 deducts 10,000; slot 4 retired
    f.img->Koujo[2].Juumin = 5000;
    f.img->Koujo[3].Juumin = 7000;
    f.img->Koujo[4].Juumin = 9999; // retired: never counted
    f.img->Syain[3].Chouson.set(sjis("横浜市"));
    const std::map<std::string, std::string> codeOf = {{"260101_090001", "131016"},
                                                       {"260101_090002", "131016"},
                                                       {"260101_090003", "141003"}};
    const std::map<std::string, MunicipalityInfo> municipalities = {
        {"131016", {"千代田区", "00012345"}}};
    auto list = buildResidentPaymentList(*f.img, 2025, codeOf, municipalities);
    ASSERT_TRUE(list) << list.message();
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(list->entries[0].code, "131016");
    EXPECT_EQ(list->entries[0].name, "千代田区");
    EXPECT_EQ(list->entries[0].designation, "00012345");
    EXPECT_EQ(list->entries[0].count, 2);
    EXPECT_EQ(list->entries[0].amount, 15000);
    EXPECT_EQ(list->entries[1].name, "横浜市"); // not in the table: the employee's own text
    EXPECT_EQ(list->entries[1].designation, "");
    EXPECT_EQ(list->total, 22000);
    EXPECT_EQ(list->count, 3);

    // Without a code an employee still counts, in the last entry.
    auto partial = buildResidentPaymentList(*f.img, 2025, {{"260101_090001", "131016"}},
                                            municipalities);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->entries.size(), 2u);
    EXPECT_EQ(partial->entries[1].code, "");
    EXPECT_EQ(partial->entries[1].count, 2);
    EXPECT_EQ(partial->total, 22000);

    // The list's total is the resident-tax list's.
    auto byName = buildResidentTaxList(*f.img);
    ASSERT_TRUE(byName);
    std::int64_t sum = 0;
    for (const ResidentTaxEntry &e : byName->entries)
        sum += e.amount;
    EXPECT_EQ(partial->total, sum);

    EXPECT_FALSE(buildResidentPaymentList(*test::SlipFixture(13).img, 2025, codeOf, municipalities));
    EXPECT_EQ(residentLevyYear(2026, 5), 2025);
    EXPECT_EQ(residentLevyYear(2026, 6), 2026);
}

TEST(ResidentPayment, RetirementPaidInTheMonthIsItsMunicipalitysRetirementShare)
{
    test::SlipFixture f; // April: slot 1 deducts 10,000
    const std::map<std::string, std::string> codeOf = {{"260101_090001", "131016"}};
    const std::map<std::string, MunicipalityInfo> municipalities = {
        {"131016", {"千代田区", "00012345"}}, {"141003", {"横浜市", "777"}}};
    const std::vector<RetirementResidentTax> paid = {
        {"260101_090002", "131016", "", 198'000, 132'000}, // with a salary share
        {"260101_090003", "141003", "", 84'000, 56'000},   // a municipality of no salary share
        {"260101_090004", "", "川崎市", 6'000, 4'000},     // no code stored
        {"260101_090005", "131016", "", 0, 0},             // no resident tax: counted nowhere
    };
    auto list = buildResidentPaymentList(*f.img, 2025, codeOf, municipalities, paid);
    ASSERT_TRUE(list) << list.message();
    ASSERT_EQ(list->entries.size(), 3u);
    const ResidentPaymentEntry &chiyoda = list->entries[0], &yokohama = list->entries[1],
                               &none = list->entries[2];
    EXPECT_EQ(chiyoda.count, 1);
    EXPECT_EQ(chiyoda.amount, 10'000);
    EXPECT_EQ(chiyoda.retirementCount, 1);
    EXPECT_EQ(chiyoda.retirementAmount, 330'000);
    EXPECT_EQ(yokohama.name, "横浜市");
    EXPECT_EQ(yokohama.designation, "777");
    EXPECT_EQ(yokohama.count, 0);
    EXPECT_EQ(yokohama.retirementAmount, 140'000);
    EXPECT_EQ(none.code, "");
    EXPECT_EQ(none.retirementAmount, 10'000);
    // The salary share stays the run's; the 退職所得分 has its own total.
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->total, 10'000);
    EXPECT_EQ(list->retirementCount, 3);
    EXPECT_EQ(list->retirementTotal, 480'000);

    // The CSV gains the two columns only where a 退職金 was paid.
    const auto rows = residentPaymentRows(*list);
    ASSERT_EQ(rows.front().size(), 7u);
    EXPECT_EQ(rows.front()[5].text, "退職所得分人数");
    EXPECT_EQ(rows.back()[0].text, "合計");
    EXPECT_EQ(rows.back()[6].amount, 480'000);
    EXPECT_EQ(rows[2][4].amount, 0); // 横浜市: no salary share
    EXPECT_EQ(rows[2][6].amount, 140'000);
    auto plain = buildResidentPaymentList(*f.img, 2025, codeOf, municipalities);
    ASSERT_TRUE(plain);
    EXPECT_EQ(residentPaymentRows(*plain).front().size(), 5u);
}

} // namespace
} // namespace orv::reports
