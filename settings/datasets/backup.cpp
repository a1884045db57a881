#include "settings/datasets/backup.h"

#include "core/util/fileio.h"
#include "settings/datasets/backuplayout.h"
#include "settings/datasets/datafiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <sys/stat.h>

namespace orv::datasets
{

namespace
{

constexpr char kInterrupted[] = "interrupted";

Status withPrefix(const char *prefix, const Status &s)
{
    return s ? s : Status::error(std::string(prefix) + "\r" + s.message());
}

bool isPlainFile(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool contains(const std::vector<std::string> &v, const std::string &s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Every entry directly in `dir` but the backup's working folder; a listing error is an error.
Result<std::vector<std::string>> listFolder(const std::string &dir)
{
    std::vector<std::string> out;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return Status::error("フォルダーを読めません。【" + dir + "】(" + std::strerror(errno) +
                             ")");
    errno = 0;
    while (dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != ".." && name != kBackupWorkFolder)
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

// The entries of `target` that an earlier backup of this program wrote: those its list names,
// or, for a backup written before the list existed, those of the layout. An empty folder has
// none; a folder holding anything else is refused, naming it.
Result<std::vector<std::string>> earlierBackupEntries(const std::string &target)
{
    auto all = listFolder(target);
    if (!all)
        return all.status();
    std::vector<std::string> owned;
    if (all->empty())
        return owned;
    const std::string manifest = joinPath(target, kBackupManifest);
    if (isPlainFile(manifest)) {
        auto files = readManifest(manifest);
        if (!files)
            return files.status();
        for (const BackupFile &f : *files) {
            const std::string top = f.path.substr(0, f.path.find('/'));
            if (!contains(owned, top) && pathExists(joinPath(target, top)))
                owned.push_back(top);
        }
        owned.push_back(kBackupManifest);
        return owned;
    }
    if (isPlainFile(joinPath(target, "Orvane.ini")) && !pathExists(joinPath(target, "Data2"))) {
        auto dats = listDatFiles(target);
        if (!dats)
            return dats.status();
        owned = *dats;
        for (const std::string &name : *all)
            if (name == "Orvane.ini" || (isLayoutName(name) && name != "Data2"))
                owned.push_back(name);
        return owned;
    }
    return Status::error(std::string(kNotABackupMessage) + "\r【" + target + "】: " +
                         all->front());
}

// Copies the data into `fresh`; `entries` gets its top-level names in the order they are
// moved in: data files, set folders, set settings files, "Orvane.ini", the list.
Status stageBackup(const std::string &baseDir, const std::string &fresh,
                   std::vector<std::string> &entries)
{
    if (Status s = makePrivateFolder(fresh); !s)
        return s;
    std::vector<BackupFile> files;
    auto copy = [&](const std::string &from, const std::string &rel,
                    bool settings) -> Status {
        const std::string to = joinPath(fresh, rel);
        Status s = settings ? copyPrivateFile(from, to) : copyDataFile(from, to);
        struct stat st;
        if (s && ::lstat(to.c_str(), &st) != 0)
            s = Status::error("ファイルを読めません。【" + to + "】");
        if (s)
            files.push_back({rel, static_cast<std::uint64_t>(st.st_size)});
        return s;
    };
    auto data = dataFolderFiles(joinPath(baseDir, "Data2"), true);
    if (!data)
        return data.status();
    for (const std::string &f : *data) {
        if (Status s = copy(joinPath(baseDir, "Data2/" + f), f, false); !s)
            return s;
        entries.push_back(f);
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string set = setFolderName(c), src = joinPath(baseDir, set);
        if (!isFolder(src))
            continue;
        auto setFiles = dataFolderFiles(src, false);
        if (!setFiles)
            return setFiles.status();
        if (setFiles->empty())
            continue;
        if (Status s = makePrivateFolder(joinPath(fresh, set)); !s)
            return s;
        for (const std::string &f : *setFiles)
            if (Status s = copy(joinPath(src, f), set + "/" + f, false); !s)
                return s;
        entries.push_back(set);
    }
    for (char c = 'a'; c <= 'z'; ++c)
        if (isPlainFile(joinPath(baseDir, setIniName(c)))) {
            if (Status s = copy(joinPath(baseDir, setIniName(c)), setIniName(c), true); !s)
                return s;
            entries.push_back(setIniName(c));
        }
    if (Status s = copy(joinPath(baseDir, "Orvane.ini"), "Orvane.ini", true); !s)
        return s;
    entries.push_back("Orvane.ini");
    const std::string manifest = joinPath(fresh, kBackupManifest);
    if (int err = replaceFile(manifest, manifestText(files), kPrivateFileMode))
        return Status::error(writeErrorMessage(manifest, err));
    entries.push_back(kBackupManifest);
    return Status::ok();
}

// ---- the swap ----

struct BackupJournal {
    std::vector<std::string> old, fresh;
};

std::string journalText(const BackupJournal &j)
{
    std::string t;
    for (const std::string &e : j.old)
        t += "old\t" + e + "\n";
    for (const std::string &e : j.fresh)
        t += "new\t" + e + "\n";
    return t;
}

Result<BackupJournal> readJournal(const std::string &path)
{
    auto text = readWholeFile(path);
    if (!text)
        return text.status();
    BackupJournal j;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "old\t") == 0)
            j.old.push_back(line.substr(4));
        else if (line.compare(0, 4, "new\t") == 0)
            j.fresh.push_back(line.substr(4));
        else
            return Status::error("バックアップの記録が壊れています。【" + path + "】");
    }
    return j;
}

// Moves the previous backup's entries into "old/" and the new ones in, the list last. Every
// step checks where its entry is, so that it can run again after a crash at any point.
Status rollForward(const std::string &target, const BackupJournal &j,
                   const SwapInterrupt &interrupt, int &steps)
{
    const std::string work = joinPath(target, kBackupWorkFolder);
    const std::string old = joinPath(work, "old"), fresh = joinPath(work, "new");
    if (Status s = makePrivateFolder(old, true); !s)
        return s;
    for (const std::string &e : j.old) {
        // A name both have is already swapped once the new one has left "new/".
        if (pathExists(joinPath(old, e)) || !pathExists(joinPath(target, e)) ||
            (contains(j.fresh, e) && !pathExists(joinPath(fresh, e))))
            continue;
        if (Status s = movePath(joinPath(target, e), joinPath(old, e)); !s)
            return s;
        if (interrupt && !interrupt(++steps))
            return Status::error(kInterrupted);
    }
    for (const std::string &e : j.fresh) {
        if (!pathExists(joinPath(fresh, e)))
            continue;
        if (Status s = movePath(joinPath(fresh, e), joinPath(target, e)); !s)
            return s;
        if (interrupt && !interrupt(++steps))
            return Status::error(kInterrupted);
    }
    return removeTree(work);
}

// Undoes the moves of a swap that failed (not a crash: those are finished).
bool rollBackSwap(const std::string &target, const BackupJournal &j)
{
    const std::string work = joinPath(target, kBackupWorkFolder);
    const std::string old = joinPath(work, "old"), fresh = joinPath(work, "new");
    bool ok = true;
    for (auto it = j.fresh.rbegin(); it != j.fresh.rend(); ++it)
        if (!pathExists(joinPath(fresh, *it)) && pathExists(joinPath(target, *it)))
            ok = movePath(joinPath(target, *it), joinPath(fresh, *it)) && ok;
    for (auto it = j.old.rbegin(); it != j.old.rend(); ++it)
        if (pathExists(joinPath(old, *it)) && !pathExists(joinPath(target, *it)))
            ok = movePath(joinPath(old, *it), joinPath(target, *it)) && ok;
    return ok;
}

} // namespace

Result<bool> finishInterruptedBackup(const std::string &target)
{
    const std::string work = joinPath(target, kBackupWorkFolder);
    if (!pathExists(work))
        return false;
    const std::string journal = joinPath(work, "journal");
    if (pathExists(journal)) {
        auto j = readJournal(journal);
        if (!j)
            return j.status();
        int steps = 0;
        if (Status s = rollForward(target, *j, {}, steps); !s)
            return s;
        return true;
    }
    if (Status s = removeTree(work); !s)
        return s;
    return true;
}

Status backupData(const std::string &baseDir, const std::string &target,
                  const SwapInterrupt &interrupt)
{
    if (isLiveDataFolder(baseDir, target, false))
        return Status::error(kLiveDataMessage);
    // A settings folder without its settings file holds no data set to back up: said as that,
    // before the target is touched.
    if (!isPlainFile(joinPath(baseDir, "Orvane.ini")))
        return Status::error(std::string(kNothingToBackUpMessage) + "【" +
                             joinPath(baseDir, "Orvane.ini") + "】が有りません。");
    if (int err = createPrivateFolder(target))
        return withPrefix(kBackupFailedMessage, Status::error(ioErrorMessage(
                                                    target, "フォルダーを作成できません。", err)));
    if (auto r = finishInterruptedBackup(target); !r)
        return withPrefix(kBackupFailedMessage, r.status());
    auto owned = earlierBackupEntries(target);
    if (!owned)
        return owned.message().rfind(kNotABackupMessage, 0) == 0
                   ? owned.status()
                   : withPrefix(kBackupFailedMessage, owned.status());

    const std::string work = joinPath(target, kBackupWorkFolder);
    BackupJournal j;
    Status s = makePrivateFolder(work);
    if (s)
        s = stageBackup(baseDir, joinPath(work, "new"), j.fresh);
    if (!s) {
        removeTree(work);
        return withPrefix(kBackupFailedMessage, s);
    }
    // The previous list leaves first, so a folder in the middle of the swap never passes for a
    // whole backup; the journal, once written, is the point from which the backup is finished.
    j.old = *owned;
    std::stable_partition(j.old.begin(), j.old.end(),
                          [](const std::string &e) { return e == kBackupManifest; });
    const std::string journal = joinPath(work, "journal");
    if (int err = replaceFile(journal, journalText(j), kPrivateFileMode)) {
        removeTree(work);
        return withPrefix(kBackupFailedMessage, Status::error(writeErrorMessage(journal, err)));
    }
    int steps = 0;
    s = rollForward(target, j, interrupt, steps);
    if (!s && s.message() == kInterrupted)
        return s;
    if (!s) {
        // Otherwise the working folder keeps what could not be put back, with the journal.
        if (rollBackSwap(target, j))
            removeTree(work);
        return withPrefix(kBackupFailedMessage, s);
    }
    return Status::ok();
}

} // namespace orv::datasets
