/*
 * SQLite and file helpers for the company database: running SQL with errors that name the file,
 * creating a private file, splitting off a folder, and formatting the local time.
 */
#include "settings/companydb/sqlaccess.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::companydb::sql {

Status exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return Status::ok();
    std::string msg = err ? err : sqlite3_errmsg(db);
    sqlite3_free(err);
    return Status::error(std::string(sqlite3_db_filename(db, "main")) + ": " + msg);
}

int createPrivateFile(const std::string &path)
{
    // O_EXCL makes open fail on an existing file, and that case returns 0 without touching the
    // file. The mode given to open is reduced by the umask, so fchmod sets 0600 afterwards.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::fchmod(fd, 0600);
    ::close(fd);
    return 0;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    // A path without a slash gives an empty folder; "a/b/c.db" gives "a/b/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string nowText()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm instead of shared static storage. The 19-character result
    // fits the 32-byte buffer.
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

} // namespace orv::companydb::sql
