#pragma once

// The labour-insurance return's settings in the company database: the company's 労働保険番号,
// 事業の種類, employment-insurance kind and 延納 wish; each insurance year's 申告済概算保険料 and
// expected wages; each employee's category (docs/formats/company_db.md, tables labour,
// labour_year and labour_employee).

#include "core/labourinsurance/rates.h"
#include "core/labourinsurance/wagesummary.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <optional>
#include <string>

namespace orv::companydb {

struct LabourSettings {
    std::optional<std::string> Number;      // 労働保険番号, 14 digits
    std::optional<int> Business;            // 事業の種類, 2 digits
    std::optional<labour::KoyouKind> Kind;  // nullopt: from the company's 雇用保険 setting
    bool Instalments = false;               // 延納を希望する
};

struct LabourYear {
    int Fiscal = 0;
    std::optional<std::int64_t> DeclaredEstimate;
    std::optional<std::int64_t> ExpectedRosai, ExpectedKoyou;
};

// 14 digits: 府県 2, 所掌 1, 管轄 2, 基幹番号 6, 枝番号 3.
bool isLabourNumber(const std::string &s);

Result<LabourSettings> labourSettings(const Database &db);
Status putLabourSettings(Database &db, const LabourSettings &s);
// The year's row; a year without one has every field empty.
Result<LabourYear> labourYear(const Database &db, int fiscal);
Status putLabourYear(Database &db, const LabourYear &y);
Result<std::map<std::string, labour::EmployeeChoice>> labourChoices(const Database &db);
// Stores an employee's category; nullopt removes the choice (the derived one applies again).
Status putLabourChoice(Database &db, const std::string &key,
                       const std::optional<labour::EmployeeChoice> &choice);

} // namespace orv::companydb
