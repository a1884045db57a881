/*
 * Reads and writes the program's files with plain POSIX calls and turns failures into messages
 * that name the file. Both writers, replaceFile (behind writeFileAtomic) and writeOutputFile,
 * create a uniquely named temporary beside the target with O_EXCL, write it whole, fsync it, close
 * it and rename it over the target. They then fsync the folder and sweep away temporaries of the
 * same target whose pid no longer runs. The names come from temporaryPrefix, randomChars and
 * kTmpSuffix, and temporaryPid parses exactly that form back, so these must change together.
 * replaceFile follows symbolic links through resolveLinks; writeOutputFile refuses them.
 */
#include "core/util/fileio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// Closes the descriptor when it leaves scope, so each early return in the readers releases it;
// copying is deleted so one descriptor is never closed twice.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

// Folder part of a path: "." without a slash, "/" for "/x" (p == 0), else everything before the
// last slash, e.g. "/a/b.dat" gives "/a".
std::string dirOf(const std::string &path)
{
    auto p = path.find_last_of('/');
    return p == std::string::npos ? std::string(".") : path.substr(0, p == 0 ? 1 : p);
}

// The text after the last slash, or the whole path without one; the sweeps compare it with the
// name part of each temporary.
std::string baseName(const std::string &path)
{
    auto p = path.find_last_of('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}

constexpr char kTmpSuffix[] = ".tmp";
constexpr int kRandomChars = 6;

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Six characters from a set of 62, with the generator seeded once per process; uniqueness does not
// rest on them, since the O_EXCL open tries another name on a clash.
std::string randomChars()
{
    static const char set[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mt19937 rng(std::random_device{}());
    std::string s(kRandomChars, '0');
    for (char &c : s)
        c = set[rng() % (sizeof set - 1)];
    return s;
}

// The pid of a writer's temporary name "<name>.<pid>-XXXXXX.tmp", or 0 when the name is none.
// `name` is the target's file name; empty accepts any.
long temporaryPid(std::string_view entry, std::string_view name)
{
    // For "a.dat.123-Xy9zQ1.tmp" tail is 11, head is "a.dat.123", the last dot splits off the pid
    // "123" and "a.dat" must equal `name` when one is given.
    const std::size_t tail = 1 + kRandomChars + (sizeof kTmpSuffix - 1); // "-XXXXXX.tmp"
    // The head must keep at least three characters, enough for the shortest form "x.1".
    if (entry.size() <= tail + 2 || !entry.ends_with(kTmpSuffix))
        return 0;
    std::string_view head = entry.substr(0, entry.size() - tail);
    std::string_view rnd = entry.substr(head.size() + 1, kRandomChars);
    if (entry[head.size()] != '-')
        return 0;
    for (char c : rnd)
        if (!isAlnum(c))
            return 0;
    auto dot = head.find_last_of('.');
    // Between the last dot and the dash there must be 1 to 10 characters, each checked as a digit
    // below.
    if (dot == std::string_view::npos || dot + 1 == head.size() || head.size() - dot - 1 > 10)
        return 0;
    // With a name, only temporaries of that one target match, so a sweep after writing "a.dat"
    // leaves those of "b.dat" alone.
    if (!name.empty() && head.substr(0, dot) != name)
        return 0;
    long pid = 0;
    for (char c : head.substr(dot + 1)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    // A pid written as all zeros comes out 0, so such a name counts as no temporary.
    return pid;
}

// kill with signal 0 sends nothing and only asks whether the process exists; EPERM means it exists
// under another user, so its file is kept. The own pid is answered without a call.
bool processAlive(long pid)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// The names the writers of older versions used, which carry no pid.
bool isOldTemporary(std::string_view entry)
{
    // Any name ending ".dat.tmp" counts, whatever precedes it.
    if (entry.ends_with(".dat.tmp"))
        return true;
    // "Orvane.ini.XXXXXX" of the settings writer (mkstemp). Six random characters nearly always
    // mix digits, capitals and small letters; a name a person gives a copy ("backup", "Old",
    // "202501") does not, and is left alone.
    if (entry.size() > 4 + 1 + kRandomChars &&
        entry.substr(entry.size() - kRandomChars - 5, 5) == ".ini.") {
        bool digit = false, upper = false, lower = false;
        for (char c : entry.substr(entry.size() - kRandomChars)) {
            if (!isAlnum(c))
                return false;
            digit |= c >= '0' && c <= '9';
            upper |= c >= 'A' && c <= 'Z';
            lower |= c >= 'a' && c <= 'z';
        }
        return digit && upper && lower;
    }
    return false;
}

// Unlinks each entry the predicate accepts, but only when lstat shows a regular file, so a link or
// a folder with a matching name is neither removed nor followed. An unreadable folder gives 0; the
// result counts the files actually unlinked.
template <typename Pred>
int removeMatching(const std::string &dir, Pred &&pred)
{
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    while (dirent *e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == ".." || !pred(entry))
            continue;
        std::string full = dir + "/" + std::string(entry);
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

// Loops because write may take fewer bytes than given; EINTR retries, any other failure returns
// its errno, and 0 means every byte went out.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// The temporary file gets the old file's owner and mode before it takes the old file's place.
// When the owner cannot be kept (another user's file replaced by its group), the group and
// other bits are dropped rather than handed to this user's group.
int takeOverOwnerAndMode(int fd, const struct stat &old)
{
    // Only the permission bits are carried over; setuid, setgid and sticky bits are dropped.
    mode_t mode = old.st_mode & 0777;
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        // The first fchown tries owner and group, the second keeps just the group (uid -1 leaves
        // the owner as it is); only when both fail is the mode cut to the owner's bits, e.g. 0640
        // becomes 0600.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
            mode &= S_IRWXU;
    }
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

} // namespace

// The description, then the path in 【】 on its own line, then strerror's text in parentheses only
// for a nonzero err; callers pass 0 where no system error applies.
std::string ioErrorMessage(const std::string &path, const std::string &what, int err)
{
    std::string m = what + "\n【" + path + "】";
    if (err != 0)
        m += "\n(" + std::string(std::strerror(err)) + ")";
    return m;
}

std::string writeErrorMessage(const std::string &path, int err)
{
    return ioErrorMessage(path, "ファイルに書き込めません。", err);
}

// stat follows links, so a link to a regular file counts; a folder or a missing path gives false.
bool fileExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// All three write bits must be clear: 0444 is read only, 0200 is not.
bool modeIsReadOnly(unsigned mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// pread at offset + done repeats until `size` bytes have arrived, retrying on EINTR; meeting the
// end first is an error, not a short success.
Status readAt(const std::string &path, std::size_t offset, void *dest, std::size_t size)
{
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    auto *out = static_cast<char *>(dest);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(f.fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
        }
        if (n == 0)
            return Status::error(
                ioErrorMessage(path, "ファイルが途中で終わっています（壊れているか短すぎます）。", 0));
        done += static_cast<std::size_t>(n);
    }
    return Status::ok();
}

Result<std::string> readFileUpTo(const std::string &path, std::size_t limit)
{
    Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (f.fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    std::string data;
    char buf[65536];
    // Each read asks for no more than is left under `limit`, so the result never exceeds it; a
    // zero-byte read ends the loop, and a shorter file comes back whole without an error.
    while (data.size() < limit) {
        ssize_t n = ::read(f.fd, buf, std::min(sizeof buf, limit - data.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    return data;
}

// stat follows links, so a link to a plain file passes; a FIFO, a device or a folder gets
// kNotPlainFileMessage with no errno.
Status checkInputFile(const std::string &path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    if (!S_ISREG(st.st_mode))
        return Status::error(ioErrorMessage(path, kNotPlainFileMessage, 0));
    return Status::ok();
}

Result<std::string> readInputFile(const std::string &path, std::size_t limit)
{
    // O_NONBLOCK lets the open return at once on a FIFO without a writer; fstat on the open
    // descriptor then checks the very file that will be read.
    Fd f(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (f.fd < 0)
        return Status::error(ioErrorMessage(path, "ファイルを開けません。", errno));
    struct stat st;
    if (::fstat(f.fd, &st) != 0)
        return Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
    if (!S_ISREG(st.st_mode))
        return Status::error(ioErrorMessage(path, kNotPlainFileMessage, 0));
    // Built once because both the size check and the loop can return it; a limit of 1048576 adds
    // "(上限 1048576 バイト)".
    const std::string tooLarge = ioErrorMessage(
        path, std::string(kInputTooLargeMessage) + "(上限 " + std::to_string(limit) + " バイト)", 0);
    // A file already over the limit is refused before a byte is read.
    if (static_cast<std::uint64_t>(st.st_size) > limit)
        return Status::error(tooLarge);
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::error(ioErrorMessage(path, "ファイルを読み込めません。", errno));
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
        if (data.size() > limit) // grew while being read
            return Status::error(tooLarge);
    }
    return data;
}

Result<std::string> readWholeFile(const std::string &path)
{
    // The largest size_t as limit, so only the end of the file stops the loop.
    return readFileUpTo(path, static_cast<std::size_t>(-1));
}

// Follows at most 40 links, then gives ELOOP. A relative link is joined to the link's own folder:
// "/d/a.dat" pointing to "x/b.dat" becomes "/d/x/b.dat". A path that is missing or cannot be
// examined ends the walk as the target, so a dangling link yields the file it names.
int resolveLinks(const std::string &path, std::string &target)
{
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = p;
            return 0;
        }
        std::string link(4096, '\0');
        ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        // A link text that fills the 4096-byte buffer may be cut, so it is refused as ENAMETOOLONG
        // rather than used.
        if (static_cast<std::size_t>(n) >= link.size())
            return ENAMETOOLONG;
        link.resize(static_cast<std::size_t>(n));
        p = link.starts_with('/') ? link : dirOf(p) + "/" + link;
    }
    return ELOOP;
}

// "/d/a.dat" with pid 123 gives "/d/a.dat.123-"; the writers append six random characters and
// ".tmp", the form temporaryPid reads.
std::string temporaryPrefix(const std::string &path, long pid)
{
    return path + "." + std::to_string(pid) + "-";
}

int replaceFile(const std::string &path, std::string_view bytes, unsigned newMode)
{
    std::string target;
    if (int err = resolveLinks(path, target))
        return err;
    struct stat old;
    // `existed` decides whether owner and mode come from the old file or from newMode.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISDIR(old.st_mode))
            return EISDIR;
        if (!S_ISREG(old.st_mode))
            return EINVAL;
        // Root could replace it anyway: the mode is the owner's word that it stays as it is.
        if (modeIsReadOnly(old.st_mode) ||
            ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return EACCES;
    } else if (errno != ENOENT) {
        // Any failure other than a missing file stops before a temporary is made.
        return errno;
    }

    const std::string prefix = temporaryPrefix(target, static_cast<long>(::getpid()));
    std::string tmp;
    int fd = -1;
    // Up to 100 names are tried; only EEXIST leads to another attempt.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = prefix + randomChars() + kTmpSuffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    existed ? kPrivateFileMode : newMode);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;

    // A new file gets exactly `newMode`, whatever the umask.
    int err = existed ? takeOverOwnerAndMode(fd, old)
                      : (::fchmod(fd, newMode & 0777) == 0 ? 0 : errno);
    // Each step runs only after the earlier ones succeeded, but close always runs; the first error
    // is the one returned.
    if (!err)
        err = writeAll(fd, bytes);
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    // The rename is the only step that changes the target, so each failure before it leaves the
    // old file intact.
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0)
        err = errno;
    // The temporary is unlinked on failure, so this process leaves none behind.
    if (err) {
        ::unlink(tmp.c_str());
        return err;
    }
    // Syncing the folder makes the rename itself durable; a folder that cannot be opened, or a
    // failed sync, is passed over without an error.
    const std::string dir = dirOf(target);
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0)
        ::fsync(d.fd);
    // Temporary files of this file left by writers that were killed.
    const std::string name = baseName(target);
    // Removes only temporaries named for this target whose pid has ended, so a process still
    // writing keeps its file; the count is not used.
    removeMatching(dir, [&](std::string_view entry) {
        long pid = temporaryPid(entry, name);
        return pid != 0 && !processAlive(pid);
    });
    return 0;
}

Status writeOutputFile(const std::string &path, std::string_view bytes)
{
    struct stat st;
    // lstat does not follow a link, so a link at `path` is seen and refused; a missing path is
    // allowed and becomes a new file.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode))
            return Status::error(ioErrorMessage(path, kOutputIsLinkMessage, 0));
        if (!S_ISREG(st.st_mode))
            return Status::error(writeErrorMessage(path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
    } else if (errno != ENOENT) {
        return Status::error(writeErrorMessage(path, errno));
    }
    const std::string prefix = temporaryPrefix(path, static_cast<long>(::getpid()));
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tmp = prefix + randomChars() + kTmpSuffix;
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    kPrivateFileMode);
        if (fd < 0 && errno != EEXIST)
            return Status::error(writeErrorMessage(path, errno));
    }
    if (fd < 0)
        return Status::error(writeErrorMessage(path, EEXIST));
    // Sets 0600 on the descriptor, since the mode given to open was reduced by the umask.
    int err = ::fchmod(fd, kPrivateFileMode) == 0 ? 0 : errno;
    if (!err)
        err = writeAll(fd, bytes);
    if (!err && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && !err)
        err = errno;
    // rename() replaces whatever entry has the name by then, a link as a link: the file it
    // points to is never written.
    if (!err && ::rename(tmp.c_str(), path.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(tmp.c_str());
        return Status::error(writeErrorMessage(path, err));
    }
    const std::string dir = dirOf(path);
    Fd d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.fd >= 0)
        ::fsync(d.fd);
    // Temporary files of this output left by writers that were killed.
    const std::string name = baseName(path);
    removeMatching(dir, [&](std::string_view entry) {
        long pid = temporaryPid(entry, name);
        return pid != 0 && !processAlive(pid);
    });
    return Status::ok();
}

// Turns replaceFile's errno into the write message, naming the path as the caller gave it.
Status writeFileAtomic(const std::string &path, std::string_view bytes, unsigned newMode)
{
    if (int err = replaceFile(path, bytes, newMode))
        return Status::error(writeErrorMessage(path, err));
    return Status::ok();
}

// Names carrying a pid go once their writer has ended, lock or not; the pidless older names go
// only under lockHeld, since another running copy could still be using them.
int removeLeftoverTemporaries(const std::string &dir, bool lockHeld)
{
    return removeMatching(dir, [&](std::string_view entry) {
        long pid = temporaryPid(entry, {});
        if (pid != 0)
            return !processAlive(pid);
        return lockHeld && isOldTemporary(entry);
    });
}

bool isWriterTemporary(std::string_view entry)
{
    return temporaryPid(entry, {}) != 0 || isOldTemporary(entry);
}

// Trailing slashes are stripped ("/a/b/" is "/a/b", "/" stays). Missing parents are made first by
// recursion, which stops where dirOf returns the path itself ("/" or "."). EEXIST from mkdir is
// accepted for a folder that appeared after the stat.
int createPrivateFolder(const std::string &path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat st;
    if (::stat(p.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (errno != ENOENT)
        return errno;
    const std::string parent = dirOf(p);
    if (parent != p)
        if (int err = createPrivateFolder(parent))
            return err;
    if (::mkdir(p.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

} // namespace orv
