#pragma once

// What the year's slips read from the company database about each payee.

#include "core/yearend/slip.h"
#include "settings/companydb/companydb.h"

#include <string>

namespace orv::companydb {

// The payee data of the slips of `year`: the profile and the yearly row of 1 January year + 1.
Result<yearend::SlipPayee> slipPayee(const Database &db, const std::string &key, int year);

} // namespace orv::companydb
