/*
 * Computes the withholding on a 退職手当等 and records every figure as a Step. calculate validates the
 * payment and picks route 3 (no 申告書) or route 1-1 / 1-2. It then drives a Builder, which holds the
 * year's Rules and the Outcome being filled. The calls run in order: service years, deduction,
 * taxable amount, income tax, then the two resident taxes, each appending its Steps. The date
 * helpers count 勤続年数 in whole periods from the start date. Any bad input returns an error naming
 * its key instead of an Outcome.
 */
#include "core/retirement/calc.h"

#include <algorithm>
#include <cstdio>

namespace orv::retirement
{
namespace
{

// The largest amount accepted: eleven digits of yen, far beyond any 退職金 and safe from
// overflow in every product below.
constexpr std::int64_t kMaxAmount = 99'999'999'999;

std::string yen(std::int64_t v)
{
    // Groups digits in threes from the right, so 1234567 gives "1,234,567円". The sign is put back
    // in front.
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out + "円";
}

std::string years(int n)
{
    return std::to_string(n) + "年";
}

std::int64_t floorTo(std::int64_t v, std::int64_t unit)
{
    // Integer division truncates toward zero. The amounts passed here are not negative, so this
    // cuts down to a multiple of unit.
    return v / unit * unit;
}

// The last day of a period of `n` years that starts on `from` (counting that day): the day
// before the same date n years on, or the month's last day where that date does not exist.
Date periodEnd(const Date &from, int n)
{
    // Example: from 2020-04-01 with n = 1 gives 2021-04-01 less a day, which is 2021-03-31. From
    // 2020-02-29 with n = 1 gives 2021-02-28, since 29 February 2021 does not exist.
    const int y = from.year + n;
    if (from.day > daysInMonth(y, from.month))
        return {y, from.month, daysInMonth(y, from.month)};
    return addDays(Date{y, from.month, from.day}, -1);
}

// The deduction the law gives for `n` years, before the minimum.
std::int64_t byYears(const Rules &r, int n)
{
    // Up to longYears the deduction is linear in n. Beyond that it continues from atLong, adding
    // perYearLong for each extra year.
    return n <= r.longYears ? r.perYear * n
                            : r.atLong + r.perYearLong * static_cast<std::int64_t>(n - r.longYears);
}

// Accumulates Steps into out. add returns a reference into a vector, so it is valid only until the
// next add; each caller finishes with one Step before adding another.
struct Builder {
    const Rules &rules;
    Outcome out;

    Step &add(std::string item, std::int64_t value, std::string rule)
    {
        out.steps.push_back({std::move(item), value, std::move(rule), {}, {}, {}});
        return out.steps.back();
    }

    // 退職所得控除額 for `n` years with the overlap and the disability addition.
    std::int64_t deduction(int n, int overlap, bool disability)
    {
        std::int64_t d = byYears(rules, n);
        // The minimum applies only up to longYears, and before the overlap is subtracted, so the
        // overlap can take the result below it.
        const bool raised = n <= rules.longYears && d < rules.minimum;
        if (raised)
            d = rules.minimum;
        Step &s = add(
            "Deduction", d,
            n <= rules.longYears
                ? yen(rules.perYear) + " × 勤続年数（" + std::to_string(rules.longYears) +
                      "年以下）、最低" + yen(rules.minimum) + "（" + rules.deductionSource + "）"
                : yen(rules.atLong) + " + " + yen(rules.perYearLong) + " × (勤続年数 − " +
                      std::to_string(rules.longYears) + "年)（" + rules.deductionSource + "）");
        s.inputs.push_back({"勤続年数", years(n)});
        if (raised)
            s.rounding = "最低額" + yen(rules.minimum) + "を適用";
        if (overlap > 0) {
            const std::int64_t o = byYears(rules, overlap);
            // The overlap's deduction is computed without the minimum, and the difference is
            // clamped at 0.
            d = std::max<std::int64_t>(0, d - o);
            Step &os = add("Deduction", d,
                           "重複期間の年数で計算した控除額を差し引く（最低額は適用しない）");
            os.inputs.push_back({"重複期間", years(overlap)});
            os.inputs.push_back({"重複期間の控除額", yen(o)});
        }
        if (disability) {
            d += rules.disability;
            add("Deduction", d,
                "障害者になったことに直接基因する退職: " + yen(rules.disability) + "を加算（" +
                    rules.disabilitySource + "）")
                .inputs.push_back({"加算額", yen(rules.disability)});
        }
        // Each adjustment appends its own Deduction step, so the last Step holds the returned
        // value. calculate relies on this when it appends the earlier payments to steps.back().
        return d;
    }

