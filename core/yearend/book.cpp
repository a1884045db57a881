#include "core/yearend/book.h"

#include "core/yearend/slip.h"

#include <algorithm>

namespace orv::yearend {

DeclarationState noDeclaration()
{
    DeclarationState s;
    s.declaration.Confirmed = false;
    return s;
}

bool settlementStale(const EmployeeYearEnd &e)
{
    if (!e.inRun && !e.separate)
        return false;
    const Settlement &latest = e.separate ? *e.separate : *e.inRun;
    return latest.Fingerprint != e.fingerprint || e.settled() != e.adjustment.difference;
}

YearEndBook computeBook(BookInputs in, const Rules &rules)
{
    const int year = in.year;
    std::map<std::pair<std::string, bool>, Settlement> settled;
    for (Settlement &s : in.settlements) {
        std::pair<std::string, bool> key{s.UniqueKey, s.Separate};
        settled[std::move(key)] = std::move(s);
    }

    YearEndBook book;
    book.year = year;
    book.figures = std::move(in.figures);
    // The pay date of the year's last saved salary run.
    Date lastSalary;
    for (const Run &run : book.figures.runs)
        if (run.saved && run.period <= 12)
            lastSalary = std::max(lastSalary, run.payDate);
    for (const EmployeeFigures &f : book.figures.employees) {
        if (!in.onlyKey.empty() && f.UniqueKey != in.onlyKey)
            continue;
        EmployeeYearEnd e;
        e.figures = f;
        if (auto it = in.declarations.find(f.UniqueKey); it != in.declarations.end())
            e.declaration = it->second;
        else
            e.declaration = noDeclaration();
        AdjustmentInput a;
        a.year = year;
        a.pay = f.pay;
        a.taxWithheld = f.tax;
        a.social = f.social;
        a.declaration = e.declaration.confirmed ? &e.declaration.declaration : nullptr;
        a.otsu = f.otsu;
        // A leaving date of an earlier year: left then, whatever this year still pays.
        a.leftEarlierYear = f.retired && f.retiredOn.year && f.retiredOn.year < year;
        // Left before the company's last pay of the year: paid last before it, and retired;
        // except someone who left in December after the year's last salary was paid to him.
        const bool decemberLeaver = f.retired && f.retiredOn.year == year &&
                                    f.retiredOn.month == 12 && lastSalary.year == year &&
                                    lastSalary.month == 12 && !(f.lastPay < lastSalary);
        a.leftMidYear = f.retired && !decemberLeaver &&
                        f.lastPay < book.figures.companyLastPay &&
                        (!f.retiredOn.year || f.retiredOn.year == year);
        a.judgedOn = judgingDate(year, e.declaration.declaration.Self.Deceased,
                                 f.retired ? f.retiredOn : Date{});
        if (in.withTrace)
            e.trace = std::make_unique<CalcTrace>();
        e.adjustment = adjust(a, rules, e.trace.get());
        e.warnings = f.warnings;
        for (const std::string &w : e.adjustment.warnings)
            e.warnings.push_back(w);
        if (const auto &no = e.declaration.declaration.MyNo;
            e.declaration.confirmed && no && f.MyNo && *no != *f.MyNo)
            e.warnings.push_back(kMyNoConflict);
        if (auto it = settled.find({f.UniqueKey, false}); it != settled.end())
            e.inRun = it->second;
        if (auto it = settled.find({f.UniqueKey, true}); it != settled.end())
            e.separate = it->second;
        // A run that pays or collects 年調過不足 the database has no record of (typed in by hand,
        // or written by a program that crashed between the two files): said, so that it is not
        // settled a second time.
        for (const Payment &p : f.payments)
            if (p.settlement != 0 &&
                !(e.inRun && e.inRun->Period == p.period && e.inRun->PayFileYear == p.fileYear))
                e.warnings.push_back(runLabel(p.fileYear, p.period, p.payDate) + "の年調過不足（" +
                                     std::to_string(p.settlement) + "円）に精算の記録がありません。");
        e.fingerprint = fingerprint(f, e.declaration.confirmed ? e.declaration.body : "");
        e.stale = settlementStale(e);

        YearEndTotals &t = book.totals;
        ++t.employees;
        t.pay += e.adjustment.pay;
        t.taxWithheld += e.adjustment.taxWithheld;
        if (e.adjustment.eligible) {
            ++t.eligible;
            t.annualTax += e.adjustment.annualTax;
            if (e.adjustment.difference < 0)
                t.refunds -= e.adjustment.difference;
            else
                t.shortfalls += e.adjustment.difference;
        }
        t.stale += e.stale ? 1 : 0;
        book.employees.push_back(std::move(e));
    }
    return book;
}

} // namespace orv::yearend
