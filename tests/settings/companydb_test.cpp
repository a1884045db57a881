#include "settings/companydb/companydb.h"

#include "core/yearfile/yearfile.h"
#include "platform/singleinstance.h"
#include "settings_fixture.h"

#include <csignal>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::test {
namespace {

using companydb::Database;

// Builds on SettingsDir, so each test gets its own folder in which db() and path() resolve.
class CompanyDbTest : public SettingsDir {
protected:
    // Full path of the company database file inside the test folder.
    std::string db() const { return path(companydb::kFileName).string(); }

    // Returns the first column of the first row as text. The string stays empty if preparing or
    // stepping fails or the statement yields no row. sqlite3_finalize accepts the null statement
    // left by a failed prepare.
    static std::string pragma(sqlite3 *h, const char *sql)
    {
        sqlite3_stmt *st = nullptr;
        std::string v;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    }
    // Only the permission bits are kept, so 0600 compares directly. If stat fails, the zeroed
    // struct gives 0.
    static unsigned mode(const std::string &p)
    {
        struct stat st{};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }
    // A file of schema version `v` made with plain SQLite, as an earlier program left it.
    void makeVersion(int v)
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open(db().c_str(), &h), SQLITE_OK);
        // Version 0 is a real SQLite file with no tables and user_version 0. Creating and dropping
        // a table makes SQLite write the file, so it is not left empty.
        if (v == 0)
            sqlite3_exec(h, "CREATE TABLE unrelated (x); DROP TABLE unrelated;", nullptr, nullptr,
                         nullptr);
        else
            EXPECT_TRUE(companydb::migrate(h, db(), v));
        sqlite3_close(h);
    }
};

