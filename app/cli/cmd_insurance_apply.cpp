// insurance apply: the new grades of a 定時決定 or of chosen 随時改定 into the pay periods whose
// premium month is the effective month and the later periods that carried the old grade.
#include "app/cli/insurancesetup.h"
#include "session/insurance/gradeapply.h"
#include "settings/companydb/leavestore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <iostream>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

// Reads the local time to the minute; it is installed below as the session's clock for the save.
LogTime logNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

Json whoJson(const std::string &key, int slot, const std::string &simei, const YearMonth &effective)
{
    return {{"Slot", slot}, {"UniqueKey", key}, {"Simei", simei}, {"Effective", formatYearMonth(effective)}};
}

// Builds the report that is printed both with and without --save. Applied lists each change with
// the pay periods it rewrites. Skipped lists each employee left out, with the reason and, where
// known, the period. Saved starts false and is changed only after applyGradePlan succeeds.
Json planJson(const GradePlan &plan)
{
    Json applied = Json::array(), skipped = Json::array();
    for (const GradeChange &c : plan.changes) {
        Json who = whoJson(c.key, c.slot, c.simei, c.effective);
        Json touched = Json::array();
        for (const GradePeriod &p : c.periods)
            touched.push_back(p.text());
        who["PreviousHealthGrade"] = c.previousRow;
        who["HealthGrade"] = c.healthGrade;
        who["PensionGrade"] = c.pensionGrade;
        who["Periods"] = touched;
        applied.push_back(who);
    }
    for (const GradeSkip &k : plan.skipped) {
        Json who = whoJson(k.key, k.slot, k.simei, k.effective);
        if (k.period)
            who["Period"] = k.period->text();
        who["Reason"] = k.reason;
        skipped.push_back(who);
    }
    return {{"Year", plan.year}, {"Applied", applied}, {"Skipped", skipped}, {"Saved", false}};
}

} // namespace

// Plans the grade changes for exactly one mode and prints them. They are written only with --save,
// and then under the single-instance lock.
int cmdInsuranceApply(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "insurance apply: " + year.message());
    const bool santei = args.flag("--santei");
    const bool getsuhen = args.flag("--getsuhen");
    // --leave-end N: the 終了時改定 of the employee in slot N (more slots may follow).
    const auto leaveEndSlot = args.value("--leave-end");
    const bool leaveEnd = leaveEndSlot.has_value();
    const bool save = args.flag("--save");
    std::vector<std::string> keys;
    while (auto k = args.value("--key"))
        keys.push_back(*k);
    std::vector<int> slots;
    std::vector<std::string> slotArgs = args.positional();
    // The --leave-end value is itself the first slot, so it goes ahead of any positional slots and
    // is checked with them.
    if (leaveEndSlot)
        slotArgs.insert(slotArgs.begin(), *leaveEndSlot);
    for (const std::string &a : slotArgs) {
        int v = 0;
        auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
        // Each slot must be a whole decimal number with nothing after it, between 1 and kSlots, so
        // "3a" or "0" fails.
        if (ec != std::errc() || p != a.data() + a.size() || v < 1 || v > kSlots)
            return fail(kExitUsage, "insurance apply: '" + a + "' is not a slot (1..90)");
        slots.push_back(v);
    }
    // Exactly one mode flag is accepted; none or two of them is a usage error.
    if (int(santei) + int(getsuhen) + int(leaveEnd) != 1)
        return fail(kExitUsage,
                    "insurance apply: --santei, --getsuhen SLOT... or --leave-end SLOT (one of them)");
    if (getsuhen && slots.empty() && keys.empty())
        return fail(kExitUsage, "insurance apply: --getsuhen needs the slots (or --key UNIQUEKEY)");
    if (santei && (!slots.empty() || !keys.empty()))
        return fail(kExitUsage, "insurance apply: --santei takes no slots");

    std::optional<SingleInstanceLock> lock;
    // The lock is taken before the run is loaded, so planning and saving both happen under it.
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, *year, s, "apply"); rc != kExitOk)
        return rc;
    // Slots are resolved to this year's keys and appended after any --key values. With --santei
    // the check above has left both lists empty.
    for (int slot : slots) {
        const std::string key = keyOfSlot(s, *year, slot);
        if (key.empty())
            return fail(kExitUsage, "insurance apply: no employee in slot " + std::to_string(slot) +
                                        " in " + std::to_string(*year));
        keys.push_back(key);
    }

    GradePlan plan;
    if (santei) {
        plan = planSanteiGrades(*s.run, *year);
    } else if (leaveEnd) {
        // Leave-end planning needs the stored leaves, which are loaded only in this mode.
        auto data = companydb::loadCompanyCalcData(dataDir(ctx), 0);
        if (!data)
            return fail(kExitFail, "insurance apply: " + data.message());
        auto chosen = planLeaveEndGrades(*s.run, *year, keys, data->leaves);
        if (!chosen)
            return fail(kExitUsage, "insurance apply: " + chosen.message());
        plan = std::move(*chosen);
    } else {
        auto chosen = planGetsuhenGrades(*s.run, *year, keys);
        if (!chosen)
            return fail(kExitUsage, "insurance apply: " + chosen.message());
        plan = std::move(*chosen);
    }

    Json out = planJson(plan);
    // Without --save the plan is only printed. The reminder goes to standard error only when there
    // is something to save.
    if (!save) {
        std::cout << out.dump(2) << "\n";
        if (!plan.changes.empty())
            std::cerr << "orvane2-cli: nothing saved: check the list, then run again with --save\n";
        return kExitOk;
    }

    Session company;
    startSession(ctx, company);
    company.now = logNow;
    auto done = applyGradePlan(plan, company);
    if (!done) {
        std::string text = done.message();
        // Carriage returns in the message are turned into newlines so a multi-line error prints
        // line by line on a terminal.
        std::replace(text.begin(), text.end(), '\r', '\n');
        return fail(kExitFail, "insurance apply: " + text);
    }
    // Saved reports whether applying the plan changed anything.
    out["Saved"] = done->any();
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace orv::cli
