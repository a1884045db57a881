/*
 * Reads and writes the year-end declaration as JSON. A Reader holds the first fault message, and
 * its per-kind helpers (amount, boolean, choice, text, date and so on) return true on an absent
 * key, leaving the field at its default. parseDeclaration chains these helpers with &&, so the
 * first fault stops every later read. Any fault returns only the message and discards the partly
 * filled result. declarationJson writes every field in a fixed order through personJson and
 * dateText, using the same key names the reader accepts.
 */
#include "settings/companydb/declarationjson.h"

#include "core/records/records.h"
#include "core/records/validate.h"
#include "core/util/jsonint.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>

namespace orv::companydb {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace orv::yearend;

// NonresidentReason by its value; [0] is null.
constexpr const char *kReasonKeys[] = {nullptr, "Study", "Disabled", "Remittance"};

// Amounts above this cannot be real and would only overflow the sums.
constexpr std::int64_t kMaxAmount = 9'999'999'999;

// Reads the declaration's fields. A key's full name ("Spouse.Birth") is spelled out only for
// the message of a fault: the documents read are many and faults few.
struct Reader {
    // Holds the first fault only; later faults are ignored, so the message names the first bad
    // key.
    std::string error;

    // Always returns false, so callers can `return fail(...)` or use it as the value of a chained
    // condition.
    bool fail(const std::string &key, const std::string &what)
    {
        if (error.empty())
            error = key + ": " + what;
        return false;
    }
    // Every key of `o` must be one of `known`.
    bool keys(const json &o, std::string_view where, std::initializer_list<const char *> known)
    {
        if (!o.is_object())
            return fail(where.empty() ? "(document)" : std::string(where), "must be an object");
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char *k : known)
                ok = ok || it.key() == k;
            if (!ok)
                return fail(join(where, it.key()), "is not a key of the declaration");
        }
        return true;
    }
    // Builds the dotted path of a key. Empty `where` plus "Year" gives "Year"; "Previous" plus
    // "Pay" gives "Previous.Pay".
    static std::string join(std::string_view where, std::string_view key)
    {
        return where.empty() ? std::string(key) : std::string(where) + "." + std::string(key);
    }
    // The value of `key` in the object `o`, null when absent.
    static const json *find(const json &o, const char *key)
    {
        auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    }
    // Floating values such as 1.5 are refused as not whole. The sign is checked only on signed
    // values, since an unsigned one cannot be negative. Negatives get their own message before the
    // range check reports "too large".
    bool amount(const json &o, std::string_view where, const char *key, std::int64_t &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        if (!v->is_number_integer())
            return fail(join(where, key), "must be a whole number of yen");
        if (!v->is_number_unsigned() && v->get<std::int64_t>() < 0)
            return fail(join(where, key), "must not be negative");
        const auto x = jsonInteger(*v, 0, kMaxAmount);
        if (!x)
            return fail(join(where, key), "is too large");
        out = *x;
        return true;
    }
    bool boolean(const json &o, std::string_view where, const char *key, bool &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        if (!v->is_boolean())
            return fail(join(where, key), "must be true or false");
        out = v->get<bool>();
        return true;
    }
    bool choice(const json &o, std::string_view where, const char *key, int maxValue, int &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        const auto x = jsonInteger(*v, 0, maxValue);
        if (!x)
            return fail(join(where, key), "must be 0.." + std::to_string(maxValue));
        out = static_cast<int>(*x);
        return true;
    }
    // A required key fails both when absent and when empty. An optional key accepts an empty
    // string.
    bool text(const json &o, std::string_view where, const char *key, std::string &out,
              bool required)
    {
        const json *v = find(o, key);
        if (!v)
            return required ? fail(join(where, key), "is required") : true;
        if (!v->is_string())
            return fail(join(where, key), "must be a string");
        out = v->get<std::string>();
        if (required && out.empty())
            return fail(join(where, key), "must not be empty");
        return true;
    }
    // Digits only, accumulated left to right: "07" gives 7. Callers pass fixed 2- or 4-character
    // slices, so the value cannot overflow.
    static bool digits(std::string_view s, int &out)
    {
        out = 0;
        for (char c : s) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        return true;
    }
    // The length check comes first, so the indexing of t[4] and t[7] stays in bounds. "2024-02-30"
    // passes the form check but fails isValidDate and is reported as a date that does not exist.
    // Years are limited to 1900..2100.
    bool date(const json &o, std::string_view where, const char *key, Date &out, bool required)
    {
        const json *v = find(o, key);
        if (!v)
            return required ? fail(join(where, key), "is required") : true;
        if (!v->is_string())
            return fail(join(where, key), "must be a date \"YYYY-MM-DD\"");
        const std::string &s = v->get_ref<const std::string &>();
        int y = 0, m = 0, d = 0;
        const std::string_view t(s);
        if (s.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4), y) ||
            !digits(t.substr(5, 2), m) || !digits(t.substr(8, 2), d))
            return fail(join(where, key), "'" + s + "' is not a date \"YYYY-MM-DD\"");
        Date value{y, m, d};
        if (y < 1900 || y > 2100 || !isValidDate(value))
            return fail(join(where, key), "'" + s + "' is not a date that exists");
        out = value;
        return true;
    }
    // Null is treated like an absent key and leaves `out` empty. Otherwise the value must be
    // exactly 12 ASCII digits.
    bool myNo(const json &o, std::string_view where, std::optional<std::string> &out)
    {
        const json *v = find(o, "MyNo");
        if (!v || v->is_null())
            return true;
        if (!v->is_string())
            return fail(join(where, "MyNo"), "must be a string of 12 digits or null");
        const std::string &s = v->get_ref<const std::string &>();
        if (s.size() != 12 || s.find_first_not_of("0123456789") != std::string::npos)
            return fail(join(where, "MyNo"), "must be 12 digits");
        out = s;
        return true;
    }

    // A value that is not a string becomes an empty string, which matches no key and so gets the
    // same message as an unknown name. The loop starts at 1 to skip the null entry.
    bool nonresidentReason(const json &o, std::string_view where, NonresidentReason &out)
    {
        const json *v = find(o, "NonresidentReason");
        if (!v || v->is_null())
            return true;
        const std::string s = v->is_string() ? v->get<std::string>() : std::string();
        for (int i = 1; i < static_cast<int>(std::size(kReasonKeys)); ++i)
            if (s == kReasonKeys[i]) {
                out = static_cast<NonresidentReason>(i);
                return true;
            }
        return fail(join(where, "NonresidentReason"),
                    "must be \"Study\", \"Disabled\", \"Remittance\" or null");
    }
    // Null or absent leaves `out` unset. Otherwise the value goes through date() as required, so a
    // malformed string is still refused.
    bool optDate(const json &o, std::string_view where, const char *key, std::optional<Date> &out)
    {
        const json *v = find(o, key);
        if (!v || v->is_null())
            return true;
        Date d;
        if (!date(o, where, key, d, true))
            return false;
        out = d;
        return true;
    }

    // Relatives accept three more keys than a spouse: Lineal, NonresidentReason and Remittance.
    // Those extra keys are read before the shared ones.
    bool person(const json &o, std::string_view where, bool relative, Person &p)
    {
        if (relative) {
            if (!keys(o, where, {"Name", "Kana", "MyNo", "Birth", "Income", "Disability",
                                 "Together", "Lineal", "Nonresident", "NonresidentReason",
                                 "Remittance"}) ||
                !nonresidentReason(o, where, p.nonresidentReason) ||
                !amount(o, where, "Remittance", p.Remittance))
                return false;
        } else if (!keys(o, where, {"Name", "Kana", "MyNo", "Birth", "Income", "Disability",
                                    "Together", "Nonresident"})) {
            return false;
        }
        // The comma expression stores the disability only once the choice has been read, and
        // yields true so the chain goes on.
        int dis = 0;
        return text(o, where, "Name", p.Name, true) && text(o, where, "Kana", p.Kana, false) &&
               myNo(o, where, p.MyNo) && date(o, where, "Birth", p.Birth, true) &&
               amount(o, where, "Income", p.Income) &&
               choice(o, where, "Disability", 2, dis) &&
               (p.disability = static_cast<Disability>(dis), true) &&
               boolean(o, where, "Together", p.Together) &&
               boolean(o, where, "Nonresident", p.Nonresident) &&
               (!relative || boolean(o, where, "Lineal", p.Lineal));
    }
};

