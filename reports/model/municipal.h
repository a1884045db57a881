#pragma once

// The year's papers grouped as the offices receive them: each municipality's 個人別明細書 with
// its 総括表 (the counts of the whole company, the leavers among its own), and the 合計表 sheet.
// The desktop and orvane2-cli print the same grouping.

#include "core/yearend/slip.h"
#include "reports/layout/taxslip.h"

#include <set>
#include <string>
#include <vector>

namespace orv::reports {

struct MunicipalPapers {
    std::vector<std::vector<yearend::Slip>> byCity; // the statements, by municipality
    std::vector<SummarySheet> sheets;               // its 総括表, same order
};

// The municipalities of `totals` in order, each with its slips. `chosen` (indices of `slips`)
// keeps only those statements and the municipalities holding one; empty keeps all. `city` keeps
// only that municipality ("" all). A municipality without 指定番号 carries the warning on its
// sheet, and every sheet the e-filing notice `efile` when there is one.
MunicipalPapers groupMunicipal(const std::vector<yearend::Slip> &slips,
                               const yearend::SlipTotals &totals, const std::set<int> &chosen,
                               const std::string &city, const std::string &efile);

// The 合計表 sheet: the totals with the notes every copy prints.
TotalsSheet totalsSheet(const yearend::SlipTotals &totals, const std::string &efile);

} // namespace orv::reports
