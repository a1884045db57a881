#pragma once

// 育児休業等終了時改定 and 産前産後休業終了時改定: after a leave ends, the standard monthly
// remuneration is revised on the average of the three pay months from the month containing the
// day after the leave, leaving out months below the base-day threshold; one grade of difference
// suffices and at least one month must count. The new standard applies from the fourth month.

#include "core/insurance/determination.h"
#include "core/leave/leaveexemption.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orv {

// The candidates of leaves whose day after the end falls in `year`, revised and not alike,
// each with its reason (GetsuhenEntry: changeMonth is the month of the day after the leave,
// effective the fourth month). A 産休 followed the next day by a 育休 has none of its own.
std::vector<GetsuhenEntry>
leaveEndCandidates(const DeterminationInput &in,
                   const std::map<std::string, std::vector<leave::Leave>, std::less<>> &leaves,
                   int year);

} // namespace orv
