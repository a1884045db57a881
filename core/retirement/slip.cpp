#include "core/retirement/slip.h"

namespace orv::retirement
{
namespace
{

std::string yen(std::int64_t v)
{
    std::string digits = std::to_string(v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out + "円";
}

} // namespace

const char *slipRowCaption(int row)
{
    switch (row) {
    case 0:
        return "所得税法第201条第1項第1号並びに地方税法第50条の6第1項第1号及び第328条の6第1項第1号"
               "適用分";
    case 1:
        return "所得税法第201条第1項第2号並びに地方税法第50条の6第1項第2号及び第328条の6第1項第2号"
               "適用分";
    default:
        return "所得税法第201条第3項並びに地方税法第50条の6第2項及び第328条の6第2項適用分";
    }
}

Slip makeSlip(const std::string &key, int year, const std::vector<SlipPayment> &payments,
              const SlipPayee &payee, bool defenseTax)
{
    Slip s;
    s.Key = key;
    s.Year = year;
    s.Name = payee.Name;
    s.Kana = payee.Kana;
    s.Address = payee.Address;
    s.Post = payee.Post;
    s.MyNo = payee.MyNo;
    s.Hired = payee.Hired;
    s.TaxLabel =
        defenseTax ? "所得税及び防衛特別所得税及び復興特別所得税" : "所得税及び復興特別所得税";
    s.payments = payments;
    std::string note;
    auto addNote = [&](const std::string &t) { note += (note.empty() ? "" : "　") + t; };
    for (const SlipPayment &p : payments) {
        int row = p.Route == "1-1" ? 0 : p.Route == "1-2" ? 1 : 2;
        SlipRow &r = s.rows[static_cast<std::size_t>(row)];
        r.Payment += p.Amount;
        r.IncomeTax += p.IncomeTax;
        r.MunicipalTax += p.MunicipalTax;
        r.PrefecturalTax += p.PrefecturalTax;
        s.Confirmed = s.Confirmed && p.Confirmed;
        if (p.Route != "3") {
            s.Deduction = p.Deduction;
            s.Years = p.Years;
        }
        if (!s.Hired && p.ServiceFrom)
            s.Hired = p.ServiceFrom;
        if (p.ServiceTo)
            s.Retired = p.ServiceTo;
        if (p.Category == "ShortTerm")
            addNote("短期退職手当等 " + yen(p.Amount));
        else if (p.Category == "Officer")
            addNote("特定役員退職手当等 " + yen(p.Amount));
        if (p.Route == "1-2")
            addNote("本年の他の退職手当等 " + yen(p.OtherThisYear) + "（源泉徴収税額 " +
                    yen(p.OtherTax) + "）");
    }
    s.Note = note;
    return s;
}

} // namespace orv::retirement
