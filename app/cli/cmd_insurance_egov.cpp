// insurance egov: the pension office's SHFD0006.CSV of a 定時決定, chosen 随時改定 or a bonus.
#include "app/cli/insurancesetup.h"
#include "core/insurance/egovcsv.h"
#include "core/util/kana.h"
#include "core/util/sjis.h"

#include <charconv>
#include <filesystem>
#include <ctime>
#include <iostream>

namespace orv::cli {
namespace {

std::optional<Date> birthOf(const TSyainRec &m)
{
    if (m.Tanjobi <= 0)
        return std::nullopt;
    Date d{m.Tanjobi / 10000, m.Tanjobi / 100 % 100, m.Tanjobi % 100};
    return isValidDate(d) ? std::optional<Date>(d) : std::nullopt;
}

// The person fields of an employee from the master and the company database.
EgovPerson personOf(const InsuranceSetup &s, const std::string &key, const TSyainRec &m)
{
    EgovPerson p;
    p.name = simeiOf(&m);
    p.birth = birthOf(m);
    auto prof = s.data.profiles.find(key);
    if (prof != s.data.profiles.end()) {
        p.kana = prof->second.Kana.value_or("");
        p.insuredNo = prof->second.InsuredNo.value_or("");
        p.pensionNo = prof->second.PensionNo.value_or("");
        p.over70 = prof->second.Over70;
    }
    // The individual number only where the pension number is missing.
    if (p.pensionNo.empty() && static_cast<std::int64_t>(m.MyNo) > 0) {
        std::string n = std::to_string(static_cast<std::int64_t>(m.MyNo));
        if (n.size() <= 12)
            p.myNo = std::string(12 - n.size(), '0') + n;
    }
    return p;
}

std::optional<std::int64_t> standardOrNone(std::int64_t v)
{
    return v > 0 ? std::optional<std::int64_t>(v) : std::nullopt;
}

} // namespace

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
    if (!getsuhen && (!slots.empty() || !keys.empty()))
        return fail(kExitUsage, "insurance egov: slots go with --getsuhen only");
    int bonusPeriod = 0;
    if (bonus) {
        auto [p, ec] = std::from_chars(bonus->data(), bonus->data() + bonus->size(), bonusPeriod);
        if (ec != std::errc() || p != bonus->data() + bonus->size() || bonusPeriod < 13 || bonusPeriod > 15)
            return fail(kExitUsage, "insurance egov: --bonus: '" + *bonus + "' is not a bonus period (13..15)");
    }

    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, *year, s, "egov"); rc != kExitOk)
        return rc;
    for (int slot : slots) {
        const std::string key = keyOfSlot(s, *year, slot);
        if (key.empty())
            return fail(kExitUsage, "insurance egov: no employee in slot " + std::to_string(slot));
        keys.push_back(key);
    }

    std::vector<std::string> lines;
    auto add = [&](const Result<std::string> &line) {
        if (!line)
            return false;
        lines.push_back(*line);
        return true;
    };
    if (santei) {
        for (const SanteiEntry &e : santeiDetermination(*s.input, *year)) {
            if (e.excluded || !e.master)
                continue;
            EgovSantei r;
            r.person = personOf(s, e.key, *e.master);
            r.year = *year;
            r.oldHealth = standardOrNone(e.previousHealthStandard);
            r.oldPension = standardOrNone(e.previousPensionStandard);
            if (r.oldHealth)
                r.oldApplied = e.previousEffective;
            if (e.raiseKind) {
                r.raiseMonth = e.raiseMonth.month;
                r.raiseKind = e.raiseKind;
            }
            for (const DeterminationMonth &m : e.months) {
                const int i = m.month.month - 4;
                if (i < 0 || i > 2)
                    continue;
                r.days[static_cast<std::size_t>(i)] = m.days;
                r.currency[static_cast<std::size_t>(i)] = m.pay;
                r.counted[static_cast<std::size_t>(i)] = m.counted;
            }
            r.shortTime = e.rule.shortTimeWorker;
            r.partTime = e.fallback15;
            Result<std::string> line = egovSanteiLine(s.data.egov, r);
            if (!add(line))
                return fail(kExitFail, "insurance egov: " + line.message() + " nothing written");
        }
    } else if (getsuhen) {
        const auto candidates = getsuhenCandidates(*s.input, *year);
        for (const std::string &key : keys) {
            const GetsuhenEntry *e = nullptr;
            for (const GetsuhenEntry &c : candidates)
                if (c.key == key && c.revise())
                    e = &c;
            if (!e)
                return fail(kExitUsage, "insurance egov: " + key + ": no 月額変更 in " + std::to_string(*year));
            EgovGetsuhen r;
            r.person = personOf(s, key, *e->master);
            r.applied = e->effective;
            r.oldHealth = standardOrNone(e->previousHealthStandard);
            r.oldPension = standardOrNone(e->previousPensionStandard);
            if (r.oldHealth)
                r.oldApplied = e->previousEffective;
            r.raiseMonth = e->changeMonth.month;
            r.raiseKind = e->direction > 0 ? 1 : (e->direction < 0 ? 2 : 0);
            for (std::size_t i = 0; i < 3 && i < e->months.size(); ++i) {
                r.days[i] = e->months[i].days;
                r.currency[i] = e->months[i].pay;
            }
            r.shortTime = e->rule.shortTimeWorker;
            r.healthOnly = e->healthRevise && !e->pensionRevise;
            r.reason = e->direction == 0 ? "給与体系の変更" : "固定的賃金の変動";
            Result<std::string> line = egovGetsuhenLine(s.data.egov, r);
            if (!add(line))
                return fail(kExitFail, "insurance egov: " + line.message() + " nothing written");
        }
    } else {
        auto list = bonusReport(s.path, *year, bonusPeriod);
        if (!list)
            return fail(kExitFail, "insurance egov: " + list.message());
        for (const BonusEntry &e : *list) {
            EgovBonus r;
            r.person = personOf(s, e.key, e.master);
            r.paid = e.payDate;
            r.currency = e.bonus;
            r.firstDay = e.firstDayOfMonth;
            Result<std::string> line = egovBonusLine(s.data.egov, r);
            if (!add(line))
                return fail(kExitFail, "insurance egov: " + line.message() + " nothing written");
        }
    }
    if (lines.empty())
        return fail(kExitFail, "insurance egov: no one to report; nothing written");
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    auto bytes = egovFile(s.data.egov, EgovHeader{1, Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday}}, lines);
    if (!bytes)
        return fail(kExitFail, "insurance egov: " + bytes.message() + " nothing written");
    // A folder given: the file gets the name the pension office's program looks for.
    std::string target = *out;
    std::error_code ec;
    if (std::filesystem::is_directory(target, ec))
        target = (std::filesystem::path(target) / kEgovFileName).string();
    if (Status st = writeEgovFile(target, *bytes); !st)
        return fail(kExitFail, "insurance egov: " + st.message());
    std::cout << "records: " << lines.size() << " file: " << target << "\n";
    return kExitOk;
}

} // namespace orv::cli