    // 課税退職所得金額 of an income after the deduction, by its kind.
    std::int64_t taxable(std::int64_t income, std::int64_t ded, Category cat, const char *item)
    {
        // A deduction above the income gives 0 rather than a negative amount.
        const std::int64_t diff = std::max<std::int64_t>(0, income - ded);
        std::int64_t a = 0;
        std::string rule;
        switch (cat) {
        case Category::General:
            a = diff * rules.halfNum / rules.halfDen;
            rule = "一般退職手当等: (収入金額 − 退職所得控除額) × " +
                   std::to_string(rules.halfNum) + "/" + std::to_string(rules.halfDen) + "（" +
                   rules.halfSource + "）";
            break;
        case Category::Officer:
            a = diff;
            rule = "特定役員退職手当等: 収入金額 − 退職所得控除額（" + rules.officerSource + "）";
            break;
        case Category::ShortTerm:
            if (diff <= rules.shortLimit) {
                a = diff * rules.halfNum / rules.halfDen;
                rule = "短期退職手当等、控除後" + yen(rules.shortLimit) +
                       "以下: (収入金額 − "
                       "退職所得控除額) × " +
                       std::to_string(rules.halfNum) + "/" + std::to_string(rules.halfDen) + "（" +
                       rules.shortSource + "）";
            } else {
                // income − (shortLimit + ded) equals diff − shortLimit. Only the part above the
                // limit is taken in full, on top of shortBase.
                a = rules.shortBase + (income - (rules.shortLimit + ded));
                rule = "短期退職手当等、控除後" + yen(rules.shortLimit) +
                       "超: " + yen(rules.shortBase) + " + {収入金額 − (" + yen(rules.shortLimit) +
                       " + 退職所得控除額)}（" + rules.shortSource + "）";
            }
            break;
        }
        // The truncation to taxableUnit is recorded with both the exact figure and the kept
        // figure.
        const std::int64_t kept = floorTo(a, rules.taxableUnit);
        Step &s = add(item, kept, rule);
        s.inputs.push_back({"収入金額", yen(income)});
        s.inputs.push_back({"退職所得控除額", yen(ded)});
        s.rounding = yen(rules.taxableUnit) + "未満切捨て（" + rules.taxableSource +
                     "）: " + yen(a) + " → " + yen(kept);
        return kept;
    }

    std::int64_t incomeTax(std::int64_t a)
    {
        std::int64_t from = 0;
        // band picks the 速算表 row for a and writes that row's lower bound into from.
        const RateBand &b = rules.band(a, &from);
        // A is whole yen: A × percent / 100 − 控除額 is exact in hundredths.
        const std::int64_t hundredths = a * b.percent - b.subtract * 100;
        const std::int64_t base = std::max<std::int64_t>(0, hundredths);
        // Dividing once by surtaxDen × 100 applies the surtax and drops the fraction of a yen
        // together, with no rounding in between. Example: a = 1,000,000 at 5% with nothing
        // subtracted gives 5,000,000 hundredths, which is 50,000 yen before the surtax.
        const std::int64_t tax = base * rules.surtaxNum / (rules.surtaxDen * 100);
        char rate[64];
        std::snprintf(rate, sizeof rate, "%lld/%lld", static_cast<long long>(rules.surtaxNum),
                      static_cast<long long>(rules.surtaxDen));
        Step &s =
            add("IncomeTax", tax,
                "(課税退職所得金額 × " + std::to_string(b.percent) + "% − " + yen(b.subtract) +
                    ") × " + rate + "（速算表; " + rules.surtaxSource + "）");
        s.inputs.push_back({"課税退職所得金額", yen(a)});
        // base / 100 is the tax before the surtax, in yen. A non-zero base % 100 marks that it had
        // a fraction.
        s.inputs.push_back({"算出税額", yen(base / 100) + (base % 100 ? "（端数あり）" : "")});
        s.rounding = "1円未満切捨て";
        s.band = StepBand{from, b.upto, b.percent, b.subtract, b.source};
        return tax;
    }

