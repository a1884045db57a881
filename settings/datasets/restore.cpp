// Restore of a backup folder over the data of a settings folder (declared in backup.h).
#include "settings/datasets/backup.h"

#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"
#include "settings/companydb/companydb.h"
#include "settings/datasets/backuplayout.h"
#include "settings/datasets/datafiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::datasets
{

namespace
{

Status withPrefix(const char *prefix, const Status &s)
{
    return s ? s : Status::error(std::string(prefix) + "\r" + s.message());
}

bool isPlainFile(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string nameOf(const std::string &path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// ---- what the backup holds ----

// The files of a backup by the entry of the settings folder they go to: "Data2" and "Data2_x"
// (paths relative to the backup folder), and the settings files.
struct BackupContents {
    std::map<std::string, std::vector<std::string>> folders;
    std::vector<std::string> settings;
};

Status checkYearFileSize(const std::string &path)
{
    if (!parseYearFileName(nameOf(path)))
        return Status::ok();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != kYearFileSize)
        return Status::error(yearFileSizeMessage(path, static_cast<std::uint64_t>(st.st_size)));
    return Status::ok();
}

// Every file with a yearly file's name in the backup's folders, listed or not, must be whole:
// a short one means the folder is not the backup it claims to be.
Status checkYearFiles(const std::string &source)
{
    std::vector<std::string> folders = {source};
    for (char c = 'a'; c <= 'z'; ++c)
        if (isFolder(joinPath(source, setFolderName(c))))
            folders.push_back(joinPath(source, setFolderName(c)));
    for (const std::string &dir : folders) {
        auto files = listDatFiles(dir);
        if (!files)
            return files.status();
        for (const std::string &f : *files)
            if (Status s = checkYearFileSize(joinPath(dir, f)); !s)
                return s;
    }
    return Status::ok();
}

Result<BackupContents> readBackup(const std::string &source)
{
    if (!isPlainFile(joinPath(source, "Orvane.ini")))
        return Status::error("【" + joinPath(source, "Orvane.ini") + "】が有りません。");
    if (Status s = checkYearFiles(source); !s)
        return s;
    BackupContents out;
    out.folders["Data2"];
    const std::string manifest = joinPath(source, kBackupManifest);
    if (isPlainFile(manifest)) {
        auto files = readManifest(manifest);
        if (!files)
            return files.status();
        for (const BackupFile &f : *files) {
            const std::string p = joinPath(source, f.path);
            struct stat st;
            if (::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                return Status::error("【" + p + "】が有りません。");
            if (static_cast<std::uint64_t>(st.st_size) != f.size)
                return Status::error("【" + p + "】の大きさがバックアップの一覧と違います。(" +
                                     std::to_string(st.st_size) + " / " +
                                     std::to_string(f.size) + "バイト)");
            if (Status s = checkYearFileSize(p); !s)
                return s;
            const auto slash = f.path.find('/');
            if (slash != std::string::npos)
                out.folders[f.path.substr(0, slash)].push_back(f.path);
            else if (isLayoutName(f.path))
                out.settings.push_back(f.path);
            else if (!isPostalTable(f.path))
                out.folders["Data2"].push_back(f.path);
        }
        if (std::find(out.settings.begin(), out.settings.end(), "Orvane.ini") ==
            out.settings.end())
            out.settings.push_back("Orvane.ini");
        return out;
    }
    // A backup written before the list: its "*.dat" files and settings files.
    auto add = [&](const std::string &folder, const std::string &prefix) -> Status {
        auto files = listDatFiles(joinPath(source, prefix));
        if (!files)
            return files.status();
        for (const std::string &f : *files) {
            if (prefix.empty() && isPostalTable(f))
                continue;
            if (Status s = checkYearFileSize(joinPath(source, prefix + f)); !s)
                return s;
            out.folders[folder].push_back(prefix + f);
        }
        return Status::ok();
    };
    if (Status s = add("Data2", ""); !s)
        return s;
    for (char c = 'a'; c <= 'z'; ++c) {
        if (isFolder(joinPath(source, setFolderName(c)))) {
            out.folders[setFolderName(c)];
            if (Status s = add(setFolderName(c), setFolderName(c) + "/"); !s)
                return s;
        }
        if (isPlainFile(joinPath(source, setIniName(c))))
            out.settings.push_back(setIniName(c));
    }
    out.settings.push_back("Orvane.ini");
    return out;
}

bool hasYearFile(const std::vector<std::string> &names)
{
    return std::any_of(names.begin(), names.end(),
                       [](const std::string &n) { return parseYearFileName(nameOf(n)).has_value(); });
}

// A data set that has pay data now and would get a backup without any is refused.
Status checkNoYearLost(const std::string &baseDir, const BackupContents &backup)
{
    for (const auto &[folder, files] : backup.folders) {
        auto live = listDatFiles(joinPath(baseDir, folder));
        if (!live)
            return live.status();
        if (hasYearFile(*live) && !hasYearFile(files))
            return Status::error(std::string(kNoYearInSourceMessage) + "【" + folder + "】");
    }
    return Status::ok();
}

// ---- staging ----

// Copies what the data folder has and the backup does not into the staged folder: files
// (temporary ones left out), sub-folders, symbolic links as links.
Status copyKept(const std::string &from, const std::string &to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return Status::error("ファイルを読めません。【" + from + "】(" + std::strerror(errno) + ")");
    if (S_ISREG(st.st_mode))
        return copyDataFile(from, to);
    if (S_ISLNK(st.st_mode)) {
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(from.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size() ||
            ::symlink(link.substr(0, static_cast<std::size_t>(n)).c_str(), to.c_str()) != 0)
            return Status::error("ファイルをコピーできません。【" + from + "】(" +
                                 std::strerror(errno) + ")");
        return Status::ok();
    }
    if (!S_ISDIR(st.st_mode))
        return Status::ok(); // a pipe or a socket is not data; it stays in the kept state
    if (Status s = makePrivateFolder(to); !s)
        return s;
    DIR *d = ::opendir(from.c_str());
    if (!d)
        return Status::error("フォルダーを読めません。【" + from + "】(" + std::strerror(errno) + ")");
    std::vector<std::string> names;
    errno = 0;
    while (dirent *e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0)
        return Status::error("フォルダーを読めません。【" + from + "】(" + std::strerror(err) + ")");
    for (const std::string &n : names)
        if (Status s = copyKept(joinPath(from, n), joinPath(to, n)); !s)
            return s;
    return Status::ok();
}

Status stageFolder(const std::string &live, const std::string &source,
                   const std::vector<std::string> &files, const std::string &staged,
                   std::vector<std::string> &kept)
{
    if (Status s = makePrivateFolder(staged); !s)
        return s;
    std::vector<std::string> fromBackup;
    for (const std::string &f : files)
        fromBackup.push_back(nameOf(f));
    // The database and its journal are one unit: a backup's database never gets the live
    // journal (played into it at the next opening it would corrupt it, or bring back rows saved
    // after the backup).
    if (std::find(fromBackup.begin(), fromBackup.end(), kCompanyDatabase) != fromBackup.end())
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            fromBackup.push_back(std::string(kCompanyDatabase) + suffix);
    // What the data has that the backup does not stays (this year's file when the backup is
    // older, the postal-code table, files the backup never holds). A folder that cannot be
    // read fails the restore rather than losing what is in it.
    DIR *d = ::opendir(live.c_str());
    if (!d && errno != ENOENT)
        return Status::error("フォルダーを読めません。【" + live + "】(" + std::strerror(errno) + ")");
    std::vector<std::string> names;
    if (d) {
        errno = 0;
        while (dirent *e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != ".." && !isWriterTemporary(n) &&
                std::find(fromBackup.begin(), fromBackup.end(), n) == fromBackup.end())
                names.push_back(n);
            errno = 0;
        }
        const int err = errno;
        ::closedir(d);
        if (err != 0)
            return Status::error("フォルダーを読めません。【" + live + "】(" + std::strerror(err) +
                                 ")");
    }
    for (const std::string &n : names)
        if (Status s = copyKept(joinPath(live, n), joinPath(staged, n)); !s)
            return s;
    for (const std::string &f : files)
        if (Status s = copyDataFile(joinPath(source, f), joinPath(staged, nameOf(f))); !s)
            return s;
    // A yearly file the backup lacks stays, and so does that year's year-end data in the
    // database (declarations, settlements, the slips' addresses) where the backup's has none:
    // the run and its settlement records stay together.
    std::vector<int> years;
    for (const std::string &n : names)
        if (auto id = parseYearFileName(n); id && id->gregorianYear)
            years.push_back(id->gregorianYear);
    const bool dbFromBackup =
        std::find(fromBackup.begin(), fromBackup.end(), kCompanyDatabase) != fromBackup.end();
    if (dbFromBackup && !years.empty()) {
        auto carried = companydb::keepYears(joinPath(staged, kCompanyDatabase),
                                            joinPath(live, kCompanyDatabase), years);
        // A live database that cannot be read (damaged: the reason to restore) keeps nothing;
        // the restore goes on and says so.
        if (!carried)
            kept.push_back("今の会社データベースから" + nameOf(live) +
                           "の年度ファイルの年の年末調整のデータを引き継げませんでした。" +
                           carried.message());
        for (const companydb::KeptYear &k : carried ? *carried : std::vector<companydb::KeptYear>{})
            kept.push_back(std::to_string(k.year) + "年の年末調整のデータ（申告 " +
                           std::to_string(k.declarations) + "件、精算 " +
                           std::to_string(k.settlements) + "件、翌年1月1日の住所等 " +
                           std::to_string(k.addresses) +
                           "件）はバックアップの会社データベースに無いので、今のものを引き継ぎました。【" +
                           nameOf(live) + "】");
    }
    return Status::ok();
}

// ---- the journal ----

struct JournalEntry {
    std::string name;
    bool existed = false; // the settings folder had it: moved aside to before/
    bool staged = false;  // the backup has it: moved in from new/
};

std::string journalPath(const std::string &work)
{
    return joinPath(work, "journal");
}
std::string committedPath(const std::string &work)
{
    return joinPath(work, "committed");
}

std::string journalText(const std::vector<JournalEntry> &entries)
{
    std::string t;
    for (const JournalEntry &e : entries)
        t += e.name + "\t" + (e.existed ? "1" : "0") + "\t" + (e.staged ? "1" : "0") + "\n";
    return t;
}

Result<std::vector<JournalEntry>> readJournal(const std::string &path)
{
    auto text = readWholeFile(path);
    if (!text)
        return text.status();
    std::vector<JournalEntry> out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        auto a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b)
            return Status::error("復元の記録が壊れています。【" + path + "】");
        out.push_back(
            {line.substr(0, a), line.substr(a + 1, b - a - 1) == "1", line.substr(b + 1) == "1"});
    }
    return out;
}

// Moves everything back; the working folder may be removed only when this succeeded, as it
// then holds nothing of the old data.
Status rollBack(const std::string &baseDir, const std::string &work,
                const std::vector<JournalEntry> &entries)
{
    Status result;
    const std::string before = joinPath(work, "before"), fresh = joinPath(work, "new");
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const std::string live = joinPath(baseDir, it->name);
        const std::string aside = joinPath(before, it->name);
        const std::string staged = joinPath(fresh, it->name);
        const bool oldAside = it->existed && pathExists(aside);
        // The live entry is the backup's once the old one is aside (or there was none) and
        // the staged one has left the staging folder.
        Status s;
        if (it->staged && !pathExists(staged) && pathExists(live) && (oldAside || !it->existed))
            s = movePath(live, staged);
        if (s && oldAside)
            s = movePath(aside, live);
        if (!s && result)
            result = s;
    }
    return result;
}

