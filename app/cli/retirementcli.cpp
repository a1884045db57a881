#include "app/cli/retirementcli.h"

#include "app/cli/clicommon.h"
#include "core/yearend/yearfigures.h"
#include "reports/qt/taxslipmail.h"
#include "session/retirementwork.h"
#include "settings/companydb/retirementjson.h"

#include <iostream>

namespace orv::cli
{

using nlohmann::ordered_json;

namespace
{

ordered_json optText(const std::optional<std::string> &v)
{
    return v ? ordered_json(*v) : ordered_json(nullptr);
}

ordered_json optDate(const std::optional<Date> &d)
{
    return d ? ordered_json(retirement::isoDate(*d)) : ordered_json(nullptr);
}

const char *categoryName(retirement::Category c)
{
    switch (c) {
    case retirement::Category::Officer:
        return "Officer";
    case retirement::Category::ShortTerm:
        return "ShortTerm";
    default:
        return "General";
    }
}

} // namespace

ordered_json outcomeJson(const retirement::Outcome &o)
{
    auto steps = ordered_json::array();
    for (const retirement::Step &s : o.steps) {
        auto inputs = ordered_json::array();
        for (const auto &[name, value] : s.inputs)
            inputs.push_back({{"name", name}, {"value", value}});
        ordered_json table = nullptr;
        if (s.band) {
            table = {{"from", s.band->from},
                     {"to", s.band->upto ? ordered_json(*s.band->upto) : ordered_json(nullptr)},
                     {"percent", s.band->percent},
                     {"subtract", s.band->subtract},
                     {"source", s.band->source}};
        }
        steps.push_back({{"item", s.item},
                         {"value", s.value},
                         {"rule", s.rule},
                         {"inputs", inputs},
                         {"rounding", s.rounding},
                         {"table", table}});
    }
    return {{"Route", o.Route},
            {"Years", o.Years},
            {"Deduction", o.Deduction},
            {"Taxable", o.Taxable},
            {"IncomeTax", o.IncomeTax},
            {"MunicipalTax", o.MunicipalTax},
            {"PrefecturalTax", o.PrefecturalTax},
            {"Category", categoryName(o.category)},
            {"Income", o.Income},
            {"TaxLabel", o.TaxLabel},
            {"Steps", steps}};
}

ordered_json storedJson(const companydb::RetirementPayment &p)
{
    ordered_json out = ordered_json::parse(companydb::retirementDocument(p));
    out.erase("Confirmed");
    out["Route"] = p.Route;
    out["Category"] = p.Category;
    out["Years"] = p.Years;
    out["Deduction"] = p.Deduction;
    out["Taxable"] = p.Taxable;
    out["IncomeTax"] = p.IncomeTax;
    out["MunicipalTax"] = p.MunicipalTax;
    out["PrefecturalTax"] = p.PrefecturalTax;
    out["Municipality"] = optText(p.Municipality);
    out["Confirmed"] = p.Confirmed;
    out["SavedAt"] = p.SavedAt;
    return out;
}

ordered_json slipJson(const retirement::Slip &s, const reports::SlipPayer &payer)
{
    auto rows = ordered_json::object();
    for (int i = 0; i < 3; ++i) {
        const retirement::SlipRow &r = s.rows[static_cast<std::size_t>(i)];
        rows[retirement::kSlipRoutes[i]] = {{"Payment", r.Payment},
                                            {"IncomeTax", r.IncomeTax},
                                            {"MunicipalTax", r.MunicipalTax},
                                            {"PrefecturalTax", r.PrefecturalTax}};
    }
    return {{"Key", s.Key},
            {"Year", s.Year},
            {"Name", s.Name},
            {"Kana", optText(s.Kana)},
            {"Address", optText(s.Address)},
            {"Post", optText(s.Post)},
            {"MyNo", optText(s.MyNo)},
            {"Rows", rows},
            {"Deduction", s.Deduction},
            {"Years", s.Years},
            {"Hired", optDate(s.Hired)},
            {"Retired", optDate(s.Retired)},
            {"Note", s.Note},
            {"TaxLabel", s.TaxLabel},
            {"Confirmed", s.Confirmed},
            {"Payer",
             {{"Name", payer.name},
              {"Address", optText(payer.address)},
              {"Tel", optText(payer.tel)},
              {"HouNo", optText(payer.houNo)}}}};
}

void printSlipText(const retirement::Slip &s)
{
    std::cout << s.Year << "年分 退職所得の源泉徴収票 " << s.Name << " (" << s.Key << ")\n";
    for (int i = 0; i < 3; ++i) {
        const retirement::SlipRow &r = s.rows[static_cast<std::size_t>(i)];
        std::cout << retirement::kSlipRoutes[i] << ": 支払金額 " << r.Payment << " 源泉徴収税額 "
                  << r.IncomeTax << " 市町村民税 " << r.MunicipalTax << " 道府県民税 "
                  << r.PrefecturalTax << "\n";
    }
    std::cout << "退職所得控除額 " << s.Deduction << " 勤続年数 " << s.Years << "\n";
    if (!s.Note.empty())
        std::cout << "摘要 " << s.Note << "\n";
    if (!s.Confirmed)
        std::cout << "(unconfirmed)\n";
}

RetirementSlips loadRetirementSlips(const Context &ctx, int year, const std::string &key)
{
    return orv::loadRetirementSlips(placeOf(ctx), year, key);
}

} // namespace orv::cli
