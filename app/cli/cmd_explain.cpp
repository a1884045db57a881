// explain: the working of one employee's calculation, step by step.
#include "app/cli/clicommon.h"
#include "app/cli/tracejson.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/calc/trace.h"
#include "core/util/dates.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>

namespace orv::cli {
namespace {

// The names --item accepts: the record fields calc prints, the net pay and the proposed tax.
bool knownItem(const std::string &name)
{
    // Accepts the net pay, the proposed tax, and the pay and deduction field names for indices 1
    // to 23.
    if (name == "SasihikiSikyu" || name == "Proposed")
        return true;
    for (int k = 1; k <= 23; ++k)
        if (name == payFieldName(k) || name == deductFieldName(k))
            return true;
    return false;
}

} // namespace

nlohmann::ordered_json traceStepJson(const TraceStep &s)
{
    auto inputs = nlohmann::ordered_json::array();
    for (const TraceInput &i : s.inputs)
        inputs.push_back({{"name", i.name}, {"value", i.value}});
    // "table" is JSON null when the step used no table. "from" and "to" appear only when a table
    // row was matched.
    nlohmann::ordered_json table = nullptr;
    if (s.table) {
        const TraceTable &t = *s.table;
        table = {{"file", t.file}, {"year", t.year}};
        if (t.row) {
            table["from"] = t.from;
            table["to"] = t.to;
        }
        table["column"] = t.column;
        table["formula"] = t.formula;
    }
    return {{"group", traceGroupName(s.group)},
            {"item", s.item},
            {"value", s.value},
            {"rule", s.rule},
            {"inputs", inputs},
            {"rounding", s.rounding},
            {"table", table},
            {"manual", s.manual}};
}

int cmdExplain(const Context &ctx)
{
    Args args(ctx.args);
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "explain: " + year.message());
    auto period = args.intValue("--period", 1, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "explain: " + period.message());
    auto slot = args.intValue("--slot", 1, kSlots, std::nullopt);
    if (!slot)
        return fail(kExitUsage, "explain: " + slot.message());
    const std::optional<std::string> item = args.value("--item");
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "explain: " + s.message());
    // An unknown --item is refused after the arguments are checked but before any file is opened.
    if (item && !knownItem(*item))
        return fail(kExitUsage, "explain: --item: '" + *item + "' is not an item calc prints");

    CommandPeriod opened;
    // Opened read-only: no lock is taken and the closed-period check is skipped.
    if (int rc = openCommandPeriod(ctx, *year, *period, false, opened); rc != kExitOk)
        return rc;
    const Session &session = opened.session;
    std::unique_ptr<PayImage> &img = opened.img;
    // An empty slot is refused before the old-data and table checks.
    if (!SlotInUse(*img, *slot))
        return fail(kExitFail, "explain: slot " + std::to_string(*slot) + " holds no employee");
    // Old data has no working to show, and no tables to look for.
    if (session.keisanStop())
        return fail(kExitFail, "平成24年以前のデータは給与/賞与の計算を行いません。");
    if (Status s = session.tablesCheck(); !s)
        return fail(kExitFail, s.message());
    CalcTrace trace;
    // The trace is attached to this copy of the session's calculation context, so it records only
    // the steps of this one slot's calculation.
    CalcContext cc = session.calcContext();
    cc.trace = &trace;
    // The same calculation calc runs for every slot, for this one.
    Status status = Status::ok();
    // A bonus period runs SyoyoKeisan, whose result carries a status; a pay period runs
    // KyuyoKeisan, which returns one directly.
    if (img->isBonus()) {
        auto r = SyoyoKeisan(*img, *slot, cc);
        if (!r)
            status = r.status();
    } else {
        status = KyuyoKeisan(*img, *slot, cc);
    }
    // A failed calculation is printed, but the steps recorded so far are still shown, and the exit
    // code reflects the failure.
    if (!status)
        std::cerr << "orvane2-cli: " << status.message() << "\n";

    std::vector<const TraceStep *> shown;
    // Without --item every step is kept; with it, only steps whose item matches.
    for (const TraceStep &s : trace.steps())
        if (!item || s.item == *item)
            shown.push_back(&s);
    // The item name is valid but this calculation recorded no step for it.
    if (item && shown.empty())
        return fail(kExitFail, "explain: the calculation sets no " + *item + " for this employee");

    if (json) {
        auto steps = nlohmann::ordered_json::array();
        for (const TraceStep *s : shown)
            steps.push_back(traceStepJson(*s));
        nlohmann::ordered_json out = {{"slot", *slot},
                                      {"Simei", trim(sjisToUtf8(img->Syain[*slot].Simei.view()))},
                                      {"period", *period},
                                      {"steps", steps}};
        std::cout << out.dump(2) << "\n";
    } else {
        // Plain text output puts one step per line, prefixed by its group name in brackets.
        for (const TraceStep *s : shown)
            std::cout << "[" << traceGroupName(s->group) << "] " << traceStepText(*s) << "\n";
    }
    return status ? kExitOk : kExitFail;
}

} // namespace orv::cli
