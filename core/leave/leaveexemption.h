#pragma once

// Social-insurance premiums exempt during 産前産後休業 and 育児休業等: which premium months and
// which bonuses a leave frees from health (with care and the child-support levy) and pension
// premiums, both shares. Employment insurance and withholding are never exempt. Pure functions
// of the leaves and the month; the caller keys the result on the premium month (the month the
// premium is for), not the month the pay is paid in.

#include "core/util/dates.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::leave {

enum class LeaveKind { Maternity, Childcare };

struct Leave {
    LeaveKind kind = LeaveKind::Childcare;
    Date from;                    // first day
    Date to;                      // last day (planned, or actual once it ended early)
    std::optional<Date> requested; // the employer's 申出; without it nothing is exempt
};

enum class ExemptRule {
    None,
    Maternity,       // 産休: the month lies from the first day's month to the month before the
                     // day after the last day
    MonthEnd,        // 育休: the spell covers the month's last day
    FourteenDays,    // 育休: spells that start and end within the month add up to 14 days or more
    MaternityBonus,  // a bonus paid in a month 産休 exempts
    ChildcareBonus,  // a bonus paid in a month whose end a spell of more than one month covers
};

struct Exemption {
    ExemptRule rule = ExemptRule::None;
    int leave = -1;       // index into the leaves of the one that grounds it
    int days = 0;         // FourteenDays: the days counted
    bool exempt() const { return rule != ExemptRule::None; }
};

// The rule's name as the working and the JSON show it: "産前産後休業", "育児休業等（月末を含む）",
// "育児休業等（同月内14日以上）", "産前産後休業（賞与）", "育児休業等（賞与・1か月超）"; empty for None.
std::string ruleName(ExemptRule rule);
// "Maternity" / "Childcare".
const char *kindName(LeaveKind kind);

// Whether the monthly premium of premium month `month` is exempt.
Exemption monthlyExemption(const std::vector<Leave> &leaves, const YearMonth &month);

// Whether the premium on a bonus paid in `payMonth` is exempt.
Exemption bonusExemption(const std::vector<Leave> &leaves, const YearMonth &payMonth);

// The last day of the month counted from `start` by calendar (民法143条): the day before the
// same day of the next month, or that month's last day when it has no such day; a start on the
// 1st ends on its own month's last day.
Date oneMonthEnd(const Date &start);

// Calendar days from `from` to `to`, both included (0 when `to` is before `from`).
int daysIncluded(const Date &from, const Date &to);

} // namespace orv::leave
