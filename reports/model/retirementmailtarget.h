#pragma once

// Whom a 退職所得の源泉徴収票・特別徴収票 is mailed to. Kept apart from mailtarget.h: the windows' moc
// reads that one, and the retirement slip's headers use comparisons moc cannot parse.

#include "core/retirement/slip.h"

#include <optional>
#include <string>

namespace orv::reports {

struct RetirementSlipMailTarget {
    retirement::Slip slip;
    std::string address;                // the address of the latest saved run holding the payee
    std::optional<std::string> consent; // the date consent to electronic delivery was given
    int slot = 0; // the payee's number in the year's latest run that holds them (0: none)
};

} // namespace orv::reports
