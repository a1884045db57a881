#pragma once

// Whom an employee's 源泉徴収票 is mailed to: the slip, the address as stored and the date consent
// to electronic delivery was given.

#include "core/yearend/slip.h"

#include <optional>
#include <string>

namespace orv::reports {

struct TaxSlipMailTarget {
    yearend::Slip slip;
    std::string address;                 // the employee's mail address as stored
    std::optional<std::string> consent;  // the date consent to electronic delivery was given
};

} // namespace orv::reports
