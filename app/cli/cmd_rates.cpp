// rates: a period's company rates beside the statutory ones, and taking the statutory ones over.
#include "app/cli/clicommon.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/yearfile/yearfile.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <memory>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

// A rate rounded to the three decimals it is entered with, so the JSON shows 0.115, not
// 0.11500000000000001.
Json rateJson(double percent) { return std::round(percent * 1000.0) / 1000.0; }

// Builds the "company" and "applied" objects. Each rate goes through rateJson, KenpoPref is shown
// as stored, and Jigyo is cast so the JSON shows true or false rather than a number.
Json ratesJson(const TKihonRec &k)
{
    return Json{{"KenRitu", rateJson(k.KenRitu)}, {"KaiRitu", rateJson(k.KaiRitu)},
                {"SienRitu", rateJson(k.SienRitu)}, {"NenRitu", rateJson(k.NenRitu)},
                {"KoyRitu", rateJson(k.KoyRitu)},  {"KenpoPref", k.KenpoPref},
                {"Jigyo", static_cast<bool>(k.Jigyo)}};
}

} // namespace

// Reads the arguments and opens the period, then prints the company rates beside the statutory
// ones as JSON. With --apply it takes the statutory rates over, sets the premiums again and
// recomputes the period. With --save it also writes the period back.
int cmdRates(const Context &ctx)
{
    Args args(ctx.args);
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "rates: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "rates: " + period.message());
    // The default of -1 lies outside the accepted range 0 to 47, so it marks "not given" and
    // leaves KenpoPref as stored.
    auto pref = args.intValue("--pref", 0, 47, -1);
    if (!pref)
        return fail(kExitUsage, "rates: " + pref.message());
    const bool apply = args.flag("--apply");
    const bool save = args.flag("--save");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "rates: " + s.message());
    // Saving is offered only for an applied change. --save alone is a usage error, not a silent
    // no-op.
    if (save && !apply)
        return fail(kExitUsage, "rates: --save needs --apply");

    CommandPeriod opened;
    // A failing open has already reported itself, so its exit code is returned as is.
    if (int rc = openCommandPeriod(ctx, *year, *period, save, opened); rc != kExitOk)
        return rc;
    const std::string &path = opened.path;
    std::unique_ptr<PayImage> &img = opened.img;
    const TableSet &tables = opened.session.tables;
    // Without the statutory table there is nothing to compare with, and statutoryRatesProblem
    // names what is missing.
    if (!tables.statutory())
        return fail(kExitFail, "rates: " + statutoryRatesProblem(tables));
    // Gives the premium month and the work month. It is empty when a bonus period has no pay month
    // set.
    auto months = periodMonths(*img, *year);
    if (!months)
        return fail(kExitFail, "rates: the bonus's pay month is not set");

    TKihonRec &k = img->Kihon;
    const Json before = ratesJson(k);
    // --pref names the company's 協会けんぽ prefecture: for the comparison, and kept with --apply.
    if (*pref >= 0)
        k.KenpoPref = *pref;
    // The check runs after the --pref override, so the comparison uses the prefecture given on the
    // command line.
    const RateCheck check = checkRates(k, *tables.statutory(), *months);

    Json statutory = Json::object(), differs = Json::array(), unpublished = Json::array();
    for (const RateComparison &r : check.rates) {
        // A rate with no published statutory value is null here and is also listed under
        // "unpublished".
        statutory[r.field] = r.statutory ? rateJson(*r.statutory) : Json(nullptr);
        if (r.differs)
            differs.push_back(r.field);
        if (!r.statutory)
            unpublished.push_back(r.field);
    }
    Json out = {{"year", *year},
                {"period", *period},
                {"PremiumMonth", formatYearMonth(months->premium)},
                {"WorkMonth", formatYearMonth(months->work)},
                {"company", before},
                {"statutory", statutory},
                {"differs", differs},
                {"unpublished", unpublished}};
    // Without --apply the image is left untouched and only the comparison is printed.
    if (!apply) {
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }

    // As the company information window does after a rate change: the premiums of every
    // employee with a grade are set again, then the period is recomputed.
    Json ungraded = Json::array();
    // The grade table is needed only when applyStatutoryRates reports a change. The names it
    // returns for employees without a grade end up in "ungraded".
    if (applyStatutoryRates(k, check)) {
        if (!tables.grades())
            return fail(kExitFail, "rates: " + tables.info(TableKind::Kenho).status.message());
        for (const std::string &name : applyRateChange(*img, *tables.grades(), months->premium))
            ungraded.push_back(name);
    }
    if (Status s = opened.session.tablesCheck(); !s)
        return fail(kExitFail, s.message());
    // Recalculation errors go to stderr after the JSON is printed. Any error gives a failing exit
    // and nothing is saved.
    const ZenKeisanResult r = opened.session.recalcAll();
    for (const std::string &e : r.errors)
        std::cerr << "orvane2-cli: " << e << "\n";
    out["applied"] = ratesJson(k);
    out["ungraded"] = ungraded;
    std::cout << out.dump(2) << "\n";
    if (!r.errors.empty())
        return kExitFail;
    if (save) {
        // SavePeriod's questions are all answered yes, as the command itself is the request.
        SilentPrompter yes(Prompter::Answer::Yes);
        YearFileRun run;
        if (auto saved = SavePeriod(path, *img, yes, run); !saved)
            return fail(kExitFail, saved.message());
    }
    return kExitOk;
}

} // namespace orv::cli
