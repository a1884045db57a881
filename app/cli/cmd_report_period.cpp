// report slips, ledger, monthly, grandtotal, employees, denomination, residenttax and
// transfer: the reports of one period.
#include "app/cli/reportcommand.h"

#include "app/cli/clicommon.h"
#include "app/cli/transferjob.h"
#include "core/report/paydate.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "reports/files/csvfile.h"
#include "reports/files/ledgerfiles.h"
#include "reports/files/safename.h"
#include "reports/layout/denomination.h"
#include "reports/layout/employeelist.h"
#include "reports/layout/monthlylist.h"
#include "reports/layout/payslips.h"
#include "reports/layout/residenttax.h"
#include "reports/layout/transferlist.h"
#include "reports/layout/wageledger.h"
#include "reports/model/denomination.h"
#include "reports/model/employeelist.h"
#include "reports/model/grandtotal.h"
#include "reports/model/ledgertable.h"
#include "reports/model/monthlylist.h"
#include "reports/model/payslip.h"
#include "reports/model/residenttax.h"
#include "reports/model/transferlist.h"
#include "reports/qt/slipmail.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

namespace orv::cli::reportcmd {

namespace {

// One image per employee, as mailed, in `dir` (made private when it is new).
int writeSlipImages(const std::string &dir, const reports::SlipSource &src,
                    const std::vector<int> &targets, int kikanNo, int eraYear)
{
    // An existing folder (EEXIST) is accepted and keeps its mode. Any other mkdir failure ends the
    // command before any image is drawn.
    if (::mkdir(dir.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return fail(kExitFail, "report slips: " + dir + ": the folder cannot be made");
    // Called before runSlipMail draws any image. renderPages in the retirement report command
    // likewise calls it before writing PDF or PNG files or printing.
    guiApplication();
    reports::SlipMailRun run;
    run.way = reports::SlipMailWay::SaveImages;
    run.folder = dir;
    // The run-wide part of each image's file name comes from the period number, the era year and
    // the two bonus names in the options. It is the same for every employee in the run.
    run.runPart = reports::slipFileRunPart(kikanNo, eraYear,
                                           {src.opt.SyoyoName, src.opt.TokuSyoyo});
    // A failed employee is reported on stderr and the loop goes on, so the others still get their
    // images. For example, with 10 targets and one failure, 9 files are written and the exit is
    // kExitFail.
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

// The source carries the year data, the options and both item tables. The add/delete ledger flags
// are copied from the job, and the remaining two members stay empty.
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
    // A nonzero slot must hold an employee in this period, or the run stops with an error. Slot 0
    // means every employee, in the order defaultListOrder gives.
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
    // Reached only when slot 0 was given and the period has no employees, since a single checked
    // slot always adds one entry.
    if (picked.empty())
        return Status::error("印刷対象者が選択されていません。");
    std::vector<reports::LedgerEmployee> out;
    // Each entry keeps the slot (used later to look up the name again), the employee's unique key
    // (used to build the ledger) and the trimmed name checked by validText.
    for (int slot : picked)
        out.push_back({slot, std::string(img.Syain[slot].UniqueKey.view()),
                       reports::validText(trim(img.Syain[slot].Simei.view()))});
    return out;
}

} // namespace

// Targets follow the same slot rule as the ledger, except that slot 0 uses slipTargets. A bad slot
// is a usage error, while an empty target list is a plain failure.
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

    // Periods above 12 are bonus runs; the document title below switches to the bonus heading on
    // this test.
    const int K = job.period;
    reports::SlipSource src{img, job.items, job.opt, job.year.get(), job.label, {}, job.memo};
    // The remembered date may be one the month does not have: checked as the window checks
    // the fields it fills from it.
    const SlipPayDate pd = defaultSlipPayDate(img, job.eraCode, job.eraYear);
    // An era year of 0 is passed as empty text, so checkPayDate sees an empty year field rather
    // than "0".
    auto checked = checkPayDate(pd.eraCode, pd.eraYear == 0 ? "" : std::to_string(pd.eraYear),
                                pd.tukiText(), pd.hiText(), pd.gregorianYear);
    if (!checked)
        return fail(kExitFail, "report slips: " + checked.message());
    // The checked date replaces the remembered one before either the JPEG or the page output uses
    // src.
    src.payDate = *checked;
    // JPEG output treats the target as a folder and returns here, so no page document is built.
    if (a.output == Output::Jpeg)
        return writeSlipImages(a.target, src, targets, K, pd.eraYear);
    // slipSheets lays the targets out on sheets according to the option's FormType.
    const Document doc = reports::paySlipDocument(src, reports::slipSheets(targets, job.opt.FormType));

    const std::string title = (K > 12 ? "賞与明細書 " : "給与明細書 ") + src.label.title();
    if (Status s = render(doc, a, title); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

int reportLedger(const ReportArgs &a, const ReportJob &job)
{
    // ledgerEmployees errors (a bad slot or no employees) are usage errors here.
    auto employees = ledgerEmployees(a, job);
    if (!employees)
        return fail(kExitUsage, "report ledger: " + employees.message());
    const reports::LedgerSource src = ledgerSource(job);
    // File output hands the whole employee list to writeLedgerFiles and prints every path it
    // reports. Nothing is printed as pages in this case.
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
    // One ledger table per employee, looked up by unique key, in the same order as employees.
    for (const reports::LedgerEmployee &e : *employees)
        tables.push_back(reports::buildLedger(src, e.uniqueKey));
    // All tables are complete before this loop pairs each one by index with the name held in that
    // employee's slot. That name is the raw field, not the trimmed text kept in LedgerEmployee.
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

int reportMonthly(const ReportArgs &a, const ReportJob &job)
{
    const bool files = a.output == Output::Csv || a.output == Output::Xlsx;
    // The older list layout applies only when the OldIchiran option is set and method 0 is chosen.
    // Methods 1 and 2 always use the current layout.
    const bool oldLayout = job.opt.OldIchiran && a.method == 0;
    if (files && oldLayout)
        return fail(kExitUsage, "report monthly: the older list layout (OldIchiran) has no file "
                                "output; give --method 1 or 2, or print it");
    // The method number is cast straight to MonthlyMethod; the value is not range-checked here.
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
        // The target's file name without folder or extension becomes the sheet name.
        const std::string stem = std::filesystem::path(a.target).stem().string();
        return writeTableFile(a, reports::monthlyListCsv(table),
                              reports::monthlyListSheet(table, stem), job.opt.TimeStyle);
    }
    // Only printing refuses an empty list. File output above is written even when no employee is
    // active.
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
    // The grand total has no printed form. The table always goes to writeTableFile, which gets
    // both the CSV text and an XLSX sheet named from the era and year.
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
    // Every employee in default list order is listed; there is no slot filter.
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
    // The note order comes from denominationOrder, and Use2kSatu decides whether 2000-yen notes
    // are counted.
    const reports::DenominationTable table = reports::buildDenominationTable(
        *job.img, job.items, reports::denominationOrder(), job.opt.Use2kSatu);
    const Document doc = reports::denominationDocument(
        job.opt, reports::listHeading(*job.img, job.label, a.today), table);
    if (Status s = render(doc, a, "給与/賞与支払金種表 " + job.label.title()); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    // Employees left out of the table are only reported on stderr after the pages are out; the
    // exit stays kExitOk.
    if (table.leftOut > 0)
        std::cerr << "orvane2-cli: " << reports::denominationLeftOutNote(table.leftOut) << "\n";
    return kExitOk;
}

int reportResidentTax(const ReportArgs &a, const ReportJob &job)
{
    // A list that cannot be built (for example from bad data in the period) is reported as a usage
    // error.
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
        // safeSheetName cleans the target's stem so it can be used as a worksheet name.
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

} // namespace orv::cli::reportcmd
