#pragma once

// What the company database's source files share: a prepared statement, running SQL, creating
// the file for the owner alone, and the folder of a path.

#include "core/util/status.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace orv::companydb::sql {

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

// Runs `sql` (one or more statements without results); the error names the database file.
Status exec(sqlite3 *db, const char *sql);

// Creates an empty file for the owner alone, whatever the umask; SQLite's journal takes the
// database file's mode. 0, or the errno of the failure; an existing file is left as it is.
int createPrivateFile(const std::string &path);

// The folder of a database path, with the trailing slash.
std::string folderOf(const std::string &path);

// The local time as the records store it: "YYYY-MM-DD HH:MM:SS".
std::string nowText();

} // namespace orv::companydb::sql
