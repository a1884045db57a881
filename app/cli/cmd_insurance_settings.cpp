// insurance settings: the office and each employee's insurance particulars in the company
// database, printed or merged from JSON on standard input.
#include "app/cli/insurancesetup.h"
#include "core/insurance/insurancefields.h"
#include "core/util/fileio.h"
#include "core/util/kana.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <iterator>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

Json opt(const std::optional<std::string> &v) { return v ? Json(*v) : Json(nullptr); }

// A text field of the JSON: absent keeps, null clears, a string is checked by `ok`.
template <typename Check>
Status mergeText(const Json &obj, const char *name, std::optional<std::string> &field, Check ok,
                 const std::string &where, const char *rule)
{
    if (!obj.contains(name))
        return Status::ok();
    const Json &v = obj[name];
    if (v.is_null()) {
        field.reset();
        return Status::ok();
    }
    if (!v.is_string() || !ok(v.get<std::string>()))
        return Status::error(where + name + ": " + rule);
    field = v.get<std::string>();
    return Status::ok();
}

Status mergeBool(const Json &obj, const char *name, bool &field, const std::string &where)
{
    if (!obj.contains(name))
        return Status::ok();
    if (!obj[name].is_boolean())
        return Status::error(where + name + ": true or false");
    field = obj[name].get<bool>();
    return Status::ok();
}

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

int cmdInsuranceSettings(const Context &ctx, Args &args)
{
    const bool save = args.flag("--save");
    auto yearArg = args.intValue("--year", 2004, 2038, 0);
    if (!yearArg)
        return fail(kExitUsage, "insurance settings: " + yearArg.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance settings: " + s.message());
    const int year = *yearArg ? *yearArg : latestYear(ctx);

    std::optional<SingleInstanceLock> lock;
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, year, s, "settings"); rc != kExitOk)
        return rc;

    // Employees of the year, by slot.
    std::vector<std::pair<int, std::string>> employees;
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
            const Payment *p = s.history->latestIn(key, year);
            auto prof = s.data.profiles.find(key);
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

    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    Json in = Json::parse(text, nullptr, false);
    if (in.is_discarded() || !in.is_object())
        return fail(kExitUsage, "insurance settings: standard input is not a JSON object");

    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, "insurance settings: " + db.message());
    auto company = (*db)->company();
    if (!company)
        return fail(kExitFail, "insurance settings: " + company.message());
    companydb::CompanyInfo c = *company;

    auto bad = [](const Status &st) { return fail(kExitUsage, "insurance settings: " + st.message()); };
    if (in.contains("Office")) {
        const Json &o = in["Office"];
        if (!o.is_object())
            return fail(kExitUsage, "insurance settings: Office: an object");
        const std::string w = "Office.";
        const struct {
            const char *name;
            std::optional<std::string> &field;
            bool (*ok)(const std::string &);
            const char *rule;
        } texts[] = {
            {"Pref", c.OfficePref, isPrefectureCode, "the prefecture code, 2 digits 01..47"},
            {"District", c.OfficeDistrict, isDistrictCode, "2 digits"},
            {"Symbol", c.OfficeSymbol, isOfficeSymbol, "1..4 bytes of digits, latin letters or katakana"},
            {"Number", c.OfficeNumber, isOfficeNumber, "1..5 digits"},
            {"Zip", c.Zip, isZipCode, "NNN-NNNN"},
            {"Address", c.Address, isOfficeAddress, "at most 75 bytes in Shift-JIS"},
            {"Name", c.OfficeName, isOfficeName, "at most 50 bytes in Shift-JIS"},
            {"Owner", c.Owner, isOwnerName, "at most 25 bytes in Shift-JIS"},
            {"Tel", c.Tel, isOfficeTel, "area-local-number, for example 03-1234-5678"},
        };
        for (const auto &t : texts)
            if (Status st = mergeText(o, t.name, t.field, t.ok, w, t.rule); !st)
                return bad(st);
        if (Status st = mergeBool(o, "Specified", c.Specified, w); !st)
            return bad(st);
        if (o.contains("Closing")) {
            const Json &v = o["Closing"];
            if (v.is_null())
                c.Closing.reset();
            else if (v.is_number_integer() && isClosingDay(v.get<int>()))
                c.Closing = v.get<int>();
            else
                return fail(kExitUsage, "insurance settings: Office.Closing: a day 1..31 or null");
        }
    }

    std::vector<companydb::EmployeeProfile> profiles;
    if (in.contains("Employees")) {
        if (!in["Employees"].is_array())
            return fail(kExitUsage, "insurance settings: Employees: an array");
        std::size_t i = 0;
        for (const Json &e : in["Employees"]) {
            const std::string w = "Employees[" + std::to_string(i++) + "].";
            if (!e.is_object())
                return fail(kExitUsage, "insurance settings: " + w.substr(0, w.size() - 1) + ": an object");
            std::string key;
            if (e.contains("UniqueKey") && e["UniqueKey"].is_string())
                key = e["UniqueKey"].get<std::string>();
            else if (e.contains("Slot") && e["Slot"].is_number_integer())
                key = keyOfSlot(s, year, e["Slot"].get<int>());
            if (key.empty() || !s.history->latestIn(key, year))
                return fail(kExitUsage, "insurance settings: " + w + "Slot: no such employee in " + std::to_string(year));
            auto stored = (*db)->profile(key);
            if (!stored)
                return fail(kExitFail, "insurance settings: " + stored.message());
            companydb::EmployeeProfile p = stored->value_or(companydb::EmployeeProfile{});
            p.UniqueKey = key;
            if (e.contains("Kana") && e["Kana"].is_string()) {
                auto full = fullWidthKana(e["Kana"].get<std::string>());
                if (!full || full->empty())
                    return fail(kExitUsage, "insurance settings: " + w + "Kana: katakana and blanks only");
                p.Kana = *full;
            } else if (Status st = mergeText(e, "Kana", p.Kana, [](const std::string &) { return false; }, w,
                                             "katakana and blanks only");
                       !st) {
                return bad(st);
            }
            if (Status st = mergeText(e, "Hired", p.Hired,
                                      [](const std::string &v) { return parseIsoDate(v).has_value(); }, w,
                                      "a date YYYY-MM-DD");
                !st)
                return bad(st);
            if (Status st = mergeText(e, "InsuredNo", p.InsuredNo, isInsuredNo, w, "1..6 digits");
                !st)
                return bad(st);
            if (Status st = mergeText(e, "PensionNo", p.PensionNo, isPensionNo, w, "NNNN-NNNNNN");
                !st)
                return bad(st);
            if (Status st = mergeBool(e, "ShortTime", p.ShortTime, w); !st)
                return bad(st);
            if (Status st = mergeBool(e, "Over70", p.Over70, w); !st)
                return bad(st);
            profiles.push_back(p);
        }
    }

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
