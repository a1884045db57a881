#pragma once

// 退職金: computing a payment with the year's tables and storing it in the company database,
// for the desktop window and orvane2-cli alike.

#include "core/retirement/calc.h"
#include "core/yearend/yearfigures.h"
#include "settings/companydb/retirementjson.h"

#include "session/companyplace.h"

#include <string>

namespace orv
{


// A failure with whether the input was at fault (bad input: exit 2, nothing saved).
struct RetirementError {
    bool badInput = false;
    std::string message;
};

template <typename T> struct RetirementResult {
    std::optional<T> value;
    RetirementError error;
    explicit operator bool() const { return value.has_value(); }
};

// The payment computed with the tables of its pay date's year.
RetirementResult<retirement::Outcome> computeRetirement(const CompanyPlace &at,
                                                        const retirement::Payment &p,
                                                        retirement::NoDeclarationResident noDecl);

struct SavedRetirement {
    companydb::RetirementPayment stored;
    retirement::Outcome outcome;
};
// Merges `json` into the employee's stored payment of the same day (an absent key keeps, null
// clears), checks that the key is an employee paid in that year, computes and stores it with the
// municipality of the employee's 1 January row of that year.
RetirementResult<SavedRetirement> saveRetirement(const CompanyPlace &at,
                                                 companydb::Database &db, const std::string &json,
                                                 retirement::NoDeclarationResident noDecl);

// The same under the settings folder's lock, with the company database opened for it.
RetirementResult<SavedRetirement> saveRetirement(const CompanyPlace &at, const std::string &json,
                                                 retirement::NoDeclarationResident noDecl);
// The employee's latest stored payment of `year` (nullopt when none is stored or it cannot be
// read back).
Result<std::optional<retirement::Payment>> storedRetirement(const CompanyPlace &at, int year,
                                                            const std::string &key);

// The name of the employee with `key` among those paid in the year (the latest run holding
// them); nullopt when none is.
std::optional<std::string> employeeName(const yearend::YearFigures &figures,
                                        const std::string &key);
// The employee's figures of the year; null when not paid in it.
const yearend::EmployeeFigures *employeeOf(const yearend::YearFigures &figures,
                                           const std::string &key);

} // namespace orv
