#pragma once

// Employees' 産前産後休業 / 育児休業等 periods and the resident-tax amounts of each levying year
// (tables `leave` and `resident_tax`, docs/formats/company_db.md). Keyed by UniqueKey.

#include "core/calc/leavepremiums.h"
#include "core/leave/leaveexemption.h"
#include "core/residenttax/residenttax.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <string>
#include <vector>

namespace orv::companydb {

struct StoredLeave {
    std::string UniqueKey;
    leave::Leave leave;
};

// The leaves of one employee, or of everyone when `key` is empty; by key, then first day.
Result<std::vector<StoredLeave>> leaves(const Database &db, const std::string &key = {});
// Adds the leave, or replaces the one of that employee with the same first day.
Status putLeave(Database &db, const StoredLeave &l);
// Deletes the leave of that employee starting on `from` ("YYYY-MM-DD"); false when none.
Result<bool> deleteLeave(Database &db, const std::string &key, const Date &from);

// The 6月分 / 7月分以降 amounts of the levying year from June of `year`, by UniqueKey.
Result<std::map<std::string, residenttax::YearAmounts>> residentTaxYear(const Database &db, int year);
Status putResidentTax(Database &db, const std::string &key, int year,
                      const residenttax::YearAmounts &a);

// What a run of the company in `dataDir` reads: every leave, and the resident-tax amounts of
// levying year `levyYear` (0: none). A missing database is empty.
Result<CompanyCalcData> loadCompanyCalcData(const std::string &dataDir, int levyYear);

// "YYYY-MM-DD" and back; nullopt for another text or an impossible day.
std::string isoDate(const Date &d);
std::optional<Date> parseIsoDate(const std::string &s);

} // namespace orv::companydb
