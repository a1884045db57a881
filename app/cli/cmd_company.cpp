// company list|add|rename|delete, backup, restore: the company data sets of a settings folder.
#include "app/cli/clicommon.h"

#include "settings/datasets/backup.h"
#include "settings/datasets/corpsets.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

namespace orv::cli
{

namespace
{

using Json = nlohmann::ordered_json;
using namespace orv::datasets;

std::string sysIniOf(const Context &ctx)
{
    // This is the same Orvane.ini that startSession uses as the system settings file.
    return settingsDir(ctx) + "Orvane.ini";
}

// The index in the stored list of the entry with suffix `ss` ("-" or "" for the default set).
Result<std::size_t> findEntry(const std::vector<CorpDataEntry> &entries, std::string ss)
{
    // On the command line "-" stands for the default set; clearing it makes it match the entry
    // with an empty suffix. Entries marked invalid are skipped even when their suffix matches. For
    // an empty suffix, the error message shows empty brackets.
    if (ss == "-")
        ss.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].valid && entries[i].suffix == ss)
            return i;
    return Status::error("会社データ【" + ss + "】が有りません。");
}

int companyList(const Context &ctx, Args &args)
{
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, s.message());
    Json list = Json::array();
    // Every stored entry is listed, including invalid ones, but an invalid entry's suffix is
    // printed empty.
    for (const CorpDataEntry &e : listCorpSets(sysIniOf(ctx)))
        list.push_back(
            {{"suffix", e.valid ? e.suffix : std::string()}, {"name", e.name}, {"valid", e.valid}});
    std::cout << list.dump(2) << "\n";
    return kExitOk;
}

int companyAdd(const Context &ctx, Args &args)
{
    auto name = args.value("--name");
    auto from = args.value("--from");
    // finish refuses any token besides --name and --from, before anything on disk is touched.
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, s.message());
    // The folder is checked before the lock is taken (a pipe as its settings file is refused).
    if (from)
        if (Status s = checkReferenceFolder(*from); !s)
            return fail(kExitUsage, s.message());
    // The lock comes after the argument checks, so a usage error does not create or lock the
    // settings folder.
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    auto added = addCorpSet(settingsDir(ctx), sysIniOf(ctx), from, name);
    if (!added)
        return fail(kExitUsage, added.message());
    // The new set's suffix and name go to standard output, separated by a tab. The limit notice
    // goes to standard error, and the exit is still kExitOk.
    std::cout << added->entry.suffix << "\t" << added->entry.name << "\n";
    if (added->atLimit)
        std::cerr << "orvane2-cli: " << kLimitMessage << "\n";
    return kExitOk;
}

int companyRename(const Context &ctx, Args &args)
{
    // No finish is called here; positional takes every token, so an option-like token counts
    // toward the required two (SS and the new name).
    auto pos = args.positional();
    if (pos.size() != 2)
        return fail(kExitUsage, "company rename needs SS and TEXT");
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    // The list as `company list` shows it: with no stored entry for the default set, the
    // default set is there all the same, and renaming it stores it.
    auto entries = readCorpData(sysIniOf(ctx));
    const bool haveDefault = std::any_of(entries.begin(), entries.end(), [](const CorpDataEntry &e) {
        return e.valid && e.suffix.empty();
    });
    if (!haveDefault)
        entries.insert(entries.begin(), CorpDataEntry{kOriginalSetName, ""});
    auto index = findEntry(entries, pos[0]);
    if (!index)
        return fail(kExitUsage, index.message());
    if (Status s = renameCorpEntry(entries[*index], pos[1]); !s)
        return fail(kExitUsage, s.message());
    // A failed write is kExitFail, while a wrong SS or name is kExitUsage.
    if (Status s = writeCorpData(sysIniOf(ctx), entries); !s)
        return fail(kExitFail, s.message());
    // Prints the name as renameCorpEntry left it in the entry.
    std::cout << entries[*index].name << "\n";
    return kExitOk;
}

