// orvane2-cli version | update check | update tables | about: the online update without screens.
#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "core/tables/tableset.h"
#include "core/util/fileio.h"
#include "platform/locations.h"
#include "update/onlineupdate.h"
#include "update/version.h"

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>

namespace orv::cli
{
namespace
{

// Local calendar year used as the default for `about --year`; tm_year counts from 1900.
int currentYear()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_year + 1900;
}

int updateCheck(Args &args)
{
    // An absent --site passes an empty string to updateSite.
    const std::string site = updateSite(args.value("--site").value_or(""));
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "update check: " + s.message());
    auto info = fetchVersionInfo(site);
    // Both fetch and version-check failures print the same fixed message, followed by the cause in
    // parentheses.
    if (!info)
        return fail(kExitFail, std::string(kNoInfoMessage) + " (" + info.message() + ")");
    auto check = checkVersion(*info);
    if (!check)
        return fail(kExitFail, std::string(kNoInfoMessage) + " (" + check.message() + ")");
    if (!check->newer) {
        std::cout << kNewestMessage << "\n";
        return kExitOk;
    }
    // The wording depends on whether the program folder looks like a package install.
    std::cout << newerVersionMessage(*check, installedFromPackage(programDir())) << "\n";
    if (!check->page.empty())
        std::cout << "変更内容: " << check->page << "\n";
    return kExitOk;
}

int updateTablesCmd(const Context &ctx, Args &args)
{
    const std::string site = updateSite(args.value("--site").value_or(""));
    const bool yes = args.flag("--yes");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "update tables: " + s.message());
    std::optional<SingleInstanceLock> lock;
    // The writer lock is held for the whole update, and leftover staging under the tables root is
    // cleared before the update starts.
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    const std::filesystem::path root = downloadedTables(ctx);
    cleanupStaging(root);
    // A year whose pay has been saved changes its figures with new tables: only when agreed.
    auto mayReplace = [&](int year) {
        // A year with no saved pay file, or any year with --yes, may be replaced without asking.
        if (!fileExists(yearFilePath(ctx, year)) || yes)
            return true;
        std::cout << year << "年のデータが保存されています。" << year
                  << "年の表データを置き換えますか？ [y/N] " << std::flush;
        std::string answer;
        // Without a terminal, or at end of input, the answer is empty and counts as no. A newline
        // is then printed so the unanswered prompt still ends its line.
        if (!isatty(STDIN_FILENO) || !std::getline(std::cin, answer))
            answer.clear();
        if (!isatty(STDIN_FILENO))
            std::cout << "\n";
        // Only "y", "Y" and "yes" agree; "Yes" or "n" keep the old tables.
        return answer == "y" || answer == "Y" || answer == "yes";
    };
    // The callback always returns true. The "\r" rewrites one progress line, and a newline ends it
    // when done reaches total.
    auto result = updateTables(site, root, mayReplace, [](int done, int total) {
        if (total == 0) // still fetching the version file and the manifest
            return true;
        std::cerr << "\r" << done << "/" << total << " files" << std::flush;
        if (done == total)
            std::cerr << "\n";
        return true;
    });
    if (!result)
        return fail(kExitFail, result.message());
    // `installed` counts years newly installed or already present, and `done` copies it. The bank
    // table then adds one to `wanted`, but adds to `installed` only when new.
    int installed = 0, done = 0, wanted = static_cast<int>(result->years.size());
    for (const YearOutcome &y : result->years) {
        std::cout << y.year << ": "
                  << (y.installed ? "installed (published " + result->published + ")"
                                  : "kept (" + y.why + ")")
                  << "\n";
        installed += y.installed || y.alreadyInstalled;
    }
    done = installed;
    if (const auto &b = result->banks) {
        // The same bank table again is no failure: it is what the user has.
        ++wanted;
        std::cout << "banks: "
                  << (b->installed ? "installed (" + b->date + ")"
                      : b->already ? "already installed (" + b->date + ")"
                                   : "kept (" + b->why + ")")
                  << "\n";
        installed += b->installed;
        done += b->installed || b->already;
    }
    // Exit is OK only when every wanted item ended up installed. For example, two years with one
    // installed and one kept, plus banks already present, give wanted 3 and done 2, so the exit is
    // a failure.
    if (done == 0)
        return kExitFail;
    // The folder is shown when anything counted as installed, which includes years already
    // present.
    if (installed > 0)
        std::cout << "Tables in " << root.string() << "\n";
    return done == wanted ? kExitOk : kExitFail;
}

} // namespace

std::string downloadedTables(const Context &ctx) { return placeOf(ctx).downloadedTables; }

int cmdVersion(const Context &ctx)
{
    if (!ctx.args.empty())
        return fail(kExitUsage, "version takes no arguments");
    std::cout << "カナリエ Version " << progVerStr() << " (" << projectVersion() << ")\n"
              << "Settings folder: " << settingsDir(ctx) << "\n";
    return kExitOk;
}

// The first word selects check or tables; the rest becomes the Args of that subcommand.
int cmdUpdate(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "update: check or tables");
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (ctx.args[0] == "check")
        return updateCheck(args);
    if (ctx.args[0] == "tables")
        return updateTablesCmd(ctx, args);
    return fail(kExitUsage, "update: unknown " + ctx.args[0] + " (check or tables)");
}

// Prints the dates of the tables in the set loaded for --year, which defaults to the current local
// year.
int cmdAbout(const Context &ctx)
{
    Args args(ctx.args);
    auto year = args.intValue("--year", 1900, 9999, currentYear());
    if (!year)
        return fail(kExitUsage, "about: " + year.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "about: " + s.message());
    std::cout << "カナリエ\nVersion " << progVerStr() << "\n";
    const TableSet set = loadTables(ctx, *year);
    for (const std::string &line : tableDateLines(set))
        std::cout << line << "\n";
    return kExitOk;
}

} // namespace orv::cli
