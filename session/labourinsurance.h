#pragma once

// The yearly labour-insurance return of one company data set: the settings from the company
// database, the 賃金集計表 from the saved runs of the insurance year and the return's figures.
// The one place the command line, the window and the report take them from.

#include "core/labourinsurance/labourreturn.h"
#include "core/labourinsurance/wagesummary.h"
#include "settings/companydb/labourbook.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class SingleInstanceLock;

struct LabourBook {
    int fiscal = 0;
    std::string company;                  // the company's name, UTF-8
    companydb::LabourSettings settings;
    companydb::LabourYear year;
    labour::KoyouKind kind = labour::KoyouKind::General; // stored, else from the yearly file
    bool kindDerived = false;
    labour::LabourRates rates;
    labour::Summary summary;
    std::optional<labour::LabourReturn> ret;
    std::string returnError; // why there are no return figures (a setting missing, no rate)
};

struct LabourPaths {
    std::string dataDir;                  // with the trailing "/"
    std::filesystem::path progDir;        // the rate table in tables/
    std::filesystem::path corpIni;        // the slip item lists and item settings
};

// Reads everything for insurance year `fiscal`. Errors: neither yearly file exists, a damaged
// file, the database, the rate table.
Result<LabourBook> loadLabourBook(const LabourPaths &paths, int fiscal);

// What a settings window or command saves: the company's particulars, the year's figures and
// the employees' categories (nullopt: back to the derived one).
struct LabourChanges {
    companydb::LabourSettings settings;
    companydb::LabourYear year;
    std::vector<std::pair<std::string, std::optional<labour::EmployeeChoice>>> choices;
};
// Stores them in one transaction, under the settings folder's lock.
Status saveLabourChanges(const std::string &dataDir, const SingleInstanceLock &lock,
                         const LabourChanges &c);

// The insurance year whose return is due next on `today`: the year that ended last March.
int currentLabourFiscal(const Date &today);

} // namespace orv
