// The labour-insurance settings in the company database: a file of each earlier version gains
// the tables and keeps its rows; what is stored reads back, a choice can be removed.
#include "settings/companydb/labourbook.h"

#include "settings_fixture.h"

#include <sqlite3.h>

namespace orv::test {
namespace {

using companydb::Database;

// Fixture that keeps the company database file inside the per-test settings directory.
class LabourBookTest : public SettingsDir {
protected:
    std::string db() const { return path(companydb::kFileName).string(); }
};

TEST_F(LabourBookTest, EveryEarlierVersionGainsTheTablesAndKeepsItsRows)
{
    // Each pass builds a file at an earlier schema version v through a raw sqlite handle, so that
    // openFile below has to carry it up to the current schema.
    for (int v = 0; v < companydb::kSchemaVersion; ++v) {
        SCOPED_TRACE(v);
        std::filesystem::remove(db());
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        ASSERT_TRUE(companydb::migrate(h, db(), v));
        // The employee row is added only from version 1 on, following the guard; it proves that
        // rows already present survive the upgrade.
        if (v >= 1) {
            ASSERT_EQ(sqlite3_exec(h, "INSERT INTO employee (UniqueKey, Kana) VALUES ('K1', 'カナ')",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        // The raw handle is closed before openFile so the migrated file is not held open twice.
        sqlite3_close(h);

        auto d = Database::openFile(db(), true);
        ASSERT_TRUE(d) << d.message();
        if (v >= 1) {
            EXPECT_EQ((*(*d)->profile("K1"))->Kana.value_or(""), "カナ");
        }
        companydb::LabourSettings s;
        s.Number = "13101123456000";
        s.Business = 98;
        s.Kind = labour::KoyouKind::Construction;
        s.Instalments = true;
        ASSERT_TRUE(companydb::putLabourSettings(**d, s));
        // The fields are year, declared estimate, expected rosai and expected koyou, as the checks
        // on y below read them back.
        ASSERT_TRUE(companydb::putLabourYear(**d, {2026, 417000, std::nullopt, 30000000}));
        ASSERT_TRUE(companydb::putLabourChoice(**d, "K1", labour::EmployeeChoice{labour::Category::OfficerWorker, 300000}));
        // The 5 given with Casual should not come back as a worker part, as the check on K2 shows.
        ASSERT_TRUE(companydb::putLabourChoice(**d, "K2", labour::EmployeeChoice{labour::Category::Casual, 5}));

        auto got = companydb::labourSettings(**d);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->Number.value_or(""), "13101123456000");
        EXPECT_EQ(got->Business.value_or(0), 98);
        EXPECT_EQ(got->Kind, labour::KoyouKind::Construction);
        EXPECT_TRUE(got->Instalments);
        auto y = companydb::labourYear(**d, 2026);
        ASSERT_TRUE(y);
        EXPECT_EQ(y->DeclaredEstimate.value_or(-1), 417000);
        EXPECT_FALSE(y->ExpectedRosai);
        EXPECT_EQ(y->ExpectedKoyou.value_or(-1), 30000000);
        // A year never stored still reads back, just without an estimate.
        EXPECT_FALSE(companydb::labourYear(**d, 2025)->DeclaredEstimate);
        auto c = companydb::labourChoices(**d);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->size(), 2u);
        EXPECT_EQ(c->at("K1").category, labour::Category::OfficerWorker);
        EXPECT_EQ(c->at("K1").workerPart.value_or(0), 300000);
        EXPECT_FALSE(c->at("K2").workerPart); // only an officer has a worker part
        // Passing nullopt removes K2's choice, leaving only K1.
        ASSERT_TRUE(companydb::putLabourChoice(**d, "K2", std::nullopt));
        EXPECT_EQ(companydb::labourChoices(**d)->size(), 1u);
    }
}

TEST_F(LabourBookTest, MalformedValuesAreRefused)
{
    auto d = Database::openFile(db(), true);
    ASSERT_TRUE(d) << d.message();
    companydb::LabourSettings s;
    // Fourteen digits were accepted above; thirteen must be refused.
    s.Number = "1310112345600"; // 13 digits
    EXPECT_FALSE(companydb::putLabourSettings(**d, s));
    s.Number.reset();
    // 98 was accepted above, but 100 is refused.
    s.Business = 100;
    EXPECT_FALSE(companydb::putLabourSettings(**d, s));
    EXPECT_FALSE(companydb::putLabourYear(**d, {2026, -1, std::nullopt, std::nullopt}));
    // The refused writes left nothing stored, so Business reads back empty.
    EXPECT_FALSE(companydb::labourSettings(**d)->Business);
}

} // namespace
} // namespace orv::test
