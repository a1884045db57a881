// employees export|import: the employee CSV file of a period.
#include "app/cli/clicommon.h"
#include "core/exchange/employeecsv.h"
#include "core/syslog/syslog.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <ctime>
#include <iostream>
#include <memory>

namespace orv::cli
{

namespace
{

LogTime now()
{
    // localtime_r counts years from 1900 and months from 0, hence the adjustments.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

} // namespace

int cmdEmployees(const Context &ctx)
{
    // The subcommand must be the first token; the remaining tokens go to Args.
    if (ctx.args.empty() || (ctx.args.front() != "export" && ctx.args.front() != "import"))
        return fail(kExitUsage, "employees needs export or import");
    const bool exporting = ctx.args.front() == "export";
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "employees: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "employees: " + period.message());
    // --out is only taken when exporting. On import it stays positional, so the FILE count is no
    // longer 1 and the command is refused; --save on export ends up the same way.
    auto out = exporting ? args.value("--out") : std::nullopt;
    const bool save = !exporting && args.flag("--save");
    auto pos = args.positional();
    if (exporting ? !pos.empty() : pos.size() != 1)
        return fail(kExitUsage, exporting ? "employees export takes no FILE (use --out)"
                                          : "employees import needs one FILE");

    // The file is read before the lock is taken: a pipe or a file too large is refused first.
    Result<std::string> bytes = std::string();
    if (!exporting) {
        // The employee CSV size limit is enforced here, so an oversized file fails with a usage
        // exit before any period is opened.
        bytes = readInputFile(pos[0], kEmployeeCsvLimit);
        if (!bytes)
            return fail(kExitUsage, std::string(kCsvCannotOpen) + "\n" + bytes.message());
    }
    CommandPeriod opened;
    // The lock is taken only for an import with --save; export and unsaved import only read.
    if (int rc = openCommandPeriod(ctx, *year, *period, save, opened); rc != kExitOk)
        return rc;
    const std::string &path = opened.path;
    std::unique_ptr<PayImage> &img = opened.img;
    // The year comes from the yearly file's name when it parses, otherwise from --year.
    const int fileYear = parseYearFileName(path) ? parseYearFileName(path)->gregorianYear : *year;

    if (exporting) {
        const std::string csv = employeeCsv(*img, fileYear);
        // A missing --out or "-" writes the CSV to standard output.
        if (!out || *out == "-") {
            std::cout << csv;
            return kExitOk;
        }
        if (Status s = writeOutputFile(*out, csv); !s)
            return fail(kExitFail, s.message());
        return kExitOk;
    }

    SilentPrompter yes(Prompter::Answer::Yes); // an unknown key is added, as when confirmed
    auto r = importEmployeeCsv(*img, *bytes, yes, fileYear);
    if (!r)
        return fail(kExitUsage, r.message());
    if (r->nextMonthWarning)
        std::cerr << "orvane2-cli: " << kNextMonthExists << "\n";
    if (r->withoutLevyAndBirth) {
        std::string notice = kCsvWithoutLevyAndBirth;
        // Carriage returns in the notice become spaces, so it prints as one line after the prefix.
        for (char &c : notice)
            if (c == '\r')
                c = ' ';
        std::cerr << "orvane2-cli: " << notice << "\n";
    }
    // As the main window does after reading the file: every employee computed again.
    if (r->count > 0)
        opened.session.recalcAllAsk();
    if (save) {
        YearFileRun run;
        if (auto saved = SavePeriod(path, *img, yes, run); !saved)
            return fail(kExitFail, saved.message());
        // One timestamp is used for all entries. After a successful save, one log line is written
        // per added employee and one per changed employee, and the first log failure stops the
        // command.
        const LogTime t = now();
        for (std::size_t i = 0; i < r->added.size(); ++i)
            if (Status s = SysLog(dataDir(ctx), kLogEmployeeAdded, t); !s)
                return fail(kExitFail, s.message());
        for (std::size_t i = 0; i < r->changed.size(); ++i)
            if (Status s = SysLog(dataDir(ctx), kLogEmployeeChanged, t); !s)
                return fail(kExitFail, s.message());
    }
    // Without --save, the message adds a note that nothing was saved.
    std::cout << r->count << "件のデータで社員情報を更新しました。"
              << (save ? "" : "(確認のみ・保存していません)") << "\n";
    return kExitOk;
}

} // namespace orv::cli
