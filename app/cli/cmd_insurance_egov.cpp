// insurance egov: the pension office's SHFD0006.CSV of a 定時決定, chosen 随時改定 or a bonus.
#include "app/cli/insurancesetup.h"
#include "core/insurance/egovcsv.h"
#include "settings/insurance/egovrecords.h"

#include <charconv>
#include <ctime>
#include <iostream>

namespace orv::cli {

// Builds the SHFD0006.CSV records for one mode and writes them to --out. Each failure before
// writeEgovFile leaves the target untouched.
int cmdInsuranceEgov(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "insurance egov: " + year.message());
    const bool santei = args.flag("--santei");
    const bool getsuhen = args.flag("--getsuhen");
    auto bonus = args.value("--bonus");
    auto out = args.value("--out");
    std::vector<std::string> keys;
    while (auto k = args.value("--key"))
        keys.push_back(*k);
    std::vector<int> slots;
    for (const std::string &a : args.positional()) {
        int v = 0;
        auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
        if (ec != std::errc() || p != a.data() + a.size() || v < 1 || v > kSlots)
            return fail(kExitUsage, "insurance egov: '" + a + "' is not a slot (1..90)");
        slots.push_back(v);
    }
    if (int(santei) + int(getsuhen) + int(bonus.has_value()) != 1)
        return fail(kExitUsage, "insurance egov: one of --santei, --getsuhen SLOT... or --bonus K");
    if (!out || out->empty())
        return fail(kExitUsage, "insurance egov: --out FILE is required");
    if (getsuhen && slots.empty() && keys.empty())
        return fail(kExitUsage, "insurance egov: --getsuhen needs the slots (or --key UNIQUEKEY)");
    // Slots and keys belong to --getsuhen only; --santei and --bonus take none.
    if (!getsuhen && (!slots.empty() || !keys.empty()))
        return fail(kExitUsage, "insurance egov: slots go with --getsuhen only");
    int bonusPeriod = 0;
    if (bonus) {
        // The bonus period must be the whole string and lie in 13 to 15, the same range the bonus
        // subcommand uses for --period.
        auto [p, ec] = std::from_chars(bonus->data(), bonus->data() + bonus->size(), bonusPeriod);
        if (ec != std::errc() || p != bonus->data() + bonus->size() || bonusPeriod < 13 || bonusPeriod > 15)
            return fail(kExitUsage, "insurance egov: --bonus: '" + *bonus + "' is not a bonus period (13..15)");
    }

    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, *year, s, "egov"); rc != kExitOk)
        return rc;
    // A slot with no employee in the year is a usage error.
    for (int slot : slots) {
        const std::string key = keyOfSlot(s, *year, slot);
        if (key.empty())
            return fail(kExitUsage, "insurance egov: no employee in slot " + std::to_string(slot));
        keys.push_back(key);
    }

    EgovRequest request;
    request.kind = santei ? EgovRequest::Kind::Santei
                          : (getsuhen ? EgovRequest::Kind::Getsuhen : EgovRequest::Kind::Bonus);
    request.keys = keys;
    request.bonusPeriod = bonusPeriod;
    const EgovRecords records = egovRecords(*s.run, *year, request);
    // Records that are not candidates count as a usage error; refused records and failures in the
    // source count as failures.
    switch (records.fault) {
    case EgovRecords::Fault::None:
        break;
    case EgovRecords::Fault::NotCandidate:
        return fail(kExitUsage, "insurance egov: " + records.message);
    case EgovRecords::Fault::Refused:
        return fail(kExitFail, "insurance egov: " + records.message + " nothing written");
    case EgovRecords::Fault::Source:
        return fail(kExitFail, "insurance egov: " + records.message);
    }
    const std::vector<std::string> &lines = records.lines;
    // An empty result counts as a failure, so a file with no records is never written.
    if (lines.empty())
        return fail(kExitFail, "insurance egov: no one to report; nothing written");
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The header carries today's local date.
    auto bytes = egovFile(s.data.egov, EgovHeader{1, Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}}, lines);
    if (!bytes)
        return fail(kExitFail, "insurance egov: " + bytes.message() + " nothing written");
    // The file goes to the path that egovTarget derives from --out, and that path is the one
    // printed.
    const std::string target = egovTarget(*out);
    if (Status st = writeEgovFile(target, *bytes); !st)
        return fail(kExitFail, "insurance egov: " + st.message());
    std::cout << "records: " << lines.size() << " file: " << target << "\n";
    return kExitOk;
}

} // namespace orv::cli
