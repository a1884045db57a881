/*
 * Stores employees' leave periods and each year's resident-tax amounts in the company database,
 * and loads both for a calculation run. Raw SQLite calls go through small helpers: exec prepares,
 * binds text or NULL, steps once and finalizes, and sqlError builds the message from the database
 * file name. Writers first pass writableWithEmployee, which refuses a read-only database or a bad
 * key and adds a bare employee row. Dates are kept in the tables as "YYYY-MM-DD" text, converted
 * by isoDate and parseIsoDate.
 */
#include "settings/companydb/leavestore.h"

#include <sqlite3.h>

#include <cstdio>

namespace orv::companydb {
namespace {

Status sqlError(sqlite3 *db)
{
    return Status::error(std::string(sqlite3_db_filename(db, "main")) + ": " + sqlite3_errmsg(db));
}

// Copies by byte count, not up to a zero byte, so stored text is kept whole; NULL reads as the
// empty string, the same as stored empty text.
std::string columnText(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return {};
    return std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

void bindText(sqlite3_stmt *st, int n, const std::string &v)
{
    sqlite3_bind_text(st, n, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Runs a statement with text parameters (an empty optional binds NULL).
Status exec(sqlite3 *h, const char *sql, const std::vector<std::optional<std::string>> &params,
            int *changes = nullptr)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    // Element i of the vector binds to ?(i+1), matching the ?1…?n markers the SQL texts use.
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i])
            bindText(st, static_cast<int>(i + 1), *params[i]);
        else
            sqlite3_bind_null(st, static_cast<int>(i + 1));
    }
    // Stepped once only, so this is meant for statements without result rows; a returned row
    // counts as an error.
    const int rc = sqlite3_step(st);
    // Finalized before rc is checked, so the statement is released on both the success and the
    // error path.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlError(h);
    // Read right after the step, so the count is that of this statement; deleteLeave uses it to
    // tell whether a row went.
    if (changes)
        *changes = sqlite3_changes(h);
    return Status::ok();
}

// The common precondition of putLeave and putResidentTax: a writable database, a key of 1 to 16
// characters, and an employee row for it, which INSERT OR IGNORE adds only when missing.
Status writableWithEmployee(Database &db, const std::string &key)
{
    if (!db.writable())
        return Status::error(db.path() + ": opened for reading only");
    if (key.empty() || key.size() > 16)
        return Status::error(db.path() + ": '" + key + "' is not an employee's UniqueKey");
    return exec(db.handle(), "INSERT OR IGNORE INTO employee (UniqueKey) VALUES (?1)", {key});
}

} // namespace

std::string isoDate(const Date &d)
{
    char buf[16];
    // Zero-pads each part: year 2024, month 4, day 1 gives "2024-04-01".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::optional<Date> parseIsoDate(const std::string &s)
{
    Date d;
    char tail = 0;
    // The length and dash checks reject "2024-4-01" and trailing text. The %c only fills tail when
    // characters follow the day, so exactly 3 conversions are required. "2024-02-30" scans but
    // fails isValidDate.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' ||
        std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3 ||
        !isValidDate(d))
        return std::nullopt;
    return d;
}

Result<std::vector<StoredLeave>> leaves(const Database &db, const std::string &key)
{
    sqlite3 *h = db.handle();
    sqlite3_stmt *st = nullptr;
    // An empty key selects every employee's leaves, ordered by key and then first day; otherwise
    // only that employee's, by first day.
    const char *sql = key.empty()
                          ? "SELECT UniqueKey, Kind, FirstDay, LastDay, Requested FROM leave "
                            "ORDER BY UniqueKey, FirstDay"
                          : "SELECT UniqueKey, Kind, FirstDay, LastDay, Requested FROM leave "
                            "WHERE UniqueKey = ?1 ORDER BY FirstDay";
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    if (!key.empty())
        bindText(st, 1, key);
    std::vector<StoredLeave> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        StoredLeave l;
        l.UniqueKey = columnText(st, 0);
        // Any Kind other than "Maternity" reads as Childcare, including NULL or an unknown value.
        l.leave.kind = columnText(st, 1) == "Maternity" ? leave::LeaveKind::Maternity
                                                        : leave::LeaveKind::Childcare;
        // An unparseable stored day becomes a default Date, so the read does not fail; an
        // unparseable Requested day reads as empty.
        l.leave.from = parseIsoDate(columnText(st, 2)).value_or(Date{});
        l.leave.to = parseIsoDate(columnText(st, 3)).value_or(Date{});
        l.leave.requested = parseIsoDate(columnText(st, 4));
        out.push_back(std::move(l));
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlError(h);
    return out;
}

