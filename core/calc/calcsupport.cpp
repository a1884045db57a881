/*
 * Supports the calculation of one slot. SlotWork copies the slot's pay and deduction records into
 * 64-bit arrays, the calculation works on that copy, and commit() writes it back to the image only
 * after every item fits 32 bits. DeductionRun works over a SlotWork. It sets each deduction from
 * the pay form's item use and the hand-entry flags, and adds up the social-insurance total, the
 * deduction total and the standard-remuneration base. userNamedAndTotals writes the totals from
 * those sums, so the social items must be set before it is called. Trace steps are recorded only
 * when a trace is passed.
 */
#include "core/calc/calcsupport.h"

#include "core/util/rounding.h"
#include "core/util/sjis.h"

namespace orv {
namespace {

// Indexed by pay item number 1..22, with entry 0 empty; commit also uses these captions to name an
// item in its overflow message.
const char *const kPayNames[] = {"",           "基本給",     "役職手当",   "家族手当",
                                 "固定手当１", "固定手当２", "固定手当３", "普通残業手当",
                                 "深夜残業手当", "休日普通残業", "休日深夜残業", "非課税通勤費",
                                 "課税通勤費", "変動手当１", "変動手当２", "変動手当３",
                                 "欠勤控除",   "遅刻早退控除", "課税支給合計", "支給合計",
                                 "その他１",   "その他２",   "その他３"};
// Indexed by deduction item number 1..23, with entry 0 empty; items 6, 7, 16 and 17 are the totals
// that the calculation derives rather than sets.
const char *const kDeductNames[] = {"",           "健康保険料", "厚生年金保険", "厚生年金基金",
                                    "雇用保険料", "介護保険料", "社会保険料計", "社保控除後計",
                                    "所得税",     "住民税",     "固定控除１",   "固定控除２",
                                    "固定控除３", "変動控除１", "変動控除２",   "変動控除３",
                                    "控除合計",   "社保算定合計", "その他１",   "その他２",
                                    "その他３",   "賞与の税率", "子ども・子育て支援金", "年調過不足"};

} // namespace

// A number outside the table gives an empty caption instead of reading past the array.
const char *payItemCaption(int k) { return k >= 1 && k <= 22 ? kPayNames[k] : ""; }
const char *deductItemCaption(int k) { return k >= 1 && k <= 23 ? kDeductNames[k] : ""; }

// Copies the slot's records, so the image stays as it was until commit; each item is widened into
// the 64-bit arrays, with index k holding item k.
SlotWork::SlotWork(PayImage &img, int slot)
    : m_img(img), m_slot(slot), m_sikyu(img.Sikyu[slot]), m_koujo(img.Koujo[slot])
{
    for (int k = 1; k <= 22; ++k)
        m_pay[k] = payItem(m_sikyu, k);
    for (int k = 1; k <= 23; ++k)
        m_deduct[k] = deductItem(m_koujo, k);
}

Status SlotWork::commit()
{
    // In the order of the calculation, items before the totals and the tax they reach, so that
    // an overflow names the item it started in.
    static constexpr int kPayOrder[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                        12, 13, 14, 15, 16, 17, 20, 21, 22, 18, 19};
    static constexpr int kDeductOrder[] = {1, 2, 3, 4, 5, 22, 9, 10, 11, 12, 13,
                                           14, 15, 18, 19, 20, 21, 6, 7, 8, 23, 16, 17};
    // The employee's name is stored in Shift_JIS and is converted to UTF-8 for the message.
    auto overflow = [&](const char *item) {
        return Status::error("【" + sjisToUtf8(m_img.Syain[m_slot].Simei.view()) + "】の" + item +
                             "が計算できる範囲を超えました。");
    };
    // Example: an overflow in 普通残業手当 (7) also carries into 課税支給合計 and 支給合計, but item 7 is checked
    // before them, so the message names 普通残業手当.
    for (int k : kPayOrder) {
        auto v = fitInt32(m_pay[k]);
        if (!v)
            return overflow(kPayNames[k]);
        // Writes only into the member copies; the image itself is written at the end, so an early
        // return leaves it unchanged.
        setPayItem(m_sikyu, k, *v);
    }
    for (int k : kDeductOrder) {
        auto v = fitInt32(m_deduct[k]);
        if (!v)
            return overflow(kDeductNames[k]);
        setDeductItem(m_koujo, k, *v);
    }
    // Reached only when every item fits, so both records change together or not at all.
    m_img.Sikyu[m_slot] = m_sikyu;
    m_img.Koujo[m_slot] = m_koujo;
    return Status::ok();
}

// An item the pay form lacks is forced to 0, even when entered by hand, and adds to no sum.
// Otherwise a hand-entered amount is kept in place of value, and the sums take whichever amount
// stands.
void DeductionRun::set(int k, std::int64_t value, bool social)
{
    if (!m_use.deduct[k]) {
        m_w.deduct(k) = 0;
        return;
    }
    if (!m_w.deductManual(k))
        m_w.deduct(k) = value;
    if (social)
        m_syaho = addYen(m_syaho, m_w.deduct(k));
    m_koujo = addYen(m_koujo, m_w.deduct(k));
}

// Unlike set, this ignores the pay form's item use: a hand-flagged amount is kept and any other is
// reset to 0. The result is then added to the deduction total only. A negative refund lowers that
// total, e.g. −12,000 takes 40,000 down to 28,000.
void DeductionRun::settlement(CalcTrace *trace)
{
    if (!m_w.deductManual(23))
        m_w.deduct(23) = 0;
    m_koujo = addYen(m_koujo, m_w.deduct(23));
    // Records a step only when an amount remains; its sign picks the refund or the collection
    // wording.
    traceStep(trace, [&](CalcTrace &t) {
        if (m_w.deduct(23) == 0)
            return;
        TraceStep &s = t.add(TraceGroup::Tax, deductFieldName(23), m_w.deduct(23),
                             m_w.deduct(23) < 0
                                 ? "年末調整の超過額（還付）: 年末調整で精算した額をそのまま使う"
                                 : "年末調整の不足額（徴収）: 年末調整で精算した額をそのまま使う");
        s.manual = true;
    });
}

void DeductionRun::userNamedAndTotals(const TOption &opt, const std::array<std::int64_t, 3> &fixed,
                                      std::int64_t kazei, CalcTrace *trace)
{
    // Picks the instantiation once, so the untraced path runs with a constant null trace.
    if (trace)
        userNamedAndTotalsOf<true>(opt, fixed, kazei, trace);
    else
        userNamedAndTotalsOf<false>(opt, fixed, kazei, nullptr);
}

template <bool Traced>
void DeductionRun::userNamedAndTotalsOf(const TOption &opt, const std::array<std::int64_t, 3> &fixed,
                                        std::int64_t kazei, CalcTrace *traceArg)
{
    CalcTrace *const trace = Traced ? traceArg : nullptr;
    // How a user-named deduction counts, in the step's rule.
    auto counts = [&](int flag) {
        std::string r;
        if (opt.Kazei[flag])
            r += "、社会保険料等として課税対象から除く";
        if (opt.Syaho[flag])
            r += "、社保算定合計から除く";
        return r;
    };
    // Kept for the trace, which shows the base before the user-named deductions are taken off.
    const std::int64_t santeiBefore = m_santei;
    // Fixed deductions 10..12 read option flags 6..8. The Kazei flag counts an item as social
    // insurance, which removes it from taxable pay; the Syaho flag takes it off the
    // standard-remuneration base. An item not in use takes off nothing.
    for (int i = 0; i < 3; ++i) {
        const int k = 10 + i;
        set(k, fixed[i], opt.Kazei[6 + i], trace, TraceGroup::Deductions, [&](TraceStep &s) {
            s.rule = "社員情報の固定控除の額" + counts(6 + i);
            s.in("固定控除" + std::to_string(i + 1) + "(Koujo" + std::to_string(i + 1) + ")",
                 fixed[i]);
        });
        if (m_use.deduct[k] && opt.Syaho[6 + i])
            m_santei = subYen(m_santei, m_w.deduct(k));
    }
    // Variable deductions 13..15 keep the amount as entered and read flags 9..11; an item the pay
    // form lacks is still traced but is left out of every sum.
    for (int i = 0; i < 3; ++i) {
        const int k = 13 + i;
        traceStep(trace, [&](CalcTrace &t) {
            t.add(TraceGroup::Deductions, deductFieldName(k), m_w.deduct(k),
                  m_use.deduct[k] ? "毎回入力する変動控除の額" + counts(9 + i)
                                  : std::string("この支給形態の明細項目にないため合計に含めない"));
        });
        if (!m_use.deduct[k])
            continue;
        if (opt.Kazei[9 + i])
            m_syaho = addYen(m_syaho, m_w.deduct(k));
        if (opt.Syaho[9 + i])
            m_santei = subYen(m_santei, m_w.deduct(k));
        m_koujo = addYen(m_koujo, m_w.deduct(k));
    }
    // Example: taxable pay of 300,000 with a social total of 45,000 gives SyahoGo of 255,000.
    m_w.syahoSantei() = m_santei;
    m_w.syahoTotal() = m_syaho;
    m_w.syahoGo() = subYen(kazei, m_syaho);
    traceStep(trace, [&](CalcTrace &t) {
        TraceStep &total = t.add(TraceGroup::Premiums, "SyahoTotal", m_syaho,
                                 "社会保険料と、社会保険料等として扱う控除の合計");
        for (int k : {1, 2, 3, 4, 5, 22})
            if (m_use.deduct[k])
                total.in(deductFieldName(k), m_w.deduct(k));
        for (int i = 0; i < 3; ++i) {
            if (m_use.deduct[10 + i] && opt.Kazei[6 + i])
                total.in(deductFieldName(10 + i), m_w.deduct(10 + i));
            if (m_use.deduct[13 + i] && opt.Kazei[9 + i])
                total.in(deductFieldName(13 + i), m_w.deduct(13 + i));
        }
        t.add(TraceGroup::Premiums, "SyahoGo", m_w.syahoGo(), "課税支給合計 − 社会保険料計")
            .in("KazeiTotal", kazei)
            .in("SyahoTotal", m_syaho);
        TraceStep &santei = t.add(TraceGroup::Premiums, "SyahoSantei", m_santei,
                                  "社会保険の対象となる支給の額（社保算定合計）");
        santei.in("社会保険の対象となる支給", santeiBefore);
        for (int i = 0; i < 3; ++i) {
            if (m_use.deduct[10 + i] && opt.Syaho[6 + i])
                santei.in("− " + std::string(deductFieldName(10 + i)), m_w.deduct(10 + i));
            if (m_use.deduct[13 + i] && opt.Syaho[9 + i])
                santei.in("− " + std::string(deductFieldName(13 + i)), m_w.deduct(13 + i));
        }
    });
}

} // namespace orv