TEST_F(CompanyDbTest, NewFileIsPrivateRollbackJournalledWithForeignKeys)
{
    // With umask 0 nothing is masked off, so the 0600 checked below must come from the database
    // code and not from the process umask. The old mask is put back before any assertion can
    // return.
    const mode_t old = ::umask(0);
    auto d = Database::openFile(db(), true);
    ::umask(old);
    ASSERT_TRUE(d) << d.message();
    EXPECT_EQ(mode(db()), 0600u);
    sqlite3 *h = (*d)->handle();
    EXPECT_EQ(pragma(h, "PRAGMA user_version"), std::to_string(companydb::kSchemaVersion));
    // "delete" is the rollback journal mode: a -journal file beside the database, not a
    // write-ahead log.
    EXPECT_EQ(pragma(h, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(pragma(h, "PRAGMA foreign_keys"), "1");
    // A row of a table keyed by an employee needs the employee: the foreign key holds.
    EXPECT_NE(sqlite3_exec(h,
                           "INSERT INTO declaration VALUES ('nobody', 2026, '{}', 1, 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
}

// The writer is closed at the end of the inner block, so the reader below opens the file as a
// separate connection.
TEST_F(CompanyDbTest, RowsRoundTripAndCodesKeepLeadingZeros)
{
    {
        auto d = Database::openFile(db(), true);
        ASSERT_TRUE(d) << d.message();
        Database &w = **d;
        companydb::EmployeeProfile p;
        p.UniqueKey = "260101_090000";
        p.Kana = "ヤマダ　タロウ";
        p.Hired = "2020-04-01";
        // Codes are stored as text, so "007" must come back with its zeros, as must the bank and
        // branch codes below.
        p.InsuredNo = "007";
        p.ShortTime = true;
        ASSERT_TRUE(w.putProfile(p));
        ASSERT_TRUE(w.putEmployeeYear({p.UniqueKey, 2027, "東京都", "011002", "普B"}));
        ASSERT_TRUE(w.putMunicipality({"011002", "札幌市", "0001234"}));
        // The second account has no fixed amount, so a null must read back as an empty optional
        // and not as 0.
        ASSERT_TRUE(w.putAccounts(p.UniqueKey, {{p.UniqueKey, 1, "0005", "001", "0012345", 1,
                                                 "ﾔﾏﾀﾞ ﾀﾛｳ", 50000},
                                                {p.UniqueKey, 2, "0009", "010", "7654321", 1,
                                                 "ﾔﾏﾀﾞ ﾀﾛｳ", std::nullopt}}));
        companydb::CompanyInfo c;
        c.Tel = "03-1234-5678";
        c.HouNo = "0123456789012";
        c.Closing = 20;
        ASSERT_TRUE(w.putCompany(c));
        ASSERT_TRUE(w.putDeclaration(p.UniqueKey, 2026, R"({"OtherIncome":0})", false));
        // A second save of the same employee and year replaces the first. The read below sees the
        // later body and revision 2.
        ASSERT_TRUE(w.putDeclaration(p.UniqueKey, 2026, R"({"OtherIncome":1})", true));
        companydb::Settlement s;
        s.UniqueKey = p.UniqueKey;
        s.Year = 2026;
        s.Period = 12;
        s.PayFileYear = 2026;
        s.AnnualTax = 26100;
        s.TaxWithheld = 51845;
        s.Difference = -25745;
        s.Fingerprint = "abc";
        ASSERT_TRUE(w.putSettlement(s));
    }
    // openForReading takes the folder, not the file path, and finds the database by its file name.
    auto d = Database::openForReading(path("").string());
    ASSERT_TRUE(d) << d.message();
    const Database &r = **d;
    EXPECT_FALSE(r.writable());
    auto p = r.profile("260101_090000");
    // Each read returns a result that can fail, holding an optional row, so both layers are
    // checked.
    ASSERT_TRUE(p && p->has_value());
    EXPECT_EQ((*p)->Kana, "ヤマダ　タロウ");
    EXPECT_EQ((*p)->InsuredNo, "007");
    EXPECT_TRUE((*p)->ShortTime);
    // A field never set stays absent after the round trip.
    EXPECT_FALSE((*p)->Post.has_value());
    auto y = r.employeeYear("260101_090000", 2027);
    ASSERT_TRUE(y && y->has_value());
    EXPECT_EQ((*y)->Municipality, "011002");
    EXPECT_EQ((*y)->Ordinary, "普B");
    auto m = r.municipalities();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->size(), 1u);
    EXPECT_EQ((*m)[0].Designation, "0001234");
    auto a = r.accounts("260101_090000");
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), 2u);
    EXPECT_EQ((*a)[0].Bank, "0005");
    EXPECT_EQ((*a)[0].Fixed, 50000);
    EXPECT_FALSE((*a)[1].Fixed.has_value());
    auto c = r.company();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->HouNo, "0123456789012");
    EXPECT_EQ(c->Closing, 20);
    auto decl = r.declaration("260101_090000", 2026);
    ASSERT_TRUE(decl && decl->has_value());
    EXPECT_EQ((*decl)->Body, R"({"OtherIncome":1})");
    EXPECT_TRUE((*decl)->Confirmed);
    EXPECT_EQ((*decl)->Revision, 2); // every save a higher revision
    auto s = r.settlements(2026);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->size(), 1u);
    EXPECT_EQ((*s)[0].Difference, -25745);
    // SettledAt was never set on the settlement; the database fills it in on writing.
    EXPECT_FALSE((*s)[0].SettledAt.empty());
}

// Each write breaks one check and must fail: a closing day of 32, a four-digit municipality code
// where six digits are used elsewhere, an ordinary class not among those accepted, and an account
// kind of 3 where 1 is used elsewhere.
TEST_F(CompanyDbTest, SchemaChecksRefuseImpossibleValues)
{
    auto d = Database::openFile(db(), true);
    ASSERT_TRUE(d);
    Database &w = **d;
    companydb::CompanyInfo c;
    c.Closing = 32;
    EXPECT_FALSE(w.putCompany(c));
    EXPECT_FALSE(w.putMunicipality({"1100", "short", std::nullopt}));
    EXPECT_FALSE(w.putEmployeeYear({"k", 2026, std::nullopt, std::nullopt, "普G"}));
    EXPECT_FALSE(w.putAccounts("k", {{"k", 1, "0005", "001", "1", 3, "X", std::nullopt}}));
}

// A reader of a folder without the file gets empty lists rather than an error.
TEST_F(CompanyDbTest, ReaderOfAMissingFileSeesAnEmptyDatabaseAndCreatesNothing)
{
    auto d = Database::openForReading(path("").string());
    ASSERT_TRUE(d) << d.message();
    auto decl = (*d)->declarations(2026);
    ASSERT_TRUE(decl);
    EXPECT_TRUE(decl->empty());
    // Reading must not create the file.
    EXPECT_FALSE(std::filesystem::exists(db()));
}

