#include "platform/locations.h"

#include "core/util/fileio.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace orv {
namespace {

std::string withSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir.push_back('/');
    return dir;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string envAbsolute(const char *name)
{
    const char *v = std::getenv(name);
    if (!v || v[0] != '/')
        return {};
    return v;
}

void seedFromProgramFolder(const Locations &loc)
{
    std::error_code ec;
    // It will hold the data folders: the owner's alone.
    createPrivateFolder(loc.BaseDir);
    // The old-format data folder is "DATA" in the program folder and "Data" where the program
    // looks for it (OldDataDir); names are case-sensitive here, so it is copied under that name.
    for (fs::directory_iterator it(fs::path(loc.ProgDir), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (lower(it->path().filename().string()) == "data" && !it->is_symlink(ec) &&
            it->is_directory(ec))
            copyTree(it->path(), fs::path(loc.OldDataDir()));
    }
    if (fs::copy_file(fs::path(loc.ProgDir) / "Orvane.ini", fs::path(loc.SysIni),
                      fs::copy_options::overwrite_existing, ec))
        fs::permissions(fs::path(loc.SysIni), fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
}

} // namespace

std::string Locations::CorpIni(std::string_view suffix) const
{
    if (suffix.empty())
        return SysIni;
    return BaseDir + "Orvane" + std::string(suffix) + ".ini";
}

std::string Locations::DataDir(std::string_view suffix) const
{
    return BaseDir + "Data2" + std::string(suffix) + "/";
}

std::string Locations::OldDataDir() const { return BaseDir + "Data/"; }

bool isSafeCompanySuffix(std::string_view suffix)
{
    return suffix.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           suffix.find("..") == std::string_view::npos;
}

std::string programDir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::current_path(ec) / "orvane2";
    return withSlash(exe.parent_path().string());
}

std::string userDataDir()
{
    std::string base = envAbsolute("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = envAbsolute("HOME");
        if (home.empty())
            return {};
        base = withSlash(home) + ".local/share";
    }
    return withSlash(base) + "orvane2/";
}

bool isWritableDir(const fs::path &dir) { return ::access(dir.c_str(), W_OK) == 0; }

bool isInstalledPackageDir(const std::string &progDir)
{
    std::error_code ec;
    return fs::exists(fs::path(progDir) / kPackageMarker, ec);
}

namespace {

bool holdsData(const std::string &dir)
{
    std::error_code ec;
    return fs::exists(fs::path(dir) / "Orvane.ini", ec) ||
           fs::is_directory(fs::path(dir) / "Data2", ec);
}

// The settings files and data folders of a settings folder, and what the program keeps beside
// them (the old "Data" folder, the restores' kept states).
bool isDataEntry(const std::string &name)
{
    return (name.rfind("Orvane", 0) == 0 && name.size() > 4 &&
            lower(name.substr(name.size() - 4)) == ".ini") ||
           name.rfind("Data2", 0) == 0 || name == "Data" || name == "DATA" ||
           name.rfind("復元前のデータ", 0) == 0;
}

// Moves the data out of an installed package's program folder into `to`; an entry that cannot
// be renamed (another file system) is copied and then removed. Returns what failed.
std::string moveData(const std::string &from, const std::string &to)
{
    std::error_code ec;
    createPrivateFolder(to);
    std::string failed;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(fs::path(from), ec), end; !ec && it != end; it.increment(ec))
        if (isDataEntry(it->path().filename().string()))
            entries.push_back(it->path());
    for (const fs::path &src : entries) {
        std::string name = src.filename().string();
        if (name == "DATA")
            name = "Data";
        const fs::path dest = fs::path(to) / name;
        std::error_code e2;
        if (fs::exists(dest, e2))
            continue;
        fs::rename(src, dest, e2);
        if (!e2)
            continue;
        e2.clear();
        if (fs::is_directory(src, e2))
            copyTree(src, dest);
        else if (fs::copy_file(src, dest, e2))
            fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, e2);
        if (e2 || !fs::exists(dest, e2) || fs::remove_all(src, e2) == static_cast<std::uintmax_t>(-1))
            failed += " " + src.string();
    }
    return failed;
}

} // namespace

Locations resolveLocations(const LocationOptions &options)
{
    Locations loc;
    loc.ProgDir = withSlash(options.progDir.empty() ? programDir() : options.progDir);
    loc.BaseDir = loc.ProgDir;
    std::error_code ec;
    const bool package = isInstalledPackageDir(loc.ProgDir);
    if (!options.baseOverride.empty()) {
        loc.BaseDir = withSlash(options.baseOverride);
        loc.SysIni = loc.BaseDir + "Orvane.ini";
        return loc;
    }
    if (!package && fs::exists(fs::path(loc.ProgDir) / kPortableMarker, ec)) {
        loc.SysIni = loc.BaseDir + "Orvane.ini";
        loc.DataInProgramFolder = true;
        return loc;
    }
    auto writable = options.isWritable ? options.isWritable : isWritableDir;
    if (!package && holdsData(loc.ProgDir) && writable(fs::path(loc.ProgDir))) {
        loc.SysIni = loc.BaseDir + "Orvane.ini";
        loc.DataInProgramFolder = true;
        return loc;
    }
    const std::string user = options.userDataDir.empty() ? userDataDir() : options.userDataDir;
    if (!user.empty())
        loc.BaseDir = withSlash(user);
    loc.SysIni = loc.BaseDir + "Orvane.ini";
    if (loc.BaseDir == loc.ProgDir)
        return loc;
    // The first start of a new user: the folder (and any missing parent) is made for the owner
    // alone; a folder that cannot be made fails the write check that follows.
    createPrivateFolder(loc.BaseDir);
    if (fs::exists(fs::path(loc.SysIni), ec))
        return loc;
    if (package) {
        if (holdsData(loc.ProgDir)) {
            const std::string failed = moveData(loc.ProgDir, loc.BaseDir);
            loc.Notice = "プログラムのフォルダー【" + loc.ProgDir + "】に有ったデータを【" +
                         loc.BaseDir + "】に移しました。";
            if (!failed.empty())
                loc.Notice += "\r移せなかったもの:" + failed;
        }
    } else if (holdsData(loc.ProgDir) || fs::is_directory(fs::path(loc.ProgDir) / "DATA", ec)) {
        seedFromProgramFolder(loc);
        loc.MigratedToShared = true;
    }
    return loc;
}

void copyTree(const fs::path &from, const fs::path &to)
{
    std::error_code ec;
    createPrivateFolder(to.string());
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        const fs::path &src = it->path();
        if (it->is_symlink(ec2))
            continue;
        if (it->is_directory(ec2)) {
            copyTree(src, to / src.filename());
        } else if (it->is_regular_file(ec2)) {
            std::string ext = lower(src.extension().string());
            if (ext == ".exe" || ext == ".chm")
                continue;
            // The copy would keep the source's mode; old pay data is the owner's alone.
            const fs::path dest = to / src.filename();
            if (fs::copy_file(src, dest, fs::copy_options::overwrite_existing, ec2))
                fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write,
                                fs::perm_options::replace, ec2);
        }
    }
}

} // namespace orv
