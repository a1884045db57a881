#pragma once

// The wage ledger of one employee as a table: one line per row of the ledger (attendance, pay
// date, pay, deductions, totals, other items, net) and one cell per pay period 1..15 plus the
// year total. The printed sheet, the CSV file and the workbook are all views of this table.

#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/records.h"
#include "core/report/yearsnapshot.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::reports {

enum class CellKind {
    Empty,      // nothing to show (period not created, bonus attendance, blank pay date)
    Amount,     // yen, `amount`
    Attendance, // days, counts or hours, `value`; `text` is its display form
    PayDate,    // remembered pay date, `text` " %2d/%2d"
    Text,       // labels and headings, `text`
};

struct LedgerCell {
    CellKind kind = CellKind::Empty;
    std::int64_t amount = 0;
    double value = 0;   // attendance: days or decimal hours
    bool hours = false; // attendance shown as a time (FmtJikan)
    std::string text;   // UTF-8

    static LedgerCell ofAmount(std::int64_t v);
    // `hours`: a time item (IsJikanItem); formatted FmtJikan(timeStyle) or "%6.2f".
    static LedgerCell ofAttendance(double v, bool hours, int timeStyle);
    static LedgerCell ofText(std::string t, CellKind kind = CellKind::Text);
};

enum class LedgerSection {
    Attendance,
    PayDate,
    Pay,
    PayTotal,
    Deduction,
    DeductionTotal,
    Other,
    Net
};

constexpr int kLedgerColumns = 16;   // periods 1..15, then the year total
constexpr int kPayDateLine = 17;     // lines 1..16 attendance, 17 the pay date
constexpr int kFirstAmountLine = 18; // lines 18..59 amounts, 59 the net
constexpr int kSettlementLine = 47;  // 年調過不足, the year-end settlement
constexpr int kDeductionTotalLine = 54; // 控除項目合計
constexpr int kSanteiTotalLine = 55;    // 社保算定合計
constexpr int kNetLine = 59;

struct LedgerLine {
    int number = 0;    // file line number (1..59, see docs/formats/ledger_csv.md)
    std::string label; // UTF-8, the user's name for user-named items
    LedgerSection section = LedgerSection::Pay;
    bool bold = false;    // pay total, deduction totals, net
    bool written = false; // selected by DaichoAdd / DaichoDel
    bool hasTotal = true; // 有休残日数 and 支給月日 have no year-total cell
    // Written only when one of its amounts is not 0 (年調過不足: only runs that settle the
    // year-end adjustment have it).
    bool onlyWhenUsed = false;
    std::array<LedgerCell, kLedgerColumns> cells;
};

// Row selection. Flags read from the settings strings: character i is flag i + 1, "1" is on,
// anything else and characters missing from a short string are off.
struct LedgerFlags {
    std::array<bool, 17> add{}; // attendance rows 1..16, pay date 17
    std::array<bool, 15> del{}; // FixTeate, VarTeate, FixKoujo, VarKoujo, Sonota (3 each)
    static LedgerFlags fromStrings(std::string_view daichoAdd, std::string_view daichoDel);
};

struct LedgerSource {
    const YearSnapshot &year;
    const TOption &opt;
    // The slip item lists of salary and bonus runs: the net pay is the slip's
    // (SasihikiSikyu: only the other items in use for the employee's pay form count).
    const SlipItems &salaryItems;
    const SlipItems &bonusItems;
    LedgerFlags flags;
    // Header holding the remembered pay dates (PrnSikyuM/D); null: the snapshot's.
    const THeadRec *payDateHead = nullptr;
};

// Whether a line's cells hold an amount other than 0.
bool lineUsed(const std::array<LedgerCell, kLedgerColumns> &cells);

struct LedgerTable {
    // Column headings "１月給与" .. "12月給与", the bonus names, then "合計".
    std::array<std::string, kLedgerColumns> headings;
    std::vector<LedgerLine> lines; // every line in file order, written or not
    bool found = false;            // the employee is in at least one created period

    std::vector<const LedgerLine *> writtenLines() const;
    const LedgerLine *line(int number) const;
};

// The fifteen period headings and the total heading of the ledger and the grand total.
std::array<std::string, kLedgerColumns> ledgerHeadings(const TOption &opt);

// The year of the employee whose UniqueKey is `uniqueKey` (Shift-JIS bytes, compared after
// trimming blanks). Periods not created leave their column empty; in a created period where the
// employee has no slot the amounts are 0. Sums are 64-bit; attendance sums are those of the
// cells shown (salary periods), rounded to the minute (h:mm times) or the hundredth (days,
// counts, decimal hours) so that they format as the period cells do.
LedgerTable buildLedger(const LedgerSource &src, std::string_view uniqueKey);

// The lines of the ledger family (wage ledger, monthly list, grand total) without cells, in file
// order: number, label (the user's names for user-named items), section, bold, written (by the
// flags) and hasTotal.
std::vector<LedgerLine> ledgerLines(const TOption &opt, const LedgerFlags &flags);
// The value of amount line `number` (18..59) for one employee's period, in yen; `net` is the
// slip's net pay (SasihikiSikyu), which line 59 shows. 0 for other numbers.
std::int64_t ledgerAmount(int number, const TSikyuRec &pay, const TKoujoRec &deduction,
                          std::int64_t net);
// The value of attendance line `number` (1..16): days, counts or decimal hours. 0 otherwise.
double ledgerAttendance(int number, const TKintaiRec &attendance);

// The slot (1..90) of `uniqueKey` in `img`, 0 when none.
int slotByUniqueKey(const PayImage &img, std::string_view uniqueKey);

} // namespace orv::reports
