#pragma once

// An employee's mail address for the year's papers: the one in the latest paid saved run of the
// year that holds them (a December salary after the summer bonus, whatever their period numbers).

#include "core/yearend/yearfigures.h"

#include <string>

namespace orv::yearend {

// The address of the employee in `slot` with `key` (empty when no run holds them there).
std::string latestMailAddress(const YearFiles &files, int slot, const std::string &key);
// The same by key alone, whatever slot holds the employee in each run (a 退職金's payee).
std::string latestMailAddressOf(const YearFiles &files, const std::string &key);

} // namespace orv::yearend
