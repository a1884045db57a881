// The summing steps of a calculation's working: totals, the salary tax and the net pay.
#include "core/calc/calcsupport.h"

#include "core/calc/tax.h"

#include <algorithm>

namespace orv {

// Adds the taxable and the overall pay totals as two steps. Each pay item the slip uses is listed
// as an input of the second, and also of the first when it is taxable. A bonus lists only items 1,
// 2, 4, 5, 6, 13, 14 and 15.
void payTotalsStep(CalcTrace &t, SlotWork &w, const ItemUse &use, const TOption &opt, bool bonus)
{
    TraceStep &kazei = t.add(TraceGroup::Pay, "KazeiTotal", w.kazeiTotal(),
                             "課税となる支給項目の合計");
    TraceStep &sikyu = t.add(TraceGroup::Pay, "SikyuTotal", w.sikyuTotal(), "支給項目の合計");
    const std::vector<int> items = bonus ? std::vector<int>{1, 2, 4, 5, 6, 13, 14, 15}
                                         : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9,
                                                            10, 11, 12, 13, 14, 15, 16, 17};
    for (int k : items) {
        if (!use.pay[k])
            continue;
        // Every item but 11 counts as taxable unless an option overrides it: 4..6 read
        // opt.Kazei[0..2] and 13..15 read opt.Kazei[3..5], so item 14 uses opt.Kazei[4].
        bool taxable = k != 11;
        if (k >= 4 && k <= 6)
            taxable = opt.Kazei[k - 4];
        if (k >= 13 && k <= 15)
            taxable = opt.Kazei[k - 10];
        if (taxable)
            kazei.in(payFieldName(k), w.pay(k));
        sikyu.in(payFieldName(k), w.pay(k));
    }
}

void salaryTaxStep(CalcTrace &t, SlotWork &w, const TSyainRec &m, const TOption &opt,
                   TraceTable how)
{
    // The column follows m.Zeigaku: kKou gives 甲欄 and any other value gives 乙欄.
    TraceStep &st = t.add(TraceGroup::Tax, "Syotoku", w.deduct(8),
                          std::string("給与所得の源泉徴収税額表（月額表）の") +
                              (m.Zeigaku == kKou ? "甲欄" : "乙欄") +
                              "で、社保控除後計と扶養親族等の数から求める");
    st.in("SyahoGo", w.syahoGo())
        .in("税区分(Zeigaku)", m.Zeigaku == kKou ? "甲欄" : "乙欄")
        .in("扶養親族等の数(Sinzoku)", std::to_string(m.Sinzoku));
    // A rounding note is added only when the tax was not read from a table row and the formula
    // multiplies by a rate.
    if (!how.row && how.formula.find("×") != std::string::npos)
        st.rounded("率を掛けた額を" + roundingText(opt.HasuuKou));
    st.table = std::move(how);
}

namespace {

// "前月（6月）に支払った給与（6月分）の社保控除後計".
std::string previousMonthText(const PreviousMonthPay &prev)
{
    return "前月（" + std::to_string(prev.month) + "月）に支払った給与（" + prev.runs +
           "）の社保控除後計";
}

} // namespace

void bonusTaxSteps(CalcTrace &t, SlotWork &w, const TSyainRec &m, const TOption &opt,
                   const PreviousMonthPay &prev, const BonusTax &tax, TraceTable how)
{
    TraceStep &st = t.add(TraceGroup::Tax, "Syotoku", w.deduct(8),
                          std::string("賞与に対する源泉徴収税額の算出率の表の") +
                              (m.Zeigaku == kKou ? "甲欄" : "乙欄") +
                              "で、前月の社会保険料等控除後の給与等の額から率を求め、社保控除後計に掛ける");
    st.in("SyahoGo", w.syahoGo())
        .in(previousMonthText(prev), prev.syahoGo)
        .in("税区分(Zeigaku)", m.Zeigaku == kKou ? "甲欄" : "乙欄")
        .in("扶養親族等の数(Sinzoku)", std::to_string(m.Sinzoku));
    // The rate is multiplied by 100 so the input reads as a percentage. Without an applied rate,
    // neither this input nor the rounding note is added.
    if (tax.rateApplied)
        st.in("算出率", numberText(tax.rate * 100.0) + "%").rounded("率を掛けた額を" + roundingText(opt.HasuuKou));
    st.table = std::move(how);
    // SyoyoRitu is recorded either way; its description tells whether the rate was applied or the
    // earlier value kept.
    TraceStep &rate = t.add(TraceGroup::Tax, "SyoyoRitu", w.syoyoRitu(),
                            tax.rateApplied ? "適用した算出率の10万倍（小数点以下切り捨て）"
                                            : "税額表がないため率を適用せず、前の値のまま");
    if (tax.rateApplied)
        rate.in("算出率", numberText(tax.rate * 100.0) + "%");
}

