#pragma once

// The year-end adjustment of a whole company for one year, computed from values: the year's
// figures by pay date, each employee's declaration (last year's as an unconfirmed draft when the
// year has none), the adjustment by the year's rules, the settlements recorded and whether they
// are stale. Reading those values from the yearly files and the company database is the
// application layer's work (session/yearend).

#include "core/calc/trace.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/declaration.h"
#include "core/yearend/yearfigures.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::yearend {

// One employee's settlement of the year-end difference.
struct Settlement {
    std::string UniqueKey;
    int Year = 0;
    bool Separate = false;          // settled outside any run (in cash)
    int Period = 0;                 // the run of the Year's file it went into, 1..15; 0 separate
    int PayFileYear = 0;            // the yearly file (Gregorian year) holding that run
    bool Omit = false;              // the run's own tax not computed (省略する)
    std::int64_t AnnualTax = 0;     // ㉖
    std::int64_t TaxWithheld = 0;   // ⑧
    std::int64_t Difference = 0;    // ㉖ − ⑧; positive collected, negative refunded
    std::string Fingerprint;        // of the payments and declaration the figures came from
    std::string SettledAt;          // local time "YYYY-MM-DD HH:MM:SS"
};

// An employee's declaration for a year as the adjustment uses it.
struct DeclarationState {
    Declaration declaration;
    bool stored = false;     // saved for this year
    bool carried = false;    // a draft made from last year's
    bool confirmed = false;  // counts as entered
    std::string body;        // the stored JSON ("" when none)
    std::int64_t revision = 0;
};
// The state of an employee with no declaration this year nor the year before.
DeclarationState noDeclaration();

struct EmployeeYearEnd {
    EmployeeFigures figures;
    DeclarationState declaration;
    Adjustment adjustment;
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
    YearFigures figures;
    std::vector<EmployeeYearEnd> employees; // by slot
    YearEndTotals totals;
};

// What the book is computed from.
struct BookInputs {
    int year = 0;
    YearFigures figures;
    // By employee key: the declaration of the year, or the draft carried from the year before;
    // an employee not in the map has none (noDeclaration()).
    std::map<std::string, DeclarationState> declarations;
    std::vector<Settlement> settlements; // of the year
    std::string onlyKey;                 // one employee; "" everybody
    bool withTrace = false;              // record each employee's working
};

// The whole company's adjustment by `rules`.
YearEndBook computeBook(BookInputs in, const Rules &rules);

// Whether a recorded settlement still matches what the employee's figures and declaration say.
bool settlementStale(const EmployeeYearEnd &e);

} // namespace orv::yearend
