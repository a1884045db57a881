#include "settings/datasets/backup.h"

#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"
#include "settings/companydb/companydb.h"
#include "settings/datasets/datafiles.h"

#include <dirent.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orv::datasets
{

namespace
{

constexpr char kBackupWork[] = ".orvane2-backup.work";

std::string setFolder(char letter)
{
    return std::string("Data2_") + letter;
}
std::string setIni(char letter)
{
    return std::string("Orvane_") + letter + ".ini";
}

Status withPrefix(const char *prefix, const Status &s)
{
    return s ? s : Status::error(std::string(prefix) + "\r" + s.message());
}

bool isPlainFile(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status copyDatFiles(const std::string &from, const std::string &to, bool skipPostal)
{
    auto files = listDatFiles(from);
    if (!files)
        return files.status();
    for (const std::string &f : *files)
        if (!(skipPostal && isPostalTable(f)))
            if (Status s = copyPrivateFile(joinPath(from, f), joinPath(to, f)); !s)
                return s;
    return Status::ok();
}

// The company database of a data folder copied with SQLite's backup API (a consistent copy even
// while a reader has it open); nothing when the folder has none.
Status copyCompanyDb(const std::string &fromDir, const std::string &toDir, bool *copied = nullptr)
{
    return companydb::copyDatabase(joinPath(fromDir, companydb::kFileName),
                                   joinPath(toDir, companydb::kFileName), copied);
}

Status refuseLiveData(const std::string &baseDir, const std::string &folder)
{
    if (isSameOrInside(folder, baseDir) || isSameOrInside(baseDir, folder))
        return Status::error(kLiveDataMessage);
    return Status::ok();
}

// ---- backup ----

Status stageBackup(const std::string &baseDir, const std::string &stage)
{
    if (Status s = makePrivateFolder(stage); !s)
        return s;
    if (Status s = copyDatFiles(joinPath(baseDir, "Data2"), stage, true); !s)
        return s;
    if (Status s = copyCompanyDb(joinPath(baseDir, "Data2"), stage); !s)
        return s;
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string src = joinPath(baseDir, setFolder(c));
        auto files = listDatFiles(src);
        if (!files)
            return files.status();
        const bool db = pathExists(joinPath(src, companydb::kFileName));
        if ((files->empty() && !db) || !isFolder(src))
            continue;
        if (Status s = makePrivateFolder(joinPath(stage, setFolder(c))); !s)
            return s;
        if (Status s = copyDatFiles(src, joinPath(stage, setFolder(c)), false); !s)
            return s;
        if (Status s = copyCompanyDb(src, joinPath(stage, setFolder(c))); !s)
            return s;
    }
    const std::string sysIni = joinPath(baseDir, "Orvane.ini");
    if (Status s = copyPrivateFile(sysIni, joinPath(stage, "Orvane.ini")); !s)
        return s;
    for (char c = 'a'; c <= 'z'; ++c)
        if (isPlainFile(joinPath(baseDir, setIni(c))))
            if (Status s =
                    copyPrivateFile(joinPath(baseDir, setIni(c)), joinPath(stage, setIni(c)));
                !s)
                return s;
    return Status::ok();
}

// The entries of the backup layout in `dir`: its "*.dat" files, "Data2_x" folders and
// "Orvane_x.ini" files ("Orvane.ini" apart).
std::vector<std::string> layoutEntries(const std::string &dir)
{
    std::vector<std::string> out;
    if (auto files = listDatFiles(dir); files)
        out = *files;
    if (pathExists(joinPath(dir, companydb::kFileName)))
        out.push_back(companydb::kFileName);
    for (char c = 'a'; c <= 'z'; ++c) {
        if (pathExists(joinPath(dir, setFolder(c))))
            out.push_back(setFolder(c));
        if (pathExists(joinPath(dir, setIni(c))))
            out.push_back(setIni(c));
    }
    return out;
}

// ---- restore ----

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

Status finishCommitted(const std::string &baseDir, const std::string &work)
{
    const std::string keep = joinPath(baseDir, kBeforeRestoreFolder);
    const std::string before = joinPath(work, "before");
    if (isFolder(before)) {
        if (Status s = removeTree(keep); !s)
            return s;
        if (Status s = movePath(before, keep); !s)
            return s;
    }
    return removeTree(work);
}

Status checkSource(const std::string &source)
{
    if (!isPlainFile(joinPath(source, "Orvane.ini")))
        return Status::error("【" + joinPath(source, "Orvane.ini") + "】が有りません。");
    std::vector<std::string> folders = {source};
    for (char c = 'a'; c <= 'z'; ++c)
        if (isFolder(joinPath(source, setFolder(c))))
            folders.push_back(joinPath(source, setFolder(c)));
    for (const std::string &dir : folders) {
        auto files = listDatFiles(dir);
        if (!files)
            return files.status();
        for (const std::string &f : *files) {
            if (!parseYearFileName(f))
                continue;
            struct stat st;
            const std::string p = joinPath(dir, f);
            if (::lstat(p.c_str(), &st) != 0 ||
                static_cast<std::size_t>(st.st_size) != kYearFileSize)
                return Status::error(
                    yearFileSizeMessage(p, static_cast<std::uint64_t>(st.st_size)));
        }
    }
    return Status::ok();
}

Status stageRestore(const std::string &baseDir, const std::string &source, const std::string &fresh,
                    std::vector<std::string> &notes)
{
    // The company database of each data folder comes with it as one unit; a backup made before
    // the database existed leaves the current one in place.
    auto database = [&](const std::string &backupDir, const std::string &liveDir,
                        const std::string &stagedDir) -> Status {
        bool copied = false;
        if (Status s = copyCompanyDb(backupDir, stagedDir, &copied); !s)
            return s;
        if (copied) {
            notes.push_back(joinPath(stagedDir.substr(fresh.size() + 1), companydb::kFileName) +
                            ": 会社データベースもバックアップの内容で置き換えました。");
            return Status::ok();
        }
        if (Status s = copyCompanyDb(liveDir, stagedDir, &copied); !s)
            return s;
        if (copied)
            notes.push_back(joinPath(stagedDir.substr(fresh.size() + 1), companydb::kFileName) +
                            ": バックアップに会社データベースがないため、現在のものを残しました。");
        return Status::ok();
    };
    if (Status s = makePrivateFolder(fresh); !s)
        return s;
    const std::string data = joinPath(fresh, "Data2");
    if (Status s = makePrivateFolder(data); !s)
        return s;
    if (Status s = copyDatFiles(source, data, false); !s)
        return s;
    if (Status s = database(source, joinPath(baseDir, "Data2"), data); !s)
        return s;
    // The postal-code table is never in a backup: the one in use stays.
    if (auto files = listDatFiles(joinPath(baseDir, "Data2")); files)
        for (const std::string &f : *files)
            if (isPostalTable(f) && !pathExists(joinPath(data, f)))
                if (Status s = copyPrivateFile(joinPath(baseDir, "Data2/" + f), joinPath(data, f));
                    !s)
                    return s;
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string src = joinPath(source, setFolder(c));
        if (!isFolder(src))
            continue;
        if (Status s = makePrivateFolder(joinPath(fresh, setFolder(c))); !s)
            return s;
        if (Status s = copyDatFiles(src, joinPath(fresh, setFolder(c)), false); !s)
            return s;
        if (Status s = database(src, joinPath(baseDir, setFolder(c)), joinPath(fresh, setFolder(c)));
            !s)
            return s;
    }
    if (Status s = copyPrivateFile(joinPath(source, "Orvane.ini"), joinPath(fresh, "Orvane.ini"));
        !s)
        return s;
    for (char c = 'a'; c <= 'z'; ++c)
        if (isPlainFile(joinPath(source, setIni(c))))
            if (Status s = copyPrivateFile(joinPath(source, setIni(c)), joinPath(fresh, setIni(c)));
                !s)
                return s;
    return Status::ok();
}

} // namespace

