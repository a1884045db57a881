#include "reports/model/yearend.h"

#include "core/util/dates.h"
#include "reports/files/csvfile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace orv::reports {
namespace {

std::string isoDate(const Date &d)
{
    if (!d.year)
        return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// The pay date of the run `period` of the yearly file of `fileYear`, from the year's runs.
Date runPayDate(const yearend::YearFigures &f, int fileYear, int period)
{
    for (const yearend::Run &r : f.runs)
        if (r.fileYear == fileYear && r.period == period)
            return r.payDate;
    return {};
}

std::string settledText(const yearend::EmployeeYearEnd &e)
{
    if (!e.adjustment.eligible)
        return "対象外";
    std::string s;
    if (e.inRun) {
        // The run by its name alone ("令和8年12月分給与"): the pay date is in the book's lines.
        s = yearend::runLabel(e.inRun->PayFileYear, e.inRun->Period, Date{});
        s += e.inRun->Omit ? " 省略する" : " 省略しない";
    }
    if (e.separate)
        s += std::string(s.empty() ? "" : "／") + "別途精算";
    return s.empty() ? "未精算" : s;
}

std::string joined(const std::vector<std::string> &parts)
{
    std::string s;
    for (const std::string &p : parts)
        s += (s.empty() ? "" : "／") + p;
    return s;
}

LedgerCell text(std::string t)
{
    return LedgerCell::ofText(std::move(t));
}

LedgerCell amount(std::int64_t v)
{
    return LedgerCell::ofAmount(v);
}

Result<std::string> csvOf(const std::vector<std::vector<LedgerCell>> &rows)
{
    std::string out;
    for (const auto &row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i ? "," : "") + csvCell(row[i]);
        out += "\r\n";
    }
    return csvBytes(out);
}

} // namespace

std::string yearTitle(int year)
{
    const EraYear era = eraOfDate({year, 12, 31});
    return eraName(era.eraCode) + std::to_string(era.eraYear) + "年分";
}

YearEndList buildYearEndList(const yearend::YearEndBook &book)
{
    YearEndList list;
    list.year = book.year;
    list.totals = book.totals;
    std::map<std::pair<int, int>, SettlementMonth> months;
    for (const yearend::EmployeeYearEnd &e : book.employees) {
        const yearend::Adjustment &a = e.adjustment;
        YearEndListRow row;
        row.slot = e.figures.slot;
        row.name = e.figures.Simei;
        row.eligible = a.eligible;
        row.pay = a.eligible ? a.pay : e.figures.pay;
        row.taxWithheld = a.eligible ? a.taxWithheld : e.figures.tax;
        if (a.eligible) {
            row.annualTax = a.annualTax;
            row.difference = a.difference;
            list.differenceTotal += a.difference;
        }
        row.settledIn = settledText(e);
        row.stale = e.stale;
        row.note = a.eligible ? joined(e.warnings) : a.reason;
        list.rows.push_back(std::move(row));

        if (e.inRun) {
            const Date d = runPayDate(book.figures, e.inRun->PayFileYear, e.inRun->Period);
            SettlementMonth &m = months[{d.year, d.month}];
            m.year = d.year;
            m.month = d.month;
            (e.inRun->Difference < 0 ? m.refunds : m.collected) +=
                e.inRun->Difference < 0 ? -e.inRun->Difference : e.inRun->Difference;
        }
        if (e.separate)
            (e.separate->Difference < 0 ? list.separateRefunds : list.separateCollected) +=
                e.separate->Difference < 0 ? -e.separate->Difference : e.separate->Difference;
    }
    // The tax withheld in each settlement month: every payment of the year paid that month.
    for (const yearend::EmployeeYearEnd &e : book.employees)
        for (const yearend::Payment &p : e.figures.payments) {
            auto it = months.find({p.payDate.year, p.payDate.month});
            if (it != months.end())
                it->second.withheld += p.tax;
        }
    for (auto &[key, m] : months)
        list.months.push_back(m);
    return list;
}