// The year is zero-padded to at least four digits, matching the "YYYY-MM-DD" form that date()
// reads back.
std::string dateText(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// Writes Lineal, NonresidentReason and Remittance only for a relative, the same split the reader's
// key lists make. A reason of 0 is written as null.
ordered_json personJson(const Person &p, bool relative)
{
    ordered_json o = {{"Name", p.Name},
                      {"Kana", p.Kana},
                      {"MyNo", p.MyNo ? ordered_json(*p.MyNo) : ordered_json(nullptr)},
                      {"Birth", dateText(p.Birth)},
                      {"Income", p.Income},
                      {"Disability", static_cast<int>(p.disability)},
                      {"Together", p.Together}};
    if (relative)
        o["Lineal"] = p.Lineal;
    o["Nonresident"] = p.Nonresident;
    if (relative) {
        const int reason = static_cast<int>(p.nonresidentReason);
        o["NonresidentReason"] = reason ? ordered_json(kReasonKeys[reason]) : ordered_json(nullptr);
        o["Remittance"] = p.Remittance;
    }
    return o;
}

} // namespace

// The parse runs with exceptions off, so malformed text is reported as a discarded value rather
// than thrown.
Result<ParsedDeclaration> parseDeclaration(const std::string &text)
{
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded())
        return Status::error("(document): not valid JSON");
    Reader r;
    ParsedDeclaration out;
    Declaration &d = out.declaration;
    bool ok = r.keys(doc, "", {"Slot", "UniqueKey", "Year", "Confirmed", "MyNo", "Kana",
                               "OtherIncome", "Previous", "Self", "Spouse", "Relatives",
                               "Insurance", "HousingCredit", "Housing"});
    if (ok && doc.contains("Slot")) {
        // A Slot outside 1..kSlots, or one that is not an integer the helper accepts, is refused.
        if (const auto slot = jsonInteger(doc["Slot"], 1, kSlots))
            out.slot = static_cast<int>(*slot);
        else
            ok = r.fail("Slot", "must be a slot number 1.." + std::to_string(kSlots));
    }
    if (ok && doc.contains("UniqueKey")) {
        if (!doc["UniqueKey"].is_string())
            ok = r.fail("UniqueKey", "must be a string");
        else
            out.uniqueKey = doc["UniqueKey"].get<std::string>();
    }
    if (ok && doc.contains("Year")) {
        if (const auto year = jsonInteger(doc["Year"], 1, 9999))
            out.year = static_cast<int>(*year);
        else
            ok = r.fail("Year", "must be a year");
    }
    // These are top-level fields, so `where` is empty and messages carry the bare key name.
    ok = ok && r.boolean(doc, "", "Confirmed", d.Confirmed) && r.myNo(doc, "", d.MyNo) &&
         r.text(doc, "", "Kana", d.Kana, false) &&
         r.amount(doc, "", "OtherIncome", d.OtherIncome) &&
         r.amount(doc, "", "HousingCredit", d.HousingCredit);
    if (ok && doc.contains("Previous")) {
        const json &p = doc["Previous"];
        ok = r.keys(p, "Previous", {"Pay", "Tax", "Social", "Name", "Address", "Left"}) &&
             r.amount(p, "Previous", "Pay", d.Previous.Pay) &&
             r.amount(p, "Previous", "Tax", d.Previous.Tax) &&
             r.amount(p, "Previous", "Social", d.Previous.Social) &&
             r.text(p, "Previous", "Name", d.Previous.Name, false) &&
             r.text(p, "Previous", "Address", d.Previous.Address, false) &&
             r.optDate(p, "Previous", "Left", d.Previous.Left);
    }
    if (ok && doc.contains("Self")) {
        const json &s = doc["Self"];
        int dis = 0, widow = 0;
        ok = r.keys(s, "Self", {"Disability", "Widow", "Student", "Foreigner", "Deceased",
                                "Disaster"}) &&
             r.choice(s, "Self", "Disability", 2, dis) && r.choice(s, "Self", "Widow", 2, widow) &&
             r.boolean(s, "Self", "Student", d.Self.Student) &&
             r.boolean(s, "Self", "Foreigner", d.Self.Foreigner) &&
             r.boolean(s, "Self", "Deceased", d.Self.Deceased) &&
             r.boolean(s, "Self", "Disaster", d.Self.Disaster);
        // These are assigned even after a fault, which does no harm because a fault discards the
        // whole result.
        d.Self.disability = static_cast<Disability>(dis);
        d.Self.widow = static_cast<Widow>(widow);
    }
    // An explicit null Spouse is read the same as an absent one: no spouse.
    if (ok && doc.contains("Spouse") && !doc["Spouse"].is_null()) {
        Person p;
        ok = r.person(doc["Spouse"], "Spouse", false, p);
        d.Spouse = p;
    }
    if (ok && doc.contains("Relatives")) {
        const json &list = doc["Relatives"];
        if (!list.is_array())
            ok = r.fail("Relatives", "must be a list");
        // The loop stops at the first bad relative. Its index goes into the path, as in
        // "Relatives[1].Birth".
        for (std::size_t i = 0; ok && i < list.size(); ++i) {
            Person p;
            ok = r.person(list[i], "Relatives[" + std::to_string(i) + "]", true, p);
            d.Relatives.push_back(p);
        }
    }
    if (ok && doc.contains("Insurance")) {
        const json &in = doc["Insurance"];
        Insurance &i = d.insurance;
        const char *w = "Insurance";
        ok = r.keys(in, w, {"LifeNew", "LifeOld", "MedicalCare", "PensionNew", "PensionOld",
                            "Earthquake", "LongTermOld", "Social", "NationalPension",
                            "SmallBusiness"}) &&
             r.amount(in, w, "LifeNew", i.LifeNew) && r.amount(in, w, "LifeOld", i.LifeOld) &&
             r.amount(in, w, "MedicalCare", i.MedicalCare) &&
             r.amount(in, w, "PensionNew", i.PensionNew) &&
             r.amount(in, w, "PensionOld", i.PensionOld) &&
             r.amount(in, w, "Earthquake", i.Earthquake) &&
             r.amount(in, w, "LongTermOld", i.LongTermOld) && r.amount(in, w, "Social", i.Social) &&
             r.amount(in, w, "NationalPension", i.NationalPension) &&
             r.amount(in, w, "SmallBusiness", i.SmallBusiness);
        // National pension counts inside Social. For example, Social 100000 with NationalPension
        // 120000 is refused.
        if (ok && i.NationalPension > i.Social)
            ok = r.fail("Insurance.NationalPension", "is part of Insurance.Social and cannot "
                                                     "exceed it");
    }
    if (ok && doc.contains("Housing")) {
        const json &list = doc["Housing"];
        if (!list.is_array())
            ok = r.fail("Housing", "must be a list");
        for (std::size_t i = 0; ok && i < list.size(); ++i) {
            const std::string w = "Housing[" + std::to_string(i) + "]";
            HousingLoan h;
            int kind = 0;
            // Each loan must name a valid Start date, and Kind accepts 0..99.
            ok = r.keys(list[i], w, {"Start", "Kind", "Balance"}) &&
                 r.date(list[i], w, "Start", h.Start, true) &&
                 r.choice(list[i], w, "Kind", 99, kind) && r.amount(list[i], w, "Balance", h.Balance);
            h.Kind = kind;
            d.Housing.push_back(h);
        }
    }
    if (!ok)
        return Status::error(r.error);
    return out;
}

