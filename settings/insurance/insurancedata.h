#pragma once

// What the standard remuneration determinations and the pension office's file read from the
// company database: the office, its closing day, and each employee's insurance particulars.

#include "core/insurance/determination.h"
#include "core/insurance/egovcsv.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <memory>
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

// Everything the determinations of a year work with.
struct DeterminationRun {
    std::vector<YearData> years; // the year's file and those on each side that exist
    std::string path;            // the year's own file
    std::unique_ptr<PayHistory> history;
    InsuranceData data;
    std::unique_ptr<DeterminationInput> input;
    // The statutory rates the bonus caps come from (set by the caller, outliving the run);
    // null: not known, and the 賞与支払届 is refused.
    const StatutoryRates *law = nullptr;
};
// Reads the yearly file of `year` in dataDir (it must exist), the files of the years on each
// side where they exist, and the company database. `grades` must outlive the run.
Result<std::unique_ptr<DeterminationRun>> loadDeterminationRun(const std::string &dataDir, int year,
                                                               const GradeTable &grades);

// "YYYY-MM-DD" to a date; nullopt for anything else.
std::optional<Date> parseIsoDate(const std::string &text);

} // namespace orv
