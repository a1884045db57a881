#pragma once

// What a run takes from the company's leaves and resident-tax amounts: whether an employee's
// premiums of the period are exempt by a leave (keyed on the premium month), and the resident
// tax the period's pay deducts when the year's amounts are recorded.

#include "core/calc/trace.h"
#include "core/leave/leaveexemption.h"
#include "core/records/payimage.h"
#include "core/residenttax/residenttax.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv {

using LeavesByKey = std::map<std::string, std::vector<leave::Leave>, std::less<>>;
using ResidentTaxByKey = std::map<std::string, residenttax::YearAmounts, std::less<>>;

// The company data a run reads. residentTax holds the amounts of levyYear (the June–May year
// the period's pay deducts for); an employee without a row keeps the amounts of the record.
struct CompanyCalcData {
    LeavesByKey leaves;
    int levyYear = 0;
    ResidentTaxByKey residentTax;
};

struct PremiumExemption {
    YearMonth month;          // the premium month (a bonus: its pay month)
    leave::Exemption exemption;
    leave::Leave leave;       // the leave that grounds it
    // "2026-04分 育児休業等（月末を含む）: 育児休業等 2026-04-10〜2026-06-20"
    std::string text() const;
    // Fills a step of a premium the exemption makes 0.
    void explain(TraceStep &st) const;
};

// The months of the period of `img` in the yearly file of fileYear (0 when unknown); nullopt for
// a bonus whose pay month is not set or an unknown year.
std::optional<PeriodMonths> periodMonthsOf(const PayImage &img, int fileYear);

// The exemption of slot a's premiums in this period; nullopt when not exempt or no data.
std::optional<PremiumExemption> premiumExemption(const PayImage &img, int a, int fileYear,
                                                 const CompanyCalcData *data);

// The recorded resident-tax amounts that apply to slot a's pay of this salary period, with the
// pay month; nullopt when the year's amounts are not recorded for the employee.
struct ResidentTaxDue {
    YearMonth payMonth;
    residenttax::YearAmounts amounts;
    std::int64_t amount = 0;
};
std::optional<ResidentTaxDue> recordedResidentTax(const PayImage &img, int a, int fileYear,
                                                  const CompanyCalcData *data);

} // namespace orv
