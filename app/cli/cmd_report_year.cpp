// report yearend, withholdingbook, taxslip, municipal, taxtotals and labourinsurance: the
// reports of a year.
#include "app/cli/reportcommand.h"

#include "app/cli/clicommon.h"
#include "app/cli/yearendcommon.h"
#include "core/calc/premiums.h"
#include "reports/files/safename.h"
#include "reports/layout/labourinsurance.h"
#include "reports/layout/taxslip.h"
#include "reports/layout/yearend.h"
#include "reports/model/municipal.h"
#include "reports/model/payslip.h"
#include "reports/model/yearend.h"
#include "session/labourreport.h"
#include "settings/companydb/companydb.h"
#include "core/yearend/slipnotes.h"
#include "settings/options.h"
#include "session/withholdingfile.h"

#include <filesystem>
#include <iostream>

namespace orv::cli::reportcmd {

// The year-end reports: the year's adjustment of every employee as `yearend calc` computes it.
int reportYearEnd(const Context &ctx, const ReportArgs &a)
{
    // Each failure message below starts with this prefix, for example "report withholdingbook: ".
    const std::string command = std::string("report ") + a.kind->name;
    YearEndInputs in;
    // A nonzero exit code from loading the year's inputs is returned unchanged, and no further
    // message is printed here.
    if (int rc = in.load(ctx, a.year, command, false); rc != kExitOk)
        return rc;
    // The whole year's adjustment is computed once, and every kind this function handles reads it.
    // A failed computation ends the command before any output.
    auto book = in.compute({}, false);
    if (!book)
        return fail(kExitFail, command + ": " + book.message());
    // Warnings go to standard error with the program prefix and never stop the report.
    for (const std::string &w : book->figures.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    const std::string ini = corpIni(ctx);
    // The second argument tells LoadOptions whether a withholding file is found in the data
    // folder.
    const TOption opt = LoadOptions(ini, !findWithholdingFile(dataDir(ctx)).empty());
    std::string company;
    // The company name comes from period 1 of the current yearly file. When there is no current
    // file or no such period, the heading's company stays empty.
    if (const PayImage *img = in.files->current ? in.files->current->period(1) : nullptr)
        company = reports::validText(img->Kihon.Syamei.view());
    const reports::ListHeading heading{"[" + reports::yearTitle(a.year) + "]", company,
                                       printDateText(a.today)};
    // CSV and XLSX write a table file. Every other output renders a Document and then reports its
    // pages.
    const bool files = a.output == Output::Csv || a.output == Output::Xlsx;
    // The target's stem names the sheet after safeSheetName, so "out/2024.xlsx" gives "2024".
    const std::string stem = std::filesystem::path(a.target).stem().string();

    // Only the YearEnd kind returns from this block. Every other kind that reaches this function
    // goes on to the withholding books.
    if (a.kind->kind == Kind::YearEnd) {
        const reports::YearEndList list = reports::buildYearEndList(*book);
        // Both the CSV text and the sheet are built and handed to writeTableFile together with the
        // time style.
        if (files)
            return writeTableFile(a, reports::yearEndListCsv(list),
                                  reports::yearEndListSheet(list, reports::safeSheetName(stem)),
                                  opt.TimeStyle);
        const Document doc = reports::yearEndListDocument(opt, heading, list);
        if (Status s = render(doc, a, "年末調整一覧 " + reports::yearTitle(a.year)); !s)
            return fail(kExitFail, s.message());
        // Pages are reported only after render succeeded.
        reportPages(doc, a);
        return kExitOk;
    }

    std::vector<reports::WithholdingBook> books;
    // A slot of 0 selects every employee of the book. Otherwise it selects only the employee whose
    // figures carry that slot.
    for (const yearend::EmployeeYearEnd &e : book->employees)
        if (a.slot == 0 || e.figures.slot == a.slot)
            books.push_back(reports::buildWithholdingBook(*book, e));
    // An empty selection with a slot given is a usage error that names the slot and the year.
    // Without a slot, an empty book is a plain failure with the Japanese message.
    if (books.empty())
        return fail(a.slot ? kExitUsage : kExitFail,
                    a.slot ? command + ": slot " + std::to_string(a.slot) +
                                 " holds no employee paid in " + std::to_string(a.year)
                           : std::string("印刷対象者が選択されていません。"));
    if (files) {
        // CSV puts every selected book into one table. XLSX gives each employee a sheet of its
        // own.
        if (a.output == Output::Csv)
            return writeTableFile(a, reports::withholdingBookCsv(books), {}, opt.TimeStyle);
        std::vector<reports::WorkbookSheet> sheets;
        reports::UniqueNames names;
        // Each sheet is named from the slot and the employee's name, so slot 3 gives "3 " followed
        // by the name. One UniqueNames instance is shared across the whole loop.
        for (const reports::WithholdingBook &b : books)
            sheets.push_back(reports::withholdingBookSheet(
                b, names.sheet(std::to_string(b.slot) + " " + b.name)));
        if (Status s = reports::writeWorkbook(a.target, sheets, opt.TimeStyle); !s)
            return fail(kExitFail, s.message());
        // The workbook is written straight to the target, so "written:" is printed here rather
        // than by writeTableFile.
        std::cout << "written: " << a.target << "\n";
        return kExitOk;
    }
    // Print output is a single document that holds the book of every selected employee.
    const Document doc = reports::withholdingBookDocument(opt, heading, books);
    if (Status s = render(doc, a, "源泉徴収簿 " + reports::yearTitle(a.year)); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, a);
    return kExitOk;
}

// The labour-insurance return of an insurance year: the 賃金集計表 and the return's figures.
int reportLabourInsurance(const Context &ctx, const ReportArgs &a)
{
    // The labour book is read from the data folder, the program folder and the company ini for the
    // insurance year given as --year.
    auto book = loadLabourBook({dataDir(ctx), ctx.progDir, corpIni(ctx)}, a.year);
    if (!book)
        return fail(kExitFail, "report labourinsurance: " + book.message());
    for (const std::string &w : book->summary.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    // The report model is built once and feeds both the table files and the printed document.
    const reports::LabourReport rep = labourReportOf(*book);
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    // Table files return before the heading is built. Their sheet name is the target's stem after
    // safeSheetName.
    if (a.output == Output::Csv || a.output == Output::Xlsx)
        return writeTableFile(a, reports::labourInsuranceCsv(rep),
                              reports::labourInsuranceSheet(
                                  rep, reports::safeSheetName(std::filesystem::path(a.target).stem().string())),
                              opt.TimeStyle);
    // The heading shows the insurance year's own text from labour::fiscalText instead of the
    // calendar-year title.
    const reports::ListHeading heading{"[" + labour::fiscalText(a.year) + "]", book->company,
                                       printDateText(a.today)};
    // A copy of the arguments carries the book's company name into render and reportPages, because
    // the arguments themselves are const.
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
    // Slips and the payer are both needed by every kind here, and either failure ends the command
    // before anything is printed.
    auto slips = slipsOf(in, {});
    if (!slips)
        return fail(kExitFail, command + ": " + slips.message());
    auto payer = slipPayerOf(in);
    if (!payer)
        return fail(kExitFail, command + ": " + payer.message());
    // The payer's number warning is only printed and never stops the papers.
    if (!payer->houNoWarning.empty())
        std::cerr << "orvane2-cli: " << payer->houNoWarning << "\n";
    const TOption opt = LoadOptions(corpIni(ctx), !findWithholdingFile(dataDir(ctx)).empty());
    ReportArgs out = a;
    // The rendered papers carry the payer's name as the company.
    out.company = payer->name;
    const std::string yearText = reports::yearTitle(a.year);

    if (a.kind->kind == Kind::TaxSlip) {
        std::vector<yearend::Slip> chosen;
        // With neither a slot nor a key, every slip is chosen. Otherwise a slip is chosen when its
        // slot equals the slot given or its UniqueKey equals the key given, so giving both selects
        // the union.
        for (const yearend::Slip &s : *slips)
            if ((a.slot == 0 && a.key.empty()) || s.slot == a.slot || (!a.key.empty() && s.UniqueKey == a.key))
                chosen.push_back(s);
        // When a slot or key was given, an empty choice is a usage error. The message names the
        // slot when one was given, otherwise the key, and otherwise it is the Japanese "no one
        // selected" text.
        if (chosen.empty())
            return fail(a.slot || !a.key.empty() ? kExitUsage : kExitFail,
                        a.slot ? command + ": slot " + std::to_string(a.slot) +
                                     " holds no employee paid in " + std::to_string(a.year)
                        : !a.key.empty() ? command + ": no employee with UniqueKey '" + a.key +
                                               "' was paid in " + std::to_string(a.year)
                                         : std::string("印刷対象者が選択されていません。"));
        // The slips are laid out as the employee's copy.
        const Document doc = reports::taxSlipDocument(opt, a.year, chosen, *payer,
                                                      reports::SlipCopy::Employee);
        if (Status s = render(doc, out, yearText + " 給与所得の源泉徴収票"); !s)
            return fail(kExitFail, s.message());
        reportPages(doc, out);
        return kExitOk;
    }

    // Totals are counted only for the 合計表 and the municipal papers, after the slip kind has
    // already returned.
    auto counted = in.ws->totals(*slips);
    if (!counted)
        return fail(kExitFail, command + ": " + counted.message());
    const yearend::SlipTotals &totals = *counted;
    // The e-filing notice is derived once from the totals and the year's rules. Both the totals
    // sheet and the municipal grouping receive it.
    const std::string efile = yearend::eFilingNotice(totals, *in.rules);

    if (a.kind->kind == Kind::TaxTotals) {
        // The totals kind prints every totals warning without filtering.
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
    // A warning is printed for each summary sheet whose city lacks a designation number.
    for (const reports::SummarySheet &sheet : sheets)
        if (!sheet.city.designation)
            std::cerr << "orvane2-cli: " << yearend::missingDesignationWarning(sheet.city) << "\n";
    // With a city filter no totals warnings are printed. Without one, warnings mentioning 指定番号 are
    // left out, because the designation was already reported per sheet above.
    if (a.city.empty())
        for (const std::string &w : totals.warnings)
            if (w.find("指定番号") == std::string::npos)
                std::cerr << "orvane2-cli: " << w << "\n";
    // The failure message depends on the filter: with no city the message points to entering the
    // municipality, otherwise it names the city.
    if (sheets.empty())
        return fail(kExitFail, a.city.empty()
                                   ? command + ": no employee has the municipality of 1 January "
                                               "entered (yearend payees)"
                                   : command + ": no employee lives in " + a.city +
                                         " on 1 January");
    // Each city's slips are checked for agreeing My Numbers. The first disagreement stops the
    // command before anything is rendered.
    for (const std::vector<yearend::Slip> &own : byCity)
        if (Status agree = yearend::checkMyNumbersAgree(own); !agree)
            return fail(kExitFail, command + ": " + agree.message());
    const Document doc = reports::municipalDocument(opt, a.year, byCity, sheets, *payer);
    if (Status s = render(doc, out, yearText + " 給与支払報告書"); !s)
        return fail(kExitFail, s.message());
    reportPages(doc, out);
    return kExitOk;
}

} // namespace orv::cli::reportcmd