Status putLeave(Database &db, const StoredLeave &l)
{
    // Checked before the database is touched. Both days must exist, and the last day may equal the
    // first but not precede it, so 2024-05-01 to 2024-05-01 is a one-day leave.
    if (!isValidDate(l.leave.from) || !isValidDate(l.leave.to) || l.leave.to < l.leave.from)
        return Status::error("休業の期間が正しくありません（" + isoDate(l.leave.from) + "〜" +
                             isoDate(l.leave.to) + "）。");
    if (Status s = writableWithEmployee(db, l.UniqueKey); !s)
        return s;
    std::optional<std::string> requested;
    if (l.leave.requested)
        requested = isoDate(*l.leave.requested);
    // Requested binds NULL when absent; all days are written in the text form that leaves parses
    // back.
    return exec(db.handle(),
                "INSERT OR REPLACE INTO leave (UniqueKey, Kind, FirstDay, LastDay, Requested) "
                "VALUES (?1, ?2, ?3, ?4, ?5)",
                {l.UniqueKey, std::string(leave::kindName(l.leave.kind)), isoDate(l.leave.from),
                 isoDate(l.leave.to), requested});
}

Result<bool> deleteLeave(Database &db, const std::string &key, const Date &from)
{
    // Only writability is checked, not the key: an unknown key or day deletes nothing and returns
    // false.
    if (!db.writable())
        return Status::error(db.path() + ": opened for reading only");
    int changes = 0;
    if (Status s = exec(db.handle(), "DELETE FROM leave WHERE UniqueKey = ?1 AND FirstDay = ?2",
                        {key, isoDate(from)}, &changes);
        !s)
        return s;
    return changes > 0;
}

Result<std::map<std::string, residenttax::YearAmounts>> residentTaxYear(const Database &db, int year)
{
    sqlite3 *h = db.handle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT UniqueKey, June, Monthly FROM resident_tax WHERE Year = ?1",
                           -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    // A year with no rows gives an empty map, not an error.
    sqlite3_bind_int(st, 1, year);
    std::map<std::string, residenttax::YearAmounts> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out[columnText(st, 0)] = {sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)};
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlError(h);
    return out;
}

Status putResidentTax(Database &db, const std::string &key, int year,
                      const residenttax::YearAmounts &a)
{
    // The amounts are checked before writability, so bad amounts are reported even on a read-only
    // database.
    if (Status s = residenttax::checkAmounts(a, std::nullopt); !s)
        return s;
    if (Status s = writableWithEmployee(db, key); !s)
        return s;
    // Year and amounts are bound as decimal text, because exec binds only text or NULL.
    return exec(db.handle(),
                "INSERT OR REPLACE INTO resident_tax (UniqueKey, Year, June, Monthly) "
                "VALUES (?1, ?2, ?3, ?4)",
                {key, std::to_string(year), std::to_string(a.june), std::to_string(a.monthly)});
}

// Opens the database read-only and groups every leave by employee key, keeping the first-day order
// within each employee's list.
Result<CompanyCalcData> loadCompanyCalcData(const std::string &dataDir, int levyYear)
{
    auto db = Database::openForReading(dataDir);
    if (!db)
        return db.status();
    CompanyCalcData out;
    auto all = leaves(**db);
    if (!all)
        return all.status();
    for (StoredLeave &l : *all)
        out.leaves[l.UniqueKey].push_back(l.leave);
    // A levyYear of 0 or less skips the resident-tax read and does not set out.levyYear.
    if (levyYear > 0) {
        auto year = residentTaxYear(**db, levyYear);
        if (!year)
            return year.status();
        out.levyYear = levyYear;
        out.residentTax.insert(year->begin(), year->end());
    }
    return out;
}

} // namespace orv::companydb
