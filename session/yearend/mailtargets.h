#pragma once

// Whom the year's 源泉徴収票 are mailed to: each employee's address in the latest saved run of the
// year that holds them (by slot and unique key) and the consent date from the company database.

#include "reports/model/mailtarget.h"
#include "core/util/status.h"

#include <vector>

namespace orv {

class YearEndWorkspace;

// The targets of `slips` (the workspace year's).
Result<std::vector<reports::TaxSlipMailTarget>> taxSlipMailTargets(const YearEndWorkspace &ws,
                                                                   const std::vector<yearend::Slip> &slips);

} // namespace orv
