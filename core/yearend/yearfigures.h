#pragma once

// The year's figures of every employee, by payment date: each saved salary run belongs to the
// year it is paid in (pay month K, or K + 1 when the run's SikyuKbn is 1, so a December run of
// the year before paid in January belongs to this year and this year's December run paid in
// January to the next), each bonus to its pay month and day in the file's header. The stored
// figures of saved periods are summed; nothing is recomputed. A run that should be there but
// was never saved, or a yearly file that is missing, is named in a warning, never read as zero.

#include "core/records/payimage.h"
#include "core/report/yearsnapshot.h"
#include "core/util/dates.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::yearend {

// One saved payment of an employee.
struct Payment {
    int fileYear = 0; // Gregorian year of the yearly file holding the run
    int period = 0;   // 1..15
    Date payDate;
    int slot = 0;
    std::int64_t pay = 0;        // KazeiTotal
    std::int64_t tax = 0;        // Syotoku
    std::int64_t social = 0;     // SyahoTotal
    std::int64_t settlement = 0; // NentyoKafusoku
    bool otsu = false;           // Zeigaku 1
};

// A run of the year: where it is and when it is paid.
struct Run {
    int fileYear = 0;
    int period = 0;
    Date payDate;
    bool saved = false;
};

struct EmployeeFigures {
    std::string UniqueKey;
    std::string Simei; // UTF-8, trimmed
    int slot = 0;      // in the latest saved run of the year that holds the employee
    Date birth;        // from Tanjobi; zeros when not entered
    // The employee record's 個人番号 (MyNo of the latest run holding the employee, 12 digits);
    // nullopt when not entered.
    std::optional<std::string> MyNo;
    std::vector<Payment> payments; // in pay-date order
    std::int64_t pay = 0, tax = 0, social = 0;
    Date lastPay;             // latest pay date of the employee in the year
    Run lastRun;              // the run paid on lastPay (the later one of the same day)
    bool otsu = false;        // 乙欄 in the last payment
    bool retired = false;     // TaiYMD set in the last run holding the employee
    Date retiredOn;           // when known
    Run lastHeld;             // the last saved run holding the employee, paid or not
    // Not retired, yet not in the year's salary runs from this one on (the first of them): left
    // without a leaving date, or on leave; the adjustment waits for the date or a confirmation.
    std::optional<Run> missingFrom;
    std::vector<std::string> warnings; // runs missing while the employee was employed
};

struct YearFigures {
    int year = 0;
    std::vector<Run> runs;           // every run of the year, saved or expected, by pay date
    Date companyLastPay;             // latest pay date of a saved run of the year
    std::vector<EmployeeFigures> employees; // by slot of their latest run
    std::vector<std::string> warnings;      // company-wide (a yearly file missing)
};

// The label of a run as messages name it: "令和8年12月分給与（2027-01-10支給）", "令和8年冬期賞与".
std::string runLabel(int fileYear, int period, const Date &payDate);

// Sums the year `year` from the snapshots of the yearly files of `year` and `year − 1` (either
// may be null: missing). `current` missing is an error ("…年のデータファイルがありません").
// `fileNames` of the two, for the warnings.
struct YearFiles {
    std::shared_ptr<const YearSnapshot> previous, current;
    std::string previousName, currentName;
};
Result<YearFigures> collectYear(int year, const YearFiles &files);

// 「7月分以降の給与に含まれていません（退職日が未入力）」: the warning of missingFrom.
std::string missingWarning(const Run &from);

// Opens the two yearly files of `dataDir` for `year` (a missing previous one is not an error).
Result<YearFiles> loadYearFiles(const std::string &dataDir, int year);

// A fingerprint of what an employee's adjustment was computed from: the payments of the year
// (which runs, their dates and figures) and the declaration's text. A change of any changes it.
std::string fingerprint(const EmployeeFigures &e, const std::string &declarationBody);

} // namespace orv::yearend
