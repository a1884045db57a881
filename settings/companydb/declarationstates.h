#pragma once

// The year-end declarations as the adjustment reads them from the company database: the one
// stored for the year, else a draft carried over from the year before.

#include "core/yearend/book.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <set>
#include <string>

namespace orv::companydb {

// The declaration of `key` for `year`: the stored one, else a draft from year − 1, else none
// (not stored, not confirmed).
Result<yearend::DeclarationState> declarationFor(const Database &db, const std::string &key,
                                                 int year);

// The declarations for `year` of the employees `keys`, each stored or carried over; an employee
// absent from the map has none. Two queries, whatever the number of employees.
Result<std::map<std::string, yearend::DeclarationState>>
declarationStates(const Database &db, int year, const std::set<std::string> &keys);

} // namespace orv::companydb