int companyDelete(const Context &ctx, Args &args)
{
    // --yes is taken before positional, so it does not count as the SS.
    const bool yes = args.flag("--yes");
    auto pos = args.positional();
    if (pos.size() != 1)
        return fail(kExitUsage, "company delete needs SS");
    // Without --yes, the confirmation question is printed and the command exits with kExitUsage
    // before any lock is taken.
    if (!yes)
        return fail(kExitUsage, "選択した会社の給与/賞与や源泉徴収データを削除しますか？ (--yes)");
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    // Unlike rename, no default entry is inserted here, so only stored entries can be found and
    // deleted.
    auto entries = readCorpData(sysIniOf(ctx));
    auto index = findEntry(entries, pos[0]);
    if (!index)
        return fail(kExitUsage, index.message());
    std::vector<std::string> notRemoved;
    // deleteCorpSet receives the index into the stored list and fills notRemoved with the paths it
    // could not delete.
    if (Status s = deleteCorpSet(settingsDir(ctx), sysIniOf(ctx), *index, notRemoved); !s)
        return fail(kExitUsage, s.message());
    for (const std::string &p : notRemoved)
        std::cerr << "orvane2-cli: 削除できませんでした【" << p << "】\n";
    // A partial deletion still reports each leftover path and exits with kExitFail.
    return notRemoved.empty() ? kExitOk : kExitFail;
}

} // namespace

int cmdCompany(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "company needs list, add, rename or delete");
    // The subcommand is the first token, and Args sees only the tokens after it.
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    const std::string &sub = ctx.args.front();
    if (sub == "list")
        return companyList(ctx, args);
    if (sub == "add")
        return companyAdd(ctx, args);
    if (sub == "rename")
        return companyRename(ctx, args);
    if (sub == "delete")
        return companyDelete(ctx, args);
    return fail(kExitUsage, "unknown company command: " + sub);
}

int cmdBackup(const Context &ctx)
{
    Args args(ctx.args);
    // No finish is called; every token counts as positional, so an extra option makes the count
    // wrong and the command fails.
    auto pos = args.positional();
    if (pos.size() != 1)
        return fail(kExitUsage, "backup needs TARGET");
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    const std::string base = settingsDir(ctx);
    if (Status s = backupData(base, pos[0]); !s)
        return fail(kExitUsage, s.message());
    std::error_code ec;
    // The target is recorded as an absolute, normalised path. If absolute fails, the path is
    // stored exactly as typed.
    const std::string absolute = std::filesystem::absolute(pos[0], ec).lexically_normal().string();
    if (Status s = writeBackupPath(base + "Orvane.ini", ec ? pos[0] : absolute); !s)
        return fail(kExitFail, s.message());
    std::cout << kBackupDoneMessage << "\n";
    return kExitOk;
}

int cmdRestore(const Context &ctx)
{
    Args args(ctx.args);
    // As with company delete, --yes is taken before the positional count, and its absence stops
    // the command before any lock is taken.
    const bool yes = args.flag("--yes");
    auto pos = args.positional();
    if (pos.size() != 1)
        return fail(kExitUsage, "restore needs SOURCE");
    if (!yes)
        return fail(kExitUsage, std::string(kRestoreConfirmMessage) + " (--yes)");
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    std::string before;
    std::vector<std::string> notes;
    // `before` receives the description of the replaced data printed below, and notes collects
    // lines that are printed one per line. The empty braces pass a default-constructed argument.
    if (Status s = restoreData(settingsDir(ctx), pos[0], &before, {}, &notes); !s)
        return fail(kExitUsage, s.message());
    std::cout << "指定された場所のデータで復元しました。\n以前のデータ: " << before << "\n";
    for (const std::string &n : notes)
        std::cout << n << "\n";
    return kExitOk;
}

} // namespace orv::cli
