#include "settings/datasets/datafiles.h"

#include "core/util/fileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::datasets
{
namespace fs = std::filesystem;

namespace
{

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string sysError(int err)
{
    return std::strerror(err);
}

Status ioError(const std::string &what, const std::string &path, int err)
{
    return Status::error(what + "【" + path + "】(" + sysError(err) + ")");
}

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

} // namespace

std::string joinPath(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool isDatName(const std::string &name)
{
    return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".dat";
}

bool isPostalTable(const std::string &name)
{
    return lower(name) == "yubinno.dat";
}

Result<std::vector<std::string>> listDatFiles(const std::string &dir)
{
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        if (errno == ENOENT)
            return out;
        return ioError("フォルダーを読めません。", dir, errno);
    }
    while (dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (!isDatName(name))
            continue;
        struct stat st;
        if (::lstat(joinPath(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.push_back(name);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

Status copyPrivateFile(const std::string &from, const std::string &to)
{
    // Without blocking: a pipe in place of a file is refused below instead of waited for.
    Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.fd < 0)
        return ioError("ファイルを読めません。", from, errno);
    struct stat st;
    if (::fstat(in.fd, &st) != 0)
        return ioError("ファイルを読めません。", from, errno);
    if (!S_ISREG(st.st_mode))
        return ioError("ファイルを読めません。", from, EINVAL);
    Fd out(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode));
    if (out.fd < 0)
        return ioError("ファイルに書き込めません。", to, errno);
    ::fchmod(out.fd, kPrivateFileMode);
    char buf[1 << 16];
    off_t total = 0;
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ioError("ファイルを読めません。", from, errno);
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out.fd, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return ioError("ファイルに書き込めません。", to, errno);
            }
            done += w;
        }
        total += n;
    }
    if (::fsync(out.fd) != 0)
        return ioError("ファイルに書き込めません。", to, errno);
    if (total != st.st_size)
        return ioError("ファイルを最後まで読めません。", from, EIO);
    struct stat written;
    if (::fstat(out.fd, &written) != 0 || written.st_size != total)
        return ioError("ファイルに書き込めません。", to, EIO);
    return Status::ok();
}

Status makePrivateFolder(const std::string &dir, bool mayExist)
{
    if (::mkdir(dir.c_str(), kPrivateFolderMode) == 0) {
        ::chmod(dir.c_str(), kPrivateFolderMode);
        return Status::ok();
    }
    if (errno == EEXIST && mayExist && isFolder(dir))
        return Status::ok();
    return ioError("フォルダーを作成できません。", dir, errno);
}

Status removeTree(const std::string &path, std::vector<std::string> *failed)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Status::ok() : ioError("削除できません。", path, errno);
    Status first;
    auto note = [&](const std::string &p, int err) {
        if (failed)
            failed->push_back(p);
        if (first)
            first = ioError("削除できません。", p, err);
    };
    if (S_ISDIR(st.st_mode)) {
        if (DIR *d = ::opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent *e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            ::closedir(d);
            for (const std::string &n : names)
                if (Status s = removeTree(joinPath(path, n), failed); !s && first)
                    first = s;
        }
        if (::rmdir(path.c_str()) != 0)
            note(path, errno);
    } else if (::unlink(path.c_str()) != 0) {
        note(path, errno);
    }
    return first;
}

Status movePath(const std::string &from, const std::string &to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Status::error("名前を変更できません。【" + from + "】→【" + to + "】(" +
                             sysError(errno) + ")");
    return Status::ok();
}

bool pathExists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSameOrInside(const std::string &inner, const std::string &outer)
{
    auto resolved = [](const std::string &p) {
        std::error_code ec;
        std::string s = fs::weakly_canonical(fs::absolute(p, ec), ec).lexically_normal().string();
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    };
    const std::string a = resolved(inner), b = resolved(outer);
    return a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 &&
                      (b == "/" || a[b.size()] == '/'));
}

} // namespace orv::datasets
