// report: the reports of a period or a year as drawing operations, a PDF, PNG pages or a print
// job, and the ledgers as CSV files or workbooks. Qt is started only for the rendered outputs.
#include "app/cli/clicommon.h"
#include "app/cli/reportjob.h"
#include "app/cli/retirementcli.h"
#include "session/labourreport.h"
#include "app/cli/yearendcommon.h"
#include "reports/model/municipal.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/report/paydate.h"
#include "core/report/runlabel.h"
#include "core/report/yearsnapshot.h"
#include "core/retirement/calc.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/util/holidays.h"
#include "core/residenttax/residenttax.h"
#include "core/yearfile/yearfile.h"
#include "core/util/sjis.h"
#include "reports/files/csvfile.h"
#include "reports/files/ledgerfiles.h"
#include "reports/files/safename.h"
#include "reports/files/xlsxfile.h"
#include "reports/layout/denomination.h"
#include "reports/layout/employeelist.h"
#include "reports/layout/monthlylist.h"
#include "reports/layout/residenttax.h"
#include "reports/layout/wageledger.h"
#include "reports/layout/labourinsurance.h"
#include "reports/layout/yearend.h"
#include "reports/model/denomination.h"
#include "reports/model/employeelist.h"
#include "reports/model/grandtotal.h"
#include "reports/model/monthlylist.h"
#include "reports/model/residenttax.h"
#include "reports/model/transferlist.h"
#include "reports/model/residentpayment.h"
#include "reports/layout/residentpayment.h"
#include "settings/companydb/companydb.h"
#include "settings/companydb/retirementstore.h"
#include "reports/layout/transferlist.h"
#include "app/cli/transferjob.h"
#include "reports/files/safename.h"
#include "reports/model/yearend.h"
#include "reports/layout/payslips.h"
#include "reports/layout/taxslip.h"
#include "reports/model/ledgertable.h"
#include "reports/model/payslip.h"
#include "reports/qt/output.h"
#include "reports/qt/slipmail.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"
#include "session/withholdingfile.h"
#include "core/yearend/slipnotes.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::cli {
namespace {

using reports::Document;

enum class Kind {
    Slips,
    Ledger,
    Monthly,
    GrandTotal,
    Employees,
    Denomination,
    ResidentTax,
    Transfer,
    ResidentPay,
    YearEnd,
    WithholdingBook,
    TaxSlip,
    Municipal,
    TaxTotals,
    LabourInsurance
};

struct KindInfo {
    Kind kind;
    const char *name;
    bool pages;          // --ops, --pdf, --png, --printer
    bool files;          // --csv, --xlsx
    bool periodOptional; // the ledgers read the whole year; the period only chooses employees
    bool picksSlots;      // --slot N | --all
    bool landscape;
    bool wholeYear; // the year-end reports: no period, the year's adjustment
};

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

enum class Output { Ops, Pdf, Png, Printer, Csv, Xlsx, Jpeg };

struct ReportArgs {
    const KindInfo *kind = nullptr;
    int year = 0;
    int period = 0; // 0: the last period created (ledgers)
    int slot = 0;   // 0: every employee
    int method = 0; // monthly list: 0 every employee, 1 by class, 2 by department
    Date today;
    Output output = Output::Ops;
    std::string target; // file, folder or queue
    std::string company; // the period's company name, UTF-8: a PDF's author
    std::string key;     // taxslip: --key UNIQUEKEY
    std::string city;    // municipal: --city CODE
    bool special = false; // residentpay: 納期の特例, the half year's runs
};

} // namespace

