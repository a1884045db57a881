#pragma once

// The yearly resident-tax update of one company data set: every employee with the
// municipality of the levying year, the amounts in force until May (the previous levying year)
// and those of the levying year from June. The one place the window and the command line take
// the employees the company knows from.

#include "core/residenttax/noticecsv.h"
#include "core/residenttax/residenttax.h"
#include "core/util/dates.h"
#include "core/util/status.h"

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class SingleInstanceLock;

// An employee of a saved period of one of the data folder's yearly files, as its latest such
// period holds them (by file year, then period number).
struct KnownEmployee {
    std::string key;
    int slot = 0;
    std::string name; // UTF-8
    bool retired = false;
    int fileYear = 0;
    int period = 0;
};
// Every employee the yearly files of `dataDir` know, by UniqueKey.
std::map<std::string, KnownEmployee> knownEmployees(const std::string &dataDir);

struct ResidentTaxLine {
    std::string key;
    int slot = 0;
    std::string name;
    bool retired = false;
    std::optional<std::string> municipality; // code of the levying year's row
    std::string municipalityName;            // from the company's municipalities, if entered
    std::optional<residenttax::YearAmounts> current; // the previous levying year's (to May)
    std::optional<residenttax::YearAmounts> next;    // the levying year's (from June)
};

struct ResidentTaxBook {
    int year = 0;         // the levying year: June of `year` to May of the next
    std::string company;  // UTF-8, from the latest saved period
    std::vector<ResidentTaxLine> lines; // by slot, then key
};

// Employees not retired, and those who left but have amounts of the year or the previous one.
Result<ResidentTaxBook> loadResidentTaxBook(const std::string &dataDir, int year);

// The levying year a clerk works on at `today`: the one from June of this calendar year (in
// January to May, the year the May notices are for).
int defaultResidentTaxYear(const Date &today);

// Amounts to store for an employee and levying year: nullopt removes them.
struct ResidentTaxChange {
    std::string key;
    int year = 0;
    std::optional<residenttax::YearAmounts> amounts;
};
// Stores them all or none, in one transaction, under the settings folder's lock.
Status saveResidentTaxChanges(const std::string &dataDir, const SingleInstanceLock &lock,
                              const std::vector<ResidentTaxChange> &changes);

// The notice CSV checked against the employees the data folder knows (parseNoticeCsv); with
// `onlyYear`, a row of another levying year is refused with its line number.
Result<std::vector<residenttax::NoticeRow>> readNoticeCsv(const std::string &dataDir,
                                                          std::string_view bytes,
                                                          std::optional<int> onlyYear = std::nullopt);

} // namespace orv
