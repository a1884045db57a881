/*
 * Converts a retirement payment between JSON and its stored form. Reader does the strict reading:
 * each check records only the first failure as "path: message" and returns false, so a chain of
 * checks joined with || stops at the first problem. retirementDocument writes a stored payment
 * back in the keys the parser reads. That lets mergeRetirement patch a stored payment, and lets
 * requestOf rebuild a request by a round trip through JSON. storedRetirement builds the stored
 * form from a request and its computed outcome, with dates as ISO text and other-payment lists as
 * JSON strings.
 */
#include "settings/companydb/retirementjson.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace orv::companydb
{
namespace
{

using nlohmann::json;
using nlohmann::ordered_json;
using namespace orv::retirement;

// The largest yen amount accepted; 100000000000 is refused as too large.
constexpr std::int64_t kMaxAmount = 99'999'999'999;

// Holds the first error met; later failures leave it alone, so the message names the earliest
// failing key.
struct Reader {
    std::string error;

    // Always returns false, so a check can end with return fail(…).
    bool fail(const std::string &key, const std::string &what)
    {
        if (error.empty())
            error = key + ": " + what;
        return false;
    }
    static std::string join(const std::string &where, const std::string &key)
    {
        // Builds dotted paths: where "Declaration" and key "From" give "Declaration.From"; at the
        // top level the key stands alone.
        return where.empty() ? key : where + "." + key;
    }
    // Refuses a non-object and any key outside `known`; it does not demand the known keys, which
    // is what required does.
    bool keys(const json &o, const std::string &where, std::initializer_list<const char *> known)
    {
        if (!o.is_object())
            return fail(where.empty() ? "(document)" : where, "must be an object");
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool ok = false;
            for (const char *k : known)
                ok = ok || it.key() == k;
            if (!ok)
                return fail(join(where, it.key()), "is not a key of the payment");
        }
        return true;
    }
    // A key given as null counts as absent, so null and omission behave alike for every value read
    // through find.
    const json *find(const json &o, const char *key)
    {
        auto it = o.find(key);
        return it == o.end() || it->is_null() ? nullptr : &*it;
    }
    bool required(const json &o, const std::string &where, const char *key)
    {
        return find(o, key) ? true : fail(join(where, key), "is missing");
    }
    // Absent leaves out unchanged. Only JSON integers count, so 1000.0, "1000" and -1 all fail
    // with the same message.
    bool amount(const json &o, const std::string &where, const char *key, std::int64_t &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        if (!v->is_number_integer() || v->get<std::int64_t>() < 0)
            return fail(join(where, key), "must be a whole, non-negative number of yen");
        if (v->get<std::int64_t>() > kMaxAmount)
            return fail(join(where, key), "is too large");
        out = v->get<std::int64_t>();
        return true;
    }
    bool years(const json &o, const std::string &where, const char *key, int &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        // Accepts 0 to 100 inclusive; a fraction such as 2.5 fails.
        if (!v->is_number_integer() || v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 100)
            return fail(join(where, key), "must be a whole number of years (0 to 100)");
        out = static_cast<int>(v->get<std::int64_t>());
        return true;
    }
    bool date(const json &o, const std::string &where, const char *key, std::optional<Date> &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        std::optional<Date> d;
        // A non-string leaves d empty, so it fails with the same date message as an impossible day
        // like "2024-02-30".
        if (v->is_string())
            d = parseIsoDate(v->get<std::string>());
        if (!d)
            return fail(join(where, key), "must be a date \"YYYY-MM-DD\"");
        out = d;
        return true;
    }
    bool others(const json &o, const std::string &where, const char *key,
                std::vector<OtherPayment> &out)
    {
        const json *v = find(o, key);
        if (!v)
            return true;
        if (!v->is_array())
            return fail(join(where, key), "must be a list");
        // Each element is checked with its index in the path, such as
        // "Declaration.Earlier[1].Tax", and the first bad element ends the read.
        for (std::size_t i = 0; i < v->size(); ++i) {
            const std::string at = join(where, key) + "[" + std::to_string(i) + "]";
            const json &x = (*v)[i];
            OtherPayment p;
            // Amount, Tax and Years are required; MunicipalTax and PrefecturalTax are optional and
            // keep OtherPayment's defaults when absent.
            if (!keys(x, at, {"Amount", "Tax", "Years", "MunicipalTax", "PrefecturalTax"}) ||
                !required(x, at, "Amount") || !required(x, at, "Tax") ||
                !required(x, at, "Years") || !amount(x, at, "Amount", p.Amount) ||
                !amount(x, at, "Tax", p.Tax) || !years(x, at, "Years", p.Years) ||
                !amount(x, at, "MunicipalTax", p.MunicipalTax) ||
                !amount(x, at, "PrefecturalTax", p.PrefecturalTax))
                return false;
            out.push_back(p);
        }
        return true;
    }
};

// The two local taxes are written only when either is non-zero, and then both together; when both
// are zero the keys are left out, which the reader takes as absent.
ordered_json othersJson(const std::vector<OtherPayment> &list)
{
    auto a = ordered_json::array();
    for (const OtherPayment &p : list) {
        ordered_json o = {{"Amount", p.Amount}, {"Tax", p.Tax}, {"Years", p.Years}};
        if (p.MunicipalTax || p.PrefecturalTax) {
            o["MunicipalTax"] = p.MunicipalTax;
            o["PrefecturalTax"] = p.PrefecturalTax;
        }
        a.push_back(o);
    }
    return a;
}

ordered_json dateOrNull(const std::optional<std::string> &d)
{
    return d ? ordered_json(*d) : ordered_json(nullptr);
}

} // namespace

