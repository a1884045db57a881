#pragma once

// The JSON inputs of the settings commands, merged into what is stored (a key that is absent
// keeps its value, null clears it): `insurance settings --save` (the office and each employee's
// insurance particulars) and `transfer settings --save`. A key the command does not know is
// refused naming it, as a misspelt one would otherwise be dropped in silence; so is a number
// outside its field's range.

#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <nlohmann/json.hpp>

#include <string>

namespace orv::cli {

// The whole input's shape and the office: {"Office": {…}, "Employees": [{…}, …]}.
Status mergeInsuranceOffice(const nlohmann::ordered_json &in, companydb::CompanyInfo &c);
// One employee's object (its keys checked; Slot and UniqueKey say who and are not merged);
// `where` is "Employees[N].".
Status checkInsuranceEmployeeKeys(const nlohmann::ordered_json &e, const std::string &where);
Status mergeInsuranceEmployee(const nlohmann::ordered_json &e, const std::string &where,
                              companydb::EmployeeProfile &p);

// The company's transfer fields; each value checked on its own, the message naming the key.
Status mergeTransferSettings(const nlohmann::json &j, companydb::CompanyInfo &c);

} // namespace orv::cli