// Every earlier version is brought up to the current one; a reader migrates only its copy.
TEST_F(CompanyDbTest, MigratesFromEveryEarlierVersion)
{
    // One migration step per schema version, so the loop below covers every step from version 0.
    ASSERT_EQ(companydb::migrationCount(), companydb::kSchemaVersion);
    for (int v = 0; v < companydb::kSchemaVersion; ++v) {
        SCOPED_TRACE(v);
        // Clears the file of the previous pass so makeVersion starts from nothing.
        std::filesystem::remove(db());
        makeVersion(v);
        {
            // A read-only opening of an old file must still serve queries of the current schema.
            auto r = Database::openFile(db(), false);
            ASSERT_TRUE(r) << r.message();
            EXPECT_TRUE((*r)->declarations(2026));
        }
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        EXPECT_EQ(pragma(h, "PRAGMA user_version"), std::to_string(v)); // file untouched
        sqlite3_close(h);
        // A writable opening upgrades the file in place, which the user_version check confirms.
        auto w = Database::openFile(db(), true);
        ASSERT_TRUE(w) << w.message();
        EXPECT_EQ(pragma((*w)->handle(), "PRAGMA user_version"),
                  std::to_string(companydb::kSchemaVersion));
        // The upgraded file takes a write of the current schema.
        EXPECT_TRUE((*w)->putDeclaration("k", 2026, "{}", true));
    }
}

