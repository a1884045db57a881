// yearend settle: the year-end difference settled in the last pay of the year (deduction item
// 23, 年調過不足), or separately outside any run.
#include "app/cli/yearendcommon.h"
#include "core/syslog/syslog.h"
#include "session/yearend/settle.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <optional>

namespace orv::cli {
namespace {

using nlohmann::ordered_json;

// tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
LogTime logNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// A fault as the command prints it: the settlement's own words after the command's name.
int failWith(const SettleFault &f)
{
    for (const std::string &m : f.messages)
        fail(kExitFail, f.own ? "yearend settle: " + m : m);
    return kExitFail;
}

// Difference is given only for a settled employee and Reason only for an unsettled one; the other
// is null, so every entry has the same keys.
ordered_json separateJson(const SettlementPlan &plan, bool save)
{
    ordered_json list = ordered_json::array();
    for (const SettleLine &l : plan.employees) {
        ordered_json o = {{"Slot", l.slot}, {"UniqueKey", l.UniqueKey}, {"Simei", l.Simei}};
        o["Settled"] = l.settled;
        o["Reason"] = l.settled ? ordered_json(nullptr) : ordered_json(l.reason);
        o["Difference"] = l.settled ? ordered_json(l.difference) : ordered_json(nullptr);
        list.push_back(o);
    }
    return {{"Year", plan.request.year}, {"Separate", true}, {"Saved", save}, {"Employees", list}};
}

// The figures of the run are given only for settled employees. Totals cover the plan as a whole.
ordered_json runJson(const SettlementPlan &plan, bool save)
{
    ordered_json list = ordered_json::array();
    for (const SettleLine &l : plan.employees) {
        ordered_json o = {{"Slot", l.slot}, {"UniqueKey", l.UniqueKey}, {"Simei", l.Simei}};
        o["Settled"] = l.settled;
        o["Reason"] = l.settled ? ordered_json(nullptr) : ordered_json(l.reason);
        if (l.settled) {
            o["AnnualTax"] = l.annualTax;
            o["TaxWithheld"] = l.taxWithheld;
            o["Difference"] = l.difference;
            o["RunTax"] = l.runTax;
            o["SetAgainstRunTax"] = l.setAgainstRunTax;
            o["Refunded"] = l.refunded;
            o["Collected"] = l.collected;
            o["NetPay"] = l.netPay;
        }
        list.push_back(o);
    }
    const SettleRequest &req = plan.request;
    return {{"Year", req.year},
            {"Period", req.period},
            {"Method", req.omit ? kSettleMethodOmit : kSettleMethodNormal},
            {"Saved", save},
            {"ListPlaced", plan.listPlaced},
            {"Employees", list},
            {"Totals",
             {{"Refunds", plan.refunds},
              {"Shortfalls", plan.shortfalls},
              {"RunTaxWithheld", plan.runTaxWithheld}}}};
}

} // namespace

int cmdYearSettle(const Context &ctx, Args &args)
{
    // The default is nullopt, so --year is required.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend settle: " + year.message());
    const bool separate = args.flag("--separate");
    // A run is 1 to 15, and the default 0 means no run was given.
    auto period = args.intValue("--period", 1, 15, 0);
    if (!period)
        return fail(kExitUsage, "yearend settle: " + period.message());
    const bool omit = args.flag("--omit");
    const bool save = args.flag("--save");
    // Those missing from the later runs without a leaving date are confirmed as still employed.
    const bool confirmEmployed = args.flag("--confirm-employed");
    auto who = EmployeeChoice::read(args, false);
    if (!who)
        return fail(kExitUsage, "yearend settle: " + who.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend settle: " + s.message());
    // Exactly one of --period and --separate must be given, and --omit goes only with --period.
    if (separate && (*period || omit))
        return fail(kExitUsage, "yearend settle: --separate settles outside any run: no --period "
                                "or --omit");
    if (!separate && !*period)
        return fail(kExitUsage, "yearend settle: --period K (the run) or --separate is required");

    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend settle", save); rc != kExitOk)
        return rc;
    SettleRequest req;
    req.year = *year;
    req.period = separate ? 0 : *period;
    req.omit = omit;
    req.separate = separate;
    req.confirmMissing = confirmEmployed;
    // With an employee chosen, the plan covers only that key. A name that is not among the year's
    // figures is a failure.
    if (who->given()) {
        auto e = who->find(in.figures());
        if (!e)
            return fail(kExitFail, "yearend settle: " + e.message());
        req.onlyKey = (*e)->UniqueKey;
    }
    const CompanyPlace place = placeOf(ctx);
    // The plan is made whether or not --save is given. Without --save it is printed with "Saved":
    // false and nothing is stored.
    SettleResult r = planSettlement(place, *in.db, *in.rules, *in.files, req);
    if (!r)
        return failWith(r.fault);
    if (save) {
        // The settlement is stored before the log line, so a failed log cannot undo or block a
        // saved settlement.
        if (Status s = saveSettlement(place, *in.writable, *r.plan); !s)
            return fail(kExitFail, s.message());
        // The settlement is saved: a log line that cannot be written is said, not a failure.
        if (Status s = logSettlement(place, *r.plan, logNow()); !s)
            std::cerr << "orvane2-cli: yearend settle: warning: " << s.message() << "\n";
    }
    const ordered_json out = separate ? separateJson(*r.plan, save) : runJson(*r.plan, save);
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace orv::cli