Status rollBackAndClean(const std::string &baseDir, const std::string &work,
                        const std::vector<JournalEntry> &entries, const Status &why)
{
    if (Status s = rollBack(baseDir, work, entries); !s)
        return withPrefix(kRestoreFailedMessage,
                          Status::error(why.message() + "\r" + s.message() + "\r【" + work +
                                        "】に元のデータが残っています。"));
    removeTree(work);
    return withPrefix(kRestoreFailedMessage, why);
}

// ---- the kept state ----

// A name for this restore's kept state that no folder has yet.
std::string keptStateName(const std::string &baseDir)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    struct tm t;
    ::localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    std::string name = std::string(kBeforeRestoreFolder) + "_" + stamp;
    for (int n = 2; pathExists(joinPath(baseDir, name)); ++n)
        name = std::string(kBeforeRestoreFolder) + "_" + stamp + "-" + std::to_string(n);
    return name;
}

// Gives the entries moved aside the layout of a backup: the default set's files at the top
// (the postal-code table left out: the one in use stayed) and the list of files. Runs again
// after a crash at any point.
Status makeKeptStateABackup(const std::string &before)
{
    // A journal that was not rolled back before the restore is played into its database here,
    // so the kept state's database is whole without it.
    companydb::rollBackInterruptedWrite(joinPath(joinPath(before, "Data2"), kCompanyDatabase));
    companydb::rollBackInterruptedWrite(joinPath(before, kCompanyDatabase));
    for (char c = 'a'; c <= 'z'; ++c)
        companydb::rollBackInterruptedWrite(
            joinPath(joinPath(before, setFolderName(c)), kCompanyDatabase));
    const std::string data = joinPath(before, "Data2");
    if (isFolder(data)) {
        DIR *d = ::opendir(data.c_str());
        if (!d)
            return Status::error("フォルダーを読めません。【" + data + "】");
        std::vector<std::string> names;
        while (dirent *e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        ::closedir(d);
        for (const std::string &n : names) {
            if (isPostalTable(n))
                removeTree(joinPath(data, n));
            else if (!isLayoutName(n) && !pathExists(joinPath(before, n)))
                if (Status s = movePath(joinPath(data, n), joinPath(before, n)); !s)
                    return s;
        }
        ::rmdir(data.c_str()); // anything that could not move up stays inside
    }
    std::vector<BackupFile> files;
    auto note = [&](const std::string &rel) {
        struct stat st;
        if (::lstat(joinPath(before, rel).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back({rel, static_cast<std::uint64_t>(st.st_size)});
    };
    if (auto top = dataFolderFiles(before, false); top)
        for (const std::string &f : *top)
            note(f);
    for (char c = 'a'; c <= 'z'; ++c) {
        if (auto set = dataFolderFiles(joinPath(before, setFolderName(c)), false); set)
            for (const std::string &f : *set)
                note(setFolderName(c) + "/" + f);
        note(setIniName(c));
    }
    note("Orvane.ini");
    const std::string manifest = joinPath(before, kBackupManifest);
    if (int err = replaceFile(manifest, manifestText(files), kPrivateFileMode))
        return Status::error(writeErrorMessage(manifest, err));
    return Status::ok();
}

Status finishCommitted(const std::string &baseDir, const std::string &work, std::string *kept)
{
    const std::string before = joinPath(work, "before");
    // Nothing was replaced (a restore into an empty settings folder): nothing to keep.
    if (isFolder(before) && ::rmdir(before.c_str()) != 0) {
        if (Status s = makeKeptStateABackup(before); !s)
            return s;
        const std::string name = joinPath(baseDir, keptStateName(baseDir));
        if (Status s = movePath(before, name); !s)
            return s;
        if (kept)
            *kept = name;
    }
    return removeTree(work);
}

} // namespace

Status restoreData(const std::string &baseDir, const std::string &source, std::string *beforeFolder,
                   const RestoreInterrupt &interrupt, std::vector<std::string> *notes)
{
    if (isLiveDataFolder(baseDir, source, true))
        return Status::error(kLiveDataMessage);
    // A backup into the source that a crash interrupted is finished before it is read.
    if (auto r = finishInterruptedBackup(source); !r)
        return withPrefix(kRestoreFailedMessage, r.status());
    auto backup = readBackup(source);
    if (!backup)
        return withPrefix(kRestoreFailedMessage, backup.status());
    if (auto r = recoverInterruptedRestore(baseDir); !r)
        return withPrefix(kRestoreFailedMessage, r.status());
    if (Status s = checkNoYearLost(baseDir, *backup); !s)
        return withPrefix(kRestoreFailedMessage, s);

    // A change a crash left in a live database's journal is rolled back first: the kept state
    // then holds each database whole.
    for (const auto &[folder, files] : backup->folders)
        companydb::rollBackInterruptedWrite(
            joinPath(joinPath(baseDir, folder), kCompanyDatabase));

    const std::string work = joinPath(baseDir, kRestoreWorkFolder);
    const std::string fresh = joinPath(work, "new"), before = joinPath(work, "before");
    Status s = makePrivateFolder(work);
    if (s)
        s = makePrivateFolder(fresh);
    std::vector<std::string> carried;
    for (const auto &[folder, files] : backup->folders)
        if (s)
            s = stageFolder(joinPath(baseDir, folder), source, files, joinPath(fresh, folder),
                            carried);
    for (const std::string &ini : backup->settings)
        if (s)
            s = copyPrivateFile(joinPath(source, ini), joinPath(fresh, ini));
    if (s)
        s = makePrivateFolder(before);
    if (!s) {
        removeTree(work);
        return withPrefix(kRestoreFailedMessage, s);
    }

    // Every entry the backup has, the global settings file last.
    std::vector<JournalEntry> entries;
    for (const auto &[folder, files] : backup->folders)
        entries.push_back({folder, pathExists(joinPath(baseDir, folder)), true});
    for (const std::string &ini : backup->settings)
        if (ini != "Orvane.ini")
            entries.push_back({ini, pathExists(joinPath(baseDir, ini)), true});
    entries.push_back({"Orvane.ini", pathExists(joinPath(baseDir, "Orvane.ini")), true});
    if (int err = replaceFile(journalPath(work), journalText(entries), kPrivateFileMode)) {
        removeTree(work);
        return withPrefix(kRestoreFailedMessage,
                          Status::error(writeErrorMessage(journalPath(work), err)));
    }

    int moved = 0;
    for (const JournalEntry &e : entries) {
        if (s && e.existed)
            s = movePath(joinPath(baseDir, e.name), joinPath(before, e.name));
        if (s && interrupt && !interrupt(++moved))
            return Status::error("interrupted");
        if (s && e.staged)
            s = movePath(joinPath(fresh, e.name), joinPath(baseDir, e.name));
        if (s && interrupt && !interrupt(++moved))
            return Status::error("interrupted");
    }
    if (!s)
        return rollBackAndClean(baseDir, work, entries, s);
    if (int err = replaceFile(committedPath(work), "1\n", kPrivateFileMode))
        return rollBackAndClean(baseDir, work, entries,
                                Status::error(writeErrorMessage(committedPath(work), err)));
    if (interrupt && !interrupt(++moved))
        return Status::error("interrupted");
    // From here the restore has happened; a failure below is finished at the next start.
    std::string kept;
    finishCommitted(baseDir, work, &kept);
    if (beforeFolder)
        *beforeFolder = kept;
    if (notes)
        for (const auto &[folder, files] : backup->folders) {
            const bool restored = std::any_of(files.begin(), files.end(), [](const std::string &f) {
                return nameOf(f) == kCompanyDatabase;
            });
            if (restored)
                notes->push_back("会社データベースを復元しました。【" + folder + "/" +
                                 kCompanyDatabase + "】");
            else if (pathExists(joinPath(joinPath(baseDir, folder), kCompanyDatabase)))
                notes->push_back("バックアップに会社データベースが無いので、今のものをそのまま使います。【" +
                                 folder + "/" + kCompanyDatabase + "】");
        }
    if (notes)
        notes->insert(notes->end(), carried.begin(), carried.end());
    return Status::ok();
}

Result<bool> recoverInterruptedRestore(const std::string &baseDir)
{
    const std::string work = joinPath(baseDir, kRestoreWorkFolder);
    if (!pathExists(work))
        return false;
    if (pathExists(committedPath(work))) {
        if (Status s = finishCommitted(baseDir, work, nullptr); !s)
            return s;
        return true;
    }
    if (pathExists(journalPath(work))) {
        auto entries = readJournal(journalPath(work));
        if (!entries)
            return entries.status();
        if (Status s = rollBack(baseDir, work, *entries); !s)
            return s;
    }
    if (Status s = removeTree(work); !s)
        return s;
    return true;
}

} // namespace orv::datasets
