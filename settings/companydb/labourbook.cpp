/*
 * Reads and writes the company's labour-insurance settings in the company database. The company
 * has a single row (id 1) in labour, each insurance year has one row in labour_year, and each
 * employee has one row in labour_employee. Every function goes through the local Query wrapper. It
 * prepares a statement, binds parameters left to right and turns SQLite failures into a Status
 * that names the database path. Readers return defaults when a row is absent, so a fresh database
 * reads as empty settings. Writers use INSERT OR REPLACE to overwrite earlier values.
 */
#include "settings/companydb/labourbook.h"

#include <sqlite3.h>

#include <algorithm>

namespace orv::companydb {
namespace {

// A statement on the database's handle; text and integer parameters from 1 in order.
class Query {
public:
    // A failed prepare is kept in m_rc and not reported here; it comes out of the first step or
    // run, and the destructor's finalize of a null statement is a no-op.
    Query(const Database &db, const char *sql) : m_db(db.handle()), m_path(db.path())
    {
        m_rc = sqlite3_prepare_v2(m_db, sql, -1, &m_st, nullptr);
    }
    ~Query() { sqlite3_finalize(m_st); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    // Each call binds the next parameter index, so the calls must follow the order of the ? marks;
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary argument may die before step.
    Query &text(const std::optional<std::string> &v)
    {
        if (v)
            sqlite3_bind_text(m_st, ++m_n, v->data(), static_cast<int>(v->size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(m_st, ++m_n);
        return *this;
    }
    Query &integer(const std::optional<std::int64_t> &v)
    {
        if (v)
            sqlite3_bind_int64(m_st, ++m_n, *v);
        else
            sqlite3_bind_null(m_st, ++m_n);
        return *this;
    }
    // Returns the prepare error in place of stepping, so a caller comparing with SQLITE_ROW or
    // SQLITE_DONE treats a bad prepare like any other failure.
    int step() { return m_rc != SQLITE_OK ? m_rc : sqlite3_step(m_st); }
    Status run()
    {
        const int rc = step();
        // Only for statements without result rows: a returned SQLITE_ROW is reported as an error
        // too.
        return rc == SQLITE_DONE ? Status::ok() : error();
    }
    Status error() const { return Status::error(m_path + ": " + sqlite3_errmsg(m_db)); }
    // NULL is told apart from empty text by the column type; non-NULL text is read up to its first
    // zero byte.
    std::optional<std::string> optText(int col) const
    {
        if (sqlite3_column_type(m_st, col) == SQLITE_NULL)
            return std::nullopt;
        return std::string(reinterpret_cast<const char *>(sqlite3_column_text(m_st, col)));
    }
    std::optional<std::int64_t> optInt(int col) const
    {
        if (sqlite3_column_type(m_st, col) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(m_st, col);
    }

private:
    sqlite3 *m_db;
    std::string m_path;
    sqlite3_stmt *m_st = nullptr;
    int m_rc = SQLITE_OK;
    // Index of the last bound parameter; SQLite counts parameters from 1, hence the pre-increment
    // from 0.
    int m_n = 0;
};

} // namespace

bool isLabourNumber(const std::string &s)
{
    // Exactly 14 ASCII digits: "12345678901234" passes, while a 13-digit text or one holding a
    // hyphen fails.
    return s.size() == 14 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Result<LabourSettings> labourSettings(const Database &db)
{
    Query q(db, "SELECT Number, Business, Kind, Instalments FROM labour WHERE id = 1");
    LabourSettings s;
    const int rc = q.step();
    // No company row yet: every field keeps its default, all empty and Instalments false.
    if (rc == SQLITE_DONE)
        return s;
    if (rc != SQLITE_ROW)
        return q.error();
    s.Number = q.optText(0);
    if (auto b = q.optInt(1))
        s.Business = static_cast<int>(*b);
    if (auto k = q.optText(2))
        s.Kind = labour::parseKoyouKind(*k);
    // Any non-zero integer reads as true; NULL reads as 0, so false.
    s.Instalments = q.optInt(3).value_or(0) != 0;
    return s;
}

Status putLabourSettings(Database &db, const LabourSettings &s)
{
    // An absent number is allowed and stored as NULL; only a present one must pass the 14-digit
    // check.
    if (s.Number && !isLabourNumber(*s.Number))
        return Status::error("労働保険番号は14桁の数字です");
    return Query(db, "INSERT OR REPLACE INTO labour (id, Number, Business, Kind, Instalments) "
                     "VALUES (1, ?, ?, ?, ?)")
        .text(s.Number)
        .integer(s.Business ? std::optional<std::int64_t>(*s.Business) : std::nullopt)
        .text(s.Kind ? std::optional<std::string>(labour::koyouKindName(*s.Kind)) : std::nullopt)
        .integer(s.Instalments ? 1 : 0)
        .run();
}

Result<LabourYear> labourYear(const Database &db, int fiscal)
{
    Query q(db, "SELECT DeclaredEstimate, ExpectedRosai, ExpectedKoyou FROM labour_year "
                "WHERE Fiscal = ?");
    q.integer(fiscal);
    LabourYear y;
    y.Fiscal = fiscal;
    const int rc = q.step();
    // A year without a row comes back with Fiscal set and all three amounts empty.
    if (rc == SQLITE_DONE)
        return y;
    if (rc != SQLITE_ROW)
        return q.error();
    y.DeclaredEstimate = q.optInt(0);
    y.ExpectedRosai = q.optInt(1);
    y.ExpectedKoyou = q.optInt(2);
    return y;
}

Status putLabourYear(Database &db, const LabourYear &y)
{
    // Empty amounts bind as NULL and come back empty from labourYear.
    return Query(db, "INSERT OR REPLACE INTO labour_year (Fiscal, DeclaredEstimate, ExpectedRosai, "
                     "ExpectedKoyou) VALUES (?, ?, ?, ?)")
        .integer(y.Fiscal)
        .integer(y.DeclaredEstimate)
        .integer(y.ExpectedRosai)
        .integer(y.ExpectedKoyou)
        .run();
}

Result<std::map<std::string, labour::EmployeeChoice>> labourChoices(const Database &db)
{
    Query q(db, "SELECT UniqueKey, Category, WorkerPart FROM labour_employee");
    std::map<std::string, labour::EmployeeChoice> out;
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        labour::EmployeeChoice c;
        // A NULL or unrecognised category falls back to Regular, so one odd row does not fail the
        // whole read.
        c.category = labour::parseCategory(q.optText(1).value_or("")).value_or(labour::Category::Regular);
        c.workerPart = q.optInt(2);
        // A NULL key maps to the empty string; if two rows share a key, the later one overwrites
        // the earlier in the map.
        out[q.optText(0).value_or("")] = c;
    }
    if (rc != SQLITE_DONE)
        return q.error();
    return out;
}

Status putLabourChoice(Database &db, const std::string &key,
                       const std::optional<labour::EmployeeChoice> &choice)
{
    // Keys must be 1 to 16 characters, the same range the retirement JSON accepts.
    if (key.empty() || key.size() > 16)
        return Status::error(db.path() + ": '" + key + "' is not an employee's UniqueKey");
    // Deleting needs no employee row, and deleting a key that has no choice still succeeds.
    if (!choice)
        return Query(db, "DELETE FROM labour_employee WHERE UniqueKey = ?").text(key).run();
    // Makes sure an employee row with this key exists before the choice is written; INSERT OR
    // IGNORE leaves an existing one untouched.
    if (Status s = Query(db, "INSERT OR IGNORE INTO employee (UniqueKey) VALUES (?)").text(key).run(); !s)
        return s;
    // WorkerPart is kept only for OfficerWorker; for any other category it is stored as NULL,
    // whatever the choice holds.
    const bool officer = choice->category == labour::Category::OfficerWorker;
    return Query(db, "INSERT OR REPLACE INTO labour_employee (UniqueKey, Category, WorkerPart) "
                     "VALUES (?, ?, ?)")
        .text(key)
        .text(std::string(labour::categoryName(choice->category)))
        .integer(officer ? choice->workerPart : std::nullopt)
        .run();
}

} // namespace orv::companydb