Status backupData(const std::string &baseDir, const std::string &target)
{
    if (Status s = refuseLiveData(baseDir, target); !s)
        return s;
    if (int err = createPrivateFolder(target))
        return withPrefix(kBackupFailedMessage, Status::error(ioErrorMessage(
                                                    target, "フォルダーを作成できません。", err)));
    const std::string stage = joinPath(target, kBackupWork);
    removeTree(stage);
    if (Status s = stageBackup(baseDir, stage); !s) {
        removeTree(stage);
        return withPrefix(kBackupFailedMessage, s);
    }
    // Swap: the old settings file leaves first and the new one comes last, so a folder without
    // "Orvane.ini" is never taken for a whole backup. A move that fails undoes the others.
    const std::string old = joinPath(stage, ".old");
    std::vector<std::pair<std::string, std::string>> moved;
    auto move = [&](const std::string &from, const std::string &to) {
        Status m = movePath(from, to);
        if (m)
            moved.emplace_back(from, to);
        return m;
    };
    Status s = makePrivateFolder(old);
    if (s && pathExists(joinPath(target, "Orvane.ini")))
        s = move(joinPath(target, "Orvane.ini"), joinPath(old, "Orvane.ini"));
    for (const std::string &e : layoutEntries(target)) {
        if (!s)
            break;
        s = move(joinPath(target, e), joinPath(old, e));
    }
    for (const std::string &e : layoutEntries(stage)) {
        if (!s)
            break;
        s = move(joinPath(stage, e), joinPath(target, e));
    }
    if (s)
        s = move(joinPath(stage, "Orvane.ini"), joinPath(target, "Orvane.ini"));
    if (!s) {
        bool undone = true;
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            undone = movePath(it->second, it->first) && undone;
        if (undone)
            removeTree(stage);
        // Otherwise the staging folder keeps what could not be put back.
        return withPrefix(kBackupFailedMessage, s);
    }
    removeTree(stage);
    return Status::ok();
}

