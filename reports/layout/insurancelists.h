#pragma once

// The lists of the standard remuneration determinations (算定基礎一覧, 月額変更の候補, 賞与支払届の一覧):
// one table each, printed on A4 landscape sheets, or saved as CSV (CP932, CR LF) or a workbook.

#include "core/insurance/determination.h"
#include "core/util/dates.h"
#include "core/util/status.h"
#include "reports/draw/document.h"
#include "reports/files/xlsxfile.h"
#include "reports/model/ledgertable.h"

#include <string>
#include <vector>

namespace orv::reports {

struct InsuranceList {
    std::string title;   // UTF-8
    std::string subtitle; // the company and the base-days rule
    std::vector<std::string> headings;
    std::vector<double> widths; // column widths in millimetres on the printed sheet
    std::vector<std::vector<LedgerCell>> rows;
    // The column whose text wraps onto further lines of its row on the printed sheet, so that
    // a long remark stays in the list's font; -1: every text is fitted to its cell.
    int wrapColumn = -1;
};

InsuranceList santeiList(const std::vector<SanteiEntry> &list, int year, const std::string &subtitle);
InsuranceList getsuhenList(const std::vector<GetsuhenEntry> &list, int year, const std::string &subtitle);
InsuranceList bonusList(const std::vector<BonusEntry> &list, int year, int period,
                        const std::string &subtitle);

// The CSV file: the headings line, then one line per row; CP932 bytes.
Result<std::string> insuranceListCsv(const InsuranceList &list);
// The workbook sheet: headings, then the rows.
WorkbookSheet insuranceListSheet(const InsuranceList &list, std::string name);
// The printed list: title, subtitle, "Page n / m" and the print date on every sheet, the table
// in rows of 6 mm, as many sheets as it takes.
Document insuranceListDocument(const InsuranceList &list, const std::string &face, const Date &today);

} // namespace orv::reports
