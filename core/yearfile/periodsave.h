#pragma once

#include "core/records/payimage.h"
#include "core/util/status.h"

#include <string>
#include <vector>

namespace orv {

// Saves the periods of several images of one yearly file in one replacement of the file: all of
// them or none. Each image's period is marked saved; the header is the last image's with the
// closed flags as the file has them. A closed period among them refuses all with
// kClosedPeriodRefused. No question is asked.
Status SavePeriodsTogether(const std::string &path, const std::vector<const PayImage *> &imgs);

} // namespace orv
