#pragma once

// The cash denomination table of a run: for every active employee paid in cash, the notes and
// coins that make up the net pay, and the totals to fetch from the bank.

#include "core/options/slipitems.h"
#include "core/records/payimage.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::reports
{

// The denominations in column order, in yen; the 2,000-yen note is used only with Use2kSatu.
inline constexpr std::array<int, 10> kDenominationYen = {10000, 5000, 2000, 1000, 500,
                                                         100,   50,   10,   5,    1};
inline constexpr std::size_t kTwoThousandColumn = 2;
inline constexpr int kDenominationRowsPerSheet = 50;

using DenominationCounts = std::array<std::int64_t, kDenominationYen.size()>;

// The pieces of each denomination that make up `yen`, largest first (greedy); the 2,000-yen
// count stays 0 unless `use2kSatu`. An amount of 0 or less takes no pieces.
DenominationCounts splitDenominations(std::int64_t yen, bool use2kSatu);

struct DenominationRow {
    int slot = 0;
    std::string name;        // Simei, UTF-8
    std::int64_t netPay = 0; // the slip's net pay, above 0
    DenominationCounts counts{};
};

struct DenominationTable {
    bool use2kSatu = false;
    std::vector<DenominationRow> rows; // in the order given; net pay above 0 yen only
    DenominationCounts countTotals{};
    std::int64_t amountTotal = 0; // the net pay of the rows
    // Cash employees left out because nothing is paid to them in cash this run (net pay 0 or
    // less, e.g. no bonus): an envelope of zero rows is none to fill.
    int leftOut = 0;

    // Fifty rows per sheet; an empty table still has its one sheet with the totals.
    int pageCount() const;
};

// The table of the period in `img`: of the slots in `order` (slots not in use, retired
// employees, repeats and numbers outside 1..90 are passed over), those with Genkin set and a
// net pay above 0 yen; the others with Genkin set are counted in leftOut. The
// table lists them in slot order: denominationOrder() gives it. The net pay is SasihikiSikyu with the run's slip item lists `items`, so the
// envelope holds what the slip shows.
std::vector<int> denominationOrder();
DenominationTable buildDenominationTable(const PayImage &img, const SlipItems &items,
                                         const std::vector<int> &order, bool use2kSatu);

} // namespace orv::reports
