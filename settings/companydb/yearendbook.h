#pragma once

// The year-end adjustment of a whole company for one year: the year's figures by pay date, each
// employee's declaration from the company database (last year's as an unconfirmed draft when
// the year has none), the adjustment by the year's rules, the settlements recorded and whether
// they are stale. The one place the CLI, the windows and the reports take these from.

#include "core/calc/trace.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/yearfigures.h"
#include "settings/companydb/companydb.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::companydb {

// An employee's declaration for a year as the adjustment uses it.
struct DeclarationState {
    yearend::Declaration declaration;
    bool stored = false;     // saved for this year
    bool carried = false;    // a draft made from last year's
    bool confirmed = false;  // counts as entered
    std::string body;        // the stored JSON ("" when none)
    std::int64_t revision = 0;
};
// The declaration of `key` for `year`: the stored one, else a draft from year − 1, else empty
// (not stored, not confirmed).
Result<DeclarationState> declarationFor(const Database &db, const std::string &key, int year);

struct EmployeeYearEnd {
    yearend::EmployeeFigures figures;
    DeclarationState declaration;
    yearend::Adjustment adjustment;
    std::optional<Settlement> inRun;    // settled in a run
    std::optional<Settlement> separate; // settled outside any run
    std::string fingerprint;            // of the figures and declaration now
    bool stale = false;                 // a settlement no longer matches the figures
    std::vector<std::string> warnings;  // missing runs, no declaration
    std::unique_ptr<CalcTrace> trace;   // with withTrace
    // What is settled so far: the in-run and separate settlements' differences.
    std::int64_t settled() const
    {
        return (inRun ? inRun->Difference : 0) + (separate ? separate->Difference : 0);
    }
};

struct YearEndTotals {
    int employees = 0, eligible = 0, stale = 0;
    std::int64_t pay = 0, taxWithheld = 0, annualTax = 0;
    std::int64_t refunds = 0, shortfalls = 0; // both positive: Σ −difference < 0, Σ difference > 0
};

struct YearEndBook {
    int year = 0;
    yearend::YearFigures figures;
    std::vector<EmployeeYearEnd> employees; // by slot
    YearEndTotals totals;
};

// The whole company's adjustment; `onlyKey` restricts it to one employee, `withTrace` records
// the working of each. Errors: the year's file missing, a damaged file, the database.
Result<YearEndBook> computeYearEnd(int year, const yearend::YearFiles &files,
                                   const Database &db, const yearend::Rules &rules,
                                   const std::string &onlyKey = {}, bool withTrace = false);

// Whether a recorded settlement still matches what the employee's figures and declaration say.
bool settlementStale(const EmployeeYearEnd &e);

// A line for the main window's status when settlements of `year` are stale: "年末調整の精算が
// 古くなっている社員がいます（2人）。再度精算してください。"; empty when none is (or nothing can be read).
std::string staleNotice(const std::string &dataDir, const std::string &progDir, int year,
                        const std::string &downloadedTables = {});

} // namespace orv::companydb
