#pragma once

// Applying new standard remuneration grades (of a 定時決定 or of chosen 随時改定) to the pay
// periods: the plan the user confirms first, then the periods written. A grade goes into the
// salary period whose premium month is the effective month and every later period that still
// carries the grade that one had, as a change of the masters carries; a closed period is listed
// as skipped and never changed. Shared by the window 「社会保険の届出」 and orvane2-cli.

#include "core/records/payimage.h"
#include "core/syslog/syslog.h"
#include "core/tables/tableset.h"
#include "session/session.h"
#include "settings/insurance/insurancedata.h"

#include <optional>
#include <string>
#include <vector>

namespace orv {
namespace leave {
struct Leave;
}

// A saved salary period of one of the loaded yearly files.
struct GradePeriod {
    int fileYear = 0; // Gregorian year of the yearly file
    int period = 0;   // 1..12
    YearMonth premium; // the premium month it deducts
    // "2026年 期間9"
    std::string text() const;
    bool operator==(const GradePeriod &o) const { return fileYear == o.fileYear && period == o.period; }
};

// One employee's new grade from a premium month on, and the periods it goes into.
struct GradeChange {
    std::string key;
    int slot = 0;
    std::string simei; // UTF-8, trimmed
    YearMonth effective;
    int row = 0;         // the health grade set (row of the grade table)
    int previousRow = 0; // the grade the first period holds
    int healthGrade = 0, pensionGrade = 0; // as determined, pension in its own numbering
    int previousPensionGrade = 0;          // the determination's grade before
    std::vector<GradePeriod> periods;      // to be changed, in premium-month order
};

// An employee, or one period of theirs, left out, and why (UTF-8).
struct GradeSkip {
    std::string key;
    int slot = 0;
    std::string simei;
    YearMonth effective;
    std::optional<GradePeriod> period; // the period left unchanged; none: the employee as a whole
    std::string reason;
};

struct GradePlan {
    int year = 0;
    std::vector<GradeChange> changes; // in the order of the determination; periods may be empty
    std::vector<GradeSkip> skipped;   // in the order found
    // Whether any period would change.
    bool anyPeriod() const;
};

// The 定時決定 of `year`: every employee determined (not excluded, a grade found), from
// September of that year.
GradePlan planSanteiGrades(const DeterminationRun &run, int year);
// The 随時改定 of the employees `keys` (UniqueKeys): each one's latest revised change of the
// year. An error naming the first key with none to apply.
Result<GradePlan> planGetsuhenGrades(const DeterminationRun &run, int year,
                                     const std::vector<std::string> &keys);
// The same for 育児休業等 / 産前産後休業終了時改定 of the employees `keys` (one grade's
// difference suffices); an error names a key without such a revision in `year`.
Result<GradePlan> planLeaveEndGrades(const DeterminationRun &run, int year,
                                     const std::vector<std::string> &keys,
                                     const std::map<std::string, std::vector<leave::Leave>, std::less<>> &leaves);

struct GradeApplyOutcome {
    std::vector<GradePeriod> written;  // periods written to their files, in order
    std::vector<GradeSkip> skipped;    // found while applying (the open period)
    bool openChanged = false;          // the open period's image was changed
    bool openPending = false;          // … and is left for the user to save
    bool any() const { return !written.empty() || openChanged; }
};

// Writes the plan, all or nothing. Every period is first opened and computed as the
// calculation of that period does it (Session::openPeriod and its calculation context: the
// tables of the file's year and of the year its pay is paid in); when any period cannot be read
// or computed nothing is changed and the error names that period. Then every period is written
// and the system log records the change (kLogGradesApplied) once.
// `company` names the company (its folders, settings and clock). `open` is the session of a
// window that holds a period in memory: that period is changed there instead of in the file, so
// that what the user typed stays: an employee whose grade was changed on screen keeps that grade
// (listed as skipped), the image is computed again, and it is saved only when it had no unsaved
// change. A read-only, closed or bonus period on screen is not "open" in that sense.
Result<GradeApplyOutcome> applyGradePlan(const GradePlan &plan, const Session &company,
                                         Session *open = nullptr);

} // namespace orv
