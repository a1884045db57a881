// Leaves and resident-tax amounts in the company database: the schema step from every earlier
// version, the round trip, replacing by first day and what the schema refuses.
#include "settings/companydb/leavestore.h"

#include "settings_fixture.h"

#include <sqlite3.h>

namespace orv::test
{
namespace
{

using companydb::Database;
using companydb::StoredLeave;

class LeaveStoreTest : public SettingsDir
{
protected:
    std::string db() const { return path(companydb::kFileName).string(); }
};

StoredLeave careLeave(const std::string &key, Date from, Date to)
{
    return {key, {leave::LeaveKind::Childcare, from, to, from}};
}

} // namespace

TEST_F(LeaveStoreTest, StepFromEveryEarlierVersionKeepsDataAndStores)
{
    for (int v = 0; v < companydb::kSchemaVersion; ++v) {
        SCOPED_TRACE(v);
        std::filesystem::remove(db());
        {
            sqlite3 *h = nullptr;
            ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
            if (v > 0) {
                ASSERT_TRUE(companydb::migrate(h, db(), v));
                ASSERT_EQ(sqlite3_exec(h,
                                       "INSERT INTO employee (UniqueKey, Kana) VALUES ('K1', 'ア');",
                                       nullptr, nullptr, nullptr),
                          SQLITE_OK);
            }
            sqlite3_close(h);
        }
        {
            auto r = Database::openFile(db(), false);
            ASSERT_TRUE(r) << r.message();
            auto none = companydb::leaves(**r);
            ASSERT_TRUE(none) << none.message();
            EXPECT_TRUE(none->empty());
            EXPECT_TRUE(companydb::residentTaxYear(**r, 2026).value().empty());
        }
        auto w = Database::openFile(db(), true);
        ASSERT_TRUE(w) << w.message();
        if (v > 0) {
            EXPECT_EQ((*w)->profile("K1").value()->Kana.value_or(""), "ア");
        }
        ASSERT_TRUE(companydb::putLeave(**w, careLeave("K1", {2026, 4, 10}, {2026, 6, 20})));
        ASSERT_TRUE(companydb::putResidentTax(**w, "K1", 2026, {8700, 8300}));
        auto back = companydb::leaves(**w, "K1");
        ASSERT_TRUE(back) << back.message();
        ASSERT_EQ(back->size(), 1u);
        EXPECT_EQ((*back)[0].leave.to, (Date{2026, 6, 20}));
        EXPECT_EQ(companydb::residentTaxYear(**w, 2026).value().at("K1").monthly, 8300);
    }
}

TEST_F(LeaveStoreTest, ReplaceByFirstDayDeleteAndRefuse)
{
    auto w = Database::openFile(db(), true);
    ASSERT_TRUE(w) << w.message();
    Database &d = **w;
    // Two parts of a split leave and a 産休 of another employee.
    ASSERT_TRUE(companydb::putLeave(d, careLeave("K1", {2026, 7, 21}, {2026, 7, 27})));
    ASSERT_TRUE(companydb::putLeave(d, careLeave("K1", {2026, 7, 3}, {2026, 7, 9})));
    StoredLeave birth{"K2", {leave::LeaveKind::Maternity, {2026, 8, 10}, {2026, 11, 15}, {}}};
    ASSERT_TRUE(companydb::putLeave(d, birth));
    // The same first day again: the end moves, no second row.
    ASSERT_TRUE(companydb::putLeave(d, careLeave("K1", {2026, 7, 3}, {2026, 7, 10})));
    auto k1 = companydb::leaves(d, "K1").value();
    ASSERT_EQ(k1.size(), 2u);
    EXPECT_EQ(k1[0].leave.from, (Date{2026, 7, 3})); // by first day
    EXPECT_EQ(k1[0].leave.to, (Date{2026, 7, 10}));
    auto all = companydb::leaves(d).value();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[2].leave.kind, leave::LeaveKind::Maternity);
    EXPECT_FALSE(all[2].leave.requested);

    EXPECT_TRUE(companydb::deleteLeave(d, "K1", {2026, 7, 21}).value());
    EXPECT_FALSE(companydb::deleteLeave(d, "K1", {2026, 7, 21}).value());
    EXPECT_EQ(companydb::leaves(d, "K1").value().size(), 1u);

    // An end before the start, a negative amount: refused, nothing stored.
    EXPECT_FALSE(companydb::putLeave(d, careLeave("K3", {2026, 7, 3}, {2026, 7, 2})));
    EXPECT_FALSE(companydb::putResidentTax(d, "K3", 2026, {-100, 8300}));
    EXPECT_TRUE(companydb::leaves(d, "K3").value().empty());
    // A later save of the year replaces the amounts; other years stay.
    ASSERT_TRUE(companydb::putResidentTax(d, "K1", 2026, {8700, 8300}));
    ASSERT_TRUE(companydb::putResidentTax(d, "K1", 2027, {5600, 4700}));
    ASSERT_TRUE(companydb::putResidentTax(d, "K1", 2026, {9000, 8200}));
    EXPECT_EQ(companydb::residentTaxYear(d, 2026).value().at("K1").june, 9000);
    EXPECT_EQ(companydb::residentTaxYear(d, 2027).value().at("K1").june, 5600);
    // The schema itself refuses a kind it does not know.
    EXPECT_NE(sqlite3_exec(d.handle(),
                           "INSERT INTO leave (UniqueKey, Kind, FirstDay, LastDay) "
                           "VALUES ('K1', 'Sick', '2026-01-01', '2026-01-02')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

} // namespace orv::test
