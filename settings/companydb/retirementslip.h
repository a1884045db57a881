#pragma once

// The 退職所得の源泉徴収票 of an employee's year from the stored 退職金 payments and the payee data
// of the company database.

#include "core/retirement/slip.h"
#include "settings/companydb/retirementstore.h"

#include <string>

namespace orv::companydb
{

// The employee's slip of `year` (name and the employee record's 個人番号 from the yearly file,
// given by the caller): the 個人番号 of the year's declaration, else the record's; フリガナ, 役職
// and hire date from the profile, the address of the 1 January row of the next year (else of the
// year). No payment in the year: an error.
Result<retirement::Slip> retirementSlip(const Database &db, const std::string &key, int year,
                                        const std::string &name,
                                        const std::optional<std::string> &recordMyNo,
                                        bool defenseTax);

// The slip's payment figures of a stored payment.
retirement::SlipPayment slipPayment(const RetirementPayment &p);

} // namespace orv::companydb
