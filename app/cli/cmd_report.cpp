// report: the reports of a period or a year as drawing operations, a PDF, PNG pages or a print
// job, and the ledgers as CSV files or workbooks. Qt is started only for the rendered outputs.
// This part reads the arguments, opens the period and writes the outputs; the reports
// themselves are in cmd_report_period.cpp, cmd_report_residentpay.cpp and cmd_report_year.cpp.
#include "app/cli/reportcommand.h"

#include "app/cli/clicommon.h"
#include "app/cli/retirementcli.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "reports/model/payslip.h"
#include "reports/qt/output.h"
#include "reports/qt/printjob.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::cli {

using namespace reportcmd;

namespace {

// The report kinds the command knows. cmdReport finds one by its name, and the boolean flags
// decide which options parseArgs reads and which outputs render and the report functions offer.
const KindInfo kKinds[] = {
    {Kind::Slips, "slips", true, false, false, true, false, false},
    {Kind::Ledger, "ledger", true, true, true, true, true, false},
    {Kind::Monthly, "monthly", true, true, false, false, true, false},
    {Kind::GrandTotal, "grandtotal", false, true, true, false, true, false},
    {Kind::Employees, "employees", true, false, false, false, true, false},
    {Kind::Denomination, "denomination", true, false, false, false, false, false},
    {Kind::ResidentTax, "residenttax", true, false, false, false, false, false},
    {Kind::Transfer, "transfer", true, true, false, false, false, false},
    {Kind::ResidentPay, "residentpay", true, true, false, false, false, false},
    {Kind::YearEnd, "yearend", true, true, true, false, false, true},
    {Kind::WithholdingBook, "withholdingbook", true, true, true, true, false, true},
    {Kind::TaxSlip, "taxslip", true, false, true, true, false, true},
    {Kind::Municipal, "municipal", true, false, true, false, false, true},
    {Kind::TaxTotals, "taxtotals", true, false, true, false, false, true},
    {Kind::LabourInsurance, "labourinsurance", true, true, true, false, false, true},
};

} // namespace

Date systemToday() { return localToday(); }

// Exactly three conversions are needed. A trailing character fills tail and makes the count 4, so
// "2024-03-05x" is refused. "2024-02-30" passes sscanf but must still satisfy isValidDate.
Result<Date> parseDay(const std::string &text)
{
    Date d;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3 ||
        !isValidDate(d))
        return Status::error("--today: '" + text + "' is not a date YYYY-MM-DD");
    return d;
}

