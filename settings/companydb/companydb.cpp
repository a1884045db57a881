#include "settings/companydb/companydb.h"

#include "core/util/fileio.h"
#include "platform/singleinstance.h"
#include "settings/companydb/sqlaccess.h"

#include <sqlite3.h>

namespace orv::companydb {

using sql::createPrivateFile;
using sql::exec;
using sql::folderOf;
using sql::Stmt;

namespace {

std::string damaged(const std::string &path, const std::string &finding)
{
    return std::string(kDamagedMessage) + "（" + path + ": " + finding +
           "）ファイルはそのまま残してあります。";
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

} // namespace orv::companydb
