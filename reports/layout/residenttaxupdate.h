#pragma once

// The list of the yearly resident-tax update, for checking the amounts typed against the
// municipalities' notices: one row per employee with the municipality, the amounts in force
// until May and the new 6月分, 7月分以降 and 年税額, then the totals. One table for the printed
// sheets (A4 landscape), the CSV file and the workbook.

#include "core/residenttax/residenttax.h"
#include "reports/layout/insurancelists.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::reports {

struct ResidentTaxUpdateRow {
    int slot = 0;
    std::string name;         // UTF-8
    std::string municipality; // "131016 千代田区", empty when not entered
    bool retired = false;
    std::optional<residenttax::YearAmounts> current, next;
};

// `year`: the levying year (June of `year` to May of the next).
InsuranceList residentTaxUpdateList(const std::vector<ResidentTaxUpdateRow> &rows, int year,
                                    const std::string &company);

} // namespace orv::reports
