#pragma once

// 住民税 特別徴収 through the levying year (June to the next May): the monthly amounts of the May
// notice, which pay deducts which amount, what a leaver's remainder becomes, and the due dates
// of the payment to each municipality. Pure functions; holidays come from the caller's calendar.

#include "core/util/dates.h"
#include "core/util/holidays.h"
#include "core/util/status.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orv::residenttax {

// One employee's amounts for a levying year, as the notice gives them.
struct YearAmounts {
    std::int64_t june = 0;    // 6月分
    std::int64_t monthly = 0; // 7月分以降 (July to May)
    std::int64_t annual() const { return june + 11 * monthly; }
};

// The split a municipality normally makes of 年税額: 7月分以降 is a twelfth cut to 100 yen, June
// takes the rest (all of it when a twelfth is under 100 yen). Only a check: the notice's figures
// are what is deducted.
YearAmounts splitAnnual(std::int64_t annual);

// A row of a notice as typed or imported: amounts not negative and, when the 年税額 is given,
// 6月分 + 11 × 7月分以降 equal to it. The message says what is wrong.
Status checkAmounts(const YearAmounts &a, std::optional<std::int64_t> annual);

// The levying year (the June it starts) the pay paid in `payMonth` deducts for.
int levyYearOfPay(const YearMonth &payMonth);
// The amount the pay paid in `payMonth` deducts (June's in June, else the monthly amount).
std::int64_t amountForPay(const YearAmounts &a, const YearMonth &payMonth);

// The due date of the payment of what was deducted in `deductionMonth`: the 10th of the next
// month, or with 納期の特例 10 December for June to November and 10 June for December to May;
// moved to the next business day. An error when the calendar does not cover the date.
Result<Date> paymentDue(const YearMonth &deductionMonth, bool special, const HolidayCalendar &cal);

// What the rules require for an employee leaving on `left`, whose last pay is paid in `lastPay`.
struct LeaverInput {
    YearAmounts amounts;                 // of the levying year the last pay deducts for
    Date left;
    YearMonth lastPay;
    std::optional<std::int64_t> netPay;  // the last pay's net before resident tax, if known
    bool requested = false;              // the employee asks for 一括徴収 (June to December)
};

enum class Collection {
    Nothing,    // nothing remains after the last pay
    Mandatory,  // left 1 January to 30 April: the rest is deducted from the last pay
    Requested,  // left another month and the employee asked for it
    Ordinary,   // the rest is left to 普通徴収
};

struct LeaverPlan {
    int levyYear = 0;
    std::int64_t annual = 0;
    std::int64_t deducted = 0;   // through the last pay's own amount
    std::int64_t remainder = 0;  // the months after the last pay through May
    YearMonth restFrom, restTo;  // those months (empty when nothing remains)
    Collection collection = Collection::Nothing;
    bool optional = false;       // the employee may still ask for 一括徴収 (June to December)
    std::int64_t lump = 0;       // deducted with the last pay
    std::int64_t ordinary = 0;   // left to 普通徴収
    std::int64_t lastPayTotal = 0; // the last pay's own amount + lump: its 納入 for this employee
    Date paymentDue;             // of that 納入
    Date notifyBy;               // the 異動届 (10th of the month after leaving)
    std::string reason;          // why, for the list and the 異動届
};
Result<LeaverPlan> leaverPlan(const LeaverInput &in, const HolidayCalendar &cal);

const char *collectionName(Collection c); // "Nothing", "Mandatory", "Requested", "Ordinary"

} // namespace orv::residenttax