namespace {

// Reads only the options the kind takes and requires exactly one output option. Args::finish then
// refuses anything left over.
Result<ReportArgs> parseArgs(const KindInfo &kind, Args &args)
{
    ReportArgs r;
    r.kind = &kind;
    // The labour-insurance return is of an insurance year (April to March), named by its April.
    auto year = kind.kind == Kind::LabourInsurance ? args.intValue("--fiscal", 2004, 2037, std::nullopt)
                                                   : args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return year.status();
    r.year = *year;
    if (!kind.wholeYear) {
        // For kinds where the period is optional, the default 0 lets openReportJob pick the last
        // created period.
        auto period = args.intValue("--period", 1, 15,
                                    kind.periodOptional ? std::optional<int>(0) : std::nullopt);
        if (!period)
            return period.status();
        r.period = *period;
    }
    if (kind.picksSlots) {
        // Slot 0 means no slot was given. That is why --all is refused only together with a
        // nonzero --slot.
        auto slot = args.intValue("--slot", 1, kSlots, 0);
        if (!slot)
            return slot.status();
        const bool all = args.flag("--all");
        if (all && *slot != 0)
            return Status::error("--slot and --all exclude each other");
        r.slot = *slot;
        // --key exists only for the tax slip and stands alone: it cannot be combined with --slot
        // or --all.
        if (kind.kind == Kind::TaxSlip) {
            if (auto key = args.value("--key")) {
                if (all || *slot != 0)
                    return Status::error("--key, --slot and --all exclude each other");
                r.key = *key;
            }
        }
    }
    if (kind.kind == Kind::Municipal) {
        if (auto city = args.value("--city")) {
            // Exactly six ASCII digits, so "131016" is accepted and "13101" or "13101a" is
            // refused.
            if (city->size() != 6 || city->find_first_not_of("0123456789") != std::string::npos)
                return Status::error("--city: give the municipality's code of 6 digits");
            r.city = *city;
        }
    }
    if (kind.kind == Kind::ResidentPay)
        r.special = args.flag("--special");
    if (kind.kind == Kind::Monthly) {
        auto method = args.intValue("--method", 0, 2, 0);
        if (!method)
            return method.status();
        r.method = *method;
    }
    // The system date is used unless --today gives another. openReportJob later hands this day to
    // the session.
    r.today = systemToday();
    if (auto t = args.value("--today")) {
        auto d = parseDay(*t);
        if (!d)
            return d.status();
        r.today = *d;
    }
    int outputs = 0;
    std::string wanted;
    // Each output option is offered or not by the kind. An option the kind lacks is refused.
    // wanted lists the offered ones for the error, for example "--ops FILE, --pdf FILE, --png DIR,
    // --printer QUEUE" for a kind with pages only.
    const struct {
        const char *name;
        Output output;
        bool offered;
    } flags[] = {{"--ops", Output::Ops, kind.pages},        {"--pdf", Output::Pdf, kind.pages},
                 {"--png", Output::Png, kind.pages},        {"--printer", Output::Printer, kind.pages},
                 {"--csv", Output::Csv, kind.files},        {"--xlsx", Output::Xlsx, kind.files},
                 {"--jpeg", Output::Jpeg, kind.kind == Kind::Slips}};
    for (const auto &f : flags) {
        if (!f.offered) {
            if (args.value(f.name))
                return Status::error(std::string(f.name) + ": this report has no " +
                                     (kind.pages ? "file output" : "pages; give --csv or --xlsx"));
            continue;
        }
        wanted += std::string(wanted.empty() ? "" : ", ") + f.name +
                  (f.output == Output::Png || f.output == Output::Jpeg ? " DIR" : f.output == Output::Printer ? " QUEUE" : " FILE");
        if (auto v = args.value(f.name)) {
            r.output = f.output;
            r.target = *v;
            ++outputs;
        }
    }
    if (Status s = args.finish(); !s)
        return s;
    // Both no output option and two of them end here.
    if (outputs != 1)
        return Status::error("give one of " + wanted);
    if (r.output == Output::Csv || r.output == Output::Xlsx) {
        const std::filesystem::path p(r.target);
        // File outputs cannot go to standard output. A path such as "out/" has no filename, and
        // "." or ".." name folders, so all of these are refused.
        if (r.target == "-" || !p.has_filename() || p.filename() == "." || p.filename() == "..")
            return Status::error(std::string("give the file to write, for example out/") +
                                 (kind.kind == Kind::YearEnd           ? "年末調整一覧"
                                  : kind.kind == Kind::WithholdingBook ? "源泉徴収簿"
                                  : kind.kind == Kind::LabourInsurance ? "労働保険年度更新"
                                                                       : "給与台帳") +
                                 std::string(r.output == Output::Csv ? ".csv" : ".xlsx"));
        // The extension the output has, when the name has none.
        if (!p.has_extension())
            r.target += r.output == Output::Csv ? ".csv" : ".xlsx";
    }
    return r;
}

} // namespace

// Loads the year, picks the period, and opens it through a Session as the desktop does. It copies
// the image, options and items into the job, reads the slip items, memo and ledger additions from
// the company settings, and builds the run label.
Result<std::unique_ptr<ReportJob>> openReportJob(const Context &ctx, int gregorianYear, int period,
                                                 const Date &today)
{
    struct {
        int year, period;
        Date today;
    } a{gregorianYear, period, today};
    auto job = std::make_unique<ReportJob>();
    const std::string path = yearFilePath(ctx, a.year);
    auto year = YearSnapshot::load(path);
    if (!year)
        return year.status();
    job->year = *year;
    int k = a.period;
    // Period 0 picks the highest created period. For example, with Sakusei set for periods 1 to 4
    // it picks 4. If none is set, the year has nothing to report.
    if (k == 0) {
        for (int p = 1; p <= kPeriods; ++p)
            if (job->year->head().Sakusei[p - 1])
                k = p;
        if (k == 0)
            return Status::error(path + ": no pay period has been created in this year");
    } else if (!job->year->head().Sakusei[k - 1]) {
        return Status::error(path + ": period " + std::to_string(k) + " has not been created");
    }
    job->period = k;
    // The era code and era year come from the file name, so a file that loaded but has an
    // unexpected name is still refused.
    auto id = parseYearFileName(path);
    if (!id)
        return Status::error(path + ": not a yearly file name");
    job->eraCode = id->eraCode;
    job->eraYear = id->eraYear;

    // The period as the desktop opens and computes it; its questions are notices on stderr.
    Session session;
    startSession(ctx, session);
    // The lambda captures the day by value, so every date the session asks for is the report's
    // day.
    session.today = [day = a.today] { return day; };
    session.curFile = path;
    if (Status s = session.openSavedPeriod(k); !s)
        return s;
    // Old data is printed as saved: it is not computed and has no tables to look for.
    if (!session.keisanStop())
        if (Status s = session.tablesCheck(); !s)
            return s;
    *job->img = *session.img;
    job->opt = session.opt;
    job->items = session.items;

    const std::string ini = corpIni(ctx);
    job->salaryItems = LoadSlipItems(ini, SlipKind::Kyuyo, true);
    job->bonusItems = LoadSlipItems(ini, SlipKind::Syoyo, true);
    job->memo = readPrintMemo(ini);
    job->daichoAdd = readDaichoAdd(ini);
    job->daichoDel = readDaichoDel(ini);
    // Periods 13 to 15 are bonus runs. Their pay month is taken from Head.SikyuM[k - 13], so
    // period 14 reads SikyuM[1]. Salary periods pass 0.
    job->label = runLabel(job->eraCode, job->eraYear, k, job->img->Kihon.SikyuKbn,
                          k > 12 ? job->img->Head.SikyuM[k - 13] : 0,
                          {job->opt.SyoyoName, job->opt.TokuSyoyo});
    return job;
}