Status restoreData(const std::string &baseDir, const std::string &source, std::string *beforeFolder,
                   const RestoreInterrupt &interrupt, std::vector<std::string> *notes)
{
    std::vector<std::string> dbNotes;
    if (Status s = refuseLiveData(baseDir, source); !s)
        return s;
    if (Status s = checkSource(source); !s)
        return withPrefix(kRestoreFailedMessage, s);
    if (auto r = recoverInterruptedRestore(baseDir); !r)
        return withPrefix(kRestoreFailedMessage, r.status());

    const std::string work = joinPath(baseDir, kRestoreWorkFolder);
    const std::string fresh = joinPath(work, "new"), before = joinPath(work, "before");
    Status s = makePrivateFolder(work);
    if (s)
        s = stageRestore(baseDir, source, fresh, dbNotes);
    if (s)
        s = makePrivateFolder(before);
    if (!s) {
        removeTree(work);
        return withPrefix(kRestoreFailedMessage, s);
    }

    // Every entry of the layout either side has, the global settings file last.
    std::vector<JournalEntry> entries;
    auto add = [&](const std::string &name) {
        entries.push_back(
            {name, pathExists(joinPath(baseDir, name)), pathExists(joinPath(fresh, name))});
        if (!entries.back().existed && !entries.back().staged)
            entries.pop_back();
    };
    add("Data2");
    for (char c = 'a'; c <= 'z'; ++c) {
        add(setFolder(c));
        add(setIni(c));
    }
    add("Orvane.ini");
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
    finishCommitted(baseDir, work);
    if (beforeFolder)
        *beforeFolder = joinPath(baseDir, kBeforeRestoreFolder);
    if (notes)
        *notes = dbNotes;
    return Status::ok();
}

Result<bool> recoverInterruptedRestore(const std::string &baseDir)
{
    const std::string work = joinPath(baseDir, kRestoreWorkFolder);
    if (!pathExists(work))
        return false;
    if (pathExists(committedPath(work))) {
        if (Status s = finishCommitted(baseDir, work); !s)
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