    void resident(std::int64_t a, std::int64_t lessMunicipal, std::int64_t lessPrefectural)
    {
        auto one = [&](const char *item, const char *name, std::int64_t pct, std::int64_t less) {
            // Each tax is truncated to residentUnit before the amount already collected is
            // subtracted. The result never goes below 0.
            const std::int64_t t = floorTo(a * pct / 100, rules.residentUnit);
            const std::int64_t v = std::max<std::int64_t>(0, t - less);
            Step &s = add(item, v,
                          std::string(name) + ": 退職所得の金額 × " + std::to_string(pct) + "%（" +
                              rules.residentSource + "）");
            s.inputs.push_back({"退職所得の金額", yen(a)});
            if (less > 0)
                s.inputs.push_back({"本年の他の退職手当等で特別徴収済みの税額", yen(less)});
            s.rounding = yen(rules.residentUnit) + "未満切捨て";
            return v;
        };
        out.MunicipalTax = one("MunicipalTax", "市町村民税", rules.municipalPercent, lessMunicipal);
        out.PrefecturalTax =
            one("PrefecturalTax", "道府県民税", rules.prefecturalPercent, lessPrefectural);
    }
};

Status checkPeriod(const Date &from, const Date &to, const std::string &key)
{
    if (!isValidDate(from) || !isValidDate(to))
        return Status::error(key + ": 日付が正しくありません。");
    // The order error names the To key by appending it to the given prefix.
    if (to < from)
        return Status::error(key + "To: 終わりの日が始まりの日より前です。");
    return Status::ok();
}

} // namespace

std::optional<Date> parseIsoDate(const std::string &t)
{
    // The shape and digit checks run before stoi, so stoi only ever sees digits. isValidDate then
    // refuses dates such as 2023-02-30.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
    Date d{std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)), std::stoi(t.substr(8, 2))};
    if (!isValidDate(d))
        return std::nullopt;
    return d;
}

std::string isoDate(const Date &d)
{
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year, d.month, d.day);
    return b;
}

int serviceYears(const Date &from, const Date &to)
{
    // Starts near the answer and settles on the smallest n of at least 1 whose period reaches to.
    // Example: 2020-04-01 to 2025-03-31 starts at 4. The four-year period ends 2024-03-31, before
    // to, so it steps up once and gives 5. Ending on 2025-04-01 instead gives 6.
    int n = std::max(1, to.year - from.year - 1);
    while (n > 1 && !(periodEnd(from, n - 1) < to))
        --n;
    while (periodEnd(from, n) < to)
        ++n;
    return n;
}