Date systemToday() { return localToday(); }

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
        auto period = args.intValue("--period", 1, 15,
                                    kind.periodOptional ? std::optional<int>(0) : std::nullopt);
        if (!period)
            return period.status();
        r.period = *period;
    }
    if (kind.picksSlots) {
        auto slot = args.intValue("--slot", 1, kSlots, 0);
        if (!slot)
            return slot.status();
        const bool all = args.flag("--all");
        if (all && *slot != 0)
            return Status::error("--slot and --all exclude each other");
        r.slot = *slot;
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
    r.today = systemToday();
    if (auto t = args.value("--today")) {
        auto d = parseDay(*t);
        if (!d)
            return d.status();
        r.today = *d;
    }
    int outputs = 0;
    std::string wanted;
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
    if (outputs != 1)
        return Status::error("give one of " + wanted);
    if (r.output == Output::Csv || r.output == Output::Xlsx) {
        const std::filesystem::path p(r.target);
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
    auto id = parseYearFileName(path);
    if (!id)
        return Status::error(path + ": not a yearly file name");
    job->eraCode = id->eraCode;
    job->eraYear = id->eraYear;

    // The period as the desktop opens and computes it; its questions are notices on stderr.
    Session session;
    startSession(ctx, session);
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
    job->label = runLabel(job->eraCode, job->eraYear, k, job->img->Kihon.SikyuKbn,
                          k > 12 ? job->img->Head.SikyuM[k - 13] : 0,
                          {job->opt.SyoyoName, job->opt.TokuSyoyo});
    return job;
}

QGuiApplication &guiApplication()
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt wants a private runtime folder; without one it names its own with a warning.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
        if (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
                (st.st_mode & 077) == 0)
                ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        }
    }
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
    std::filesystem::remove_all(dir, ec);
    return s;
}

