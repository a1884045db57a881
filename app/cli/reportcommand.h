#pragma once

// What the parts of the report command share: the report kinds, the parsed arguments, the
// page and file outputs, and each kind's report.

#include "app/cli/commands.h"
#include "app/cli/reportjob.h"
#include "reports/draw/document.h"
#include "reports/files/xlsxfile.h"

#include <string>

namespace orv::cli::reportcmd {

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

// Writes the pages to the output the arguments name; `title` is a PDF's title and a print job's.
Status render(const reports::Document &doc, const ReportArgs &a, const std::string &title);
// Prints the page count where it cannot mix with a document written to standard output.
void reportPages(const Document &doc, const ReportArgs &a);
// Writes a table's file (CSV or a workbook of one sheet) and names it.
int writeTableFile(const ReportArgs &a, const Result<std::string> &csv,
                   const reports::WorkbookSheet &sheet, int timeStyle);

// The reports of a period.
int reportSlips(const ReportArgs &a, const ReportJob &job);
int reportLedger(const ReportArgs &a, const ReportJob &job);
int reportMonthly(const ReportArgs &a, const ReportJob &job);
int reportGrandTotal(const ReportArgs &a, const ReportJob &job);
int reportEmployees(const ReportArgs &a, const ReportJob &job);
int reportDenomination(const ReportArgs &a, const ReportJob &job);
int reportResidentTax(const ReportArgs &a, const ReportJob &job);
int reportTransfer(const Context &ctx, const ReportArgs &a, const ReportJob &job);
// The 住民税 payment list of a run, or of the half year of the 納期の特例.
int reportResidentPay(const Context &ctx, const ReportArgs &a, const ReportJob &job);

// The reports of a year.

// The year-end reports: the year's adjustment of every employee as `yearend calc` computes it.
int reportYearEnd(const Context &ctx, const ReportArgs &a);
// The labour-insurance return of an insurance year: the 賃金集計表 and the return's figures.
int reportLabourInsurance(const Context &ctx, const ReportArgs &a);
// The papers of the year's slips: the employees' 源泉徴収票, each municipality's 個人別明細書 and
// 総括表, and the 合計表 figures.
int reportTaxPapers(const Context &ctx, const ReportArgs &a);

} // namespace orv::cli::reportcmd
