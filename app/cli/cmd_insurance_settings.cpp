// insurance settings: the office and each employee's insurance particulars in the company
// database, printed or merged from JSON on standard input.
#include "app/cli/settingsjson.h"
#include "app/cli/insurancesetup.h"
#include "core/util/fileio.h"
#include "core/util/jsonint.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <iterator>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

// An unset optional text becomes JSON null.
Json opt(const std::optional<std::string> &v) { return v ? Json(*v) : Json(nullptr); }

// Picks the newest year that has a year file, trying next calendar year first and going down to
// 2004. If none exists it returns the current year, which prepareInsurance then tries to load.
int latestYear(const Context &ctx)
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    for (int y = tm.tm_year + 1900 + 1; y >= 2004; --y)
        if (fileExists(yearFilePath(ctx, y)))
            return y;
    return tm.tm_year + 1900;
}

} // namespace

// Without --save it prints the office and the year's employees as JSON. With --save it reads a
// JSON object from standard input, merges it into the stored office and profiles, and writes the
// result in one transaction.
int cmdInsuranceSettings(const Context &ctx, Args &args)
{
    const bool save = args.flag("--save");
    auto yearArg = args.intValue("--year", 2004, 2038, 0);
    if (!yearArg)
        return fail(kExitUsage, "insurance settings: " + yearArg.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance settings: " + s.message());
    // A --year of 0, the default, means the latest year found.
    const int year = *yearArg ? *yearArg : latestYear(ctx);

    std::optional<SingleInstanceLock> lock;
    // The lock is taken before anything is loaded, as in apply.
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, year, s, "settings"); rc != kExitOk)
        return rc;

    // Employees of the year, by slot.
    std::vector<std::pair<int, std::string>> employees;
    // Only employees with a payment in the year are listed, sorted by slot and then by key.
    for (const std::string &key : s.history->keys())
        if (const Payment *p = s.history->latestIn(key, year))
            employees.emplace_back(p->slot, key);
    std::sort(employees.begin(), employees.end());

    if (!save) {
        auto db = companydb::Database::openForReading(dataDir(ctx));
        if (!db)
            return fail(kExitFail, "insurance settings: " + db.message());
        auto c = (*db)->company();
        if (!c)
            return fail(kExitFail, "insurance settings: " + c.message());
        Json out = {{"Office",
                     {{"Pref", opt(c->OfficePref)},
                      {"District", opt(c->OfficeDistrict)},
                      {"Symbol", opt(c->OfficeSymbol)},
                      {"Number", opt(c->OfficeNumber)},
                      {"Specified", c->Specified},
                      {"Zip", opt(c->Zip)},
                      {"Address", opt(c->Address)},
                      {"Name", opt(c->OfficeName)},
                      {"Owner", opt(c->Owner)},
                      {"Tel", opt(c->Tel)},
                      {"Closing", c->Closing ? Json(*c->Closing) : Json(nullptr)}}},
                    {"Employees", Json::array()}};
        for (const auto &[slot, key] : employees) {
            // latestIn is not null here, because employees holds only keys for which it returned a
            // payment.
            const Payment *p = s.history->latestIn(key, year);
            auto prof = s.data.profiles.find(key);
            // Employees with no stored profile show the default profile's values.
            companydb::EmployeeProfile e;
            if (prof != s.data.profiles.end())
                e = prof->second;
            out["Employees"].push_back({{"Slot", slot},
                                        {"UniqueKey", key},
                                        {"Simei", simeiOf(p->master)},
                                        {"Kana", opt(e.Kana)},
                                        {"Hired", opt(e.Hired)},
                                        {"InsuredNo", opt(e.InsuredNo)},
                                        {"PensionNo", opt(e.PensionNo)},
                                        {"ShortTime", e.ShortTime},
                                        {"Over70", e.Over70}});
        }
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }

    auto text = readStandardInput();
    if (!text)
        return fail(kExitUsage, "insurance settings: " + text.message());
    // Parsing without exceptions yields a discarded value on bad input, which is checked next.
    Json in = Json::parse(*text, nullptr, false);
    if (in.is_discarded() || !in.is_object())
        return fail(kExitUsage, "insurance settings: standard input is not a JSON object");

    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, "insurance settings: " + db.message());
    auto company = (*db)->company();
    if (!company)
        return fail(kExitFail, "insurance settings: " + company.message());
    // Changes go into a copy of the stored office record, written only after every entry has been
    // checked.
    companydb::CompanyInfo c = *company;

    auto bad = [](const Status &st) { return fail(kExitUsage, "insurance settings: " + st.message()); };
    if (Status st = mergeInsuranceOffice(in, c); !st)
        return bad(st);

    std::vector<companydb::EmployeeProfile> profiles;
    if (in.contains("Employees")) {
        if (!in["Employees"].is_array())
            return fail(kExitUsage, "insurance settings: Employees: an array");
        std::size_t i = 0;
        for (const Json &e : in["Employees"]) {
            const std::string w = "Employees[" + std::to_string(i++) + "].";
            if (Status st = checkInsuranceEmployeeKeys(e, w); !st)
                return bad(st);
            std::string key;
            // UniqueKey takes precedence over Slot. A Slot that is not an integer in 1 to kSlots
            // leaves the key empty and fails below.
            if (e.contains("UniqueKey") && e["UniqueKey"].is_string())
                key = e["UniqueKey"].get<std::string>();
            else if (e.contains("Slot"))
                if (const auto slot = jsonInteger(e["Slot"], 1, kSlots))
                    key = keyOfSlot(s, year, static_cast<int>(*slot));
            // The employee must have a payment in the chosen year, however it was named.
            if (key.empty() || !s.history->latestIn(key, year))
                return fail(kExitUsage, "insurance settings: " + w + "Slot: no such employee in " + std::to_string(year));
            auto stored = (*db)->profile(key);
            if (!stored)
                return fail(kExitFail, "insurance settings: " + stored.message());
            // The merge starts from the stored profile, or a default one, and UniqueKey is set so
            // that a new profile carries its key.
            companydb::EmployeeProfile p = stored->value_or(companydb::EmployeeProfile{});
            p.UniqueKey = key;
            if (Status st = mergeInsuranceEmployee(e, w, p); !st)
                return bad(st);
            profiles.push_back(p);
        }
    }

    // Nothing is written until every entry has been validated. The office is always written, even
    // with no Employees member. Each profile is written only while the previous write succeeded,
    // and any failure rolls back the whole transaction.
    if (Status st = (*db)->begin(); !st)
        return fail(kExitFail, "insurance settings: " + st.message());
    Status st = (*db)->putCompany(c);
    for (const auto &p : profiles)
        if (st)
            st = (*db)->putProfile(p);
    if (st)
        st = (*db)->commit();
    if (!st) {
        (*db)->rollback();
        return fail(kExitFail, "insurance settings: " + st.message());
    }
    std::cout << "saved: office and " << profiles.size() << " employees\n";
    return kExitOk;
}

} // namespace orv::cli