// Slot, UniqueKey and Year are not written here. An indent of -1 gives compact one-line output,
// the default of nlohmann dump.
std::string declarationJson(const Declaration &d, int indent)
{
    ordered_json relatives = ordered_json::array();
    for (const Person &p : d.Relatives)
        relatives.push_back(personJson(p, true));
    ordered_json housing = ordered_json::array();
    for (const HousingLoan &h : d.Housing)
        housing.push_back({{"Start", dateText(h.Start)}, {"Kind", h.Kind}, {"Balance", h.Balance}});
    const Insurance &i = d.insurance;
    ordered_json o = {
        {"Confirmed", d.Confirmed},
        {"MyNo", d.MyNo ? ordered_json(*d.MyNo) : ordered_json(nullptr)},
        {"Kana", d.Kana},
        {"OtherIncome", d.OtherIncome},
        {"Previous",
         {{"Pay", d.Previous.Pay},
          {"Tax", d.Previous.Tax},
          {"Social", d.Previous.Social},
          {"Name", d.Previous.Name},
          {"Address", d.Previous.Address},
          {"Left", d.Previous.Left ? ordered_json(dateText(*d.Previous.Left)) : ordered_json(nullptr)}}},
        {"Self",
         {{"Disability", static_cast<int>(d.Self.disability)},
          {"Widow", static_cast<int>(d.Self.widow)},
          {"Student", d.Self.Student},
          {"Foreigner", d.Self.Foreigner},
          {"Deceased", d.Self.Deceased},
          {"Disaster", d.Self.Disaster}}},
        {"Spouse", d.Spouse ? personJson(*d.Spouse, false) : ordered_json(nullptr)},
        {"Relatives", relatives},
        {"Insurance",
         {{"LifeNew", i.LifeNew},
          {"LifeOld", i.LifeOld},
          {"MedicalCare", i.MedicalCare},
          {"PensionNew", i.PensionNew},
          {"PensionOld", i.PensionOld},
          {"Earthquake", i.Earthquake},
          {"LongTermOld", i.LongTermOld},
          {"Social", i.Social},
          {"NationalPension", i.NationalPension},
          {"SmallBusiness", i.SmallBusiness}}},
        {"HousingCredit", d.HousingCredit},
        {"Housing", housing},
    };
    return o.dump(indent);
}

} // namespace orv::companydb