std::vector<std::vector<LedgerCell>> yearEndListRows(const YearEndList &list)
{
    std::vector<std::vector<LedgerCell>> rows;
    rows.push_back({text("番号"), text("氏名"), text("給与等の総額"), text("徴収税額"),
                    text("年調年税額"), text("過不足額"), text("精算"), text("状態"),
                    text("備考")});
    for (const YearEndListRow &r : list.rows) {
        std::vector<LedgerCell> line{amount(r.slot), text(r.name), amount(r.pay),
                                     amount(r.taxWithheld)};
        if (r.eligible) {
            line.push_back(amount(r.annualTax));
            line.push_back(amount(r.difference));
        } else {
            line.push_back(text(""));
            line.push_back(text(""));
        }
        line.push_back(text(r.settledIn));
        line.push_back(text(r.stale ? "再精算が必要" : ""));
        line.push_back(text(r.note));
        rows.push_back(std::move(line));
    }
    rows.push_back({text(""), text("合計"), amount(list.totals.pay), amount(list.totals.taxWithheld),
                    amount(list.totals.annualTax), amount(list.differenceTotal),
                    text("還付 " + std::to_string(list.totals.refunds) + " 徴収 " +
                         std::to_string(list.totals.shortfalls))});
    rows.push_back({});
    rows.push_back({text("精算月"), text(""), text("その月の徴収税額"), text("不足額の徴収"),
                    text("超過額の還付"), text("差引納付額"), text("還付に不足する額")});
    for (const SettlementMonth &m : list.months) {
        char ym[16];
        std::snprintf(ym, sizeof ym, "%04d-%02d", m.year, m.month);
        rows.push_back({text(ym), text(""), amount(m.withheld), amount(m.collected),
                        amount(m.refunds), amount(std::max<std::int64_t>(m.remaining(), 0)),
                        amount(std::max<std::int64_t>(-m.remaining(), 0))});
    }
    if (list.separateRefunds || list.separateCollected)
        rows.push_back({text("別途精算"), text(""), text(""), amount(list.separateCollected),
                        amount(list.separateRefunds)});
    return rows;
}

Result<std::string> yearEndListCsv(const YearEndList &list)
{
    return csvOf(yearEndListRows(list));
}

WorkbookSheet yearEndListSheet(const YearEndList &list, std::string name)
{
    WorkbookSheet s{std::move(name), yearEndListRows(list), {}};
    s.boldRows.assign(s.rows.size(), false);
    s.boldRows[0] = true;
    s.boldRows[list.rows.size() + 1] = true;
    return s;
}

WithholdingBook buildWithholdingBook(const yearend::YearEndBook &book,
                                     const yearend::EmployeeYearEnd &e)
{
    WithholdingBook b;
    b.year = book.year;
    b.slot = e.figures.slot;
    b.name = e.figures.Simei;
    b.birth = isoDate(e.figures.birth);
    b.declaration = e.declaration.confirmed ? "申告済み"
                    : e.declaration.carried ? "前年からの写し（未確認）"
                                            : "未入力";
    for (const yearend::Payment &p : e.figures.payments) {
        const bool bonus = p.period > 12;
        b.payments.push_back({isoDate(p.payDate), yearend::runLabel(p.fileYear, p.period, p.payDate),
                              bonus, p.pay, p.social, p.tax, p.settlement});
        (bonus ? b.bonusPay : b.salaryPay) += p.pay;
        (bonus ? b.bonusSocial : b.salarySocial) += p.social;
        (bonus ? b.bonusTax : b.salaryTax) += p.tax;
    }
    if (e.declaration.confirmed) {
        b.previousPay = e.declaration.declaration.Previous.Pay;
        b.previousTax = e.declaration.declaration.Previous.Tax;
        b.previousSocial = e.declaration.declaration.Previous.Social;
    }
    const yearend::Adjustment &a = e.adjustment;
    b.eligible = a.eligible;
    b.reason = a.reason;
    if (a.eligible) {
        b.boxes = {
            {7, "⑦", "給与・手当等の総額", a.pay},
            {8, "⑧", "徴収税額", a.taxWithheld},
            {9, "⑨", "給与所得控除後の給与等の金額", a.payIncome},
            {10, "⑩", "所得金額調整控除額", a.incomeAdjustment},
            {11, "⑪", "給与所得控除後の給与等の金額（調整控除後）", a.payIncomeAdjusted},
            {12, "⑫", "社会保険料等控除額（給与等からの控除分）", a.socialDeducted},
            {13, "⑬", "社会保険料控除額（申告による分）", a.socialDeclared},
            {14, "⑭", "小規模企業共済等掛金控除額（申告による分）", a.smallBusiness},
            {15, "⑮", "生命保険料の控除額", a.lifeInsurance},
            {16, "⑯", "地震保険料の控除額", a.earthquakeInsurance},
            {17, "⑰", "配偶者（特別）控除額", a.spouseDeduction},
            {18, "⑱", "特定親族特別控除額", a.specificRelative},
            {19, "⑲", "扶養控除額及び障害者等の控除額の合計額", a.dependantDeduction},
            {20, "⑳", "基礎控除額", a.basicDeduction},
            {21, "㉑", "所得控除額の合計額", a.deductionsTotal},
            {22, "㉒", "差引課税給与所得金額", a.taxableIncome},
            {23, "㉓", "算出所得税額", a.computedTax},
            {24, "㉔", "（特定増改築等）住宅借入金等特別控除額", a.housingCredit},
            {25, "㉕", "年調所得税額", a.taxAfterCredit},
            {26, "㉖", "年調年税額", a.annualTax},
            {27, "㉗", a.difference < 0 ? "差引超過額" : "差引不足額",
             a.difference < 0 ? -a.difference : a.difference},
        };
    }
    b.settlement = settledText(e);
    b.stale = e.stale;
    b.notes = e.warnings;
    return b;
}

