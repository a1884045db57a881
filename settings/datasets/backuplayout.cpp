#include "settings/datasets/backuplayout.h"

#include "core/util/fileio.h"
#include "settings/companydb/companydb.h"
#include "settings/datasets/datafiles.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>

namespace orv::datasets
{

namespace
{

DataFileCopier &companyDatabaseCopier()
{
    static DataFileCopier copier;
    return copier;
}

bool endsWith(const std::string &s, const char *tail)
{
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool isSetLetterName(const std::string &name, const char *head, const char *tail)
{
    const std::size_t h = std::strlen(head), t = std::strlen(tail);
    return name.size() == h + 2 + t && name.compare(0, h, head) == 0 && name[h] == '_' &&
           name[h + 1] >= 'a' && name[h + 1] <= 'z' && name.compare(h + 2, t, tail) == 0;
}

// A file name as the list and the journals can carry it.
bool isPlainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\t\r\n\0", 5)) == std::string::npos;
}

} // namespace

void setCompanyDatabaseCopier(DataFileCopier copier)
{
    companyDatabaseCopier() = std::move(copier);
}

Status copyDataFile(const std::string &from, const std::string &to)
{
    const std::string name = from.substr(from.find_last_of('/') + 1);
    if (name == kCompanyDatabase) {
        if (companyDatabaseCopier())
            return companyDatabaseCopier()(from, to);
        bool copied = false;
        if (Status s = companydb::copyDatabase(from, to, &copied); !s)
            return s;
        return copied ? Status::ok() : Status::error("【" + from + "】が有りません。");
    }
    return copyPrivateFile(from, to);
}

std::string setFolderName(char letter)
{
    return std::string("Data2_") + letter;
}

std::string setIniName(char letter)
{
    return std::string("Orvane_") + letter + ".ini";
}

bool isLayoutName(const std::string &name)
{
    return name == "Orvane.ini" || name == "Data2" || name == kBackupManifest ||
           isSetLetterName(name, "Orvane", ".ini") || isSetLetterName(name, "Data2", "");
}

Result<std::vector<std::string>> dataFolderFiles(const std::string &dir, bool skipPostal)
{
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        if (errno == ENOENT)
            return out;
        return Status::error("フォルダーを読めません。【" + dir + "】(" + std::strerror(errno) +
                             ")");
    }
    errno = 0;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!isPlainName(name) || isWriterTemporary(name) || endsWith(name, ".tmp") ||
            endsWith(name, "-journal") || endsWith(name, "-wal") || endsWith(name, "-shm") ||
            isLayoutName(name) || (skipPostal && isPostalTable(name)))
            continue;
        struct stat st;
        if (::lstat(joinPath(dir, name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.push_back(name);
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0)
        return Status::error("フォルダーを読めません。【" + dir + "】(" + std::strerror(err) + ")");
    std::sort(out.begin(), out.end());
    return out;
}

std::string manifestText(const std::vector<BackupFile> &files)
{
    std::string t = std::string(kManifestHeader) + "\n";
    for (const BackupFile &f : files)
        t += "F\t" + std::to_string(f.size) + "\t" + f.path + "\n";
    return t;
}

Result<std::vector<BackupFile>> readManifest(const std::string &path)
{
    auto text = readFileUpTo(path, 1 << 20);
    if (!text)
        return text.status();
    const Status damaged = Status::error("バックアップの一覧が壊れています。【" + path + "】");
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != kManifestHeader)
        return damaged;
    std::vector<BackupFile> out;
    while (std::getline(in, line)) {
        const auto a = line.find('\t'), b = line.find('\t', a == std::string::npos ? a : a + 1);
        if (line.compare(0, 2, "F\t") != 0 || b == std::string::npos)
            return damaged;
        BackupFile f;
        const char *first = line.data() + a + 1, *last = line.data() + b;
        auto [p, ec] = std::from_chars(first, last, f.size);
        if (ec != std::errc() || p != last || first == last)
            return damaged;
        f.path = line.substr(b + 1);
        const auto slash = f.path.find('/');
        const std::string head = f.path.substr(0, slash);
        const bool ok = slash == std::string::npos
                            ? isPlainName(f.path) && f.path != kBackupManifest
                            : isSetLetterName(head, "Data2", "") &&
                                  isPlainName(f.path.substr(slash + 1));
        if (!ok)
            return damaged;
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace orv::datasets

#include "settings/datasets/backup.h"

namespace orv::datasets
{

bool isLiveDataFolder(const std::string &baseDir, const std::string &folder,
                      bool keptStatesAllowed)
{
    if (isSameOrInside(baseDir, folder))
        return true;
    if (!isSameOrInside(folder, baseDir))
        return false;
    if (!keptStatesAllowed)
        return true;
    DIR *d = ::opendir(baseDir.c_str());
    if (!d)
        return true;
    bool kept = false;
    const std::string prefix = kBeforeRestoreFolder;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) == 0 && isFolder(joinPath(baseDir, name)) &&
            isSameOrInside(folder, joinPath(baseDir, name)))
            kept = true;
    }
    ::closedir(d);
    return !kept;
}

} // namespace orv::datasets