Result<RetirementRequest> parseRetirementRequest(const std::string &text)
{
    // The non-throwing parse: invalid text gives a discarded value, not an exception.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded())
        return Status::error("(document): not valid JSON");
    Reader rd;
    RetirementRequest r;
    Payment &p = r.payment;
    std::optional<Date> paid;
    // The top-level checks run in order; PaidOn must be a date and Amount a yen amount before Key
    // or Declaration is looked at.
    if (!rd.keys(doc, "", {"Key", "PaidOn", "Amount", "Declaration", "Service", "Confirmed"}) ||
        !rd.required(doc, "", "Key") || !rd.required(doc, "", "PaidOn") ||
        !rd.required(doc, "", "Amount") || !rd.date(doc, "", "PaidOn", paid) ||
        !rd.amount(doc, "", "Amount", p.Amount))
        return Status::error(rd.error);
    // Reader has no string check, so Key is tested here: a string of 1 to 16 characters.
    if (!doc["Key"].is_string() || doc["Key"].get<std::string>().empty() ||
        doc["Key"].get<std::string>().size() > 16)
        return Status::error("Key: must be the employee's UniqueKey (1 to 16 characters)");
    r.Key = doc["Key"].get<std::string>();
    // paid is set at this point, because PaidOn was required and date() succeeded.
    p.PaidOn = *paid;
    // contains, unlike find, also sees a null value, so Declaration must always be given, with
    // null meaning no 申告書.
    if (!doc.contains("Declaration"))
        return Status::error("Declaration: is missing (null when no 申告書 was handed in)");
    // Confirmed stays empty when absent or null.
    if (const json *c = rd.find(doc, "Confirmed")) {
        if (!c->is_boolean())
            return Status::error("Confirmed: must be true or false");
        r.Confirmed = c->get<bool>();
    }
    if (const json *d = rd.find(doc, "Declaration")) {
        Declaration decl;
        std::optional<Date> from, to;
        const std::string at = "Declaration";
        if (!rd.keys(*d, at,
                     {"Kind", "From", "To", "OfficerFrom", "OfficerTo", "Overlap", "OtherThisYear",
                      "Earlier"}) ||
            !rd.required(*d, at, "Kind") || !rd.required(*d, at, "From") ||
            !rd.required(*d, at, "To") || !rd.date(*d, at, "From", from) ||
            !rd.date(*d, at, "To", to) || !rd.date(*d, at, "OfficerFrom", decl.OfficerFrom) ||
            !rd.date(*d, at, "OfficerTo", decl.OfficerTo) ||
            !rd.years(*d, at, "Overlap", decl.Overlap) ||
            !rd.others(*d, at, "OtherThisYear", decl.OtherThisYear) ||
            !rd.others(*d, at, "Earlier", decl.Earlier))
            return Status::error(rd.error);
        // Only the two strings are accepted; any other value, including a non-string, is refused.
        const json &kind = (*d)["Kind"];
        if (kind == "General")
            decl.kind = Kind::General;
        else if (kind == "Disability")
            decl.kind = Kind::Disability;
        else
            return Status::error("Declaration.Kind: must be \"General\" or \"Disability\"");
        decl.From = *from;
        decl.To = *to;
        p.declaration = decl;
        // Service is refused alongside a declaration, whose From and To already give the service
        // period.
        if (rd.find(doc, "Service"))
            return Status::error("Service: only for a payment without 申告書 (the 申告書 gives "
                                 "the 勤続期間)");
    } else if (const json *s = rd.find(doc, "Service")) {
        // Without a declaration Service is optional, but when given both From and To are required
        // dates.
        if (!rd.keys(*s, "Service", {"From", "To"}) || !rd.required(*s, "Service", "From") ||
            !rd.required(*s, "Service", "To") || !rd.date(*s, "Service", "From", p.ServiceFrom) ||
            !rd.date(*s, "Service", "To", p.ServiceTo))
            return Status::error(rd.error);
    }
    return r;
}

