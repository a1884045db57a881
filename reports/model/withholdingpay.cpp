#include "reports/model/withholdingpay.h"

#include <set>

namespace orv::reports
{

WithholdingPay buildWithholdingPay(const yearend::YearFigures &figures,
                                   const std::vector<RetirementPaid> &retirements, int year,
                                   int fromMonth, int toMonth)
{
    WithholdingPay w;
    w.year = year;
    w.fromMonth = fromMonth;
    w.toMonth = toMonth;
    WithholdingPayRow salary{"Salary", "俸給・給料等", 0, 0, 0};
    WithholdingPayRow bonus{"Bonus", "賞与", 0, 0, 0};
    WithholdingPayRow retire{"Retirement", "退職手当等", 0, 0, 0};
    WithholdingPayRow shortfall{"Shortfall", "年末調整による不足税額", 0, 0, 0};
    WithholdingPayRow excess{"Excess", "年末調整による超過税額", 0, 0, 0};
    auto inMonths = [&](const Date &d) {
        return d.year == year && d.month >= fromMonth && d.month <= toMonth;
    };
    for (const yearend::EmployeeFigures &e : figures.employees)
        for (const yearend::Payment &p : e.payments) {
            if (!inMonths(p.payDate))
                continue;
            WithholdingPayRow &row = p.period > 12 ? bonus : salary;
            // 人員 counts the payments made (someone in the run but paid nothing is not one).
            if (p.pay != 0 || p.tax != 0)
                ++row.people;
            row.paid += p.pay;
            row.tax += p.tax;
            if (p.settlement > 0) {
                ++shortfall.people;
                shortfall.tax += p.settlement;
            } else if (p.settlement < 0) {
                ++excess.people;
                excess.tax -= p.settlement;
            }
        }
    for (const RetirementPaid &r : retirements) {
        if (!inMonths(r.paidOn))
            continue;
        ++retire.people;
        retire.paid += r.amount;
        retire.tax += r.incomeTax;
    }
    // A run of the months that should exist but was never saved is named, not taken as zero.
    for (const yearend::Run &r : figures.runs)
        if (!r.saved && inMonths(r.payDate))
            w.warnings.push_back(yearend::runLabel(r.fileYear, r.period, r.payDate) +
                                 "が保存されていないため、含まれていません。");
    w.rows = {salary, bonus, retire, shortfall, excess};
    w.total = salary.tax + bonus.tax + retire.tax + shortfall.tax - excess.tax;
    return w;
}

std::vector<std::vector<LedgerCell>> withholdingPayRows(const WithholdingPay &w)
{
    std::vector<std::vector<LedgerCell>> out;
    out.push_back({LedgerCell::ofText("区分"), LedgerCell::ofText("人員"),
                   LedgerCell::ofText("支給額"), LedgerCell::ofText("税額")});
    for (const WithholdingPayRow &r : w.rows)
        out.push_back({LedgerCell::ofText(r.label), LedgerCell::ofAmount(r.people),
                       LedgerCell::ofAmount(r.paid), LedgerCell::ofAmount(r.tax)});
    out.push_back({LedgerCell::ofText("納付税額"), LedgerCell::ofText(""), LedgerCell::ofText(""),
                   LedgerCell::ofAmount(w.total)});
    return out;
}

} // namespace orv::reports
