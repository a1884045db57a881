#include "app/cli/settingsjson.h"

#include "core/insurance/insurancefields.h"
#include "core/transfer/accounts.h"
#include "core/transfer/banktable.h"
#include "core/util/dates.h"
#include "core/util/jsonint.h"
#include "core/util/kana.h"
#include "settings/insurance/insurancedata.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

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

Status knownKeys(const Json &obj, const std::string &where, const std::set<std::string> &known)
{
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!known.count(it.key()))
            return Status::error(where + it.key() + ": unknown key");
    return Status::ok();
}

} // namespace

Status mergeInsuranceOffice(const Json &in, companydb::CompanyInfo &c)
{
    if (!in.is_object())
        return Status::error("standard input is not a JSON object");
    if (Status s = knownKeys(in, "", {"Office", "Employees"}); !s)
        return s;
    if (in.contains("Employees") && !in["Employees"].is_array())
        return Status::error("Employees: an array");
    if (!in.contains("Office"))
        return Status::ok();
    const Json &o = in["Office"];
    if (!o.is_object())
        return Status::error("Office: an object");
    const std::string w = "Office.";
    if (Status s = knownKeys(o, w, {"Pref", "District", "Symbol", "Number", "Specified", "Zip",
                                    "Address", "Name", "Owner", "Tel", "Closing"});
        !s)
        return s;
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
        if (Status s = mergeText(o, t.name, t.field, t.ok, w, t.rule); !s)
            return s;
    if (Status s = mergeBool(o, "Specified", c.Specified, w); !s)
        return s;
    if (o.contains("Closing")) {
        const Json &v = o["Closing"];
        const auto day = jsonInteger(v, 1, 31);
        if (v.is_null())
            c.Closing.reset();
        else if (day && isClosingDay(static_cast<int>(*day)))
            c.Closing = static_cast<int>(*day);
        else
            return Status::error("Office.Closing: a day 1..31 or null");
    }
    return Status::ok();
}

Status checkInsuranceEmployeeKeys(const Json &e, const std::string &where)
{
    if (!e.is_object())
        return Status::error(where.substr(0, where.size() - 1) + ": an object");
    // Simei is printed with each employee, so that the printed JSON can be edited and saved.
    return knownKeys(e, where, {"Slot", "UniqueKey", "Simei", "Kana", "Hired", "InsuredNo",
                                "PensionNo", "ShortTime", "Over70"});
}

Status mergeInsuranceEmployee(const Json &e, const std::string &w, companydb::EmployeeProfile &p)
{
    if (Status s = checkInsuranceEmployeeKeys(e, w); !s)
        return s;
    if (e.contains("Kana") && e["Kana"].is_string()) {
        auto full = fullWidthKana(e["Kana"].get<std::string>());
        if (!full || full->empty())
            return Status::error(w + "Kana: katakana and blanks only");
        p.Kana = *full;
    } else if (Status s = mergeText(e, "Kana", p.Kana, [](const std::string &) { return false; },
                                    w, "katakana and blanks only");
               !s) {
        return s;
    }
    if (Status s = mergeText(e, "Hired", p.Hired,
                             [](const std::string &v) { return parseIsoDate(v).has_value(); }, w,
                             "a date YYYY-MM-DD");
        !s)
        return s;
    if (Status s = mergeText(e, "InsuredNo", p.InsuredNo, isInsuredNo, w, "1..6 digits"); !s)
        return s;
    if (Status s = mergeText(e, "PensionNo", p.PensionNo, isPensionNo, w, "NNNN-NNNNNN"); !s)
        return s;
    if (Status s = mergeBool(e, "ShortTime", p.ShortTime, w); !s)
        return s;
    return mergeBool(e, "Over70", p.Over70, w);
}

// Merges the JSON into the company's transfer fields: an absent key keeps its value, null
// clears it. Each value is checked on its own; the message names the key.
Status mergeTransferSettings(const nlohmann::json &j, companydb::CompanyInfo &c)
{
    if (!j.is_object())
        return Status::error("the settings must be a JSON object");
    static const char *const keys[] = {"Code", "Name", "Bank", "Branch", "Type", "Number", "CRLF", "Sogo"};
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::find(std::begin(keys), std::end(keys), it.key()) == std::end(keys))
            return Status::error(it.key() + ": not a transfer setting (Code, Name, Bank, Branch, "
                                            "Type, Number, CRLF, Sogo)");
    auto text = [&](const char *key, std::optional<std::string> &to,
                    const std::function<Status(const std::string &)> &check) -> Status {
        if (!j.contains(key))
            return Status::ok();
        const auto &v = j.at(key);
        if (v.is_null()) {
            to.reset();
            return Status::ok();
        }
        if (!v.is_string())
            return Status::error(std::string(key) + ": a string is expected");
        const std::string s = v.get<std::string>();
        if (Status st = check(s); !st)
            return Status::error(std::string(key) + ": " + st.message());
        to = s;
        return Status::ok();
    };
    auto digits = [](std::size_t n, const char *what) {
        return [n, what](const std::string &s) {
            return isDigits(s, n) ? Status::ok()
                                  : Status::error(std::string(what) + "「" + s + "」は" +
                                                  std::to_string(n) + "桁の数字ではありません。");
        };
    };
    if (Status s = text("Code", c.TransferCode, digits(10, "委託者コード")); !s)
        return s;
    if (Status s = text("Name", c.TransferName,
                        [](const std::string &v) {
                            TransferSettings t{"0000000000", v, "0000", "000", 1, "0000001", false, false};
                            return checkTransferSettings(t);
                        });
        !s)
        return s;
    if (Status s = text("Bank", c.TransferBank, digits(4, "銀行コード")); !s)
        return s;
    if (Status s = text("Branch", c.TransferBranch, digits(3, "支店コード")); !s)
        return s;
    if (Status s = text("Number", c.TransferNumber, checkAccountNumber); !s)
        return s;
    if (j.contains("Type")) {
        const auto &v = j.at("Type");
        if (v.is_null())
            c.TransferType.reset();
        else if (const auto type = jsonInteger(v, 1, 9);
                 !type || !isCompanyAccountType(static_cast<int>(*type)))
            return Status::error("Type: 預金種目は1（普通）か2（当座）です。");
        else
            c.TransferType = static_cast<int>(*type);
    }
    for (auto [key, to] : {std::pair<const char *, bool *>{"CRLF", &c.TransferCRLF},
                           std::pair<const char *, bool *>{"Sogo", &c.TransferSogo}}) {
        if (!j.contains(key))
            continue;
        const auto &v = j.at(key);
        if (v.is_null())
            *to = false;
        else if (!v.is_boolean())
            return Status::error(std::string(key) + ": true or false is expected");
        else
            *to = v.get<bool>();
    }
    return Status::ok();
}

} // namespace orv::cli
