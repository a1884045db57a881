#include "reports/model/labourinsurance.h"

#include "reports/files/csvfile.h"

#include <cstdio>

namespace orv::reports {
namespace {

using namespace orv::labour;

LedgerCell text(std::string t) { return LedgerCell::ofText(std::move(t)); }
LedgerCell amount(std::int64_t v) { return LedgerCell::ofAmount(v); }

void premiumLines(std::vector<ReturnLine> &out, const char *title, const Premiums &p)
{
    auto line = [&](const std::string &caption, const PremiumLine &l) {
        out.push_back({caption, l.wages, permilleText(l.rate.milli) + "‰" + (l.rate.provisional ? "（暫定）" : ""),
                       l.premium, false});
    };
    if (p.combined)
        line(std::string(title) + " 労働保険料（労災＋雇用）", p.both);
    line(std::string(title) + " 労災保険分", p.rosai);
    line(std::string(title) + " 雇用保険分", p.koyou);
    out.push_back({std::string(title) + " 合計", std::nullopt, "", p.total, true});
}

} // namespace

std::string labourDate(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::vector<ReturnLine> returnLines(const LabourReport &rep)
{
    std::vector<ReturnLine> out;
    if (!rep.ret)
        return out;
    const LabourReturn &r = *rep.ret;
    premiumLines(out, ("確定保険料（" + fiscalText(r.fiscal) + "）").c_str(), r.confirmed);
    out.push_back({"一般拠出金", r.general.wages, permilleText(r.general.rate.milli) + "‰", r.general.premium, false});
    premiumLines(out, ("概算保険料（" + fiscalText(r.fiscal + 1) + "）").c_str(), r.estimate);
    out.push_back({"申告済概算保険料", std::nullopt, "", r.declared.value_or(0), false});
    out.push_back({r.difference >= 0 ? "差引額 不足額" : "差引額 充当額", std::nullopt, "",
                   r.difference >= 0 ? r.difference : -r.difference, false});
    for (const Instalment &i : r.instalments) {
        const std::string period = r.instalments.size() > 1 ? "第" + std::to_string(i.number) + "期" : "全期";
        out.push_back({period + " 納付額（納期限 " + labourDate(i.due) + "）", std::nullopt, "", i.amount, false});
    }
    out.push_back({"納付額 合計", std::nullopt, "", r.payable(), true});
    if (r.refund)
        out.push_back({"還付請求できる額", std::nullopt, "", r.refund, false});
    return out;
}

std::vector<std::vector<LedgerCell>> labourInsuranceRows(const LabourReport &r)
{
    const Summary &s = r.summary;
    std::vector<std::vector<LedgerCell>> rows;
    rows.push_back({text(fiscalText(r.fiscal) + " 確定保険料・一般拠出金算定基礎賃金集計表"), text(r.company),
                    text("労働保険番号"), text(r.number), text(r.business), text(r.kind)});
    rows.push_back({text("月"), text("常用労働者 人数"), text("常用労働者 賃金"), text("役員で労働者扱い 人数"),
                    text("役員で労働者扱い 賃金"), text("臨時労働者 人数"), text("臨時労働者 賃金"),
                    text("労災保険 合計"), text("雇用被保険者 人数"), text("雇用被保険者 賃金"),
                    text("雇用 役員 人数"), text("雇用 役員 賃金"), text("雇用保険 合計"), text("備考")});
    auto line = [&](const std::string &label, const Amounts &a, const Heads *h, const std::string &note) {
        std::vector<LedgerCell> l{text(label)};
        auto pair = [&](Column c) {
            l.push_back(h ? amount(h->at(c)) : text(""));
            l.push_back(amount(a[c]));
        };
        pair(RosaiRegular);
        pair(RosaiOfficer);
        pair(RosaiCasual);
        l.push_back(amount(a[RosaiRegular] + a[RosaiOfficer] + a[RosaiCasual]));
        pair(KoyouInsured);
        pair(KoyouOfficer);
        l.push_back(amount(a[KoyouInsured] + a[KoyouOfficer]));
        l.push_back(text(note));
        rows.push_back(std::move(l));
    };
    for (const SummaryRow &row : s.rows)
        line(row.label, row.wages, row.bonus ? nullptr : &row.heads,
             !row.saved ? "未保存" : row.bonus ? "" : "締切日 " + labourDate(row.closing) + " 支給日 " + labourDate(row.payDate));
    line("合計", s.totals, nullptr, "");
    rows.push_back({text("算定基礎額（千円未満切捨て）"), text(""), amount(s.rosaiBase), text(""), text(""),
                    text(""), text(""), amount(s.rosaiBase), text(""), amount(s.koyouBase), text(""), text(""),
                    amount(s.koyouBase)});
    rows.push_back({text("常時使用労働者数"), amount(s.averageWorkers), text("雇用保険被保険者数"),
                    amount(s.averageInsured)});
    rows.push_back({});
    rows.push_back({text("申告書"), text("算定基礎額"), text("保険料率"), text("金額")});
    if (!r.ret)
        rows.push_back({text(r.returnError)});
    for (const ReturnLine &l : returnLines(r))
        rows.push_back({text(l.caption), l.wages ? amount(*l.wages) : text(""), text(l.rate),
                        l.amount ? amount(*l.amount) : text("")});
    std::vector<std::string> notes = s.warnings;
    if (r.ret)
        notes.insert(notes.end(), r.ret->notes.begin(), r.ret->notes.end());
    notes.insert(notes.end(), s.notes.begin(), s.notes.end());
    if (!notes.empty())
        rows.push_back({});
    for (const std::string &n : notes)
        rows.push_back({text("注"), text(n)});
    return rows;
}

Result<std::string> labourInsuranceCsv(const LabourReport &r)
{
    std::string out;
    for (const auto &row : labourInsuranceRows(r)) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i ? "," : "") + csvCell(row[i]);
        out += "\r\n";
    }
    return csvBytes(out);
}

WorkbookSheet labourInsuranceSheet(const LabourReport &r, std::string name)
{
    WorkbookSheet s{std::move(name), labourInsuranceRows(r), {}};
    s.boldRows.assign(s.rows.size(), false);
    s.boldRows[0] = s.boldRows[1] = true;
    s.boldRows[2 + r.summary.rows.size()] = true;
    return s;
}

} // namespace orv::reports