void bonusExceptionSteps(CalcTrace &t, SlotWork &w, const TSyainRec &m, const BonusResult &r,
                         bool twelveMonths, const PreviousMonthPay &prev)
{
    // Only NoPreviousPay gets the first reason; every other exception is described as the tenfold
    // excess.
    const bool none = r.exception == TaxException::NoPreviousPay;
    t.add(TraceGroup::Tax, "Syotoku", w.deduct(8),
          std::string(none ? "前月中に給与の支払いが無いため"
                           : "社保控除後計が前月の社会保険料等控除後の給与等の額の10倍を超えるため") +
              "、自動計算しない（手入力モードにして入力する）")
        .in("SyahoGo", w.syahoGo())
        .in(previousMonthText(prev), r.previousPay);
    const std::string months = twelveMonths ? "12" : "6";
    TraceStep &st = t.add(TraceGroup::Tax, "Proposed", r.proposed,
                          "月額表による税額の案: (税額(前月の額 + 賞与÷" + months +
                              ") − 税額(前月の額)) × " + months);
    // Negative amounts count as 0 and the division truncates: 100,001 gives 16,666 over 6 months
    // and 8,333 over 12 months.
    st.in("SyahoGo", w.syahoGo())
        .in(previousMonthText(prev), r.previousPay)
        .in("賞与÷" + months + "（1円未満切り捨て）",
            std::max<std::int64_t>(w.syahoGo(), 0) / (twelveMonths ? 12 : 6))
        .in("税区分(Zeigaku)", m.Zeigaku == kKou ? "甲欄" : "乙欄")
        .in("扶養親族等の数(Sinzoku)", std::to_string(m.Sinzoku));
    TraceTable table;
    table.file = "税額表(給与).dat";
    table.formula = "月額表の税額を2回引いた差 × " + months;
    st.table = table;
}

void bonusUnknownPreviousStep(CalcTrace &t, SlotWork &w, const PreviousMonthPay &prev)
{
    t.add(TraceGroup::Tax, "Syotoku", w.deduct(8),
          "前月中に支払った給与が分からない（その月の給与が保存されていない）ため、自動計算しない（手入力する）")
        .in("SyahoGo", w.syahoGo())
        .in("前月（" + std::to_string(prev.month) + "月）に支払う給与", prev.runs);
}

void deductionTotalStep(CalcTrace &t, SlotWork &w, const ItemUse &use, bool bonus)
{
    TraceStep &st = t.add(TraceGroup::NetPay, "KoujoTotal", w.koujoTotal(), "控除項目の合計");
    // Items are listed in this order, with 22 after 5 and 8 last; item 9 is left out of a bonus.
    for (int k : {1, 2, 3, 4, 5, 22, 9, 10, 11, 12, 13, 14, 15, 8})
        if (use.deduct[k] && !(bonus && k == 9))
            st.in(deductFieldName(k), w.deduct(k));
    // Item 23 is listed whenever it is nonzero, whether or not the slip uses it.
    if (w.deduct(23) != 0)
        st.in(deductFieldName(23), w.deduct(23));
}

void netPayStep(CalcTrace &t, const PayImage &img, int a, const CalcContext &ctx)
{
    // used[1..3] tell whether Sonota[0..2] count in the net pay, and payFieldName(20 + i) names
    // them; used[0] is not read here. All inputs come from the records in img, not from a
    // SlotWork.
    const std::array<bool, 4> used = sonotaInNetPay(img, a, ctx.items);
    TraceStep &st = t.add(TraceGroup::NetPay, "SasihikiSikyu", SasihikiSikyu(img, a, ctx.items),
                          "支給合計 + その他の項目 − 控除合計");
    st.in("SikyuTotal", std::int64_t{img.Sikyu[a].SikyuTotal});
    for (int i = 0; i < 3; ++i)
        if (used[static_cast<std::size_t>(i + 1)])
            st.in(payFieldName(20 + i), std::int64_t{img.Sikyu[a].Sonota[i]});
    st.in("KoujoTotal", std::int64_t{img.Koujo[a].KoujoTotal});
}

} // namespace orv
