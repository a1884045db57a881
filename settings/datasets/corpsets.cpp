#include "settings/datasets/corpsets.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "settings/companydb/companydb.h"
#include "settings/datasets/datafiles.h"

#include <dirent.h>
#include <unistd.h>

namespace orv::datasets
{

namespace
{

std::string withoutSlash(std::string p)
{
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string lastTwo(const CorpDataEntry &e)
{
    if (e.valid)
        return e.suffix;
    std::string t = trim(e.raw);
    return t.size() >= 2 ? t.substr(t.size() - 2) : std::string();
}

} // namespace

std::string corpIniPath(const std::string &baseDir, const std::string &suffix)
{
    return joinPath(baseDir, "Orvane" + suffix + ".ini");
}

std::string corpDataDir(const std::string &baseDir, const std::string &suffix)
{
    return joinPath(baseDir, "Data2" + suffix);
}

std::vector<CorpDataEntry> listCorpSets(const std::string &sysIni)
{
    std::vector<CorpDataEntry> entries = readCorpData(sysIni);
    bool haveDefault = false;
    for (const CorpDataEntry &e : entries)
        haveDefault = haveDefault || (e.valid && e.suffix.empty());
    if (!haveDefault)
        entries.insert(entries.begin(), CorpDataEntry{kOriginalSetName, ""});
    return entries;
}

std::string nextFreeSuffix(const std::string &baseDir, const std::vector<CorpDataEntry> &entries)
{
    for (char c = 'a'; c <= 'z'; ++c) {
        const std::string s = std::string("_") + c;
        bool used = false;
        for (const CorpDataEntry &e : entries)
            used = used || lastTwo(e) == s;
        if (!used && !pathExists(corpDataDir(baseDir, s)) && !pathExists(corpIniPath(baseDir, s)))
            return s;
    }
    return {};
}

Status renameCorpEntry(CorpDataEntry &entry, const std::string &newName)
{
    if (!entry.valid)
        return Status::error(kInvalidEntryMessage);
    auto encoded = utf8ToSjis(trim(newName));
    if (!encoded)
        return Status::error("名称にShift-JISで表せない文字が有ります。");
    if (NoSpaces(*encoded).empty())
        return Status::error(kNoNameMessage);
    entry.name = trim(sjisToUtf8(CutBytes(*encoded, kCorpNameBytes)));
    return Status::ok();
}

Status deleteCorpFiles(const std::string &baseDir, const CorpDataEntry &entry,
                       std::vector<std::string> &notRemoved)
{
    if (!entry.valid)
        return Status::error(kInvalidEntryMessage);
    if (entry.suffix.empty())
        return Status::error("オリジナルデータは削除できません。");
    const std::string ini = corpIniPath(baseDir, entry.suffix);
    removeTree(ini, &notRemoved);
    // Every entry directly inside the folder (a sub-folder is not the program's and stays, so
    // the folder then stays too).
    const std::string dir = corpDataDir(baseDir, entry.suffix);
    if (isFolder(dir)) {
        std::vector<std::string> names;
        if (DIR *d = ::opendir(dir.c_str())) {
            while (dirent *e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            ::closedir(d);
        }
        for (const std::string &n : names) {
            const std::string p = joinPath(dir, n);
            if (isFolder(p))
                notRemoved.push_back(p);
            else
                removeTree(p, &notRemoved);
        }
        if (::rmdir(dir.c_str()) != 0)
            notRemoved.push_back(dir);
    } else if (pathExists(dir)) {
        removeTree(dir, &notRemoved); // a link or a file where the folder should be
    }
    return Status::ok();
}

Status deleteCorpSet(const std::string &baseDir, const std::string &sysIni, std::size_t index,
                     std::vector<std::string> &notRemoved)
{
    std::vector<CorpDataEntry> entries = readCorpData(sysIni);
    if (index >= entries.size())
        return Status::error(kNoSelectionMessage);
    if (Status s = deleteCorpFiles(baseDir, entries[index], notRemoved); !s)
        return s;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    return writeCorpData(sysIni, entries);
}

Status checkReferenceFolder(const std::string &folder)
{
    const std::string f = withoutSlash(folder);
    const auto slash = f.find_last_of('/');
    const std::string last = slash == std::string::npos ? f : f.substr(slash + 1);
    if (upper(last) != "DATA2" || !isFolder(f))
        return Status::error(kPickData2Message);
    const std::string parent = slash == std::string::npos ? "." : f.substr(0, slash + 1);
    if (!pathExists(joinPath(parent, "Orvane.ini")))
        return Status::error(kNoDataThereMessage);
    // A pipe or a device in place of the settings file would hold the copy forever.
    return checkInputFile(joinPath(parent, "Orvane.ini"));
}

Result<AddedSet> addCorpSet(const std::string &baseDir, const std::string &sysIni,
                            const std::optional<std::string> &from,
                            const std::optional<std::string> &name)
{
    std::vector<CorpDataEntry> entries = readCorpData(sysIni);
    if (entries.empty())
        entries.push_back({kOriginalSetName, ""});
    if (entries.size() >= static_cast<std::size_t>(kMaxCorpData))
        return Status::error(kLimitMessage);
    const std::string suffix = nextFreeSuffix(baseDir, entries);
    if (suffix.empty())
        return Status::error("使用できる会社データの記号(_a～_z)が有りません。");

    CorpDataEntry entry{from ? kReferredSetName : kNewSetName, suffix};
    if (name)
        if (Status s = renameCorpEntry(entry, *name); !s)
            return s;

    if (from) {
        if (Status s = checkReferenceFolder(*from); !s)
            return s;
        const std::string src = withoutSlash(*from);
        const std::string srcIni = joinPath(src.substr(0, src.find_last_of('/') + 1), "Orvane.ini");
        // Staged beside the final places, so the last steps are renames on one file system.
        const std::string stage = joinPath(baseDir, "Data2" + suffix + ".adding");
        removeTree(stage);
        auto fail = [&](Status s) -> Result<AddedSet> {
            removeTree(stage);
            return s;
        };
        if (Status s = makePrivateFolder(stage); !s)
            return fail(s);
        const std::string stageData = joinPath(stage, "Data2" + suffix);
        if (Status s = makePrivateFolder(stageData); !s)
            return fail(s);
        if (Status s = copyPrivateFile(srcIni, joinPath(stage, "Orvane" + suffix + ".ini")); !s)
            return fail(s);
        auto files = listDatFiles(src);
        if (!files)
            return fail(files.status());
        for (const std::string &f : *files)
            if (Status s = copyPrivateFile(joinPath(src, f), joinPath(stageData, f)); !s)
                return fail(s);
        // The company database with SQLite's backup API, never as the bytes of a file in use.
        if (Status s = companydb::copyDatabase(joinPath(src, companydb::kFileName),
                                               joinPath(stageData, companydb::kFileName));
            !s)
            return fail(s);
        if (Status s = movePath(stageData, corpDataDir(baseDir, suffix)); !s)
            return fail(s);
        if (Status s =
                movePath(joinPath(stage, "Orvane" + suffix + ".ini"), corpIniPath(baseDir, suffix));
            !s) {
            removeTree(corpDataDir(baseDir, suffix));
            return fail(s);
        }
        removeTree(stage);
    }

    entries.push_back(entry);
    if (Status s = writeCorpData(sysIni, entries); !s) {
        if (from) {
            removeTree(corpDataDir(baseDir, suffix));
            removeTree(corpIniPath(baseDir, suffix));
        }
        return s;
    }
    AddedSet out;
    out.entry = entry;
    out.count = static_cast<int>(entries.size());
    out.atLimit = out.count > 9;
    return out;
}

} // namespace orv::datasets
