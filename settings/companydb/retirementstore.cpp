/*
 * Stores and reads retirement payment rows in SQLite. kColumns fixes one column order for three
 * things: the SELECT lists, readRow's positional reads and putRetirement's positional bindings.
 * Those three must change together. query prepares a statement, binds text parameters, collects
 * rows and finalizes; retirement and retirements add their WHERE clauses on top of it.
 * putRetirement makes sure the employee row exists, then inserts or replaces the payment.
 */
#include "settings/companydb/retirementstore.h"

#include "settings/companydb/sqlaccess.h"

#include <sqlite3.h>

namespace orv::companydb
{
namespace
{

// 23 columns. Their order must match readRow's indices and the order of the bind calls in
// putRetirement (?1 to ?23).
const char kColumns[] =
    "UniqueKey, PaidOn, Amount, Declared, Kind, ServiceFrom, ServiceTo, OfficerFrom, OfficerTo, "
    "Overlap, OtherThisYear, Earlier, Route, Category, Years, Deduction, Taxable, IncomeTax, "
    "MunicipalTax, "
    "PrefecturalTax, Municipality, Confirmed, SavedAt";

// Names the main database's file and gives the connection's last SQLite error.
Status sqlError(sqlite3 *db)
{
    return Status::error(std::string(sqlite3_db_filename(db, "main")) + ": " + sqlite3_errmsg(db));
}

// Tells SQL NULL apart from empty text. Using the byte count keeps text that holds NUL bytes
// whole.
std::optional<std::string> optText(sqlite3_stmt *st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return std::nullopt;
    return std::string(reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
}

// Reads by position, advancing i in kColumns order. NULL text falls back to "" for the key, date,
// route and SavedAt, "[]" for the JSON lists and "General" for Category; SQLite reads a NULL
// number as 0.
RetirementPayment readRow(sqlite3_stmt *st)
{
    RetirementPayment p;
    int i = 0;
    p.UniqueKey = optText(st, i++).value_or("");
    p.PaidOn = optText(st, i++).value_or("");
    p.Amount = sqlite3_column_int64(st, i++);
    p.Declared = sqlite3_column_int(st, i++) != 0;
    p.Kind = optText(st, i++);
    p.ServiceFrom = optText(st, i++);
    p.ServiceTo = optText(st, i++);
    p.OfficerFrom = optText(st, i++);
    p.OfficerTo = optText(st, i++);
    p.Overlap = sqlite3_column_int(st, i++);
    p.OtherThisYear = optText(st, i++).value_or("[]");
    p.Earlier = optText(st, i++).value_or("[]");
    p.Route = optText(st, i++).value_or("");
    p.Category = optText(st, i++).value_or("General");
    p.Years = sqlite3_column_int(st, i++);
    p.Deduction = sqlite3_column_int64(st, i++);
    p.Taxable = sqlite3_column_int64(st, i++);
    p.IncomeTax = sqlite3_column_int64(st, i++);
    p.MunicipalTax = sqlite3_column_int64(st, i++);
    p.PrefecturalTax = sqlite3_column_int64(st, i++);
    p.Municipality = optText(st, i++);
    p.Confirmed = sqlite3_column_int(st, i++) != 0;
    p.SavedAt = optText(st, i++).value_or("");
    return p;
}

// Every parameter is bound as text, numbered from 1. The statement is finalized before rc is
// checked. Any end other than SQLITE_DONE throws away the rows already collected and returns the
// error.
Result<std::vector<RetirementPayment>> query(const Database &db, const std::string &sql,
                                             const std::vector<std::string> &params)
{
    sqlite3 *h = db.handle();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    for (std::size_t i = 0; i < params.size(); ++i)
        sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].data(),
                          static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    std::vector<RetirementPayment> out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out.push_back(readRow(st));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlError(h);
    return out;
}

} // namespace

Result<std::optional<RetirementPayment>> retirement(const Database &db, const std::string &key,
                                                    const std::string &paidOn)
{
    auto rows = query(db,
                      std::string("SELECT ") + kColumns +
                          " FROM retirement WHERE UniqueKey = ?1 AND PaidOn = ?2",
                      {key, paidOn});
    if (!rows)
        return rows.status();
    // No row gives an empty optional, not an error. The primary key (UniqueKey, PaidOn) allows at
    // most one row.
    if (rows->empty())
        return std::optional<RetirementPayment>();
    return std::optional<RetirementPayment>(rows->front());
}

Result<std::vector<RetirementPayment>> retirements(const Database &db, int year,
                                                   const std::string &onlyKey)
{
    // Comparing as text works because PaidOn is a zero-padded YYYY-MM-DD (the schema's GLOB
    // check). For 2024 the range is '2024-01-01' to '2024-12-31'.
    const std::string y = std::to_string(year);
    std::string sql =
        std::string("SELECT ") + kColumns + " FROM retirement WHERE PaidOn >= ?1 AND PaidOn <= ?2";
    std::vector<std::string> params{y + "-01-01", y + "-12-31"};
    // An empty onlyKey selects every employee; otherwise the key becomes parameter ?3.
    if (!onlyKey.empty()) {
        sql += " AND UniqueKey = ?3";
        params.push_back(onlyKey);
    }
    return query(db, sql + " ORDER BY PaidOn, UniqueKey", params);
}

Status putRetirement(Database &db, const RetirementPayment &p)
{
    // Checked before any statement is prepared, so a read-only database is left untouched.
    if (!db.writable())
        return Status::error(db.path() + ": opened for reading only");
    sqlite3 *h = db.handle();
    sqlite3_stmt *st = nullptr;
    // retirement.UniqueKey references employee. Inserting the bare key first gives the reference a
    // row; when the employee already exists, OR IGNORE leaves that row as it is.
    const std::string sql =
        "INSERT OR IGNORE INTO employee (UniqueKey) VALUES (?1); "; // the row the key refers to
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    sqlite3_bind_text(st, 1, p.UniqueKey.data(), static_cast<int>(p.UniqueKey.size()),
                      SQLITE_TRANSIENT);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return sqlError(h);
    // OR REPLACE on the primary key (UniqueKey, PaidOn) is what replaces the employee's payment of
    // the same day.
    const std::string ins = std::string("INSERT OR REPLACE INTO retirement (") + kColumns +
                            ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                            "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)";
    if (sqlite3_prepare_v2(h, ins.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return sqlError(h);
    int n = 0;
    // Both lambdas share n, and each call takes the next parameter number, so the calls below must
    // follow kColumns exactly.
    auto text = [&](const std::optional<std::string> &v) {
        ++n;
        if (v)
            sqlite3_bind_text(st, n, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, n);
    };
    auto num = [&](std::int64_t v) { sqlite3_bind_int64(st, ++n, v); };
    text(p.UniqueKey);
    text(p.PaidOn);
    num(p.Amount);
    // Bools convert to 1 or 0 through the int64 parameter.
    num(p.Declared);
    text(p.Kind);
    text(p.ServiceFrom);
    text(p.ServiceTo);
    text(p.OfficerFrom);
    text(p.OfficerTo);
    num(p.Overlap);
    text(p.OtherThisYear);
    text(p.Earlier);
    text(p.Route);
    text(p.Category);
    num(p.Years);
    num(p.Deduction);
    num(p.Taxable);
    num(p.IncomeTax);
    num(p.MunicipalTax);
    num(p.PrefecturalTax);
    text(p.Municipality);
    num(p.Confirmed);
    // SavedAt is always the clock at store time; p.SavedAt is not written.
    text(sql::nowText());
    rc = sqlite3_step(st);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? Status::ok() : sqlError(h);
}

} // namespace orv::companydb
