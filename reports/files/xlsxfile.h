#pragma once

// Workbooks (.xlsx) of the ledger-like tables. Cells are typed: amounts and attendance values
// are numbers (hours as time values "[h]:mm" with TimeStyle 1, else decimals "0.00"), labels,
// names, headings and pay dates are strings, never formulas. A line is one row however many
// cells it has.

#include "core/util/status.h"
#include "reports/model/ledgertable.h"
#include "reports/model/monthlylist.h"

#include <string>
#include <vector>

namespace orv::reports {

struct WorkbookSheet {
    std::string name;                          // made safe and unique by the caller (UniqueNames)
    std::vector<std::vector<LedgerCell>> rows; // row i, cell j: row i + 1, column j + 1
    std::vector<bool> boldRows;                // optional, per row
};

// The rows of the wage ledger as the CSV file has them: the heading line (an empty cell, the
// fifteen headings and "合計"), then each written line with its label first.
WorkbookSheet ledgerSheet(const LedgerTable &table, std::string name);

// The monthly list as its CSV file has it: the heading line (an empty cell, then each column's
// heading), then each written line with its label first. `name`: the chosen file name without
// its extension (made a valid sheet name, safeSheetName). The older layout has no file.
WorkbookSheet monthlyListSheet(const MonthlyTable &table, std::string name);

// The grand-total ledger as its CSV file has it; `name` from grandTotalSheetName (made a valid
// sheet name).
WorkbookSheet grandTotalSheet(const LedgerTable &table, std::string name);

// Writes the sheets to `path` as a whole (a temporary file beside it, then replaced, as every
// file of the program is written). Amounts are numbers shown "#,##0", hours numbers shown
// "[h]:mm" (timeStyle 1) or "0.00"; the first row and column stay in view. Each column is as
// wide as its longest text as shown. Errors name the file.
Status writeWorkbook(const std::string &path, const std::vector<WorkbookSheet> &sheets,
                     int timeStyle);

// Display width of UTF-8 text in spreadsheet column units: 2 for a wide (non-ASCII, non
// half-width kana) character, 1 otherwise.
double textWidth(const std::string &text);

} // namespace orv::reports
