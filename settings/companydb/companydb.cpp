#include "settings/companydb/companydb.h"

#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"
#include "platform/singleinstance.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::companydb {
namespace {

std::string damaged(const std::string &path, const std::string &finding)
{
    return std::string(kDamagedMessage) + "（" + path + ": " + finding +
           "）ファイルはそのまま残してあります。";
}

// One prepared statement; binds parameters from 1 in the order given.
class Stmt {
public:
    Stmt(sqlite3 *db, const char *sql) : m_db(db)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr);
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(const std::string &v)
    {
        sqlite3_bind_text(m_st, ++m_n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &bind(const char *v) { return bind(std::string(v)); }
    Stmt &bind(const std::optional<std::string> &v)
    {
        if (!v)
            return null();
        return bind(*v);
    }
    Stmt &bind(std::int64_t v)
    {
        sqlite3_bind_int64(m_st, ++m_n, v);
        return *this;
    }
    Stmt &bind(int v) { return bind(static_cast<std::int64_t>(v)); }
    Stmt &bind(bool v) { return bind(static_cast<std::int64_t>(v ? 1 : 0)); }
    Stmt &bind(const std::optional<int> &v)
    {
        if (!v)
            return null();
        return bind(*v);
    }
    Stmt &bind(const std::optional<std::int64_t> &v)
    {
        if (!v)
            return null();
        return bind(*v);
    }
    Stmt &blob(const std::string &v)
    {
        sqlite3_bind_blob64(m_st, ++m_n, v.data(), v.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt &null()
    {
        sqlite3_bind_null(m_st, ++m_n);
        return *this;
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step()
    {
        if (m_rc != SQLITE_OK)
            return m_rc;
        return sqlite3_step(m_st);
    }
    Status run()
    {
        int rc = step();
        if (rc == SQLITE_DONE || rc == SQLITE_ROW)
            return Status::ok();
        return error();
    }
    Status error() const
    {
        return Status::error(std::string(sqlite3_db_filename(m_db, "main")) + ": " +
                             sqlite3_errmsg(m_db));
    }

    std::string text(int i) const
    {
        const unsigned char *t = sqlite3_column_text(m_st, i);
        return t ? std::string(reinterpret_cast<const char *>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(m_st, i)))
                 : std::string();
    }
    std::string blob(int i) const
    {
        const void *b = sqlite3_column_blob(m_st, i);
        return b ? std::string(static_cast<const char *>(b),
                               static_cast<std::size_t>(sqlite3_column_bytes(m_st, i)))
                 : std::string();
    }
    std::optional<std::string> optText(int i) const
    {
        if (sqlite3_column_type(m_st, i) == SQLITE_NULL)
            return std::nullopt;
        return text(i);
    }
    std::int64_t integer(int i) const { return sqlite3_column_int64(m_st, i); }
    std::optional<int> optInt(int i) const
    {
        if (sqlite3_column_type(m_st, i) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int(m_st, i);
    }
    std::optional<std::int64_t> optInt64(int i) const
    {
        if (sqlite3_column_type(m_st, i) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(m_st, i);
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_st = nullptr;
    int m_rc = SQLITE_OK;
    int m_n = 0;
};

Status exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return Status::ok();
    std::string msg = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return Status::error(std::string(sqlite3_db_filename(db, "main")) + ": " + msg);
}

// PRAGMA integrity_check: "ok", or the first problem it names (also for a file that is not a
// database at all, which fails already here).
std::string integrityFinding(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    std::string finding;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &st, nullptr) != SQLITE_OK)
        return sqlite3_errmsg(db);
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char *t = sqlite3_column_text(st, 0);
        finding = t ? reinterpret_cast<const char *>(t) : "";
    } else {
        finding = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return finding;
}

// Creates an empty file for the owner alone, whatever the umask; SQLite's journal takes the
// database file's mode.
int createPrivateFile(const std::string &path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::fchmod(fd, 0600);
    ::close(fd);
    return 0;
}

} // namespace

void rollBackInterruptedWrite(const std::string &path)
{
    if (!fileExists(path + "-journal"))
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

namespace {

// What a pending run keeps of the block: its BLAKE2b-256 digest.
std::string blockDigest(const std::string &block)
{
    unsigned char out[32];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(block.data()),
                       block.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char *>(out), sizeof out);
}

// The folder of a database path, with the trailing slash.
std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nowText()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace

std::string databasePath(const std::string &dataDir)
{
    if (!dataDir.empty() && dataDir.back() == '/')
        return dataDir + kFileName;
    return dataDir + "/" + kFileName;
}

Result<std::unique_ptr<Database>> Database::openFile(const std::string &path, bool writable)
{
    std::unique_ptr<Database> d(new Database);
    d->m_path = path;
    d->m_writable = writable;
    const bool exists = fileExists(path);
    if (writable && !exists)
        if (int err = createPrivateFile(path))
            return Status::error(writeErrorMessage(path, err));
    if (!writable && exists)
        rollBackInterruptedWrite(path);
    // A reader of a missing file gets an empty database of the current schema in memory.
    const std::string target = exists || writable ? path : std::string(":memory:");
    const int flags = writable ? SQLITE_OPEN_READWRITE : (exists ? SQLITE_OPEN_READONLY
                                                                 : SQLITE_OPEN_READWRITE);
    if (sqlite3_open_v2(target.c_str(), &d->m_db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        std::string msg = d->m_db ? sqlite3_errmsg(d->m_db) : "out of memory";
        return Status::error(path + ": " + msg);
    }
    sqlite3_busy_timeout(d->m_db, 5000);
    if (exists) {
        const std::string finding = integrityFinding(d->m_db);
        if (finding != "ok") {
            // A journal left to play back where it cannot be played (a folder that cannot be
            // written): the file is not damaged.
            if ((sqlite3_extended_errcode(d->m_db) & 0xff) == SQLITE_READONLY)
                return Status::error(std::string(kUnfinishedMessage) + "（" + path + "）");
            return Status::error(damaged(path, finding));
        }
        // Another program's SQLite file at this name is refused, not taken over: one of ours
        // has a schema version and the company table, an empty file neither.
        Stmt st(d->m_db, "SELECT (SELECT user_version FROM pragma_user_version), "
                         "(SELECT count(*) FROM sqlite_schema), "
                         "(SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                         "name = 'company')");
        if (st.step() == SQLITE_ROW) {
            const std::int64_t version = st.integer(0);
            const bool ours = version == 0 ? st.integer(1) == 0
                                           : version > kSchemaVersion || st.integer(2) == 1;
            if (!ours)
                return Status::error(std::string(kForeignMessage) + "（" + path +
                                     "）ファイルはそのまま残してあります。");
        }
    }
    if (writable) {
        // The rollback journal: the file and its "-journal" are all there is, and a copy of the
        // folder is a copy of the database.
        if (Status s = exec(d->m_db, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;");
            !s)
            return s;
    }
    if (Status s = exec(d->m_db, "PRAGMA foreign_keys = ON;"); !s)
        return s;
    if (!writable && exists) {
        int version = -1;
        {
            Stmt st(d->m_db, "PRAGMA user_version");
            if (st.step() == SQLITE_ROW)
                version = static_cast<int>(st.integer(0));
        }
        if (version > kSchemaVersion)
            return Status::error(std::string(kNewerMessage) + "（" + path + ": version " +
                                 std::to_string(version) + "）");
        if (version < kSchemaVersion) {
            // An older file read by this program: migrate a copy in memory.
            sqlite3 *mem = nullptr;
            sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_backup *b = sqlite3_backup_init(mem, "main", d->m_db, "main");
            if (b) {
                sqlite3_backup_step(b, -1);
                sqlite3_backup_finish(b);
            }
            sqlite3_close(d->m_db);
            d->m_db = mem;
            exec(mem, "PRAGMA foreign_keys = ON;");
        }
    }
    if (Status s = migrate(d->m_db, path); !s)
        return s;
    return d;
}

Result<std::unique_ptr<Database>> Database::openForReading(const std::string &dataDir)
{
    const std::string path = databasePath(dataDir);
    auto d = openFile(path, false);
    if (!d || !fileExists(path))
        return d;
    // A settlement a crash interrupted is finished or undone first, when nobody writes now.
    auto pending = (*d)->pendingRun();
    if (!pending || !*pending)
        return d;
    std::string base = folderOf(path);
    if (!base.empty())
        base.pop_back();
    base = folderOf(base);
    LockOptions options;
    options.holder = kCliHolder;
    SingleInstanceLock lock = SingleInstanceLock::forWriting(base.empty() ? "." : base, options);
    if (!lock.acquired())
        return d; // the writer that holds the lock finishes it
    d->reset();
    if (auto w = openForWriting(dataDir, lock); !w)
        return w.status();
    return openFile(path, false);
}

Result<std::unique_ptr<Database>> Database::openForWriting(const std::string &dataDir,
                                                           const SingleInstanceLock &lock)
{
    if (!lock.acquired())
        return Status::error(databasePath(dataDir) +
                             ": written only while this copy holds the settings folder's lock");
    auto d = openFile(databasePath(dataDir), true);
    if (!d)
        return d;
    if (auto r = (*d)->resolvePendingRun(); !r)
        return r.status();
    return d;
}

Database::~Database()
{
    if (m_inTransaction)
        rollback();
    sqlite3_close(m_db);
}

Status Database::begin()
{
    if (m_inTransaction)
        return Status::error(m_path + ": a change is already in progress");
    if (Status s = exec(m_db, "BEGIN IMMEDIATE"); !s)
        return s;
    m_inTransaction = true;
    return Status::ok();
}

Status Database::commit()
{
    if (!m_inTransaction)
        return Status::ok();
    Status s = exec(m_db, "COMMIT");
    if (s)
        m_inTransaction = false;
    return s;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    exec(m_db, "ROLLBACK");
    m_inTransaction = false;
}

Status Database::ensureEmployee(const std::string &key)
{
    if (key.empty() || key.size() > 16)
        return Status::error(m_path + ": '" + key + "' is not an employee's UniqueKey");
    return Stmt(m_db, "INSERT OR IGNORE INTO employee (UniqueKey) VALUES (?)").bind(key).run();
}

Result<std::optional<EmployeeProfile>> Database::profile(const std::string &key) const
{
    Stmt st(m_db, "SELECT Kana, Hired, Post, EDelivery, InsuredNo, PensionNo, ShortTime, Over70 "
                  "FROM employee WHERE UniqueKey = ?");
    st.bind(key);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<EmployeeProfile>();
    if (rc != SQLITE_ROW)
        return st.error();
    EmployeeProfile p{key,          st.optText(0),        st.optText(1),       st.optText(2),
                      st.optText(3), st.optText(4),       st.optText(5),       st.integer(6) != 0,
                      st.integer(7) != 0};
    return std::optional<EmployeeProfile>(std::move(p));
}

Status Database::putProfile(const EmployeeProfile &p)
{
    if (Status s = ensureEmployee(p.UniqueKey); !s)
        return s;
    return Stmt(m_db, "UPDATE employee SET Kana = ?, Hired = ?, Post = ?, EDelivery = ?, "
                      "InsuredNo = ?, PensionNo = ?, ShortTime = ?, Over70 = ? WHERE UniqueKey = ?")
        .bind(p.Kana)
        .bind(p.Hired)
        .bind(p.Post)
        .bind(p.EDelivery)
        .bind(p.InsuredNo)
        .bind(p.PensionNo)
        .bind(p.ShortTime)
        .bind(p.Over70)
        .bind(p.UniqueKey)
        .run();
}

Result<std::optional<EmployeeYear>> Database::employeeYear(const std::string &key, int year) const
{
    Stmt st(m_db, "SELECT Address, Municipality, Ordinary FROM employee_year "
                  "WHERE UniqueKey = ? AND Year = ?");
    st.bind(key).bind(year);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<EmployeeYear>();
    if (rc != SQLITE_ROW)
        return st.error();
    return std::optional<EmployeeYear>(
        EmployeeYear{key, year, st.optText(0), st.optText(1), st.optText(2)});
}

Status Database::putEmployeeYear(const EmployeeYear &y)
{
    if (Status s = ensureEmployee(y.UniqueKey); !s)
        return s;
    return Stmt(m_db, "INSERT OR REPLACE INTO employee_year (UniqueKey, Year, Address, "
                      "Municipality, Ordinary) VALUES (?, ?, ?, ?, ?)")
        .bind(y.UniqueKey)
        .bind(y.Year)
        .bind(y.Address)
        .bind(y.Municipality)
        .bind(y.Ordinary)
        .run();
}

Result<CompanyInfo> Database::company() const
{
    Stmt st(m_db, "SELECT Zip, Address, Tel, Owner, HouNo, Closing, OfficePref, OfficeDistrict, "
                  "OfficeSymbol, OfficeNumber, Specified, TransferCode, TransferName, "
                  "TransferBank, TransferBranch, TransferNumber, TransferType, TransferCRLF, "
                  "OfficeName, ContactName, ContactSection, ContactTel, Business, Accountant, "
                  "AccountantTel, Submitted, TransferSogo FROM company WHERE id = 1");
    int rc = st.step();
    CompanyInfo c;
    if (rc == SQLITE_DONE)
        return c;
    if (rc != SQLITE_ROW)
        return st.error();
    c.Zip = st.optText(0);
    c.Address = st.optText(1);
    c.Tel = st.optText(2);
    c.Owner = st.optText(3);
    c.HouNo = st.optText(4);
    c.Closing = st.optInt(5);
    c.OfficePref = st.optText(6);
    c.OfficeDistrict = st.optText(7);
    c.OfficeSymbol = st.optText(8);
    c.OfficeNumber = st.optText(9);
    c.Specified = st.integer(10) != 0;
    c.TransferCode = st.optText(11);
    c.TransferName = st.optText(12);
    c.TransferBank = st.optText(13);
    c.TransferBranch = st.optText(14);
    c.TransferNumber = st.optText(15);
    c.TransferType = st.optInt(16);
    c.TransferCRLF = st.integer(17) != 0;
    c.OfficeName = st.optText(18);
    c.ContactName = st.optText(19);
    c.ContactSection = st.optText(20);
    c.ContactTel = st.optText(21);
    c.Business = st.optText(22);
    c.Accountant = st.optText(23);
    c.AccountantTel = st.optText(24);
    c.Submitted = st.optText(25);
    c.TransferSogo = st.integer(26) != 0;
    return c;
}

Status Database::putCompany(const CompanyInfo &c)
{
    return Stmt(m_db, "INSERT OR REPLACE INTO company (id, Zip, Address, Tel, Owner, HouNo, "
                      "Closing, OfficePref, OfficeDistrict, OfficeSymbol, OfficeNumber, Specified, "
                      "TransferCode, TransferName, TransferBank, TransferBranch, TransferNumber, "
                      "TransferType, TransferCRLF, OfficeName, ContactName, ContactSection, "
                      "ContactTel, Business, Accountant, AccountantTel, Submitted, TransferSogo) "
                      "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(c.Zip)
        .bind(c.Address)
        .bind(c.Tel)
        .bind(c.Owner)
        .bind(c.HouNo)
        .bind(c.Closing)
        .bind(c.OfficePref)
        .bind(c.OfficeDistrict)
        .bind(c.OfficeSymbol)
        .bind(c.OfficeNumber)
        .bind(c.Specified)
        .bind(c.TransferCode)
        .bind(c.TransferName)
        .bind(c.TransferBank)
        .bind(c.TransferBranch)
        .bind(c.TransferNumber)
        .bind(c.TransferType)
        .bind(c.TransferCRLF)
        .bind(c.OfficeName)
        .bind(c.ContactName)
        .bind(c.ContactSection)
        .bind(c.ContactTel)
        .bind(c.Business)
        .bind(c.Accountant)
        .bind(c.AccountantTel)
        .bind(c.Submitted)
        .bind(c.TransferSogo)
        .run();
}

Result<std::vector<Municipality>> Database::municipalities() const
{
    Stmt st(m_db, "SELECT Code, Name, Designation FROM municipality ORDER BY Code");
    std::vector<Municipality> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({st.text(0), st.text(1), st.optText(2)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putMunicipality(const Municipality &m)
{
    return Stmt(m_db, "INSERT OR REPLACE INTO municipality (Code, Name, Designation) "
                      "VALUES (?, ?, ?)")
        .bind(m.Code)
        .bind(m.Name)
        .bind(m.Designation)
        .run();
}

Status Database::deleteMunicipality(const std::string &code)
{
    return Stmt(m_db, "DELETE FROM municipality WHERE Code = ?").bind(code).run();
}

Result<std::vector<BankAccount>> Database::accounts(const std::string &key) const
{
    Stmt st(m_db, "SELECT Rank, Bank, Branch, Type, Number, Holder, Fixed FROM account "
                  "WHERE UniqueKey = ? ORDER BY Rank");
    st.bind(key);
    std::vector<BankAccount> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({key, static_cast<int>(st.integer(0)), st.text(1), st.text(2), st.text(4),
                       static_cast<int>(st.integer(3)), st.text(5), st.optInt64(6)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putAccounts(const std::string &key, const std::vector<BankAccount> &list)
{
    if (list.size() > 2)
        return Status::error(m_path + ": at most two accounts per employee");
    if (Status s = ensureEmployee(key); !s)
        return s;
    if (Status s = Stmt(m_db, "DELETE FROM account WHERE UniqueKey = ?").bind(key).run(); !s)
        return s;
    for (const BankAccount &a : list) {
        Status s = Stmt(m_db, "INSERT INTO account (UniqueKey, Rank, Bank, Branch, Type, Number, "
                              "Holder, Fixed) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                       .bind(key)
                       .bind(a.Rank)
                       .bind(a.Bank)
                       .bind(a.Branch)
                       .bind(a.Type)
                       .bind(a.Number)
                       .bind(a.Holder)
                       .bind(a.Fixed)
                       .run();
        if (!s)
            return s;
    }
    return Status::ok();
}

Result<std::optional<StoredDeclaration>> Database::declaration(const std::string &key,
                                                               int year) const
{
    Stmt st(m_db, "SELECT Body, Confirmed, Revision FROM declaration WHERE UniqueKey = ? AND "
                  "Year = ?");
    st.bind(key).bind(year);
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<StoredDeclaration>();
    if (rc != SQLITE_ROW)
        return st.error();
    return std::optional<StoredDeclaration>(
        StoredDeclaration{key, year, st.text(0), st.integer(1) != 0, st.integer(2)});
}

Result<std::vector<StoredDeclaration>> Database::declarations(int year) const
{
    Stmt st(m_db, "SELECT UniqueKey, Body, Confirmed, Revision FROM declaration WHERE Year = ? "
                  "ORDER BY UniqueKey");
    st.bind(year);
    std::vector<StoredDeclaration> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW)
        out.push_back({st.text(0), year, st.text(1), st.integer(2) != 0, st.integer(3)});
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putDeclaration(const std::string &key, int year, const std::string &body,
                                bool confirmed)
{
    if (Status s = ensureEmployee(key); !s)
        return s;
    return Stmt(m_db, "INSERT OR REPLACE INTO declaration (UniqueKey, Year, Body, Confirmed, "
                      "Revision) VALUES (?, ?, ?, ?, "
                      "(SELECT coalesce(max(Revision), 0) + 1 FROM declaration))")
        .bind(key)
        .bind(year)
        .bind(body)
        .bind(confirmed)
        .run();
}

Result<std::vector<Settlement>> Database::settlements(int year) const
{
    Stmt st(m_db, "SELECT UniqueKey, Separate, Period, PayFileYear, Omit, AnnualTax, "
                  "TaxWithheld, Difference, Fingerprint, SettledAt FROM settlement "
                  "WHERE Year = ? ORDER BY UniqueKey, Separate");
    st.bind(year);
    std::vector<Settlement> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        Settlement s;
        s.UniqueKey = st.text(0);
        s.Year = year;
        s.Separate = st.integer(1) != 0;
        s.Period = static_cast<int>(st.integer(2));
        s.PayFileYear = static_cast<int>(st.integer(3));
        s.Omit = st.integer(4) != 0;
        s.AnnualTax = st.integer(5);
        s.TaxWithheld = st.integer(6);
        s.Difference = st.integer(7);
        s.Fingerprint = st.text(8);
        s.SettledAt = st.text(9);
        out.push_back(std::move(s));
    }
    if (rc != SQLITE_DONE)
        return st.error();
    return out;
}

Status Database::putSettlement(const Settlement &s)
{
    if (Status e = ensureEmployee(s.UniqueKey); !e)
        return e;
    return Stmt(m_db, "INSERT OR REPLACE INTO settlement (UniqueKey, Year, Separate, Period, "
                      "PayFileYear, Omit, AnnualTax, TaxWithheld, Difference, Fingerprint, "
                      "SettledAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(s.UniqueKey)
        .bind(s.Year)
        .bind(s.Separate)
        .bind(s.Separate ? 0 : s.Period)
        .bind(s.PayFileYear)
        .bind(s.Omit)
        .bind(s.AnnualTax)
        .bind(s.TaxWithheld)
        .bind(s.Difference)
        .bind(s.Fingerprint)
        .bind(s.SettledAt.empty() ? nowText() : s.SettledAt)
        .run();
}

Status Database::deleteSettlement(const std::string &key, int year, bool separate)
{
    return Stmt(m_db, "DELETE FROM settlement WHERE UniqueKey = ? AND Year = ? AND Separate = ?")
        .bind(key)
        .bind(year)
        .bind(separate)
        .run();
}

Status Database::recordPendingRun(const PendingRun &run, const std::vector<std::string> &keys)
{
    if (!m_inTransaction)
        return Status::error(m_path + ": a pending run is recorded inside a change");
    if (run.Block.size() != kBlockSize || run.YearFile.empty() ||
        run.YearFile.find('/') != std::string::npos)
        return Status::error(m_path + ": not a run of a yearly file");
    if (Status s = Stmt(m_db, "INSERT INTO pending_run (id, Year, Period, YearFile, BlockDigest, "
                              "StartedAt) VALUES (1, ?, ?, ?, ?, ?)")
                       .bind(run.Year)
                       .bind(run.Period)
                       .bind(run.YearFile)
                       .blob(blockDigest(run.Block))
                       .bind(nowText())
                       .run();
        !s)
        return s;
    for (const std::string &key : keys) {
        Status s = Stmt(m_db, "INSERT OR IGNORE INTO pending_settlement (UniqueKey, Year, Separate, "
                              "Existed, Period, PayFileYear, Omit, AnnualTax, TaxWithheld, "
                              "Difference, Fingerprint, SettledAt) "
                              "SELECT ?1, ?2, 0, 1, Period, PayFileYear, Omit, AnnualTax, "
                              "TaxWithheld, Difference, Fingerprint, SettledAt FROM settlement "
                              "WHERE UniqueKey = ?1 AND Year = ?2 AND Separate = 0 "
                              "UNION ALL SELECT ?1, ?2, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, "
                              "NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM settlement WHERE "
                              "UniqueKey = ?1 AND Year = ?2 AND Separate = 0)")
                       .bind(key)
                       .bind(run.Year)
                       .run();
        if (!s)
            return s;
    }
    return Status::ok();
}

Result<std::optional<PendingRun>> Database::pendingRun() const
{
    Stmt st(m_db, "SELECT Year, Period, YearFile, BlockDigest FROM pending_run WHERE id = 1");
    int rc = st.step();
    if (rc == SQLITE_DONE)
        return std::optional<PendingRun>();
    if (rc != SQLITE_ROW)
        return st.error();
    return std::optional<PendingRun>(PendingRun{static_cast<int>(st.integer(0)),
                                                static_cast<int>(st.integer(1)), st.text(2), {},
                                                st.blob(3)});
}

Status Database::clearPendingRun()
{
    return exec(m_db, "DELETE FROM pending_settlement; DELETE FROM pending_run;");
}

Result<PendingOutcome> Database::resolvePendingRun()
{
    auto pending = pendingRun();
    if (!pending)
        return pending.status();
    if (!*pending)
        return PendingOutcome::None;
    const PendingRun &run = **pending;
    // The run counts as saved only when the file holds exactly the block that was to be written
    // and the period is marked saved.
    bool saved = false;
    const std::string file = folderOf(m_path) + run.YearFile;
    THeadRec head{};
    if (run.Period >= 1 && run.Period <= kPeriods && readYearHead(file, head) &&
        head.Sakusei[run.Period - 1]) {
        std::string block(kBlockSize, '\0');
        saved = readAt(file, blockOffset(run.Period), block.data(), block.size()) &&
                blockDigest(block) == run.BlockDigest;
    }
    const bool outer = m_inTransaction;
    if (!outer)
        if (Status s = begin(); !s)
            return s;
    Status s = Status::ok();
    if (!saved)
        s = exec(m_db, "DELETE FROM settlement WHERE EXISTS (SELECT 1 FROM pending_settlement p "
                       "WHERE p.UniqueKey = settlement.UniqueKey AND p.Year = settlement.Year AND "
                       "p.Separate = settlement.Separate); "
                       "INSERT INTO settlement (UniqueKey, Year, Separate, Period, PayFileYear, "
                       "Omit, AnnualTax, TaxWithheld, Difference, Fingerprint, SettledAt) "
                       "SELECT UniqueKey, Year, Separate, Period, PayFileYear, Omit, AnnualTax, "
                       "TaxWithheld, Difference, Fingerprint, SettledAt FROM pending_settlement "
                       "WHERE Existed = 1;");
    if (s)
        s = clearPendingRun();
    if (!outer) {
        if (s)
            s = commit();
        if (!s)
            rollback();
    }
    if (!s)
        return s;
    return saved ? PendingOutcome::Finished : PendingOutcome::Undone;
}

Result<std::vector<KeptYear>> keepYears(const std::string &target, const std::string &live,
                                        const std::vector<int> &years)
{
    std::vector<KeptYear> out;
    if (years.empty() || !fileExists(live) || !fileExists(target))
        return out;
    rollBackInterruptedWrite(live);
    auto to = Database::openFile(target, true);
    if (!to)
        return to.status();
    sqlite3 *h = (*to)->handle();
    if (Status s = Stmt(h, "ATTACH DATABASE ? AS live").bind(live).run(); !s)
        return s;
    if (Status s = (*to)->begin(); !s)
        return s;
    // One table's rows of one year: copied only when the target has none of that year.
    auto copy = [&](const char *table, const char *columns, int year, int &count) -> Status {
        const std::string has = std::string("SELECT 1 FROM main.") + table + " WHERE Year = ?";
        {
            Stmt st(h, has.c_str());
            st.bind(year);
            const int rc = st.step();
            if (rc == SQLITE_ROW)
                return Status::ok();
            if (rc != SQLITE_DONE)
                return st.error();
        }
        const std::string employees = std::string("INSERT OR IGNORE INTO main.employee (UniqueKey) "
                                                  "SELECT UniqueKey FROM live.") + table +
                                      " WHERE Year = ?";
        if (Status s = Stmt(h, employees.c_str()).bind(year).run(); !s)
            return s;
        const std::string rows = std::string("INSERT INTO main.") + table + " (" + columns +
                                 ") SELECT " + columns + " FROM live." + table + " WHERE Year = ?";
        if (Status s = Stmt(h, rows.c_str()).bind(year).run(); !s)
            return s;
        count = sqlite3_changes(h);
        return Status::ok();
    };
    Status s = Status::ok();
    for (int year : years) {
        KeptYear k;
        k.year = year;
        if (s)
            s = copy("declaration", "UniqueKey, Year, Body, Confirmed, Revision", year,
                     k.declarations);
        if (s)
            s = copy("settlement",
                     "UniqueKey, Year, Separate, Period, PayFileYear, Omit, AnnualTax, "
                     "TaxWithheld, Difference, Fingerprint, SettledAt",
                     year, k.settlements);
        if (s)
            s = copy("employee_year", "UniqueKey, Year, Address, Municipality, Ordinary", year + 1,
                     k.addresses);
        if (s && k.declarations + k.settlements + k.addresses > 0)
            out.push_back(k);
    }
    if (s)
        s = (*to)->commit();
    if (!s) {
        (*to)->rollback();
        return s;
    }
    return out;
}

Status copyDatabase(const std::string &from, const std::string &to, bool *copied)
{
    if (copied)
        *copied = false;
    if (!fileExists(from))
        return Status::ok();
    auto src = Database::openFile(from, false);
    if (!src)
        return src.status();
    // Into a fresh file beside the target, renamed over it once complete.
    const std::string tmp = to + ".copy-tmp";
    ::unlink(tmp.c_str());
    if (int err = createPrivateFile(tmp))
        return Status::error(writeErrorMessage(tmp, err));
    sqlite3 *dst = nullptr;
    Status result = Status::ok();
    if (sqlite3_open_v2(tmp.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        result = Status::error(tmp + ": " + (dst ? sqlite3_errmsg(dst) : "out of memory"));
    } else {
        // The source as read (an older schema is copied as it is: the reader migrated only
        // its own copy in memory when it did).
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(from.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", raw, "main");
        int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
        if (b)
            sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            result = Status::error(to + ": " + sqlite3_errmsg(dst));
        else
            exec(dst, "PRAGMA journal_mode = DELETE;");
        sqlite3_close(raw);
    }
    sqlite3_close(dst);
    if (result && ::rename(tmp.c_str(), to.c_str()) != 0)
        result = Status::error(writeErrorMessage(to, errno));
    if (!result)
        ::unlink(tmp.c_str());
    else if (copied)
        *copied = true;
    return result;
}

} // namespace orv::companydb