std::vector<std::vector<LedgerCell>> withholdingBookRows(const WithholdingBook &b, bool plainMarks)
{
    std::vector<std::vector<LedgerCell>> rows;
    rows.push_back({text("源泉徴収簿"), text(yearTitle(b.year)), amount(b.slot), text(b.name),
                    text(b.birth), text(b.declaration)});
    rows.push_back({text("支給日"), text("区分"), text("総支給金額"), text("社会保険料等"),
                    text("算出税額"), text("年調過不足")});
    for (const BookPayment &p : b.payments)
        rows.push_back({text(p.date), text(p.label), amount(p.pay), amount(p.social), amount(p.tax),
                        amount(p.settlement)});
    rows.push_back({text("給与計"), text("①②③"), amount(b.salaryPay), amount(b.salarySocial),
                    amount(b.salaryTax)});
    rows.push_back({text("賞与計"), text("④⑤⑥"), amount(b.bonusPay), amount(b.bonusSocial),
                    amount(b.bonusTax)});
    if (b.previousPay || b.previousTax || b.previousSocial)
        rows.push_back({text("前職分"), text(""), amount(b.previousPay), amount(b.previousSocial),
                        amount(b.previousTax)});
    if (!b.eligible) {
        rows.push_back({text("年末調整"), text(b.reason)});
        return rows;
    }
    for (const BookBox &box : b.boxes)
        rows.push_back({text(plainMarks ? std::to_string(box.number) : box.mark), text(box.caption),
                        amount(box.amount)});
    rows.push_back({text("精算"), text(b.settlement), text(b.stale ? "再精算が必要" : "")});
    for (const std::string &n : b.notes)
        rows.push_back({text("注意"), text(n)});
    return rows;
}

Result<std::string> withholdingBookCsv(const std::vector<WithholdingBook> &books)
{
    std::vector<std::vector<LedgerCell>> rows;
    for (const WithholdingBook &b : books) {
        if (!rows.empty())
            rows.push_back({});
        for (auto &r : withholdingBookRows(b, true))
            rows.push_back(std::move(r));
    }
    return csvOf(rows);
}

WorkbookSheet withholdingBookSheet(const WithholdingBook &b, std::string name)
{
    WorkbookSheet s{std::move(name), withholdingBookRows(b), {}};
    s.boldRows.assign(s.rows.size(), false);
    s.boldRows[0] = s.boldRows[1] = true;
    return s;
}

} // namespace orv::reports
