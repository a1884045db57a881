#pragma once

// The figures of the 所得税徴収高計算書 (給与所得・退職所得等) of a month, or of the half-year of
// the 納期の特例: for each row the 人員 (payments counted), 支給額 and 税額 from the saved runs by
// pay date and the saved 退職金 payments, the year-end adjustment's shortfalls and excesses, and
// the tax to pay. Shown on screen, printed and written as CSV from this one table.

#include "core/util/dates.h"
#include "core/yearend/yearfigures.h"
#include "reports/model/ledgertable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::reports
{

inline constexpr const char kWithholdingPayTitle[] = "所得税徴収高計算書";

struct WithholdingPayRow {
    std::string key; // "Salary", "Bonus", "Retirement", "Shortfall", "Excess"
    std::string
        label; // 俸給・給料等, 賞与, 退職手当等, 年末調整による不足税額, 年末調整による超過税額
    int people = 0;
    std::int64_t paid = 0; // 支給額 (課税支給額); 0 for the year-end rows
    std::int64_t tax = 0;
};

struct RetirementPaid {
    Date paidOn;
    std::int64_t amount = 0, incomeTax = 0;
};

struct WithholdingPay {
    int year = 0;
    int fromMonth = 0, toMonth = 0; // pay months, inclusive
    std::vector<WithholdingPayRow> rows;
    std::int64_t total = 0;            // 納付税額: the rows' tax, the excess subtracted
    std::vector<std::string> warnings; // runs of the months missing (never read as zero)
};

// The months `fromMonth`..`toMonth` of `year` from the year's figures (collectYear) and the 退職金
// payments of the year.
WithholdingPay buildWithholdingPay(const yearend::YearFigures &figures,
                                   const std::vector<RetirementPaid> &retirements, int year,
                                   int fromMonth, int toMonth);

// The CSV lines: 区分,人員,支給額,税額, one per row, then 納付税額.
std::vector<std::vector<LedgerCell>> withholdingPayRows(const WithholdingPay &w);

} // namespace orv::reports