// Writes the stored fields back in the parser's keys. A declared payment with no Kind writes
// "General". OtherThisYear and Earlier are stored as JSON text, so they are parsed back into the
// document.
std::string retirementDocument(const RetirementPayment &p, int indent)
{
    ordered_json doc = {{"Key", p.UniqueKey}, {"PaidOn", p.PaidOn}, {"Amount", p.Amount}};
    if (p.Declared) {
        ordered_json d = {
            {"Kind", p.Kind.value_or("General")},   {"From", dateOrNull(p.ServiceFrom)},
            {"To", dateOrNull(p.ServiceTo)},        {"OfficerFrom", dateOrNull(p.OfficerFrom)},
            {"OfficerTo", dateOrNull(p.OfficerTo)}, {"Overlap", p.Overlap}};
        d["OtherThisYear"] = ordered_json::parse(p.OtherThisYear, nullptr, false);
        d["Earlier"] = ordered_json::parse(p.Earlier, nullptr, false);
        doc["Declaration"] = d;
    } else {
        // Declaration is always written, as null when undeclared, because the parser requires the
        // key; Service follows only when both of its days are stored.
        doc["Declaration"] = nullptr;
        if (p.ServiceFrom && p.ServiceTo)
            doc["Service"] = {{"From", *p.ServiceFrom}, {"To", *p.ServiceTo}};
    }
    // Confirmed is always written, so a document read back by the parser keeps the stored choice.
    doc["Confirmed"] = p.Confirmed;
    return doc.dump(indent);
}

