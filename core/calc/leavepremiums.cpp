/*
 * Looks up an employee's leaves and recorded resident-tax amounts in the company data by the
 * slot's unique key, and ties them to the months of the period in memory. Both lookups first
 * derive the period's months from the file year and the period number (1..12 salary, 13..15
 * bonus). They then use one month: for premiums, a salary's premium month or a bonus's pay month;
 * for resident tax, the pay month, whose levy year must match the data's. Each returns nullopt as
 * soon as the data, the key or the months are absent.
 */
#include "core/calc/leavepremiums.h"

#include <cstdio>

namespace orv {
namespace {

std::string iso(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string keyOf(const PayImage &img, int a) { return std::string(img.Syain[a].UniqueKey.view()); }

} // namespace

std::string PremiumExemption::text() const
{
    const char *kind = leave.kind == leave::LeaveKind::Maternity ? "産前産後休業" : "育児休業等";
    std::string s = formatYearMonth(month) + "分 " + leave::ruleName(exemption.rule) + ": " + kind +
                    " " + iso(leave.from) + "〜" + iso(leave.to);
    // Only the fourteen-day rule adds the count of leave days in the month, since that rule rests
    // on a day count.
    if (exemption.rule == leave::ExemptRule::FourteenDays)
        s += "（同月内の休業 計" + std::to_string(exemption.days) + "日）";
    return s;
}

void PremiumExemption::explain(TraceStep &st) const
{
    st.rule = "休業中の保険料免除のため0円（本人負担・事業主負担とも）";
    st.in("免除", text());
}

std::optional<PeriodMonths> periodMonthsOf(const PayImage &img, int fileYear)
{
    if (fileYear <= 0)
        return std::nullopt;
    const int k = img.KikanNo;
    if (k >= 1 && k <= 12)
        return salaryPeriodMonths(fileYear, k, img.Kihon.SikyuKbn);
    // Periods 13..15 are bonuses whose pay months sit in Head.SikyuM at index 0..2; e.g. period 14
    // reads SikyuM[1].
    if (k >= 13 && k <= 15)
        return bonusPeriodMonths(fileYear, img.Head.SikyuM[k - 13]);
    return std::nullopt;
}

std::optional<PremiumExemption> premiumExemption(const PayImage &img, int a, int fileYear,
                                                 const CompanyCalcData *data)
{
    if (!data || data->leaves.empty())
        return std::nullopt;
    auto it = data->leaves.find(keyOf(img, a));
    if (it == data->leaves.end())
        return std::nullopt;
    const auto months = periodMonthsOf(img, fileYear);
    if (!months)
        return std::nullopt;
    // Any period over 12 counts as a bonus here; periodMonthsOf has already returned nullopt for
    // numbers above 15.
    const bool bonus = img.KikanNo > 12;
    const YearMonth month = bonus ? months->pay : months->premium;
    const leave::Exemption e = bonus ? leave::bonusExemption(it->second, month)
                                     : leave::monthlyExemption(it->second, month);
    if (!e.exempt())
        return std::nullopt;
    // e.leave is an index into the employee's leave vector; the leave is held by value in the
    // result.
    return PremiumExemption{month, e, it->second[static_cast<std::size_t>(e.leave)]};
}

std::optional<ResidentTaxDue> recordedResidentTax(const PayImage &img, int a, int fileYear,
                                                  const CompanyCalcData *data)
{
    // Only salary periods deduct resident tax, so bonuses and unknown periods return nullopt.
    if (!data || data->residentTax.empty() || img.KikanNo < 1 || img.KikanNo > 12)
        return std::nullopt;
    const auto months = periodMonthsOf(img, fileYear);
    // Amounts recorded for another levy year do not apply, and the salary calculation then uses
    // the master's own amounts.
    if (!months || residenttax::levyYearOfPay(months->pay) != data->levyYear)
        return std::nullopt;
    auto it = data->residentTax.find(keyOf(img, a));
    if (it == data->residentTax.end())
        return std::nullopt;
    return ResidentTaxDue{months->pay, it->second, residenttax::amountForPay(it->second, months->pay)};
}

} // namespace orv
