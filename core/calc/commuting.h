#pragma once

// The commuting allowance units (`SikUnit`) by the names the calculation gives them.

#include <string_view>

namespace orv {

// "１日毎", "毎月", "1,4,7,10月" … "6,12月" for 1..11; empty for any other value, which is never
// paid.
std::string_view CommutingUnitName(int unit);

} // namespace orv
