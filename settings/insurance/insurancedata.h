#pragma once

// What the standard remuneration determinations and the pension office's file read from the
// company database: the office, its closing day, and each employee's insurance particulars.

#include "core/insurance/determination.h"
#include "core/insurance/egovcsv.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <string>

namespace orv {

struct InsuranceData {
    InsuranceOffice office;                      // 特定適用事業所, closing day
    EgovOffice egov;                             // the codes, address, name, owner, telephone
    std::map<std::string, InsuredInfo> info;     // by UniqueKey
    std::map<std::string, companydb::EmployeeProfile> profiles;
};

// Reads the company row and the profiles of `keys` (those without one are left out).
Result<InsuranceData> loadInsuranceData(const companydb::Database &db,
                                        const std::vector<std::string> &keys);

// "YYYY-MM-DD" to a date; nullopt for anything else.
std::optional<Date> parseIsoDate(const std::string &text);

} // namespace orv
