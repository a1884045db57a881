/*
 * Builds the retirement-income withholding slip for one employee and year. retirementSlip reads
 * the year's stored payments through retirements and converts each one with slipPayment. It then
 * fills a SlipPayee from the profile, the yearly rows and the year's declaration, and hands
 * everything to retirement::makeSlip. A failed database read stops the build and returns its
 * status. A missing profile, row or declaration only leaves the matching payee fields unset.
 */
#include "settings/companydb/retirementslip.h"

#include "core/retirement/calc.h"
#include "settings/companydb/declarationjson.h"

#include <nlohmann/json.hpp>

namespace orv::companydb
{

retirement::SlipPayment slipPayment(const RetirementPayment &p)
{
    retirement::SlipPayment s;
    // A PaidOn that does not parse becomes a default-constructed Date rather than an error.
    s.PaidOn = retirement::parseIsoDate(p.PaidOn).value_or(Date{});
    s.Route = p.Route;
    s.Category = p.Category;
    s.Amount = p.Amount;
    s.IncomeTax = p.IncomeTax;
    s.MunicipalTax = p.MunicipalTax;
    s.PrefecturalTax = p.PrefecturalTax;
    s.Deduction = p.Deduction;
    s.Years = p.Years;
    if (p.ServiceFrom)
        s.ServiceFrom = retirement::parseIsoDate(*p.ServiceFrom);
    if (p.ServiceTo)
        s.ServiceTo = retirement::parseIsoDate(*p.ServiceTo);
    // With exceptions off, bad JSON gives a discarded value, which fails is_array and adds
    // nothing. Entries without Amount or Tax count 0: [{"Amount":1000,"Tax":50},{"Amount":200}]
    // gives OtherThisYear 1200 and OtherTax 50.
    const nlohmann::json others = nlohmann::json::parse(p.OtherThisYear, nullptr, false);
    if (others.is_array())
        for (const auto &o : others) {
            s.OtherThisYear += o.value("Amount", std::int64_t{0});
            s.OtherTax += o.value("Tax", std::int64_t{0});
        }
    s.Confirmed = p.Confirmed;
    return s;
}

Result<retirement::Slip> retirementSlip(const Database &db, const std::string &key, int year,
                                        const std::string &name,
                                        const std::optional<std::string> &recordMyNo,
                                        bool defenseTax)
{
    auto list = retirements(db, year, key);
    if (!list)
        return list.status();
    // A failed read keeps its own status; only a successful but empty list becomes this message.
    if (list->empty())
        return Status::error("no 退職金 of UniqueKey '" + key + "' is saved for " +
                             std::to_string(year));
    std::vector<retirement::SlipPayment> payments;
    for (const RetirementPayment &p : *list)
        payments.push_back(slipPayment(p));
    retirement::SlipPayee payee;
    payee.Name = name;
    auto prof = db.profile(key);
    if (!prof)
        return prof.status();
    if (*prof) {
        payee.Kana = (*prof)->Kana;
        payee.Post = (*prof)->Post;
        if ((*prof)->Hired)
            payee.Hired = retirement::parseIsoDate(*(*prof)->Hired);
    }
    // Year + 1 is tried first, and the first row with an address wins. A row without one moves on
    // to the year itself. If neither has an address, Address stays unset. A read error on either
    // year returns at once.
    for (int y : {year + 1, year}) {
        auto row = db.employeeYear(key, y);
        if (!row)
            return row.status();
        if (*row && (*row)->Address) {
            payee.Address = (*row)->Address;
            break;
        }
    }
    // The record's number is the default. It is replaced only when the declaration parses and
    // holds a number; a declaration that fails to parse leaves the record's number.
    payee.MyNo = recordMyNo;
    auto decl = db.declaration(key, year);
    if (!decl)
        return decl.status();
    if (*decl) {
        auto parsed = parseDeclaration((*decl)->Body);
        if (parsed && parsed->declaration.MyNo)
            payee.MyNo = parsed->declaration.MyNo;
    }
    return retirement::makeSlip(key, year, payments, payee, defenseTax);
}

} // namespace orv::companydb
