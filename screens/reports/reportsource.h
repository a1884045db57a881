#pragma once

// What the report window works from, without Qt: the report kinds and their targets and sheet
// counts, and the source that hands the report's pages to the printer, the preview and PDF files.

#include "core/report/paydate.h"
#include "core/report/runlabel.h"
#include "core/util/status.h"
#include "reports/draw/document.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv {

class Session;

// The report kind is the window's tag div 100; the selector (tag mod 100) is 99 for every
// checked employee or one slot (kinds 2 and 4), the period (kind 5), or 0.
enum class ReportKind {
    EmployeeList = 1,
    PaySlips = 2,
    Ledger = 4,
    MonthlyList = 5,
    GrandTotal = 6,
    Denomination = 7,
    ResidentTax = 8,
};
inline constexpr int kAllChecked = 99;

// The print method of the monthly list: every active employee, by class, by department.
enum class ListMethod { Normal = 0, ByClass = 1, ByDepartment = 2 };

// A report's targets and sheets as the window's information panel states them.
struct ReportCount {
    int kind = 0;
    int selector = 0;
    int pageCount = 0;
    int targetCount = 0;
    std::string info; // pnPrnInfo, UTF-8
    // The slots each sheet shows (two for two slips per sheet, the second 0 when empty); empty
    // for kinds that take a page number only.
    std::vector<std::array<int, 2>> sheets;
    // Every slot in use in the main list's order (retired ones too; the reports leave them out
    // where they must) and the monthly list's print method.
    std::vector<int> order;
    ListMethod method = ListMethod::Normal;
};

// Counts the report of `tag`. `checked`: the slots checked in the main list, in its display
// order; `listOrder`: every slot the main list shows, in that order (the monthly list).
ReportCount countReport(const Session &s, int tag, const std::vector<int> &checked,
                        const std::vector<int> &listOrder, ListMethod method = ListMethod::Normal);

// Whether the pages of a kind can be drawn yet; the window offers print, preview and PDF only
// for those.
bool reportLayoutAvailable(int kind);

// What a pay slip prints beside the run: the memo lines and the checked pay date.
struct SlipPrintTexts {
    std::vector<std::string> memo;
    SlipPayDate payDate;
};

// The pages of one report. Made when a print, preview or PDF output starts; a source that
// cannot read what it needs says so through status() and makes no page.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual Status status() const { return Status::ok(); }
    virtual int pageCount() const = 0;
    // Page p (1-based) as a document of one page.
    virtual reports::Document page(int p) const = 0;
    // Every page in one document (printing and PDF).
    virtual reports::Document all() const;
    // The pages go onto the pre-printed slip form (the preview shows its rules behind them).
    virtual bool formPaper() const { return false; }
};

// The label of the period in memory (the one title of the run).
RunLabel runLabelOf(const Session &s);

// The spreadsheet output of the ledger (kind 4), the monthly list (5) and the grand total (6).
// The name proposed for the file, without folder and extension: "給与台帳", "総合計台帳", or the
// run of the monthly list ("令和8年･4月分給与一覧").
std::string tableFileStem(const Session &s, int kind);
// Whether the kind writes files now (the older monthly list layout has none).
bool tableOutputAvailable(const Session &s, int kind, ListMethod method);

struct TableOutputResult {
    std::vector<std::string> files; // written, in order
    bool stopped = false;           // the user declined to replace an employee's file
};
// Writes the kind's files to `path` (".xlsx": a workbook, else CSV; the ledger writes one CSV
// file per employee beside it). The ledgers are read from the saved yearly file, read once.
// `confirm` is asked before an existing employee file is replaced.
Result<TableOutputResult> writeTableOutput(const Session &s, const ReportCount &count,
                                           const std::vector<int> &listOrder, ListMethod method,
                                           const std::string &path,
                                           const std::function<bool(const std::string &)> &confirm);

// The source of a counted report; nullptr when its kind has no page layout yet.
std::unique_ptr<ReportSource> makeReportSource(const Session &s, const ReportCount &count,
                                               const SlipPrintTexts &texts);

// The source of a document drawn already (a list window's list).
std::unique_ptr<ReportSource> documentSource(reports::Document doc);

} // namespace orv