// The stored payment's document is the base, and each patch key replaces its value. A Declaration
// object is merged into a stored Declaration object by merge_patch, where null removes a key. A
// top-level null other than Declaration erases the key. So {"Amount": 5000000} keeps everything
// else, and {"Declaration": null} drops the 申告書.
Result<std::string> mergeRetirement(const RetirementPayment &stored, const std::string &patchText)
{
    json patch = json::parse(patchText, nullptr, false);
    if (patch.is_discarded() || !patch.is_object())
        return Status::error("(document): not a JSON object");
    json doc = json::parse(retirementDocument(stored));
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (it.key() == "Declaration" && it->is_object() && doc["Declaration"].is_object()) {
            doc["Declaration"].merge_patch(*it);
        } else if (it->is_null() && it.key() != "Declaration") {
            doc.erase(it.key());
        } else {
            doc[it.key()] = *it;
        }
    }
    // A 申告書 gives the 勤続期間: the payer's own dates of a payment without one go with it.
    if (doc["Declaration"].is_object() && !patch.contains("Service"))
        doc.erase("Service");
    return doc.dump();
}

// Needs Key and PaidOn as strings to look up the stored payment of that employee and day.
Result<std::string> mergeWithStored(const Database &db, const std::string &text)
{
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Status::error("(document): not a JSON object");
    const auto key = doc.find("Key"), paid = doc.find("PaidOn");
    if (key == doc.end() || !key->is_string() || paid == doc.end() || !paid->is_string())
        return text; // the parser names what is missing
    // A lookup failure is returned as the error, not passed over.
    auto stored = retirement(db, key->get<std::string>(), paid->get<std::string>());
    if (!stored)
        return stored.status();
    // No payment is stored for that day, so the document stands as given.
    if (!*stored)
        return text;
    return mergeRetirement(**stored, text);
}

// Copies the request's inputs and the outcome's results into the stored form; without a
// declaration, the service days are kept only when both are set.
RetirementPayment storedRetirement(const RetirementRequest &r, const Outcome &o,
                                   const std::optional<std::string> &municipality)
{
    RetirementPayment s;
    const Payment &p = r.payment;
    s.UniqueKey = r.Key;
    s.PaidOn = isoDate(p.PaidOn);
    s.Amount = p.Amount;
    s.Declared = p.declaration.has_value();
    if (p.declaration) {
        const Declaration &d = *p.declaration;
        s.Kind = d.kind == Kind::Disability ? "Disability" : "General";
        s.ServiceFrom = isoDate(d.From);
        s.ServiceTo = isoDate(d.To);
        if (d.OfficerFrom)
            s.OfficerFrom = isoDate(*d.OfficerFrom);
        if (d.OfficerTo)
            s.OfficerTo = isoDate(*d.OfficerTo);
        s.Overlap = d.Overlap;
        s.OtherThisYear = othersJson(d.OtherThisYear).dump();
        s.Earlier = othersJson(d.Earlier).dump();
    } else if (p.ServiceFrom && p.ServiceTo) {
        s.ServiceFrom = isoDate(*p.ServiceFrom);
        s.ServiceTo = isoDate(*p.ServiceTo);
    }
    s.Route = o.Route;
    // Any category other than Officer and ShortTerm is stored as "General".
    s.Category = o.category == Category::Officer     ? "Officer"
                 : o.category == Category::ShortTerm ? "ShortTerm"
                                                     : "General";
    s.Years = o.Years;
    s.Deduction = o.Deduction;
    s.Taxable = o.Taxable;
    s.IncomeTax = o.IncomeTax;
    s.MunicipalTax = o.MunicipalTax;
    s.PrefecturalTax = o.PrefecturalTax;
    s.Municipality = municipality;
    // An absent Confirmed is saved as confirmed.
    s.Confirmed = r.Confirmed.value_or(true);
    return s;
}

std::string requestDocument(const RetirementRequest &r)
{
    // Goes through storedRetirement with an empty Outcome; retirementDocument writes none of the
    // outcome fields, so only the request's own values reach the text.
    return retirementDocument(storedRetirement(r, Outcome{}, std::nullopt));
}

// A round trip through JSON, so a stored payment is checked by the same strict rules as user
// input; one that does not parse returns the parser's error.
Result<RetirementRequest> requestOf(const RetirementPayment &p)
{
    return parseRetirementRequest(retirementDocument(p));
}

} // namespace orv::companydb
