#pragma once

// The one way a pay period's calculation is set up, whoever computes it (the open period, a
// settlement, grade application, orvane2-cli): the company's options with the period's rounding,
// the item lists of its kind, the tables of the file's year and of the year the run is paid in,
// and whether the data is too old to compute.

#include "core/calc/calc.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/tables/tableset.h"
#include "session/companyplace.h"

#include <optional>
#include <string>

namespace orv {

struct PeriodSettings {
    TOption opt;
    SlipItems items;
};

// Period `k`'s rounding and the item lists of its kind (salary 1..12, bonus 13..15) over options
// already loaded (the open company's, which the user may have changed since).
void applyPeriodSettings(const std::string &corpIni, int k, TOption &opt, SlipItems &items);
// The company's options as stored, with period `k`'s rounding and item lists.
PeriodSettings loadPeriodSettings(const CompanyPlace &place, int k);

// The tables of `year`: the program's, or a downloaded pack's.
TableSet loadYearTables(const CompanyPlace &place, int year);

// The tables a run is computed with: its file year's, and those of the year it is paid in when
// that differs (a December paid in January).
struct PeriodTables {
    TableSet file;
    std::optional<TableSet> payYear;
    const TableSet &withholding() const { return payYear ? *payYear : file; }
    // Both sets were read whole (the calculation refuses without them).
    Status check() const;
};
PeriodTables loadPeriodTables(const CompanyPlace &place, int fileYear, const PayImage &img);

// Data of Heisei 24 or earlier is kept as saved: no calculation (by the place's clock).
bool oldDataStop(const CompanyPlace &place, const std::string &yearFile);

// The calculation context of a run set up as above; the settings and tables must outlive it.
CalcContext periodContext(const PeriodSettings &s, const PeriodTables &t,
                          const std::string &yearFile, bool stop);
// The same from its parts: the options and item lists, the file year's tables and those the run
// is withheld by (the pay year's, or the file year's again).
CalcContext periodContext(const TOption &opt, const SlipItems &items, const TableSet &file,
                          const TableSet &withholding, const std::string &yearFile, bool stop);

} // namespace orv
