#pragma once

// Working copy of one slot's pay and deduction records in 64-bit amounts. The calculation
// fills it through the checked operations of rounding.h (an overflow anywhere leaves
// kYenOutOfRange in the items it reaches), and commit() stores it only when every amount fits
// its 32-bit field.

#include "core/calc/calc.h"
#include "core/calc/tax.h"
#include "core/records/payimage.h"
#include "core/util/rounding.h"
#include "core/util/status.h"

#include <array>
#include <cstdint>

namespace orv {

class SlotWork {
public:
    SlotWork(PayImage &img, int slot);

    std::int64_t &pay(int k) { return m_pay[k]; }             // 1..22
    std::int64_t &deduct(int k) { return m_deduct[k]; }       // 1..23
    bool payManual(int k) const { return m_sikyu.Manual[k - 1]; }
    bool deductManual(int k) const { return m_koujo.Manual[k - 1]; }

    std::int64_t &kazeiTotal() { return m_pay[18]; }
    std::int64_t &sikyuTotal() { return m_pay[19]; }
    std::int64_t &syahoTotal() { return m_deduct[6]; }
    std::int64_t &syahoGo() { return m_deduct[7]; }
    std::int64_t &koujoTotal() { return m_deduct[16]; }
    std::int64_t &syahoSantei() { return m_deduct[17]; }
    std::int64_t &syoyoRitu() { return m_deduct[21]; }
    std::int64_t &sienRyo() { return m_deduct[22]; }

    // Stores the amounts; an error naming the employee and the first item that does not fit
    // leaves the records unchanged.
    Status commit();

private:
    PayImage &m_img;
    int m_slot;
    TSikyuRec m_sikyu;
    TKoujoRec m_koujo;
    std::array<std::int64_t, 23> m_pay{};
    std::array<std::int64_t, 24> m_deduct{};
};

// The deductions of a slot as they are set, with the sums the totals need: the social
// insurance total, the deduction total and the base of the standard-remuneration check.
class DeductionRun {
public:
    DeductionRun(SlotWork &w, const ItemUse &use, std::int64_t santei)
        : m_w(w), m_use(use), m_santei(santei)
    {
    }

    // Deduction k: 0 when the pay form has no such item, else `value` unless it is entered by
    // hand. social: it counts to the social-insurance total.
    void set(int k, std::int64_t value, bool social);
    // The same, with its step while tracing: why(step) gives the rule and inputs of the
    // computed value. The trace is passed at each call, so that where the caller's pointer is a
    // constant null the step is no code at all.
    template <typename F>
    void set(int k, std::int64_t value, bool social, CalcTrace *trace, TraceGroup group, F &&why)
    {
        set(k, value, social);
        traceStep(trace, [&](CalcTrace &t) {
            TraceStep &s = t.add(group, deductFieldName(k), m_w.deduct(k), "");
            if (!m_use.deduct[k]) {
                s.rule = kNotInUseRule;
                return;
            }
            why(s);
            if (m_w.deductManual(k))
                markManual(s, value);
        });
    }
    // The user-named deductions, fixed 10..12 (from the master's amounts) and variable 13..15
    // (as entered), then the social-insurance totals of the slot (kazei: the taxable pay).
    void userNamedAndTotals(const TOption &opt, const std::array<std::int64_t, 3> &fixed,
                            std::int64_t kazei, CalcTrace *trace);
    // The fixed user-named amounts of an employee's master, copied out of the packed record.
    static std::array<std::int64_t, 3> fixedOf(const TSyainRec &m)
    {
        return {m.Koujo[0], m.Koujo[1], m.Koujo[2]};
    }
    // 年調過不足 (item 23): only the year-end settlement sets it, with its hand-entry flag, and
    // every recomputation keeps it whatever the pay form's list says; otherwise 0. Counted in
    // the deduction total only (never in the social-insurance sums).
    void settlement(CalcTrace *trace);
    // Adds deduction k, set elsewhere, to the deduction total.
    void add(int k) { m_koujo = addYen(m_koujo, m_w.deduct(k)); }
    std::int64_t koujo() const { return m_koujo; }

private:
    // Instantiated recording and not, so that the untraced copy has no test of the pointer.
    template <bool Traced>
    void userNamedAndTotalsOf(const TOption &opt, const std::array<std::int64_t, 3> &fixed,
                              std::int64_t kazei, CalcTrace *trace);

    SlotWork &m_w;
    const ItemUse &m_use;
    std::int64_t m_santei;
    std::int64_t m_syaho = 0;
    std::int64_t m_koujo = 0;
};

// The captions of pay item k and deduction item k (1..22): "基本給", "所得税".
const char *payItemCaption(int k);
const char *deductItemCaption(int k);

// The steps of the working that sum up other steps (see CalcTrace); only called while tracing.
// KazeiTotal and SikyuTotal with the items counted (bonus: the items of a bonus period).
void payTotalsStep(CalcTrace &t, SlotWork &w, const ItemUse &use, const TOption &opt, bool bonus);
// The salary tax from the monthly table, how: the row or formula used.
void salaryTaxStep(CalcTrace &t, SlotWork &w, const TSyainRec &m, const TOption &opt,
                   TraceTable how);
// The bonus tax by the rate table (Syotoku and SyoyoRitu); prev: the salary paid in the month
// before the bonus's pay month.
void bonusTaxSteps(CalcTrace &t, SlotWork &w, const TSyainRec &m, const TOption &opt,
                   const PreviousMonthPay &prev, const BonusTax &tax, TraceTable how);
// An exception: the tax left at 0 and the proposed figure by the monthly table.
void bonusExceptionSteps(CalcTrace &t, SlotWork &w, const TSyainRec &m, const BonusResult &r,
                         bool twelveMonths, const PreviousMonthPay &prev);
// The previous month's pay is not known: the tax left at 0, with the run that is missing.
void bonusUnknownPreviousStep(CalcTrace &t, SlotWork &w, const PreviousMonthPay &prev);
// KoujoTotal with the deductions counted (a bonus counts no resident tax).
void deductionTotalStep(CalcTrace &t, SlotWork &w, const ItemUse &use, bool bonus);
// SasihikiSikyu of the slot as stored.
void netPayStep(CalcTrace &t, const PayImage &img, int a, const CalcContext &ctx);

} // namespace orv
