#pragma once

// The 退職金 payments of the company database (table retirement, docs/formats/company_db.md):
// each payment with the 退職所得の受給に関する申告書 it was computed from and the computed
// figures, keyed by the employee's UniqueKey and the pay date.

#include "settings/companydb/companydb.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::companydb
{

struct RetirementPayment {
    std::string UniqueKey;
    std::string PaidOn; // "YYYY-MM-DD"
    std::int64_t Amount = 0;
    bool Declared = false;                             // 申告書 handed in
    std::optional<std::string> Kind;                   // "General" / "Disability" (declared only)
    std::optional<std::string> ServiceFrom, ServiceTo; // 勤続期間 (route 3: as the payer knows it)
    std::optional<std::string> OfficerFrom, OfficerTo; // 特定役員等勤続期間
    int Overlap = 0;                                   // 重複期間, years
    std::string OtherThisYear = "[]";                  // JSON [{Amount, Tax, Years, ...}]
    std::string Earlier = "[]";                        // JSON, the same shape
    std::string Route;                                 // "1-1", "1-2", "3"
    std::string Category = "General"; // "General", "Officer" (特定役員), "ShortTerm" (短期)
    int Years = 0;
    std::int64_t Deduction = 0, Taxable = 0, IncomeTax = 0, MunicipalTax = 0, PrefecturalTax = 0;
    std::optional<std::string> Municipality; // the 住民税's municipality code (1 January)
    bool Confirmed = true;
    std::string SavedAt; // local time "YYYY-MM-DD HH:MM:SS", set by putRetirement
};

Result<std::optional<RetirementPayment>> retirement(const Database &db, const std::string &key,
                                                    const std::string &paidOn);
// The payments with a pay date in `year` (every employee, or one), by pay date then key.
Result<std::vector<RetirementPayment>> retirements(const Database &db, int year,
                                                   const std::string &onlyKey = {});
// Stores a payment, replacing the employee's payment of the same day.
Status putRetirement(Database &db, const RetirementPayment &p);

} // namespace orv::companydb