Result<Outcome> calculate(const Payment &p, const Rules &rules, NoDeclarationResident noDecl)
{
    if (p.Amount < 0 || p.Amount > kMaxAmount)
        return Status::error("Amount: 支払金額は0円から" + yen(kMaxAmount) + "までです。");
    if (!isValidDate(p.PaidOn))
        return Status::error("PaidOn: 支払年月日が正しくありません。");
    // A table serves only its own year, so a payment dated in any other year is refused.
    if (p.PaidOn.year != rules.year)
        return Status::error("PaidOn: " + std::to_string(p.PaidOn.year) + "年の支払に" +
                             std::to_string(rules.year) + "年分の表は使えません。");
    Builder b{rules, {}};
    Outcome &o = b.out;
    o.TaxLabel = rules.defenseTax ? "所得税及び防衛特別所得税及び復興特別所得税"
                                  : "所得税及び復興特別所得税";

    if (!p.declaration) {
        // Route 3 uses a flat rate on the whole payment, truncated to the yen. Deduction and
        // Taxable stay 0.
        o.Route = "3";
        o.Income = p.Amount;
        o.IncomeTax = p.Amount * rules.noDeclNum / rules.noDeclDen;
        Step &s = b.add("IncomeTax", o.IncomeTax,
                        "申告書の提出がない: 支払金額 × " + std::to_string(rules.noDeclNum) + "/" +
                            std::to_string(rules.noDeclDen) + "、退職所得控除なし（" +
                            rules.noDeclSource + "）");
        s.inputs.push_back({"支払金額", yen(p.Amount)});
        s.rounding = "1円未満切捨て";
        if (noDecl == NoDeclarationResident::WholePayment) {
            // WholePayment needs no service period: the resident taxes use the payment truncated
            // to taxableUnit.
            const std::int64_t a = floorTo(p.Amount, rules.taxableUnit);
            b.add("ResidentTaxable", a, "住民税: 申告書がないため退職所得控除なしで支払金額の全額")
                .rounding = yen(rules.taxableUnit) + "未満切捨て";
            b.resident(a, 0, 0);
            return o;
        }
        if (!p.ServiceFrom || !p.ServiceTo)
            return Status::error("Service: 申告書がない場合の住民税の計算には勤続期間（From, To）"
                                 "が必要です。");
        if (Status st = checkPeriod(*p.ServiceFrom, *p.ServiceTo, "Service."); !st)
            return st;
        o.Years = serviceYears(*p.ServiceFrom, *p.ServiceTo);
        b.add("Years", o.Years,
              "住民税のための勤続年数: 1年未満の端数は1年（所得税法施行令69条2項）")
            .inputs.push_back({"勤続期間", isoDate(*p.ServiceFrom) + "〜" + isoDate(*p.ServiceTo)});
        const std::int64_t ded = b.deduction(o.Years, 0, false);
        // Route 3 never uses the officer category; the service years alone choose between
        // short-term and general.
        const Category cat = o.Years <= rules.shortYears ? Category::ShortTerm : Category::General;
        const std::int64_t a = b.taxable(p.Amount, ded, cat, "ResidentTaxable");
        b.resident(a, 0, 0);
        return o;
    }

    const Declaration &d = *p.declaration;
    if (Status st = checkPeriod(d.From, d.To, "Declaration."); !st)
        return st;
    const int own = serviceYears(d.From, d.To);
    b.add("Years", own, "勤続期間の1年未満の端数は1年に切り上げ（所得税法施行令69条1項・2項）")
        .inputs.push_back({"勤続期間", isoDate(d.From) + "〜" + isoDate(d.To)});
    // The overlap must lie between 0 and this payment's own service years.
    if (d.Overlap < 0 || d.Overlap > own)
        return Status::error("Declaration.Overlap: 重複期間は0年から勤続年数（" +
                             std::to_string(own) + "年）までです。");
    for (const auto *list : {&d.OtherThisYear, &d.Earlier}) {
        // The key for the error is chosen by comparing the list's address with OtherThisYear.
        const char *key =
            list == &d.OtherThisYear ? "Declaration.OtherThisYear" : "Declaration.Earlier";
        for (const OtherPayment &x : *list)
            if (x.Amount < 0 || x.Amount > kMaxAmount || x.Tax < 0 || x.Tax > x.Amount ||
                x.Years < 0 || x.Years > 100 || x.MunicipalTax < 0 || x.PrefecturalTax < 0)
                return Status::error(std::string(key) +
                                     ": Amount, Tax and Years must be whole numbers of yen and "
                                     "years, the tax not above the amount.");
    }

    // 特定役員等勤続期間: the whole service as an officer of at most the officer years makes a
    // 特定役員退職手当等. A payment for a mix of officer and other years within those limits needs
    // the amounts split by the payer (施行令71条の2), which is not guessed here.
    int officer = 0;
    if (d.OfficerFrom || d.OfficerTo) {
        // Officer dates must come as a pair, form a valid period and lie within the service
        // period.
        if (!d.OfficerFrom || !d.OfficerTo)
            return Status::error("Declaration.OfficerTo: 特定役員等勤続期間は始まりと終わりの両方が"
                                 "必要です。");
        if (Status st = checkPeriod(*d.OfficerFrom, *d.OfficerTo, "Declaration.Officer"); !st)
            return st;
        if (*d.OfficerFrom < d.From || d.To < *d.OfficerTo)
            return Status::error("Declaration.OfficerFrom: 特定役員等勤続期間が勤続期間の外に"
                                 "あります。");
        officer = serviceYears(*d.OfficerFrom, *d.OfficerTo);
        b.add("OfficerYears", officer, "特定役員等勤続年数: 1年未満の端数は1年")
            .inputs.push_back(
                {"特定役員等勤続期間", isoDate(*d.OfficerFrom) + "〜" + isoDate(*d.OfficerTo)});
        // Refused when the officer years are within the limit but fewer than the service years. So
        // past this point, an officer count within the limit is not below own.
        if (officer <= rules.officerYears && officer < own)
            return Status::error(
                "Declaration.OfficerFrom: 特定役員等勤続期間とそれ以外の期間がある退職手当等は、"
                "特定役員退職手当等の部分の金額の区分が必要なため、この画面では計算できません。");
    }

    o.Years = own;
    o.Income = p.Amount;
    std::int64_t lessTax = 0, lessMunicipal = 0, lessPrefectural = 0;
    if (!d.OtherThisYear.empty()) {
        o.Route = "1-2";
        // On route 1-2, the longest years and the summed income feed the later steps. The taxes
        // already withheld and collected elsewhere are summed too.
        for (const OtherPayment &x : d.OtherThisYear) {
            o.Years = std::max(o.Years, x.Years);
            o.Income += x.Amount;
            lessTax += x.Tax;
            lessMunicipal += x.MunicipalTax;
            lessPrefectural += x.PrefecturalTax;
        }
        Step &y = b.add("Years", o.Years,
                        "本年に他の退職手当等がある: 最も長い勤続年数（所得税法施行令69条1項2号）");
        y.inputs.push_back({"この支払の勤続年数", years(own)});
        for (const OtherPayment &x : d.OtherThisYear)
            y.inputs.push_back({"他の退職手当等の勤続年数", years(x.Years)});
        Step &i = b.add("Income", o.Income, "本年の退職手当等の合計で計算（所得税法201条1項2号）");
        i.inputs.push_back({"この支払", yen(p.Amount)});
        for (const OtherPayment &x : d.OtherThisYear)
            i.inputs.push_back({"他の退職手当等", yen(x.Amount)});
    } else {
        o.Route = "1-1";
        b.add("Income", o.Income, "この支払の収入金額（所得税法201条1項1号）")
            .inputs.push_back({"支払金額", yen(p.Amount)});
    }
    o.Deduction = b.deduction(o.Years, d.Overlap, d.kind == Kind::Disability);
    // The earlier payments the 申告書 lists are named beside the deduction they may reduce.
    for (const OtherPayment &x : d.Earlier)
        o.steps.back().inputs.push_back(
            {"前年以前の退職手当等", yen(x.Amount) + "（勤続" + years(x.Years) + "）"});

    // Officer takes precedence over short-term; otherwise category keeps its General default.
    if (officer > 0 && officer <= rules.officerYears)
        o.category = Category::Officer;
    else if (o.Years <= rules.shortYears)
        o.category = Category::ShortTerm;
    o.Taxable = b.taxable(o.Income, o.Deduction, o.category, "Taxable");
    const std::int64_t full = b.incomeTax(o.Taxable);
    o.IncomeTax = full;
    if (o.Route == "1-2") {
        // The tax on the total, less what was withheld elsewhere, never below 0. full stays in the
        // step's inputs.
        o.IncomeTax = std::max<std::int64_t>(0, full - lessTax);
        Step &s = b.add("IncomeTax", o.IncomeTax,
                        "他の退職手当等で源泉徴収された税額を差し引く; 不足がないときは0"
                        "（所得税基本通達201-2）");
        s.inputs.push_back({"合計に対する税額", yen(full)});
        s.inputs.push_back({"源泉徴収済みの税額", yen(lessTax)});
    }
    // The resident taxes use the same Taxable, less what the other payments already collected.
    b.resident(o.Taxable, lessMunicipal, lessPrefectural);
    return o;
}

} // namespace orv::retirement
