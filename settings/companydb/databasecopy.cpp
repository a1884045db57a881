// Copies of the company database: a whole copy through SQLite's backup, and the years a restore
// keeps from the live database.
#include "settings/companydb/companydb.h"

#include "core/util/fileio.h"
#include "settings/companydb/sqlaccess.h"

#include <sqlite3.h>

#include <cerrno>
#include <unistd.h>

namespace orv::companydb {

using sql::createPrivateFile;
using sql::exec;
using sql::Stmt;

// Returns an empty list when no years are asked for or either file is missing. Otherwise it
// attaches the live file to the target as "live" and copies each asked year's rows into the
// target's own tables. Everything runs in one transaction, so a failure anywhere rolls back every
// year. The list holds only years where at least one row was copied.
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
    // The live path is bound as a parameter, so the file name needs no quoting in the SQL.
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
        // Every employee key that the year's rows name is inserted into main.employee first. OR
        // IGNORE leaves keys the target already has untouched, so a key present in both files is
        // never a failure.
        const std::string employees = std::string("INSERT OR IGNORE INTO main.employee (UniqueKey) "
                                                  "SELECT UniqueKey FROM live.") + table +
                                      " WHERE Year = ?";
        if (Status s = Stmt(h, employees.c_str()).bind(year).run(); !s)
            return s;
        const std::string rows = std::string("INSERT INTO main.") + table + " (" + columns +
                                 ") SELECT " + columns + " FROM live." + table + " WHERE Year = ?";
        if (Status s = Stmt(h, rows.c_str()).bind(year).run(); !s)
            return s;
        // This counts only the rows of the last INSERT, the table's rows, not the employee keys
        // added before them.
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
        // Addresses are taken from the following year. Keeping 2023 copies employee_year rows with
        // Year 2024, and counts them against 2023.
        if (s)
            s = copy("employee_year", "UniqueKey, Year, Address, Municipality, Ordinary", year + 1,
                     k.addresses);
        // After a failure `s` stays false, so later years copy nothing, count zero and are not
        // appended.
        if (s && k.declarations + k.settlements + k.addresses > 0)
            out.push_back(k);
    }
    if (s)
        s = (*to)->commit();
    // On any failure the whole transaction is undone, so the target keeps none of this call's
    // rows.
    if (!s) {
        (*to)->rollback();
        return s;
    }
    return out;
}

// A missing source is not an error: it returns ok with `*copied` false. `*copied` becomes true
// only after the finished copy has been renamed over `to`.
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
    // Opened without SQLITE_OPEN_CREATE, so this relies on the file createPrivateFile just made.
    if (sqlite3_open_v2(tmp.c_str(), &dst, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 leaves the handle null only when it could not allocate one, hence the
        // fallback message.
        result = Status::error(tmp + ": " + (dst ? sqlite3_errmsg(dst) : "out of memory"));
    } else {
        // The source as read (an older schema is copied as it is: the reader migrated only
        // its own copy in memory when it did).
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(from.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", raw, "main");
        // A page count of -1 copies the whole database in one step, which ends with SQLITE_DONE on
        // success. A failed init takes its error code from the destination handle.
        int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
        if (b)
            sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            result = Status::error(to + ": " + sqlite3_errmsg(dst));
        else
            exec(dst, "PRAGMA journal_mode = DELETE;");
        sqlite3_close(raw);
    }
    // The copy is closed before the rename, so everything is on disk when it takes the target's
    // name.
    sqlite3_close(dst);
    // rename replaces the target in one step, so `to` is either the old file or the complete copy,
    // never a partial one.
    if (result && ::rename(tmp.c_str(), to.c_str()) != 0)
        result = Status::error(writeErrorMessage(to, errno));
    // On any failure the temporary file is removed and `to` is left untouched.
    if (!result)
        ::unlink(tmp.c_str());
    else if (copied)
        *copied = true;
    return result;
}

} // namespace orv::companydb