// Version 1 had no name of the office: a company row of it keeps its fields and gains one.
TEST_F(CompanyDbTest, OfficeNameAddedToAVersion1Company)
{
    makeVersion(1);
    {
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        // The raw insert names only columns that exist in version 1.
        ASSERT_EQ(sqlite3_exec(h, "INSERT INTO company (id, Zip, OfficePref, Specified) "
                                  "VALUES (1, '106-0041', '21', 1)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto w = Database::openFile(db(), true);
    ASSERT_TRUE(w) << w.message();
    auto c = (*w)->company();
    ASSERT_TRUE(c) << c.message();
    EXPECT_EQ(c->Zip.value_or(""), "106-0041");
    EXPECT_EQ(c->OfficePref.value_or(""), "21");
    EXPECT_TRUE(c->Specified);
    // The column added by migration is empty for the old row.
    EXPECT_FALSE(c->OfficeName);
    c->OfficeName = "株式会社クフ";
    ASSERT_TRUE((*w)->putCompany(*c));
    EXPECT_EQ((*w)->company()->OfficeName.value_or(""), "株式会社クフ");
}

// Version 6 knew no 総合振込 contract: a company of it keeps its transfer settings and sends
// 給与振込 until told otherwise.
TEST_F(CompanyDbTest, SogoContractAddedToAVersion6Company)
{
    makeVersion(6);
    {
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        // Only columns known to version 6 are filled; the contract column added later must default
        // to off.
        ASSERT_EQ(sqlite3_exec(h, "INSERT INTO company (id, TransferCode, TransferCRLF, OfficeName) "
                                  "VALUES (1, '1234567890', 1, 'クフ')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto w = Database::openFile(db(), true);
    ASSERT_TRUE(w) << w.message();
    auto c = (*w)->company();
    ASSERT_TRUE(c) << c.message();
    EXPECT_EQ(c->TransferCode.value_or(""), "1234567890");
    EXPECT_TRUE(c->TransferCRLF);
    EXPECT_EQ(c->OfficeName.value_or(""), "クフ");
    EXPECT_FALSE(c->TransferSogo);
    c->TransferSogo = true;
    ASSERT_TRUE((*w)->putCompany(*c));
    EXPECT_TRUE((*w)->company()->TransferSogo);
}

// The 総括表's payer facts came with the latest version: a company row of the one before keeps
// its fields and gains them empty; they round-trip, and a 提出年月日 that is no date is refused.
TEST_F(CompanyDbTest, SummaryFactsAddedToACompanyOfTheVersionBefore)
{
    // Starts one version below the current one, so only the latest migration step runs.
    makeVersion(companydb::kSchemaVersion - 1);
    {
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        ASSERT_EQ(sqlite3_exec(h, "INSERT INTO company (id, Owner, HouNo) "
                                  "VALUES (1, '代表取締役　山田一郎', '7000012050002')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    auto w = Database::openFile(db(), true);
    ASSERT_TRUE(w) << w.message();
    auto c = (*w)->company();
    ASSERT_TRUE(c) << c.message();
    EXPECT_EQ(c->Owner.value_or(""), "代表取締役　山田一郎");
    EXPECT_EQ(c->HouNo.value_or(""), "7000012050002");
    // Every column added by the latest step starts empty for the existing row.
    EXPECT_FALSE(c->ContactName || c->ContactSection || c->ContactTel || c->Business ||
                 c->Accountant || c->AccountantTel || c->Submitted);
    c->ContactName = "鈴木　花子";
    c->ContactSection = "総務課";
    c->ContactTel = "03-1234-5679";
    c->Business = "卸売業";
    c->Accountant = "山田会計事務所";
    c->AccountantTel = "03-9876-5432";
    c->Submitted = "2027-01-29";
    ASSERT_TRUE((*w)->putCompany(*c));
    auto back = (*w)->company();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ContactName, c->ContactName);
    EXPECT_EQ(back->ContactSection, c->ContactSection);
    EXPECT_EQ(back->ContactTel, c->ContactTel);
    EXPECT_EQ(back->Business, c->Business);
    EXPECT_EQ(back->Accountant, c->Accountant);
    EXPECT_EQ(back->AccountantTel, c->AccountantTel);
    EXPECT_EQ(back->Submitted, c->Submitted);
    // An era-style date is refused, while the ISO form above was accepted.
    c->Submitted = "令和9年1月29日";
    EXPECT_FALSE((*w)->putCompany(*c));
}

TEST_F(CompanyDbTest, NewerSchemaIsRefused)
{
    {
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        // Only user_version is set, so the refusal rests on the version number alone.
        sqlite3_exec(h, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    // Both modes refuse, and the message names the newer schema.
    for (bool writable : {false, true}) {
        auto d = Database::openFile(db(), writable);
        ASSERT_FALSE(d);
        EXPECT_NE(d.message().find(companydb::kNewerMessage), std::string::npos);
    }
}

TEST_F(CompanyDbTest, DamagedFileIsRefusedAndLeftForRescue)
{
    {
        auto d = Database::openFile(db(), true);
        ASSERT_TRUE(d);
        // One transaction for all 200 rows. Their 60000 bytes of bodies spread the table over many
        // pages.
        ASSERT_TRUE((*d)->begin());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE((*d)->putDeclaration("k" + std::to_string(i), 2026,
                                             std::string(300, 'x'), true));
        ASSERT_TRUE((*d)->commit());
    }
    std::string bytes = readBytes(db());
    // More than two 4096-byte pages, so some data page lies past the first page.
    ASSERT_GT(bytes.size(), 8192u);
    struct Case {
        const char *what;
        std::string damaged;
    };
    // Every page after the first (the tables' b-trees) overwritten; the schema page intact.
    std::string pageBroken = bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\x5a');
    // The first case lacks the SQLite header entirely. The second keeps a valid header and schema
    // page, so the damage shows only when the table pages are read.
    const Case cases[] = {
        {"not a database", std::string(4096, 'z')},
        {"a broken page", pageBroken},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // writeBytes takes the name relative to the test folder and replaces the file whole.
        writeBytes(companydb::kFileName, c.damaged);
        for (bool writable : {false, true}) {
            auto d = Database::openFile(db(), writable);
            ASSERT_FALSE(d);
            EXPECT_NE(d.message().find(companydb::kDamagedMessage), std::string::npos)
                << d.message();
        }
        // A refused file is left byte for byte, for both modes.
        EXPECT_EQ(readBytes(db()), c.damaged);
    }
}

// The lock is taken on the settings folder, the same folder whose database openForWriting opens.
TEST_F(CompanyDbTest, WriterNeedsTheLockAndCopiesAreWholeAndPrivate)
{
    auto lock = SingleInstanceLock::acquire(path("").string());
    ASSERT_TRUE(lock.acquired());
    {
        auto d = Database::openForWriting(path("").string(), lock);
        ASSERT_TRUE(d) << d.message();
        ASSERT_TRUE((*d)->putDeclaration("k", 2026, R"({"a":1})", true));
    }
    lock.release();
    // Once the lock is released, the same lock object no longer lets a writer open.
    EXPECT_FALSE(Database::openForWriting(path("").string(), lock));

    bool copied = false;
    const std::string copy = path("copy.db").string();
    // The copy reports through `copied` whether a file was written, and gets 0600 permissions
    // whatever the umask.
    ASSERT_TRUE(companydb::copyDatabase(db(), copy, &copied));
    EXPECT_TRUE(copied);
    EXPECT_EQ(mode(copy), 0600u);
    auto r = Database::openFile(copy, false);
    ASSERT_TRUE(r) << r.message();
    auto decl = (*r)->declaration("k", 2026);
    ASSERT_TRUE(decl && decl->has_value());
    EXPECT_EQ((*decl)->Body, R"({"a":1})");

    // Preset to true so the test can see the call clear it.
    copied = true;
    // A missing source succeeds with copied false and leaves the earlier copy in place.
    EXPECT_TRUE(companydb::copyDatabase(path("none.db").string(), copy, &copied));
    EXPECT_FALSE(copied);
    EXPECT_TRUE(std::filesystem::exists(copy)); // nothing to copy leaves the target alone
}

// A writer killed in the middle of a change leaves its journal beside a file it has already
// partly overwritten. A reader rolls the change back and reads the file as it was; the file is
// not called damaged.
TEST_F(CompanyDbTest, ReaderRollsBackTheJournalOfAKilledWriter)
{
    {
        // 100 committed rows give the killed update enough pages to spill.
        auto d = Database::openFile(db(), true);
        ASSERT_TRUE(d);
        ASSERT_TRUE((*d)->begin());
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE((*d)->putDeclaration("k" + std::to_string(i), 2026, "{}", true));
        ASSERT_TRUE((*d)->commit());
    }
    const std::string before = readBytes(db());
    // The child writes through plain SQLite and is killed, so no close or rollback runs in it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A small page cache: the change's pages go into the file before the commit.
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        // A cache of 2 pages forces modified pages out to the file before commit.
        // printf('%.2000c','x') makes every body 2000 x's. SIGKILL then ends the child
        // mid-transaction; _exit runs only if kill returns.
        sqlite3_exec(h, "PRAGMA cache_size = 2; BEGIN; UPDATE declaration SET Body = "
                        "printf('%.2000c', 'x');",
                     nullptr, nullptr, nullptr);
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must have died from the signal, not reached _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(db() + "-journal"));
    // Proves the file was partly overwritten, so the reader really has to roll back and not just
    // read an untouched file.
    ASSERT_NE(readBytes(db()), before) << "the killed change never reached the file";

    // Opening read-only must play the journal back instead of reporting the file as damaged.
    auto r = Database::openFile(db(), false);
    ASSERT_TRUE(r) << r.message();
    auto decl = (*r)->declarations(2026);
    ASSERT_TRUE(decl) << decl.message();
    ASSERT_EQ(decl->size(), 100u);
    EXPECT_EQ(decl->front().Body, "{}");
    // The hot journal is consumed, leaving the file as it was before the killed change.
    EXPECT_FALSE(std::filesystem::exists(db() + "-journal"));
}

// Another program's SQLite file where the company database belongs is refused, and left as it
// is; an empty file is a new database.
TEST_F(CompanyDbTest, ForeignSqliteFileIsRefused)
{
    {
        // A SQLite file with a table of its own but user_version 0, unlike makeVersion(0), which
        // has no tables and is accepted.
        sqlite3 *h = nullptr;
        sqlite3_open(db().c_str(), &h);
        sqlite3_exec(h, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('a');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(h);
    }
    // Bytes kept so the test can check that neither opening touched the file.
    const std::string bytes = readBytes(db());
    for (bool writable : {false, true}) {
        auto d = Database::openFile(db(), writable);
        ASSERT_FALSE(d);
        EXPECT_NE(d.message().find(companydb::kForeignMessage), std::string::npos) << d.message();
    }
    EXPECT_EQ(readBytes(db()), bytes);
    // An empty file counts as a new database and can be opened for writing.
    writeBytes(companydb::kFileName, "");
    EXPECT_TRUE(Database::openFile(db(), true));
}

// A settlement in a run is committed with a record of the run as it is to be written and of the
// rows it replaces. An opening after a crash keeps it when the yearly file holds that run, and
// puts the rows back when it does not.
TEST_F(CompanyDbTest, PendingRunIsFinishedOrUndoneByTheNextOpening)
{
    // The database lives in the data folder Data2, while the lock is on the settings folder.
    const std::string dataDir = path("Data2").string() + "/";
    std::filesystem::create_directory(dataDir);
    const std::string file = dataDir + "令和08年給与･賞与.dat";
    auto img = std::make_unique<PayImage>();
    img->KikanNo = 12;
    SilentPrompter yes(Prompter::Answer::Yes);
    YearFileRun run;
    // Writes period 12 into the yearly file. The settled image differs in one value, so its period
    // block does not yet match the file.
    ASSERT_TRUE(SavePeriod(file, *img, yes, run));
    auto settled = std::make_unique<PayImage>(*img);
    settled->Koujo[1].NentyoKafusoku = -12345;

    companydb::Settlement before;
    before.UniqueKey = "k1";
    before.Year = 2026;
    before.Period = 12;
    before.PayFileYear = 2026;
    before.Difference = -100;
    before.Fingerprint = "old";
    // k1 differs from `before` in its difference and fingerprint. k2 has no row before the run.
    companydb::Settlement k1 = before, k2 = before;
    k1.Difference = -12345;
    k1.Fingerprint = "new";
    k2.UniqueKey = "k2";
    auto lock = SingleInstanceLock::acquire(path("").string());
    ASSERT_TRUE(lock.acquired());
    // Commits `before` on its own, then in one transaction records the pending run for k1 and k2
    // together with their new settlements.
    auto start = [&] {
        auto d = Database::openForWriting(dataDir, lock);
        ASSERT_TRUE(d) << d.message();
        ASSERT_TRUE((*d)->putSettlement(before));
        ASSERT_TRUE((*d)->begin());
        // The pending run holds the period block bytes the run is to write, which the next opening
        // compares with the yearly file.
        companydb::PendingRun p{2026, 12, "令和08年給与･賞与.dat", periodBlockBytes(*settled), {}};
        ASSERT_TRUE((*d)->recordPendingRun(p, {"k1", "k2"}));
        ASSERT_TRUE((*d)->putSettlement(k1));
        ASSERT_TRUE((*d)->putSettlement(k2));
        ASSERT_TRUE((*d)->commit());
        // A second settlement cannot start while one is pending.
        ASSERT_TRUE((*d)->begin());
        EXPECT_FALSE((*d)->recordPendingRun(p, {"k1"}));
        (*d)->rollback();
    };
    // Maps each employee key to its settlement difference for 2026.
    auto rows = [&](const Database &d) {
        std::map<std::string, std::int64_t> out;
        auto list = d.settlements(2026);
        EXPECT_TRUE(list);
        if (list)
            for (const companydb::Settlement &s : *list)
                out[s.UniqueKey] = s.Difference;
        return out;
    };

    // Killed before the run was saved: a reader, the lock being free, undoes the settlement.
    start();
    // A free lock lets the reading opening resolve the pending run.
    lock.release();
    {
        auto r = Database::openForReading(dataDir);
        ASSERT_TRUE(r) << r.message();
        // The yearly file still lacks the run: k1 gets its earlier row back, and k2, which had
        // none, is removed.
        EXPECT_EQ(rows(**r), (std::map<std::string, std::int64_t>{{"k1", -100}}));
        auto pending = (*r)->pendingRun();
        ASSERT_TRUE(pending);
        // Undoing the run also clears its record.
        EXPECT_FALSE(pending->has_value());
    }
    // Killed after the run was saved: the next opening keeps the settlement.
    lock = SingleInstanceLock::acquire(path("").string());
    // The lock is taken again so start can open a writer.
    ASSERT_TRUE(lock.acquired());
    start();
    // Now the yearly file holds the run's block, so the next opening keeps the settlements.
    ASSERT_TRUE(SavePeriod(file, *settled, yes, run));
    {
        auto w = Database::openForWriting(dataDir, lock);
        ASSERT_TRUE(w) << w.message();
        // k2 keeps -100 because it was copied from `before` with only the key changed.
        EXPECT_EQ(rows(**w), (std::map<std::string, std::int64_t>{{"k1", -12345}, {"k2", -100}}));
        // The opening already settled the run, so resolving again finds nothing pending.
        auto again = (*w)->resolvePendingRun();
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, companydb::PendingOutcome::None);
    }
}

} // namespace
} // namespace orv::test