// Creates one QGuiApplication for the whole process on the first call, as a function-local static;
// later calls return the same one. The environment is prepared first, because Qt reads it when the
// application is constructed.
QGuiApplication &guiApplication()
{
    // With no display and no platform chosen, the offscreen platform lets pages render without a
    // screen. A QT_QPA_PLATFORM already set is left alone.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt wants a private runtime folder; without one it names its own with a warning.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
        // A folder that already exists is used only if lstat shows a real directory, owned by this
        // user, with no group or other permission bits. Otherwise XDG_RUNTIME_DIR stays unset.
        if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                (st.st_mode & 077) == 0)
                ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
    }
    // The counts and names are static because QGuiApplication keeps referring to argc and argv for
    // as long as it exists.
    static int argc = 1;
    static char name[] = "orvane2-cli";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return app;
}

namespace {

Status writeOps(const Document &doc, const std::string &file)
{
    const std::string text = reports::dump(doc);
    // "-" sends the drawing operations to standard output.
    if (file == "-") {
        std::cout << text << std::flush;
        return Status::ok();
    }
    return writeOutputFile(file, text);
}

Status writePdfTo(const Document &doc, const std::string &file)
{
    if (file != "-")
        return reports::writePdf(doc, file);
    // Standard output: through a file in a private temporary folder, then copied.
    std::string dir = (std::filesystem::temp_directory_path() / "orvane2-cli-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the writable buffer of dir. On failure nothing
    // has been created.
    if (!::mkdtemp(dir.data()))
        return Status::error("cannot create a temporary folder in " +
                             std::filesystem::temp_directory_path().string());
    const std::string tmp = dir + "/slips.pdf";
    Status s = reports::writePdf(doc, tmp);
    if (s) {
        auto bytes = readWholeFile(tmp);
        if (bytes)
            std::cout.write(bytes->data(), static_cast<std::streamsize>(bytes->size())) << std::flush;
        else
            s = bytes.status();
    }
    std::error_code ec;
    // The temporary folder is removed whether or not the PDF was written. Errors from the removal
    // are ignored.
    std::filesystem::remove_all(dir, ec);
    return s;
}

} // namespace

namespace reportcmd {

// Qt is started only for PDF, PNG and the printer. CSV, workbook and JPEG outputs are not written
// here and end as "unknown output".
Status render(const Document &doc, const ReportArgs &a, const std::string &title)
{
    switch (a.output) {
    case Output::Ops:
        return writeOps(doc, a.target);
    case Output::Pdf: {
        guiApplication();
        // Works on a copy, so the title and the company as author go into the PDF without changing
        // the caller's document.
        Document titled = doc;
        titled.title = title;
        titled.author = a.company;
        return writePdfTo(titled, a.target);
    }
    case Output::Png: {
        guiApplication();
        // A nonzero result is the error number for the message.
        if (int err = createPrivateFolder(a.target))
            return Status::error(ioErrorMessage(a.target, "フォルダーを作成できません。", err));
        return reports::writePngs(doc, a.target, a.kind->name);
    }
    case Output::Printer: {
        guiApplication();
        reports::PrintJob pj;
        pj.printer = a.target;
        // Orientation 2 is used for landscape kinds, 1 for all others.
        pj.orientation = a.kind->landscape ? 2 : 1;
        pj.title = title;
        // The printer is resolved before printing, and its name is printed only when printing
        // succeeded.
        auto used = reports::resolvePrinter(pj);
        if (!used)
            return used.status();
        Status s = reports::printDocument(doc, pj);
        if (s)
            std::cout << "printer: " << *used << "\n";
        return s;
    }
    case Output::Csv:
    case Output::Xlsx:
    case Output::Jpeg:
        break;
    }
    return Status::error("unknown output");
}

// Prints the page count where it cannot mix with a document written to standard output.
void reportPages(const Document &doc, const ReportArgs &a)
{
    // Only the ops and PDF outputs with "-" write the document to standard output. The page count
    // then goes to stderr.
    const bool toStdout = a.target == "-" && (a.output == Output::Ops || a.output == Output::Pdf);
    (toStdout ? std::cerr : std::cout) << "pages: " << doc.pages.size() << "\n";
}

// Writes a table's file (CSV or a workbook of one sheet) and names it.
int writeTableFile(const ReportArgs &a, const Result<std::string> &csv,
                   const reports::WorkbookSheet &sheet, int timeStyle)
{
    Status s = Status::ok();
    // A failed CSV text becomes the status. For a workbook the CSV is ignored and timeStyle goes
    // to writeWorkbook.
    if (a.output == Output::Csv)
        s = csv ? writeOutputFile(a.target, *csv) : csv.status();
    else
        s = reports::writeWorkbook(a.target, {sheet}, timeStyle);
    if (!s)
        return fail(kExitFail, s.message());
    std::cout << "written: " << a.target << "\n";
    return kExitOk;
}

} // namespace reportcmd

int cmdReport(const Context &ctx)
{
    // With no arguments the name is empty, matches no kind and gives the usage message. The
    // retirement papers are handled before the table is searched.
    const std::string name = ctx.args.empty() ? std::string() : ctx.args.front();
    if (name == "retirementslip" || name == "withholdingpay")
        return cmdReportRetirement(ctx);
    const KindInfo *kind = nullptr;
    for (const KindInfo &k : kKinds)
        if (name == k.name)
            kind = &k;
    if (!kind)
        return fail(kExitUsage, "report: give the report kind: slips, ledger, monthly, grandtotal, "
                                "employees, denomination, residenttax, residentpay, transfer, yearend, "
                                "withholdingbook, taxslip, municipal, taxtotals or labourinsurance (see --help)");
    Args rest(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    auto a = parseArgs(*kind, rest);
    if (!a)
        return fail(kExitUsage, "report " + name + ": " + a.message());
    // Tax papers, the labour-insurance return and the whole-year kinds are dispatched before
    // openReportJob, so the switch below only meets period reports.
    if (kind->kind == Kind::TaxSlip || kind->kind == Kind::Municipal ||
        kind->kind == Kind::TaxTotals)
        return reportTaxPapers(ctx, *a);
    if (kind->kind == Kind::LabourInsurance)
        return reportLabourInsurance(ctx, *a);
    if (kind->wholeYear)
        return reportYearEnd(ctx, *a);
    auto opened = openReportJob(ctx, a->year, a->period, a->today);
    if (!opened)
        return fail(kExitFail, opened.message());
    const ReportJob &job = **opened;
    // The trimmed company name becomes the PDF author in render.
    a->company = trim(reports::validText(job.img->Kihon.Syamei.view()));
    switch (kind->kind) {
    case Kind::Slips:
        return reportSlips(*a, job);
    case Kind::Ledger:
        return reportLedger(*a, job);
    case Kind::Monthly:
        return reportMonthly(*a, job);
    case Kind::GrandTotal:
        return reportGrandTotal(*a, job);
    case Kind::Employees:
        return reportEmployees(*a, job);
    case Kind::Denomination:
        return reportDenomination(*a, job);
    case Kind::ResidentTax:
        return reportResidentTax(*a, job);
    case Kind::Transfer:
        return reportTransfer(ctx, *a, job);
    case Kind::ResidentPay:
        return reportResidentPay(ctx, *a, job);
    case Kind::YearEnd:
    case Kind::WithholdingBook:
    case Kind::TaxSlip:
    case Kind::Municipal:
    case Kind::TaxTotals:
    case Kind::LabourInsurance:
        break; // handled above
    }
    return fail(kExitUsage, "report " + name + ": unknown kind");
}

} // namespace orv::cli
