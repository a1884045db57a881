/*
 * Computes a levying year's monthly 特別徴収 amounts, works out which amount each pay month deducts,
 * dates payments through the caller's calendar, and plans a leaver. leaverPlan ties these
 * together. It takes the levying year and the pay's own amount from the last pay month and counts
 * the months left through May. It then picks a Collection from the leaving month, the net pay and
 * the request. Finally it dates the 納入 and the 異動届, returning the calendar's error when a date is
 * not covered.
 */
#include "core/residenttax/residenttax.h"

namespace orv::residenttax {
namespace {

std::string yen(std::int64_t v) { return std::to_string(v) + "円"; }

// Months from a to b, both included (0 when b is before a).
int monthsIncluded(const YearMonth &a, const YearMonth &b)
{
    // Example: a = 2025-04 and b = 2025-05 gives 0 × 12 + 1 + 1 = 2. When b comes before a, the
    // result is 0.
    const int n = (b.year - a.year) * 12 + (b.month - a.month) + 1;
    return n > 0 ? n : 0;
}

} // namespace

YearAmounts splitAnnual(std::int64_t annual)
{
    if (annual <= 0)
        return {0, 0};
    // Integer division truncates twice. For 100,000 yen, a twelfth is 8,333 and cuts to 8,300, so
    // June gets 100,000 − 91,300 = 8,700. Under 1,200 yen, the monthly amount is 0 and June takes
    // everything.
    const std::int64_t monthly = annual / 12 / 100 * 100;
    return {annual - 11 * monthly, monthly};
}

Status checkAmounts(const YearAmounts &a, std::optional<std::int64_t> annual)
{
    if (a.june < 0 || a.monthly < 0)
        return Status::error("6月分と7月分以降は0円以上で入力してください。");
    if (annual && *annual != a.annual())
        return Status::error("年税額 " + yen(*annual) + " が 6月分 " + yen(a.june) +
                             " + 11 × 7月分以降 " + yen(a.monthly) + " = " + yen(a.annual()) +
                             " と一致しません。");
    return Status::ok();
}

int levyYearOfPay(const YearMonth &payMonth)
{
    // Pay from January to May belongs to the year that began the previous June, so May 2025 gives
    // 2024.
    return payMonth.month >= 6 ? payMonth.year : payMonth.year - 1;
}

std::int64_t amountForPay(const YearAmounts &a, const YearMonth &payMonth)
{
    return payMonth.month == 6 ? a.june : a.monthly;
}

Result<Date> paymentDue(const YearMonth &deductionMonth, bool special, const HolidayCalendar &cal)
{
    Date due;
    if (!special) {
        const YearMonth next = addMonths(deductionMonth, 1);
        due = {next.year, next.month, 10};
    } else if (deductionMonth.month >= 6 && deductionMonth.month <= 11) {
        due = {deductionMonth.year, 12, 10};
    } else {
        // With the special rule, a December deduction falls due the next June, and January to May
        // deductions fall due in June of the same year.
        due = {deductionMonth.month == 12 ? deductionMonth.year + 1 : deductionMonth.year, 6, 10};
    }
    return cal.onOrAfterBusinessDay(due);
}

const char *collectionName(Collection c)
{
    switch (c) {
    case Collection::Nothing: return "Nothing";
    case Collection::Mandatory: return "Mandatory";
    case Collection::Requested: return "Requested";
    case Collection::Ordinary: return "Ordinary";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

Result<LeaverPlan> leaverPlan(const LeaverInput &in, const HolidayCalendar &cal)
{
    if (!isValidDate(in.left))
        return Status::error("退職日が正しくありません。");
    const YearMonth leftMonth{in.left.year, in.left.month};
    if (in.lastPay < leftMonth)
        return Status::error("最後の給与の支払月が退職日より前です。");
    LeaverPlan p;
    p.levyYear = levyYearOfPay(in.lastPay);
    p.annual = in.amounts.annual();
    const YearMonth may{p.levyYear + 1, 5};
    const std::int64_t own = amountForPay(in.amounts, in.lastPay);
    // Example: a last pay in March 2025 gives levying year 2024 and May 2025, so April and May
    // count as 2 months. A last pay in May leaves 0.
    const int after = monthsIncluded(addMonths(in.lastPay, 1), may);
    p.deducted = p.annual - after * in.amounts.monthly;
    p.remainder = after * in.amounts.monthly;
    if (after > 0) {
        p.restFrom = addMonths(in.lastPay, 1);
        p.restTo = may;
    }
    // The rule follows the leaving date, not the last pay month. covers is true when the net pay
    // is unknown. Otherwise, what is left after the pay's own amount must exceed the remainder
    // strictly.
    const bool janToApr = in.left.month >= 1 && in.left.month <= 4;
    const bool covers = !in.netPay || *in.netPay - own > p.remainder;
    if (p.remainder == 0) {
        p.collection = Collection::Nothing;
        p.reason = "最後の給与で5月分まで徴収済み";
    } else if (janToApr) {
        p.collection = covers ? Collection::Mandatory : Collection::Ordinary;
        p.reason = covers ? "1月1日から4月30日までの退職のため、残額を最後の給与から一括徴収"
                          : "最後の給与が残額に満たないため普通徴収";
    } else {
        p.optional = true;
        if (in.requested && covers) {
            p.collection = Collection::Requested;
            p.reason = "本人の申出により残額を最後の給与から一括徴収";
        } else {
            p.collection = Collection::Ordinary;
            p.reason = in.requested ? "最後の給与が残額に満たないため普通徴収"
                                    : "6月1日から12月31日までの退職のため、残額は普通徴収"
                                      "（本人の申出があれば一括徴収）";
        }
    }
    if (p.collection == Collection::Mandatory || p.collection == Collection::Requested)
        p.lump = p.remainder;
    else
        p.ordinary = p.remainder;
    p.lastPayTotal = own + p.lump;
    // The last pay's 納入 is dated without 納期の特例, on the 10th of the month after the pay month.
    auto due = paymentDue(in.lastPay, false, cal);
    if (!due)
        return due.status();
    p.paymentDue = *due;
    const YearMonth notify = addMonths(leftMonth, 1);
    auto by = cal.onOrAfterBusinessDay(Date{notify.year, notify.month, 10});
    if (!by)
        return by.status();
    p.notifyBy = *by;
    return p;
}

} // namespace orv::residenttax
