// period export / period import: one pay period of a yearly file as JSON; period close /
// reopen: closing a paid period so that nothing changes it.
#include "app/cli/clicommon.h"
#include "app/cli/periodjson.h"
#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"

#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>

namespace orv::cli {
namespace {

struct Target {
    int year = 0;
    int period = 0;
};

Result<Target> parseTarget(Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return year.status();
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return period.status();
    if (Status s = args.finish(); !s)
        return s;
    return Target{*year, *period};
}

int exportPeriod(const Context &ctx, Args &args)
{
    // --rescue: a file of the wrong size is read for what it still holds, nothing is written.
    const bool rescue = args.flag("--rescue");
    auto t = parseTarget(args);
    if (!t)
        return fail(kExitUsage, "period export: " + t.message());
    std::string path = yearFilePath(ctx, t->year);
    auto img = std::make_unique<PayImage>();
    if (rescue) {
        auto r = OpenPeriodReadOnly(path, t->period, *img);
        if (!r)
            return fail(kExitFail, r.message());
        std::cerr << "orvane2-cli: rescued from " << path << " (" << r->fileSize << " bytes): "
                  << r->periodBytes << " of the period's " << kBlockSize << " bytes"
                  << (r->headComplete ? "" : ", the header incomplete")
                  << "; missing bytes read as zero\n";
    } else if (Status s = OpenPeriod(path, t->period, *img); !s) {
        std::error_code ec;
        const bool wrongSize = std::filesystem::is_regular_file(path, ec) &&
                               std::filesystem::file_size(path, ec) != kYearFileSize;
        return fail(kExitFail, s.message() + (wrongSize ? "\n(period export --rescue reads "
                                                          "what the file still holds)"
                                                        : ""));
    }
    std::cout << periodToJson(*img).dump(2) << "\n";
    return kExitOk;
}

int importPeriod(const Context &ctx, Args &args)
{
    auto t = parseTarget(args);
    if (!t)
        return fail(kExitUsage, "period import: " + t.message());
    auto input = readStandardInput();
    if (!input)
        return fail(kExitUsage, "period import: " + input.message());
    const std::string &text = *input;

    const std::string path = yearFilePath(ctx, t->year);
    auto img = std::make_unique<PayImage>();
    // The text is checked against the header as it is now, then again under the lock: a refused
    // import creates nothing, not even the settings folder's lock.
    auto fill = [&]() -> int {
        img = std::make_unique<PayImage>();
        img->KikanNo = t->period;
        if (fileExists(path))
            if (Status s = readYearHead(path, img->Head); !s)
                return fail(kExitFail, s.message());
        if (Status s = periodFromText(text, *img); !s)
            return fail(kExitUsage, "period import: " + s.message());
        return kExitOk;
    };
    if (int rc = fill(); rc != kExitOk)
        return rc;
    std::optional<SingleInstanceLock> lock; // held from reading the header to saving
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    if (int rc = fill(); rc != kExitOk)
        return rc;

    std::error_code ec;
    const bool hadFolder = std::filesystem::exists(dataDir(ctx), ec);
    YearFileRun run;
    // A command that fails leaves no file or folder of its own making behind.
    auto failAfterCreating = [&](const std::string &message) {
        if (!run.CreatedFile.empty())
            std::filesystem::remove(run.CreatedFile, ec);
        if (!hadFolder)
            std::filesystem::remove(dataDir(ctx), ec); // only when still empty
        return fail(kExitFail, message);
    };
    createPrivateFolder(dataDir(ctx));
    // CreateYearFile clears the image it is given for a new file: not the validated one.
    auto blank = std::make_unique<PayImage>();
    if (Status s = CreateYearFile(path, *blank, run); !s)
        return failAfterCreating(s.message());
    SilentPrompter yes(Prompter::Answer::Yes);
    auto saved = SavePeriod(path, *img, yes, run);
    if (!saved)
        return failAfterCreating(saved.message());
    return kExitOk;
}

// Closes or reopens a period as the main window's 締め does, without its question: the command
// is the request. Both are written to the system log.
int closePeriod(const Context &ctx, Args &args, bool close)
{
    const char *name = close ? "period close: " : "period reopen: ";
    auto t = parseTarget(args);
    if (!t)
        return fail(kExitUsage, name + t.message());
    std::optional<SingleInstanceLock> lock;
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    Session session;
    startSession(ctx, session);
    // Read as saved (no questions, nothing computed) so that the log can name the period.
    if (Status s = session.openPeriod(yearFilePath(ctx, t->year), t->period); !s)
        return fail(kExitFail, s.message());
    auto changed = session.setClosed(t->period, close);
    if (!changed)
        return fail(kExitFail, changed.message());
    const std::string title = session.periodTitle();
    if (!*changed)
        std::cout << title << (close ? ": 既に締め済みです。" : ": 締められていません。") << "\n";
    else
        std::cout << title << (close ? ": 締めました。" : ": 締めを解除しました。") << "\n";
    return kExitOk;
}

} // namespace

int cmdPeriod(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "period: expected 'export', 'import', 'close' or 'reopen'");
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (ctx.args[0] == "export")
        return exportPeriod(ctx, args);
    if (ctx.args[0] == "import")
        return importPeriod(ctx, args);
    if (ctx.args[0] == "close" || ctx.args[0] == "reopen")
        return closePeriod(ctx, args, ctx.args[0] == "close");
    return fail(kExitUsage, "period: unknown subcommand '" + ctx.args[0] + "'");
}

} // namespace orv::cli
