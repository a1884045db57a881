// The bonus calculation of one employee slot and its look-ups in the saved yearly files.
#include "core/calc/calc.h"

#include "core/calc/calcsupport.h"
#include "core/calc/premiums.h"
#include "core/calc/tax.h"
#include "core/util/fileio.h"
#include "core/util/rounding.h"
#include "core/yearfile/yearfile.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>

namespace orv {
namespace {

// One slot's records of a saved period, found by key.
struct SavedSlot {
    bool found = false;
    TSikyuRec sikyu{};
    TKoujoRec koujo{};
};

SavedSlot findSaved(SavedPeriods &saved, const std::string &file, int period,
                    std::string_view key)
{
    SavedSlot r;
    const int i = file.empty() ? 0 : saved.slotOf(file, period, key);
    if (i == 0)
        return r;
    const StoredPeriod *p = saved.stored(file, period);
    r.found = true;
    r.sikyu = p->Block.Sikyu[i - 1];
    r.koujo = p->Block.Koujo[i - 1];
    return r;
}

// The taxable total of a saved bonus (0 when the employee is not in it).
std::int64_t savedBonus(SavedPeriods &saved, const std::string &file, int period,
                        std::string_view key)
{
    SavedSlot s = findSaved(saved, file, period, key);
    return s.found && s.sikyu.KazeiTotal > 0 ? s.sikyu.KazeiTotal : 0;
}

bool inJanToMar(int m) { return m >= 1 && m <= 3; }
bool inAprToDec(int m) { return m >= 4 && m <= 12; }

} // namespace

SavedPeriods::Saved &SavedPeriods::load(const std::string &file, int period)
{
    for (const auto &s : m_periods)
        if (s->period == period && s->file == file)
            return *s;
    auto s = std::make_unique<Saved>();
    s->file = file;
    s->period = period;
    // Read whole or refused: nothing needs clearing first.
    s->data = std::make_unique_for_overwrite<StoredPeriod>();
    if (!readStoredPeriod(file, period, *s->data)) { // a missing file fails to open
        s->data.reset();
    } else {
        s->keySlots.reserve(2 * kSlots);
        for (int i = 1; i <= kSlots; ++i)
            s->keySlots.try_emplace(s->data->Block.Syain[i - 1].UniqueKey.view(), i);
    }
    m_periods.push_back(std::move(s));
    return *m_periods.back();
}

const StoredPeriod *SavedPeriods::stored(const std::string &file, int period)
{
    return load(file, period).data.get();
}

const PayImage *SavedPeriods::period(const std::string &file, int period)
{
    Saved &s = load(file, period);
    if (s.data && !s.img) {
        s.img = std::make_unique<PayImage>();
        storedToImage(*s.data, period, *s.img);
    }
    return s.img.get();
}

int SavedPeriods::slotOf(const std::string &file, int period, std::string_view uniqueKey)
{
    const Saved &s = load(file, period);
    auto it = s.keySlots.find(uniqueKey);
    return it == s.keySlots.end() ? 0 : it->second;
}

const std::string &SavedPeriods::previousYearFile(const std::string &file)
{
    auto it = m_previousYearFiles.find(file);
    if (it == m_previousYearFiles.end())
        it = m_previousYearFiles.emplace(file, PrevYearFile(file)).first;
    return it->second;
}

const THeadRec *SavedPeriods::head(const std::string &file)
{
    auto it = m_heads.find(file);
    if (it == m_heads.end()) {
        std::optional<THeadRec> h;
        THeadRec rec;
        if (fileExists(file) && readYearHead(file, rec))
            h = rec;
        it = m_heads.emplace(file, h).first;
    }
    return it->second ? &*it->second : nullptr;
}

namespace {

// The runs that may pay the salary of the month before a bonus's pay month, and which of them
// do; the employee's pay is left at 0.
SavedPeriods::PaidRuns findPaidRuns(SavedPeriods &saved, const std::string &curFile,
                                    int payMonth, int sikyuKbn)
{
    SavedPeriods::PaidRuns found;
    found.curFile = curFile;
    found.payMonth = payMonth;
    found.sikyuKbn = sikyuKbn;
    PreviousMonthPay &r = found.pay;
    // The month looked at, and whether it lies in the previous year's file.
    const bool lastYear = payMonth <= 1 || payMonth > 12;
    r.month = lastYear ? 12 : payMonth - 1;
    const std::string &prevFile = saved.previousYearFile(curFile);
    // The two runs that may be paid in that month: the month's own (paid in it unless it is paid
    // in the month after) and the one before it (paid in it when paid in the month after).
    struct Run {
        bool previousYear;
        int period;
        bool paidNextMonth;
    };
    const Run runs[] = {
        {lastYear, r.month, false},
        {lastYear || r.month == 1, r.month == 1 ? 12 : r.month - 1, true},
    };
    auto runName = [](const Run &run) {
        return std::string(run.previousYear ? "前年" : "") + std::to_string(run.period) + "月分";
    };
    std::string missing; // the run not saved, the one the pay rule points to first
    bool anyMissing = false;
    for (const Run &run : runs) {
        const std::string &file = run.previousYear ? prevFile : curFile;
        const StoredPeriod *img = file.empty() ? nullptr : saved.stored(file, run.period);
        if (!img || !img->Head.Sakusei[run.period - 1]) {
            if (!anyMissing || (sikyuKbn == 1) == run.paidNextMonth)
                missing = runName(run);
            anyMissing = true;
            continue;
        }
        if ((img->Block.Kihon.SikyuKbn == 1) != run.paidNextMonth)
            continue; // paid in another month
        r.known = true;
        if (!r.runs.empty())
            r.runs += "、";
        r.runs += runName(run) + (run.paidNextMonth ? "（翌月支給）" : "");
        found.counted.emplace_back(file, run.period);
    }
    if (r.known)
        return found;
    if (anyMissing) {
        r.runs = missing + "が作成されていません";
    } else {
        // Both runs saved, each paid in another month: nothing was paid in this one.
        r.known = true;
        r.runs = "この月に支給した給与なし";
    }
    return found;
}

} // namespace

PreviousMonthPay previousMonthPay(const std::string &curFile, int payMonth, int sikyuKbn,
                                  std::string_view uniqueKey, SavedPeriods *savedRun)
{
    SavedPeriods once;
    SavedPeriods &saved = savedRun ? *savedRun : once;
    const auto &kept = saved.paidRuns;
    if (!kept || kept->payMonth != payMonth || kept->sikyuKbn != sikyuKbn ||
        kept->curFile != curFile)
        saved.paidRuns = findPaidRuns(saved, curFile, payMonth, sikyuKbn);
    PreviousMonthPay r = saved.paidRuns->pay;
    for (const auto &[file, period] : saved.paidRuns->counted)
        if (const int i = saved.slotOf(file, period, uniqueKey))
            r.syahoGo = addYen(r.syahoGo, saved.stored(file, period)->Block.Koujo[i - 1].SyahoGo);
    return r;
}

Result<BonusCaps> bonusCapsFor(const StatutoryRates *law, const std::string &curFile, int payMonth)
{
    // The month the bonus is paid in; a file whose name gives no year takes the caps in force now.
    const auto id = parseYearFileName(curFile);
    const YearMonth month = id && id->gregorianYear
                                ? YearMonth{id->gregorianYear, std::clamp(payMonth, 1, 12)}
                                : kOpenEnd;
    const std::optional<std::int64_t> health =
        law ? law->bonusCap(BonusCapKind::Health, month) : std::nullopt;
    const std::optional<std::int64_t> pension =
        law ? law->bonusCap(BonusCapKind::Pension, month) : std::nullopt;
    if (!health || !pension)
        return Status::error(std::string(kStatutoryRatesFile) + "に" +
                             (month == kOpenEnd ? std::string("現在")
                                                : std::to_string(month.year) + "年" +
                                                      std::to_string(month.month) + "月") +
                             "支給の賞与の標準賞与額の上限がないため、賞与の保険料を計算できません。");
    return BonusCaps{*health, *pension};
}

namespace {

std::int64_t floorThousand(std::int64_t v) { return v > 0 ? v / 1000 * 1000 : 0; }

// What a payment adds to a capped running total: the total before it and its own standard
// amount, both as they stand under the cap.
std::int64_t cappedShare(std::int64_t before, std::int64_t own, std::int64_t cap)
{
    return std::min(before + own, cap) - std::min(before, cap);
}

// The bonuses of a fiscal year added by pay month, the previous file's months apart from this
// file's: at most six months.
struct MonthTotals {
    struct Month {
        bool previousYear;
        int month;
        std::int64_t raw;
    };
    std::array<Month, 6> list{};
    int count = 0;
    void add(bool previousYear, int month, std::int64_t amount)
    {
        for (int i = 0; i < count; ++i)
            if (list[i].previousYear == previousYear && list[i].month == month) {
                list[i].raw += amount;
                return;
            }
        list[count++] = Month{previousYear, month, amount};
    }
};

// Bonus `other` is paid before bonus k of month mc, day dc: an earlier month or day, or the
// same day and a lower period.
bool paidBefore(int mk, int dk, int other, int mc, int dc, int k)
{
    return mk < mc || (mk == mc && (dk < dc || (dk == dc && other < k)));
}

} // namespace

std::int64_t SyoyoHyojunKen(const PayImage &img, const std::string &curFile, std::int64_t kazei,
                            std::string_view uniqueKey, const BonusCaps &caps,
                            SavedPeriods *savedRun)
{
    SavedPeriods once;
    SavedPeriods &saved = savedRun ? *savedRun : once;
    const int k = img.KikanNo;
    const int mc = img.Head.SikyuM[k - 13];
    const int dc = img.Head.SikyuD[k - 13];
    // The bonuses of the fiscal year paid before this one, added by month (previous file's
    // months apart from this file's).
    MonthTotals months;
    if (!inJanToMar(mc)) {
        for (int other = 13; other <= 15; ++other) {
            if (other == k)
                continue;
            int mk = img.Head.SikyuM[other - 13], dk = img.Head.SikyuD[other - 13];
            if (!inJanToMar(mk) && paidBefore(mk, dk, other, mc, dc, k))
                months.add(false, mk, savedBonus(saved, curFile, other, uniqueKey));
        }
    } else {
        const std::string &prev = saved.previousYearFile(curFile);
        if (const THeadRec *prevHead = prev.empty() ? nullptr : saved.head(prev)) {
            for (int other = 13; other <= 15; ++other)
                if (!inJanToMar(prevHead->SikyuM[other - 13]))
                    months.add(true, prevHead->SikyuM[other - 13],
                               savedBonus(saved, prev, other, uniqueKey));
        }
        for (int other = 13; other <= 15; ++other) {
            if (other == k)
                continue;
            int mk = img.Head.SikyuM[other - 13], dk = img.Head.SikyuD[other - 13];
            if (!inAprToDec(mk) && paidBefore(mk, dk, other, mc, dc, k))
                months.add(false, mk, savedBonus(saved, curFile, other, uniqueKey));
        }
    }
    // The year's standard amounts so far: each month's total to the 1,000 yen below; this
    // month's bonuses before this one likewise, and this one adds what it raises that to.
    std::int64_t before = 0, sameMonth = 0;
    for (int i = 0; i < months.count; ++i) {
        const MonthTotals::Month &t = months.list[i];
        if (!t.previousYear && t.month == mc)
            sameMonth = t.raw;
        else
            before += floorThousand(t.raw);
    }
    before += floorThousand(sameMonth);
    const std::int64_t own = floorThousand(sameMonth + std::max<std::int64_t>(kazei, 0)) -
                             floorThousand(sameMonth);
    return cappedShare(before, own, caps.health);
}

std::int64_t SyoyoHyojunNen(const PayImage &img, const std::string &curFile, std::int64_t kazei,
                            std::string_view uniqueKey, const BonusCaps &caps,
                            SavedPeriods *savedRun)
{
    SavedPeriods once;
    SavedPeriods &saved = savedRun ? *savedRun : once;
    const int k = img.KikanNo;
    const int mc = img.Head.SikyuM[k - 13];
    const int dc = img.Head.SikyuD[k - 13];
    // The bonuses of the same month paid before this one.
    std::int64_t sameMonth = 0;
    if (mc >= 1 && mc <= 12) {
        for (int other = 13; other <= 15; ++other) {
            const int mk = img.Head.SikyuM[other - 13], dk = img.Head.SikyuD[other - 13];
            if (other != k && mk == mc && paidBefore(mk, dk, other, mc, dc, k))
                sameMonth += savedBonus(saved, curFile, other, uniqueKey);
        }
    }
    // The month's standard amount is its bonuses added, to the 1,000 yen below, under the cap;
    // this bonus takes what it adds to it.
    return std::min(floorThousand(sameMonth + std::max<std::int64_t>(kazei, 0)), caps.pension) -
           std::min(floorThousand(sameMonth), caps.pension);
}

namespace {

// The calculation, instantiated once recording and once not, as the salary's.
template <bool Traced>
Result<BonusResult> bonusOf(PayImage &img, int a, const CalcContext &ctx);

} // namespace

Result<BonusResult> SyoyoKeisan(PayImage &img, int a, const CalcContext &ctx)
{
    return ctx.trace ? bonusOf<true>(img, a, ctx) : bonusOf<false>(img, a, ctx);
}

namespace {

template <bool Traced>
Result<BonusResult> bonusOf(PayImage &img, int a, const CalcContext &ctx)
{
    BonusResult result;
    if (ctx.keisanStop || a < 1 || a > kSlots || img.KikanNo < 13 || img.KikanNo > 15)
        return result;
    const auto taxSet = withholdingTables(img, ctx);
    if (!taxSet)
        return taxSet.status();
    if (IsRetired(img, a)) {
        clearRecord(img.Sikyu[a]);
        clearRecord(img.Koujo[a]);
        return result;
    }
    const TSyainRec &m = img.Syain[a];
    const TOption &opt = ctx.opt;
    const ItemUse use = itemUse(ctx, m.Keitai);
    SlotWork w(img, a);
    CalcTrace *const trace = Traced ? ctx.trace : nullptr;
    // An amount entered for the period: counted when in use, kept as it is when not. rule()
    // gives the step's rule; it is called only while tracing.
    auto traceEntered = [&](int k, auto &&rule) {
        traceStep(trace, [&](CalcTrace &t) {
            t.add(TraceGroup::Pay, payFieldName(k), w.pay(k),
                  use.pay[k] ? std::string(rule())
                             : std::string("この支給形態の明細項目にないため合計に含めない"));
        });
    };

    std::int64_t kazei = 0, sikyu = 0, notSyaho = 0;
    for (int k : {1, 2}) {
        traceEntered(k, [k] { return k == 1 ? "入力された賞与の額" : "入力された役員賞与の額"; });
        if (use.pay[k]) {
            kazei = addYen(kazei, w.pay(k));
            sikyu = addYen(sikyu, w.pay(k));
        }
    }
    for (int i = 0; i < 3; ++i) {
        int k = 4 + i;
        if (!use.pay[k]) {
            w.pay(k) = 0;
            traceStep(trace, [&](CalcTrace &t) { t.add(TraceGroup::Pay, payFieldName(k), 0, kNotInUseRule); });
            continue;
        }
        if (!w.payManual(k))
            w.pay(k) = m.Teate[i];
        traceStep(trace, [&](CalcTrace &t) {
            TraceStep &st = t.add(TraceGroup::Pay, payFieldName(k), w.pay(k),
                                  std::string("社員情報の固定手当") +
                                      (opt.Kazei[i] ? "（課税）" : "（非課税）") +
                                      (opt.Syaho[i] ? "" : "、社会保険の対象外"));
            st.in("Teate" + std::to_string(i + 1), std::int64_t{m.Teate[i]});
            if (w.payManual(k))
                markManual(st, m.Teate[i]);
        });
        if (opt.Kazei[i])
            kazei = addYen(kazei, w.pay(k));
        if (!opt.Syaho[i])
            notSyaho = addYen(notSyaho, w.pay(k));
        sikyu = addYen(sikyu, w.pay(k));
    }
    for (int i = 0; i < 3; ++i) {
        int k = 13 + i;
        traceEntered(k, [&] {
            return std::string("毎回入力する変動手当の額") +
                   (opt.Kazei[3 + i] ? "（課税）" : "（非課税）") +
                   (opt.Syaho[3 + i] ? "" : "、社会保険の対象外");
        });
        if (!use.pay[k])
            continue;
        if (opt.Kazei[3 + i])
            kazei = addYen(kazei, w.pay(k));
        if (!opt.Syaho[3 + i])
            notSyaho = addYen(notSyaho, w.pay(k));
        sikyu = addYen(sikyu, w.pay(k));
    }
    // The salary's other items have no part in a bonus: what the record holds stays, counted
    // nowhere.
    traceStep(trace, [&](CalcTrace &t) {
        for (int k : {3, 7, 8, 9, 10, 11, 12, 16, 17})
            t.add(k >= 16 ? TraceGroup::Attendance : TraceGroup::Pay, payFieldName(k), w.pay(k),
                  "賞与では計算しない項目のため記録の額のまま、合計に含めない");
    });
    w.kazeiTotal() = kazei;
    w.sikyuTotal() = sikyu;
    traceStep(trace, [&](CalcTrace &t) { payTotalsStep(t, w, use, opt, true); });
    DeductionRun run(w, use, subYen(sikyu, notSyaho));

    const std::int64_t b = kazei > 0 ? kazei / 1000 * 1000 : 0;
    const auto caps = ctx.runBonusCaps ? Result<BonusCaps>(*ctx.runBonusCaps)
                                       : bonusCapsFor(ctx.tables.statutory(), ctx.curFile,
                                                      img.Head.SikyuM[img.KikanNo - 13]);
    if (!caps)
        return caps.status();
    const std::int64_t bh =
        SyoyoHyojunKen(img, ctx.curFile, kazei, m.UniqueKey.view(), *caps, ctx.saved);
    const std::int64_t bp =
        SyoyoHyojunNen(img, ctx.curFile, kazei, m.UniqueKey.view(), *caps, ctx.saved);
    const TKihonRec &kh = img.Kihon;
    auto rate = [](double percent) { return numberText(percent) + "%"; };
    // The standard bonus amounts the premiums are taken on.
    auto standard = [&](TraceStep &st, bool health) {
        st.in("KazeiTotal", kazei).in("標準賞与額（1,000円未満切り捨て）", b);
        if (health)
            st.in("健康保険の標準賞与額（年度の累計" + yenText(caps->health) + "まで）", bh);
        else
            st.in("厚生年金の標準賞与額（同じ月の賞与の合計" + yenText(caps->pension) + "まで）",
                  bp);
    };
    auto notJoined = [](TraceStep &st, const char *what, const char *flag) {
        st.rule = std::string(what) + "に加入していないため0円";
        st.in(flag, "未加入");
    };

    const HealthShares hs = healthShares(bh, ratesOf(kh), m.Kaigo);
    // A leave may exempt the bonus's premiums (health, care, the levy, pension; both shares).
    const auto fileId = parseYearFileName(ctx.curFile);
    const std::optional<PremiumExemption> exempt =
        premiumExemption(img, a, fileId ? fileId->gregorianYear : 0, ctx.company);
    auto orExempt = [&](auto why) {
        return [&, why](TraceStep &st) {
            if (exempt)
                exempt->explain(st);
            else
                why(st);
        };
    };
    run.set(1, m.Kenkou && !exempt ? hs.health : 0, true, trace, TraceGroup::Premiums, orExempt([&](TraceStep &st) {
        if (!m.Kenkou)
            return notJoined(st, "健康保険", "健康保険(Kenkou)");
        st.rule = "健康保険の標準賞与額 × 健康保険料率";
        standard(st, true);
        st.in("健康保険料率(KenRitu)", rate(kh.KenRitu)).rounded(kSyahoRounding);
    }));
    run.set(2, m.NenHoken && !exempt ? SyahoHasuu(static_cast<double>(bp) * (kh.NenRitu / 100.0)) : 0,
            true, trace, TraceGroup::Premiums, orExempt([&](TraceStep &st) {
                if (!m.NenHoken)
                    return notJoined(st, "厚生年金", "厚生年金(NenHoken)");
                st.rule = "厚生年金の標準賞与額 × 厚生年金保険料率";
                standard(st, false);
                st.in("厚生年金保険料率(NenRitu)", rate(kh.NenRitu)).rounded(kSyahoRounding);
            }));
    run.set(3, m.NenKikin ? SyahoHasuu(static_cast<double>(bp) * (kh.KknRitu / 100.0)) : 0, true, trace,
            TraceGroup::Premiums, [&](TraceStep &st) {
                if (!m.NenKikin)
                    return notJoined(st, "厚生年金基金", "厚生年金基金(NenKikin)");
                st.rule = "厚生年金の標準賞与額 × 厚生年金基金の掛金率";
                standard(st, false);
                st.in("掛金率(KknRitu)", rate(kh.KknRitu)).rounded(kSyahoRounding);
            });
    const std::int64_t koyouBase = subYen(sikyu, use.pay[2] ? w.pay(2) : 0);
    run.set(4, m.Koyou ? KoyouHasuu(static_cast<double>(koyouBase) * (kh.KoyRitu / 100.0)) : 0,
            true, trace, TraceGroup::Premiums, [&](TraceStep &st) {
                if (!m.Koyou)
                    return notJoined(st, "雇用保険", "雇用保険(Koyou)");
                st.rule = "（支給合計 − 役員賞与） × 雇用保険料率";
                st.in("SikyuTotal", sikyu)
                    .in("Yakuin", use.pay[2] ? w.pay(2) : 0)
                    .in("雇用保険料率(KoyRitu)", rate(kh.KoyRitu))
                    .rounded(kKoyouRounding);
            });
    // Care is the combined health-and-care premium less the health premium; it exists only
    // for an employee with health insurance.
    std::int64_t care = 0;
    if (m.Kaigo && m.Kenkou && !exempt)
        care = subYen(SyahoHasuu(((kh.KenRitu + kh.KaiRitu) / 100.0) * static_cast<double>(bh)),
                      w.deduct(1));
    run.set(5, care, true, trace, TraceGroup::Premiums, orExempt([&](TraceStep &st) {
        if (!(m.Kaigo && m.Kenkou)) {
            st.rule = m.Kenkou ? "介護保険料を徴収しない社員のため0円"
                               : "健康保険に加入していないため0円";
            st.in("介護保険(Kaigo)", m.Kaigo ? "徴収する" : "徴収しない");
            return;
        }
        st.rule = "健康保険の標準賞与額 × (健康保険料率 + 介護保険料率) − 健康保険料";
        standard(st, true);
        st.in("健康保険料率(KenRitu)", rate(kh.KenRitu))
            .in("介護保険料率(KaiRitu)", rate(kh.KaiRitu))
            .in("KenhoRyo", w.deduct(1))
            .rounded(std::string("合計の保険料を") + kSyahoRounding);
    }));
    run.set(22, m.Kenkou && !exempt ? hs.levy : 0, true, trace, TraceGroup::Premiums, orExempt([&](TraceStep &st) {
        if (!m.Kenkou)
            return notJoined(st, "健康保険", "健康保険(Kenkou)");
        st.rule = m.Kaigo ? "標準賞与額 × (健康 + 介護 + 支援金の率) − 標準賞与額 × (健康 + 介護の率)"
                          : "標準賞与額 × (健康 + 支援金の率) − 健康保険料";
        standard(st, true);
        st.in("健康保険料率(KenRitu)", rate(kh.KenRitu));
        if (m.Kaigo)
            st.in("介護保険料率(KaiRitu)", rate(kh.KaiRitu));
        st.in("子ども・子育て支援金率(SienRitu)", rate(kh.SienRitu))
            .rounded(std::string("それぞれの合計額を") + kSyahoRounding);
    }));
    // No resident tax is withheld from a bonus: a value left in the record (an import, an older
    // file) is cleared; one entered by hand stays for display and is counted nowhere.
    if (!use.deduct[9] || !w.deductManual(9))
        w.deduct(9) = 0;
    traceStep(trace, [&](CalcTrace &t) {
        TraceStep &st = t.add(TraceGroup::ResidentTax, deductFieldName(9), w.deduct(9),
                              kNotInUseRule);
        if (!use.deduct[9])
            return;
        st.rule = w.deductManual(9)
                      ? "手入力された額を表示のため残すが、賞与からは住民税を控除しないため控除合計に含めない"
                      : "賞与からは住民税を控除しないため0円";
        st.manual = w.deductManual(9);
    });

    run.userNamedAndTotals(opt, DeductionRun::fixedOf(m), kazei, trace);

    if (!use.deduct[8]) {
        w.deduct(8) = 0;
        traceStep(trace, [&](CalcTrace &t) { t.add(TraceGroup::Tax, "Syotoku", 0, kNotInUseRule); });
    } else {
        if (!w.deductManual(8) && !m.NoSyoto) {
            const int payMonth = img.Head.SikyuM[img.KikanNo - 13];
            // A pay month of 0 or less (unset or damaged) looks at December, as January does.
            const PreviousMonthPay prev =
                previousMonthPay(ctx.curFile, payMonth, kh.SikyuKbn, m.UniqueKey.view(), ctx.saved);
            const std::int64_t p = prev.syahoGo;
            if (!prev.known) {
                // Never read as no pay: the tax waits for the run, or for the user's figure.
                w.deduct(8) = 0;
                result.notice = previousPayUnknownNotice(img, a, prev);
                traceStep(trace, [&](CalcTrace &t) { bonusUnknownPreviousStep(t, w, prev); });
            } else if (p == 0 || w.syahoGo() > 10 * p) {
                w.deduct(8) = 0;
                result.exception =
                    p == 0 ? TaxException::NoPreviousPay : TaxException::OverTenTimes;
                result.previousPay = p;
                result.proposed = SyoyoZeiByMonthlyTable(**taxSet, p, w.syahoGo(), m.Sinzoku,
                                                         m.Zeigaku, opt.HasuuKou,
                                                         kh.SyoyoTuki == 12);
                // A proposal no field can hold is reported as the tax's overflow.
                if (!fitInt32(result.proposed))
                    w.deduct(8) = kYenOutOfRange;
                traceStep(trace, [&](CalcTrace &t) {
                    bonusExceptionSteps(t, w, m, result, kh.SyoyoTuki == 12, prev);
                });
            } else {
                std::optional<TraceTable> how; // only while tracing
                if (trace)
                    how.emplace();
                BonusTax tax = SyoyoZei(**taxSet, p, w.syahoGo(), m.Sinzoku, m.Zeigaku,
                                        opt.HasuuKou, how ? &*how : nullptr);
                w.deduct(8) = tax.tax;
                if (tax.rateApplied)
                    w.syoyoRitu() = Kirisute(tax.rate * 100000.0);
                traceStep(trace, [&](CalcTrace &t) {
                    bonusTaxSteps(t, w, m, opt, prev, tax, std::move(*how));
                });
            }
        } else {
            traceStep(trace, [&](CalcTrace &t) {
                TraceStep &st = t.add(TraceGroup::Tax, "Syotoku", w.deduct(8), "");
                if (w.deductManual(8)) {
                    st.manual = true;
                    st.rule = "手入力された額をそのまま使う";
                } else {
                    st.rule = "所得税を計算しない社員のため入力されている額のまま";
                    st.in("所得税なし(NoSyoto)", "はい");
                }
            });
        }
        run.add(8);
    }
    run.settlement(trace);
    w.koujoTotal() = run.koujo();
    traceStep(trace, [&](CalcTrace &t) { deductionTotalStep(t, w, use, true); });
    if (Status s = w.commit(); !s)
        return s;
    traceStep(trace, [&](CalcTrace &t) { netPayStep(t, img, a, ctx); });
    return result;
}

} // namespace

} // namespace orv
