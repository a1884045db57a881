/*
 * Assembles what a pay period's calculation needs: the options with the period's rounding, the
 * slip item lists of its kind, and table sets for the file year and, when it differs, the pay
 * year. These are joined into a CalcContext that refers to them.
 */
#include "session/periodsetup.h"

#include "core/calc/premiums.h"
#include "core/util/dates.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"
#include "session/withholdingfile.h"

namespace orv {

void applyPeriodSettings(const std::string &corpIni, int k, TOption &opt, SlipItems &items)
{
    readRounding(corpIni, k, opt);
    // Periods above 12 take the bonus item lists; periods 1 to 12 take the salary lists.
    items = LoadSlipItems(corpIni, k > 12 ? SlipKind::Syoyo : SlipKind::Kyuyo, true);
}

PeriodSettings loadPeriodSettings(const CompanyPlace &place, int k)
{
    // Whether a withholding file exists in the data folder is passed to LoadOptions.
    PeriodSettings s{LoadOptions(place.corpIni, !findWithholdingFile(place.dataDir).empty()), {}};
    applyPeriodSettings(place.corpIni, k, s.opt, s.items);
    return s;
}

TableSet loadYearTables(const CompanyPlace &place, int year)
{
    return TableSet::load(place.progDir, year, place.downloadedTables);
}

Status PeriodTables::check() const
{
    if (Status s = file.startCheck(); !s)
        return s;
    if (payYear)
        return payYear->startCheck();
    return Status::ok();
}

PeriodTables loadPeriodTables(const CompanyPlace &place, int fileYear, const PayImage &img)
{
    PeriodTables t{loadYearTables(place, fileYear), std::nullopt};
    // A second set is read only when the run is withheld in another year; otherwise withholding()
    // falls back to the file year's set.
    if (const int payYear = withholdingYear(img, fileYear); payYear != fileYear)
        t.payYear = loadYearTables(place, payYear);
    return t;
}

bool oldDataStop(const CompanyPlace &place, const std::string &yearFile)
{
    auto id = parseYearFileName(yearFile);
    return id && KeisanStop(place.today().year, id->eraCode, id->eraYear);
}

CalcContext periodContext(const PeriodSettings &s, const PeriodTables &t,
                          const std::string &yearFile, bool stop)
{
    return periodContext(s.opt, s.items, t.file, t.withholding(), yearFile, stop);
}

CalcContext periodContext(const TOption &opt, const SlipItems &items, const TableSet &file,
                          const TableSet &withholding, const std::string &yearFile, bool stop)
{
    CalcContext cc{opt, items, file, yearFile, stop};
    // Stores the address of withholding, so that set must outlive the context.
    cc.payYearTables = &withholding;
    return cc;
}

} // namespace orv
