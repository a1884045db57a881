// The 退職金 payments in the company database: the schema step from every earlier version and
// the round trip of a payment.
#include "settings/companydb/retirementstore.h"

#include "settings_fixture.h"

#include <sqlite3.h>

namespace orv::test
{
namespace
{

using companydb::Database;
using companydb::RetirementPayment;

class RetirementStoreTest : public SettingsDir
{
protected:
    std::string db() const { return path(companydb::kFileName).string(); }
};

RetirementPayment e1()
{
    RetirementPayment p;
    p.UniqueKey = "K0001";
    p.PaidOn = "2026-05-31";
    p.Amount = 10'000'000;
    p.Declared = true;
    p.Kind = "General";
    p.ServiceFrom = "2016-04-01";
    p.ServiceTo = "2026-05-31";
    p.Earlier = R"([{"Amount":3000000,"Tax":0,"Years":14}])";
    p.Route = "1-1";
    p.Years = 11;
    p.Deduction = 4'400'000;
    p.Taxable = 2'800'000;
    p.IncomeTax = 186'332;
    p.MunicipalTax = 168'000;
    p.PrefecturalTax = 112'000;
    p.Municipality = "131016";
    p.Confirmed = false;
    return p;
}

// A file of each earlier version (with a declaration in it from version 1 on) is brought up to
// date on opening for writing, keeps what it held and stores payments.
TEST_F(RetirementStoreTest, StepFromEveryEarlierVersionKeepsDataAndStoresPayments)
{
    for (int v = 0; v < companydb::kSchemaVersion; ++v) {
        SCOPED_TRACE(v);
        std::filesystem::remove(db());
        {
            sqlite3 *h = nullptr;
            ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
            if (v > 0) {
                ASSERT_TRUE(companydb::migrate(h, db(), v));
                ASSERT_EQ(
                    sqlite3_exec(h,
                                 "INSERT INTO employee (UniqueKey) VALUES ('K0001');"
                                 "INSERT INTO declaration VALUES ('K0001', 2026, '{}', 1, 1);",
                                 nullptr, nullptr, nullptr),
                    SQLITE_OK);
            }
            sqlite3_close(h);
        }
        {
            // A reader of the old file sees no payments and leaves it alone.
            auto r = Database::openFile(db(), false);
            ASSERT_TRUE(r) << r.message();
            auto none = companydb::retirements(**r, 2026);
            ASSERT_TRUE(none) << none.message();
            EXPECT_TRUE(none->empty());
        }
        auto w = Database::openFile(db(), true);
        ASSERT_TRUE(w) << w.message();
        if (v > 0) {
            EXPECT_TRUE((*w)->declaration("K0001", 2026).value().has_value());
        }
        ASSERT_TRUE(companydb::putRetirement(**w, e1()));
        auto back = companydb::retirement(**w, "K0001", "2026-05-31");
        ASSERT_TRUE(back && *back) << back.message();
        const RetirementPayment &b = **back;
        EXPECT_EQ(b.Amount, 10'000'000);
        EXPECT_EQ(b.Kind.value_or(""), "General");
        EXPECT_EQ(b.ServiceFrom.value_or(""), "2016-04-01");
        EXPECT_FALSE(b.OfficerFrom);
        EXPECT_EQ(b.Earlier, e1().Earlier);
        EXPECT_EQ(b.OtherThisYear, "[]");
        EXPECT_EQ(b.Route, "1-1");
        EXPECT_EQ(b.IncomeTax, 186'332);
        EXPECT_EQ(b.MunicipalTax, 168'000);
        EXPECT_EQ(b.PrefecturalTax, 112'000);
        EXPECT_EQ(b.Municipality.value_or(""), "131016");
        EXPECT_FALSE(b.Confirmed);
        EXPECT_FALSE(b.SavedAt.empty());
    }
}

// The same day's payment replaces the earlier save; the year's list is by pay date and only of
// that year; the schema refuses a route it does not know.
TEST_F(RetirementStoreTest, ReplaceListAndRefuse)
{
    auto w = Database::openFile(db(), true);
    ASSERT_TRUE(w) << w.message();
    RetirementPayment a = e1();
    ASSERT_TRUE(companydb::putRetirement(**w, a));
    a.Amount = 9'000'000;
    a.Confirmed = true;
    ASSERT_TRUE(companydb::putRetirement(**w, a));
    RetirementPayment b = e1();
    b.UniqueKey = "K0002";
    b.PaidOn = "2026-03-31";
    ASSERT_TRUE(companydb::putRetirement(**w, b));
    RetirementPayment c = e1();
    c.PaidOn = "2027-01-10";
    ASSERT_TRUE(companydb::putRetirement(**w, c));
    auto list = companydb::retirements(**w, 2026);
    ASSERT_TRUE(list) << list.message();
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].UniqueKey, "K0002");
    EXPECT_EQ((*list)[1].Amount, 9'000'000);
    EXPECT_TRUE((*list)[1].Confirmed);
    auto one = companydb::retirements(**w, 2027, "K0001");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 1u);
    RetirementPayment bad = e1();
    bad.Route = "2";
    EXPECT_FALSE(companydb::putRetirement(**w, bad));
    auto ro = Database::openFile(db(), false);
    ASSERT_TRUE(ro);
    EXPECT_FALSE(companydb::putRetirement(**ro, e1()));
}

} // namespace
} // namespace orv::test