Status render(const Document &doc, const ReportArgs &a, const std::string &title)
{
    switch (a.output) {
    case Output::Ops:
        return writeOps(doc, a.target);
    case Output::Pdf: {
        guiApplication();
        Document titled = doc;
        titled.title = title;
        titled.author = a.company;
        return writePdfTo(titled, a.target);
    }
    case Output::Png: {
        guiApplication();
        if (int err = createPrivateFolder(a.target))
            return Status::error(ioErrorMessage(a.target, "フォルダーを作成できません。", err));
        return reports::writePngs(doc, a.target, a.kind->name);
    }
    case Output::Printer: {
        guiApplication();
        reports::PrintJob pj;
        pj.printer = a.target;
        pj.orientation = a.kind->landscape ? 2 : 1;
        pj.title = title;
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
    const bool toStdout = a.target == "-" && (a.output == Output::Ops || a.output == Output::Pdf);
    (toStdout ? std::cerr : std::cout) << "pages: " << doc.pages.size() << "\n";
}

// One image per employee, as mailed, in `dir` (made private when it is new).
int writeSlipImages(const std::string &dir, const reports::SlipSource &src,
                    const std::vector<int> &targets, int kikanNo, int eraYear)
{
    if (::mkdir(dir.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return fail(kExitFail, "report slips: " + dir + ": the folder cannot be made");
    guiApplication();
    reports::SlipMailRun run;
    run.way = reports::SlipMailWay::SaveImages;
    run.folder = dir;
    run.runPart = reports::slipFileRunPart(kikanNo, eraYear,
                                           {src.opt.SyoyoName, src.opt.TokuSyoyo});
    int failed = 0;
    for (const reports::SlipMailOutcome &o : reports::runSlipMail(src, run, targets)) {
        if (o.state == reports::SlipMailOutcome::State::Done) {
            std::cout << "written: " << o.file << "\n";
        } else {
            ++failed;
            std::cerr << "orvane2-cli: " << o.name << ": " << o.reason << "\n";
        }
    }
    return failed ? kExitFail : kExitOk;
}

int reportSlips(const ReportArgs &a, const ReportJob &job)
{
    const PayImage &img = *job.img;
    std::vector<int> targets;
    if (a.slot != 0) {
        if (!SlotInUse(img, a.slot))
            return fail(kExitUsage, "report slips: slot " + std::to_string(a.slot) +
                                        " holds no employee");
        targets.push_back(a.slot);
    } else {
        targets = reports::slipTargets(img);
    }
    if (targets.empty())
        return fail(kExitFail, "印刷対象者が選択されていません。");

    const int K = job.period;
    reports::SlipSource src{img, job.items, job.opt, job.year.get(), job.label, {}, job.memo};
    // The remembered date may be one the month does not have: checked as the window checks
    // the fields it fills from it.
    const SlipPayDate pd = defaultSlipPayDate(img, job.eraCode, job.eraYear);
    auto checked = checkPayDate(pd.eraCode, pd.eraYear == 0 ? "" : std::to_string(pd.eraYear),
                                pd.tukiText(), pd.hiText(), pd.gregorianYear);
    if (!checked)
        return fail(kExitFail, "report slips: " + checked.message());
    src.payDate = *checked;
    if (a.output == Output::Jpeg)
        return writeSlipImages(a.target, src, targets, K, pd.eraYear);
    const Document doc = reports::paySlipDocument(src, reports::slipSheets(targets, job.opt.FormType));

    const std::string title = (K > 12 ? "賞与明細書 " : "給与明細書 ") + src.label.title();
    if (Status s = render(doc, a, title); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

reports::LedgerSource ledgerSource(const ReportJob &job)
{
    reports::LedgerSource src{*job.year, job.opt, job.salaryItems, job.bonusItems, {}, nullptr};
    src.flags.add = job.daichoAdd;
    src.flags.del = job.daichoDel;
    return src;
}

// The employees of a ledger run: one slot, or every employee of the period in list order
// (retired ones too: their year is still theirs).
Result<std::vector<reports::LedgerEmployee>> ledgerEmployees(const ReportArgs &a,
                                                              const ReportJob &job)
{
    const PayImage &img = *job.img;
    std::vector<int> picked;
    if (a.slot != 0) {
        if (!SlotInUse(img, a.slot))
            return Status::error("slot " + std::to_string(a.slot) + " holds no employee in period " +
                                 std::to_string(job.period));
        picked.push_back(a.slot);
    } else {
        picked = reports::defaultListOrder(img);
    }
    if (picked.empty())
        return Status::error("印刷対象者が選択されていません。");
    std::vector<reports::LedgerEmployee> out;
    for (int slot : picked)
        out.push_back({slot, std::string(img.Syain[slot].UniqueKey.view()),
                       reports::validText(trim(img.Syain[slot].Simei.view()))});
    return out;
}

int reportLedger(const ReportArgs &a, const ReportJob &job)
{
    auto employees = ledgerEmployees(a, job);
    if (!employees)
        return fail(kExitUsage, "report ledger: " + employees.message());
    const reports::LedgerSource src = ledgerSource(job);
    if (a.output == Output::Csv || a.output == Output::Xlsx) {
        auto written = reports::writeLedgerFiles(
            src, *employees, a.target,
            a.output == Output::Xlsx ? reports::TableFormat::Xlsx : reports::TableFormat::Csv);
        if (!written)
            return fail(kExitFail, written.message());
        for (const std::string &f : written->files)
            std::cout << "written: " << f << "\n";
        return kExitOk;
    }
    std::vector<reports::LedgerTable> tables;
    std::vector<reports::WageLedgerSheet> sheets;
    tables.reserve(employees->size());
    for (const reports::LedgerEmployee &e : *employees)
        tables.push_back(reports::buildLedger(src, e.uniqueKey));
    for (std::size_t i = 0; i < tables.size(); ++i)
        sheets.push_back({tables[i], job.img->Syain[(*employees)[i].slot].Simei.str()});
    const reports::WageLedgerHeader header{job.opt, job.eraCode, job.eraYear,
                                           job.img->Kihon.Syamei.str(), a.today};
    const Document doc = reports::wageLedgerDocument(header, sheets);
    if (Status s = render(doc, a, "社員別給与台帳 " + job.label.eraName() +
                                      std::to_string(job.eraYear) + "年");
        !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

// Writes a table's file (CSV or a workbook of one sheet) and names it.
int writeTableFile(const ReportArgs &a, const Result<std::string> &csv,
                   const reports::WorkbookSheet &sheet, int timeStyle)
{
    Status s = Status::ok();
    if (a.output == Output::Csv)
        s = csv ? writeOutputFile(a.target, *csv) : csv.status();
    else
        s = reports::writeWorkbook(a.target, {sheet}, timeStyle);
    if (!s)
        return fail(kExitFail, s.message());
    std::cout << "written: " << a.target << "\n";
    return kExitOk;
}

int reportMonthly(const ReportArgs &a, const ReportJob &job)
{
    const bool files = a.output == Output::Csv || a.output == Output::Xlsx;
    const bool oldLayout = job.opt.OldIchiran && a.method == 0;
    if (files && oldLayout)
        return fail(kExitUsage, "report monthly: the older list layout (OldIchiran) has no file "
                                "output; give --method 1 or 2, or print it");
    reports::MonthlySource src{*job.img,
                               job.opt,
                               job.items,
                               reports::LedgerFlags{job.daichoAdd, job.daichoDel},
                               static_cast<reports::MonthlyMethod>(a.method),
                               oldLayout,
                               job.eraCode,
                               job.eraYear};
    const reports::MonthlyTable table =
        reports::buildMonthlyList(src, reports::defaultListOrder(*job.img));
    if (files) {
        const std::string stem = std::filesystem::path(a.target).stem().string();
        return writeTableFile(a, reports::monthlyListCsv(table),
                              reports::monthlyListSheet(table, stem), job.opt.TimeStyle);
    }
    if (table.activeCount == 0)
        return fail(kExitFail, "印刷対象者が選択されていません。");
    const Document doc = reports::monthlyListDocument(table, job.opt, printDateText(a.today));
    if (Status s = render(doc, a, job.label.title() + " 一覧"); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

int reportGrandTotal(const ReportArgs &a, const ReportJob &job)
{
    const reports::GrandTotalSource src{*job.year, job.opt, job.salaryItems, job.bonusItems,
                                        reports::LedgerFlags{job.daichoAdd, job.daichoDel}};
    const reports::LedgerTable table = reports::buildGrandTotal(src);
    return writeTableFile(a, reports::grandTotalCsv(table),
                          reports::grandTotalSheet(
                              table, reports::grandTotalSheetName(job.eraCode, job.eraYear)),
                          job.opt.TimeStyle);
}

int reportEmployees(const ReportArgs &a, const ReportJob &job)
{
    const reports::EmployeeList list =
        reports::buildEmployeeList(*job.img, job.opt, reports::defaultListOrder(*job.img));
    const reports::EmployeeListHeader header{job.opt, job.img->Kihon.Syamei.str(), a.today};
    const Document doc = reports::employeeListDocument(header, list);
    if (Status s = render(doc, a, "社員情報一覧表"); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

int reportDenomination(const ReportArgs &a, const ReportJob &job)
{
    const reports::DenominationTable table = reports::buildDenominationTable(
        *job.img, job.items, reports::denominationOrder(), job.opt.Use2kSatu);
    const Document doc = reports::denominationDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), table);
    if (Status s = render(doc, a, "給与/賞与支払金種表 " + job.label.title()); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    if (table.leftOut > 0)
        std::cerr << "orvane2-cli: " << reports::denominationLeftOutNote(table.leftOut) << "\n";
    return kExitOk;
}

int reportResidentTax(const ReportArgs &a, const ReportJob &job)
{
    auto list = reports::buildResidentTaxList(*job.img);
    if (!list)
        return fail(kExitUsage, "report residenttax: " + list.message());
    const Document doc = reports::residentTaxDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), *list);
    if (Status s = render(doc, a, "納税市町村別住民税 " + job.label.title()); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

int reportTransfer(const Context &ctx, const ReportArgs &a, const ReportJob &job)
{
    auto t = openTransferJob(ctx, job);
    if (!t)
        return fail(kExitFail, "report transfer: " + t.message());
    reports::TransferList list = reports::buildTransferList(t->table);
    // The date the transfer command takes by default, and why when it is not the pay date.
    if (auto when = runTransferDate(ctx, job, std::nullopt); when)
        list.transferDate = when->note.empty() ? "振込指定日 " + formatDate(when->date) : when->note;
    else
        std::cerr << "orvane2-cli: warning: " << when.message() << "\n";
    if (a.output == Output::Csv || a.output == Output::Xlsx) {
        reports::WorkbookSheet sheet;
        sheet.name = reports::safeSheetName(std::filesystem::path(a.target).stem().string());
        sheet.rows = reports::transferListRows(list);
        return writeTableFile(a, reports::csvBytes(reports::transferListCsv(list)), sheet,
                              job.opt.TimeStyle);
    }
    const Document doc = reports::transferListDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), list);
    if (Status s = render(doc, a, std::string(reports::kTransferListTitle) + " " + job.label.title());
        !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

int reportResidentPay(const Context &ctx, const ReportArgs &a, const ReportJob &job)
{
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, db.message());
    int levyYear = reports::residentLevyYear(a.year, job.period);
    // 納期の特例: every saved salary run paid in the half year (June–November or December–May)
    // whose pay month the period's pay falls in, paid by 10 December or 10 June.
    std::vector<std::unique_ptr<PayImage>> halfYear;
    std::vector<const PayImage *> runs{job.img.get()};
    std::string months, due;
    if (a.special) {
        const auto pm = periodMonthsOf(*job.img, a.year);
        if (!pm || job.img->isBonus())
            return fail(kExitUsage, "report residentpay --special: give a salary period");
        levyYear = residenttax::levyYearOfPay(pm->pay);
        const bool first = pm->pay.month >= 6 && pm->pay.month <= 11;
        const YearMonth from = first ? YearMonth{levyYear, 6} : YearMonth{levyYear, 12};
        const YearMonth to = first ? YearMonth{levyYear, 11} : YearMonth{levyYear + 1, 5};
        runs.clear();
        for (int fileYear = from.year - 1; fileYear <= to.year; ++fileYear) {
            const std::string path = yearFilePath(ctx, fileYear);
            if (!fileExists(path))
                continue;
            for (int k = 1; k <= 12; ++k) {
                auto img = std::make_unique<PayImage>();
                if (!OpenPeriod(path, k, *img) || !img->Head.Sakusei[k - 1])
                    continue;
                const auto m = periodMonthsOf(*img, fileYear);
                if (!m || m->pay < from || to < m->pay)
                    continue;
                runs.push_back(img.get());
                halfYear.push_back(std::move(img));
            }
        }
        auto text = readWholeFile(ctx.progDir + "/tables/" + kHolidayFile);
        if (!text)
            return fail(kExitFail, "report residentpay: " + text.message());
        auto cal = HolidayCalendar::parse(*text, kHolidayFile);
        if (!cal)
            return fail(kExitFail, "report residentpay: " + cal.message());
        auto d = residenttax::paymentDue(to, true, *cal);
        if (!d)
            return fail(kExitFail, "report residentpay: " + d.message());
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d->year, d->month, d->day);
        due = buf;
        months = formatYearMonth(from) + "～" + formatYearMonth(to);
    }
    std::map<std::string, std::string> codeOf;
    for (const PayImage *run : runs)
        for (int slot = 1; slot <= kSlots; ++slot) {
            if (!SlotInUse(*run, slot))
                continue;
            const std::string key(trimView(run->Syain[slot].UniqueKey.view()));
            if (codeOf.count(key))
                continue;
            auto y = (*db)->employeeYear(key, levyYear);
            if (!y)
                return fail(kExitFail, y.message());
            if (*y && (*y)->Municipality)
                codeOf[key] = *(*y)->Municipality;
        }
    auto ms = (*db)->municipalities();
    if (!ms)
        return fail(kExitFail, ms.message());
    std::map<std::string, reports::MunicipalityInfo> municipalities;
    for (const companydb::Municipality &m : *ms)
        municipalities[m.Code] = {m.Name, m.Designation.value_or("")};
    // The 退職金 paid in the list's pay months (the run's month, or the half year of the 納期の
    // 特例): their resident tax goes to the municipality of the 1 January address of the year of
    // payment (the payment's own code, else that levying year's).
    std::vector<reports::RetirementResidentTax> retirements;
    if (!job.img->isBonus()) {
        YearMonth first = salaryPeriodMonths(a.year, job.period, job.img->Kihon.SikyuKbn).pay;
        YearMonth last = first;
        if (a.special) {
            const bool june = first.month >= 6 && first.month <= 11;
            first = june ? YearMonth{levyYear, 6} : YearMonth{levyYear, 12};
            last = june ? YearMonth{levyYear, 11} : YearMonth{levyYear + 1, 5};
        }
        for (int year = first.year; year <= last.year; ++year) {
            auto stored = companydb::retirements(**db, year);
            if (!stored)
                return fail(kExitFail, "report residentpay: " + stored.message());
            for (const companydb::RetirementPayment &p : *stored) {
                const std::optional<Date> paidOn = retirement::parseIsoDate(p.PaidOn);
                const YearMonth paid = paidOn ? YearMonth{paidOn->year, paidOn->month} : YearMonth{};
                if (!paidOn || paid < first || last < paid)
                    continue;
                reports::RetirementResidentTax r{p.UniqueKey, p.Municipality.value_or(""), "",
                                                 p.MunicipalTax, p.PrefecturalTax};
                if (r.code.empty()) {
                    auto y = (*db)->employeeYear(p.UniqueKey, paidOn->year);
                    if (!y)
                        return fail(kExitFail, y.message());
                    if (*y && (*y)->Municipality)
                        r.code = *(*y)->Municipality;
                }
                for (const PayImage *run : runs)
                    for (int slot = 1; slot <= kSlots && r.place.empty(); ++slot)
                        if (trimView(run->Syain[slot].UniqueKey.view()) == p.UniqueKey)
                            r.place = sjisToUtf8(trimView(run->Syain[slot].Chouson.view()));
                if (!p.Confirmed)
                    std::cerr << "orvane2-cli: " << p.UniqueKey << ": 未確認の退職金があります（"
                              << p.PaidOn << "）。\n";
                retirements.push_back(std::move(r));
            }
        }
    }
    auto list = reports::buildResidentPaymentList(runs, levyYear, codeOf, municipalities,
                                                  retirements);
    if (!list)
        return fail(kExitUsage, "report residentpay: " + list.message());
    list->months = months;
    list->due = due;
    if (a.output == Output::Csv || a.output == Output::Xlsx) {
        reports::WorkbookSheet sheet;
        sheet.name = reports::safeSheetName(std::filesystem::path(a.target).stem().string());
        sheet.rows = reports::residentPaymentRows(*list);
        std::string csv;
        for (const auto &row : sheet.rows) {
            for (std::size_t k = 0; k < row.size(); ++k)
                csv += (k ? "," : "") + reports::csvCell(row[k]);
            csv += "\r\n";
        }
        return writeTableFile(a, reports::csvBytes(csv), sheet, job.opt.TimeStyle);
    }
    const Document doc = reports::residentPaymentDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), *list);
    if (Status s = render(doc, a, std::string(reports::kResidentPaymentTitle) + " " +
                                      job.label.title());
        !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

// The year-end reports: the year's adjustment of every employee as `yearend calc` computes it.
int reportYearEnd(const Context &ctx, const ReportArgs &a)
{
    const std::string command = std::string("report ") + a.kind->name;
    YearEndInputs in;
    if (int rc = in.load(ctx, a.year, command, false); rc != kExitOk)
        return rc;
    auto book = in.compute({}, false);
    if (!book)
        return fail(kExitFail, command + ": " + book.message());
    for (const std::string &w : book->figures.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    const std::string ini = corpIni(ctx);
    const TOption opt = LoadOptions(ini, !findWithholdingFile(dataDir(ctx)).empty());
    std::string company;
    if (const PayImage *img = in.files->current ? in.files->current->period(1) : nullptr)
        company = reports::validText(img->Kihon.Syamei.view());
    const reports::ListHeading heading{"[" + reports::yearTitle(a.year) + "]", company,
                                       printDateText(a.today)};
    const bool files = a.output == Output::Csv || a.output == Output::Xlsx;
    const std::string stem = std::filesystem::path(a.target).stem().string();

    if (a.kind->kind == Kind::YearEnd) {
        const reports::YearEndList list = reports::buildYearEndList(*book);
        if (files)
            return writeTableFile(a, reports::yearEndListCsv(list),
                                  reports::yearEndListSheet(list, reports::safeSheetName(stem)),
                                  opt.TimeStyle);
        const Document doc = reports::yearEndListDocument(opt, heading, list);
        if (Status s = render(doc, a, "年末調整一覧 " + reports::yearTitle(a.year)); !s)
            return fail(kExitFail, s.message());
        reportPages(doc, a);
        return kExitOk;
    }

    std::vector<reports::WithholdingBook> books;
    for (const yearend::EmployeeYearEnd &e : book->employees)
        if (a.slot == 0 || e.figures.slot == a.slot)
            books.push_back(reports::buildWithholdingBook(*book, e));
    if (books.empty())
        return fail(a.slot ? kExitUsage : kExitFail,
                    a.slot ? command + ": slot " + std::to_string(a.slot) +
                                 " holds no employee paid in " + std::to_string(a.year)
                           : std::string("印刷対象者が選択されていません。"));
    if (files) {
        if (a.output == Output::Csv)
            return writeTableFile(a, reports::withholdingBookCsv(books), {}, opt.TimeStyle);
        std::vector<reports::WorkbookSheet> sheets;
        reports::UniqueNames names;
        for (const reports::WithholdingBook &b : books)
            sheets.push_back(reports::withholdingBookSheet(
                b, names.sheet(std::to_string(b.slot) + " " + b.name)));
        if (Status s = reports::writeWorkbook(a.target, sheets, opt.TimeStyle); !s)
            return fail(kExitFail, s.message());
        std::cout << "written: " << a.target << "\n";
        return kExitOk;
    }
    const Document doc = reports::withholdingBookDocument(opt, heading, books);
    if (Status s = render(doc, a, "源泉徴収簿 " + reports::yearTitle(a.year)); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

// The labour-insurance return of an insurance year: the 賃金集計表 and the return's figures.
int reportLabourInsurance(const Context &ctx, const ReportArgs &a)
{
    auto book = loadLabourBook({dataDir(ctx), ctx.progDir, corpIni(ctx)}, a.year);
    if (!book)
        return fail(kExitFail, "report labourinsurance: " + book.message());
    for (const std::string &w : book->summary.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    const reports::LabourReport rep = labourReportOf(*book);
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    if (a.output == Output::Csv || a.output == Output::Xlsx)
        return writeTableFile(a, reports::labourInsuranceCsv(rep),
                              reports::labourInsuranceSheet(
                                  rep, reports::safeSheetName(std::filesystem::path(a.target).stem().string())),
                              opt.TimeStyle);
    const reports::ListHeading heading{"[" + labour::fiscalText(a.year) + "]", book->company,
                                       printDateText(a.today)};
    ReportArgs out = a;
    out.company = book->company;
    const Document doc = reports::labourInsuranceDocument(opt, heading, rep);
    if (Status s = render(doc, out, "労働保険 年度更新 " + labour::fiscalText(a.year)); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, out);
    return kExitOk;
}

// The papers of the year's slips: the employees' 源泉徴収票, each municipality's 個人別明細書 and
// 総括表, and the 合計表 figures.
int reportTaxPapers(const Context &ctx, const ReportArgs &a)
{
    const std::string command = std::string("report ") + a.kind->name;
    YearEndInputs in;
    if (int rc = in.load(ctx, a.year, command, false); rc != kExitOk)
        return rc;
    auto slips = slipsOf(in, {});
    if (!slips)
        return fail(kExitFail, command + ": " + slips.message());
    auto payer = slipPayerOf(in);
    if (!payer)
        return fail(kExitFail, command + ": " + payer.message());
    if (!payer->houNoWarning.empty())
        std::cerr << "orvane2-cli: " << payer->houNoWarning << "\n";
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    ReportArgs out = a;
    out.company = payer->name;
    const std::string yearText = reports::yearTitle(a.year);

    if (a.kind->kind == Kind::TaxSlip) {
        std::vector<yearend::Slip> chosen;
        for (const yearend::Slip &s : *slips)
            if ((a.slot == 0 && a.key.empty()) || s.slot == a.slot || (!a.key.empty() && s.UniqueKey == a.key))
                chosen.push_back(s);
        if (chosen.empty())
            return fail(a.slot || !a.key.empty() ? kExitUsage : kExitFail,
                        a.slot ? command + ": slot " + std::to_string(a.slot) +
                                     " holds no employee paid in " + std::to_string(a.year)
                        : !a.key.empty() ? command + ": no employee with UniqueKey '" + a.key +
                                               "' was paid in " + std::to_string(a.year)
                                         : std::string("印刷対象者が選択されていません。"));
        const Document doc = reports::taxSlipDocument(opt, a.year, chosen, *payer,
                                                      reports::SlipCopy::Employee);
        if (Status s = render(doc, out, yearText + " 給与所得の源泉徴収票"); !s)
            return fail(kExitFail, s.message());
        reportPages(doc, out);
        return kExitOk;
    }

    auto counted = in.ws->totals(*slips);
    if (!counted)
        return fail(kExitFail, command + ": " + counted.message());
    const yearend::SlipTotals &totals = *counted;
    const std::string efile = yearend::eFilingNotice(totals, *in.rules);

    if (a.kind->kind == Kind::TaxTotals) {
        for (const std::string &w : totals.warnings)
            std::cerr << "orvane2-cli: " << w << "\n";
        const Document doc =
            reports::taxTotalsDocument(opt, a.year, reports::totalsSheet(totals, efile), *payer);
        if (Status s = render(doc, out, yearText + " 給与所得の源泉徴収票合計表"); !s)
            return fail(kExitFail, s.message());
        reportPages(doc, out);
        return kExitOk;
    }

    // 給与支払報告書: each municipality's 個人別明細書, then its 総括表.
    const reports::MunicipalPapers papers = reports::groupMunicipal(*slips, totals, {}, a.city, efile);
    const auto &byCity = papers.byCity;
    const auto &sheets = papers.sheets;
    for (const reports::SummarySheet &sheet : sheets)
        if (!sheet.city.designation)
            std::cerr << "orvane2-cli: " << yearend::missingDesignationWarning(sheet.city) << "\n";
    if (a.city.empty())
        for (const std::string &w : totals.warnings)
            if (w.find("指定番号") == std::string::npos)
                std::cerr << "orvane2-cli: " << w << "\n";
    if (sheets.empty())
        return fail(kExitFail, a.city.empty()
                                   ? command + ": no employee has the municipality of 1 January "
                                               "entered (yearend payees)"
                                   : command + ": no employee lives in " + a.city +
                                         " on 1 January");
    for (const std::vector<yearend::Slip> &own : byCity)
        if (Status agree = yearend::checkMyNumbersAgree(own); !agree)
            return fail(kExitFail, command + ": " + agree.message());
    const Document doc = reports::municipalDocument(opt, a.year, byCity, sheets, *payer);
    if (Status s = render(doc, out, yearText + " 給与支払報告書"); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, out);
    return kExitOk;
}

} // namespace

int cmdReport(const Context &ctx)
{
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
