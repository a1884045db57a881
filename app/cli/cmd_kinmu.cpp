// kinmu import: work-report files of the sibling program into a month's attendance.
#include "app/cli/clicommon.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/exchange/workreport.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <ctime>
#include <iostream>
#include <memory>

namespace orv::cli
{

int cmdKinmu(const Context &ctx)
{
    if (ctx.args.empty() || ctx.args.front() != "import")
        return fail(kExitUsage, "kinmu needs import");
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "kinmu import: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "kinmu import: " + period.message());
    const bool save = args.flag("--save");
    const std::vector<std::string> files = args.positional();
    if (files.empty())
        return fail(kExitUsage, "kinmu import needs FILE...");
    if (*period > 12)
        return fail(kExitUsage, "勤務報告データは給与(１月～12月)にのみ読み込めます。");

    // A pipe or anything else that is not a plain file is refused before the lock is taken.
    for (const std::string &f : files)
        if (Status s = checkInputFile(f); !s)
            return fail(kExitUsage, s.message());

    CommandPeriod opened;
    if (int rc = openCommandPeriod(ctx, *year, *period, save, opened); rc != kExitOk)
        return rc;
    const std::string &path = opened.path;
    std::unique_ptr<PayImage> &img = opened.img;
    if (Status s = opened.session.tablesCheck(); !s)
        return fail(kExitFail, s.message());
    const CalcContext cc = opened.session.calcContext();

    int applied = 0, skipped = 0;
    for (const std::string &f : files) {
        auto slot = importWorkReport(*img, f, cc);
        if (slot) {
            ++applied;
            std::cout << f << "\t" << *slot << "\t"
                      << trim(sjisToUtf8(img->Syain[*slot].Simei.view())) << "\n";
        } else {
            ++skipped;
            std::cout << f << "\tskipped\t" << slot.message() << "\n";
        }
    }
    if (save && applied > 0) {
        SilentPrompter yes(Prompter::Answer::Yes);
        YearFileRun run;
        if (auto saved = SavePeriod(path, *img, yes, run); !saved)
            return fail(kExitFail, saved.message());
    }
    return skipped > 0 ? kExitUsage : kExitOk;
}

} // namespace orv::cli
