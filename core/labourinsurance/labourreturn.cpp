/*
 * Computes the yearly labour-insurance return from the year's wage totals and a LabourRates table.
 * It rounds the wages down to thousands, prices the 確定 and the next year's 概算 through premiumsOf,
 * settles against the declared 概算 and splits what is payable into one or three instalments.
 * Provisional rates, estimates taken from expected wages, a missing declared amount, moved due
 * dates, a refused 延納 and credits each add a note for the user.
 */
#include "core/labourinsurance/labourreturn.h"

#include <cstdio>

namespace orv::labour {
namespace {

// Inserts a comma every three digits from the right: 1234567 gives "1,234,567円" and -5000 gives
// "-5,000円".
std::string yenText(std::int64_t v)
{
    std::string s = std::to_string(v < 0 ? -v : v);
    for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3)
        s.insert(static_cast<std::size_t>(i), ",");
    return (v < 0 ? "-" : "") + s + "円";
}

// Zero-padded year-month-day, e.g. "2025-07-10", used in the notes on moved due dates.
std::string dateText(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

// The expected wages when they are to be used: below 50 % or above 200 % of this year's.
bool useExpected(std::int64_t confirmed, const std::optional<std::int64_t> &expected)
{
    if (!expected)
        return false;
    // Compares without division: with confirmed 10,000,000, an expected 4,000,000 doubles to
    // 8,000,000 < 10,000,000, so it is used; exactly 50 % or 200 % is not.
    return *expected * 2 < confirmed || *expected > confirmed * 2;
}

} // namespace

// milli is per mille times 1,000, so the rate is milli / 1,000,000: 12,345,000 yen at 3000 (3 ‰)
// gives 37,035 yen; the division truncates.
std::int64_t premiumOf(std::int64_t wages, std::int64_t milli) { return wages * milli / 1000000; }

Premiums premiumsOf(std::int64_t rosaiWages, const RateUse &rosai, std::int64_t koyouWages,
                    const RateUse &koyou)
{
    Premiums p;
    p.rosai = {rosaiWages, rosai, premiumOf(rosaiWages, rosai.milli)};
    p.koyou = {koyouWages, koyou, premiumOf(koyouWages, koyou.milli)};
    // Combining truncates once on the summed rate, which can differ by a yen: 1,001,000 yen at 2.5
    // ‰ and 15.5 ‰ gives 2,502 + 15,515 = 18,017 separately but 18,018 combined. Zero wages on
    // both sides never combine.
    p.combined = rosaiWages == koyouWages && rosaiWages > 0;
    if (p.combined) {
        // The combined rate keeps 労災's other fields, sums the per mille, is provisional if either
        // part is, and takes the form's caption.
        RateUse sum = rosai;
        sum.milli = rosai.milli + koyou.milli;
        sum.provisional = rosai.provisional || koyou.provisional;
        sum.name = "労災保険分＋雇用保険分";
        p.both = {rosaiWages, sum, premiumOf(rosaiWages, sum.milli)};
        p.total = p.both.premium;
    } else {
        p.total = p.rosai.premium + p.koyou.premium;
    }
    return p;
}

int weekday(const Date &d)
{
    // Days from civil (Howard Hinnant), 1970-01-01 a Thursday.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned mp = static_cast<unsigned>(d.month > 2 ? d.month - 3 : d.month + 9);
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = static_cast<long>(era) * 146097 + static_cast<long>(doe) - 719468;
    // Adding 7 before the final modulo keeps dates before 1970, whose day count is negative,
    // within 0..6; the + 4 maps day 0 to Thursday's number.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

Date nextWeekday(const Date &d)
{
    const int w = weekday(d);
    // Saturday moves two days and Sunday one, both landing on Monday.
    return w == 6 ? addDays(d, 2) : w == 0 ? addDays(d, 1) : d;
}

Result<LabourReturn> computeReturn(const ReturnInput &in, const LabourRates &rates)
{
    LabourReturn r;
    r.fiscal = in.fiscal;
    // The 雇用 rows are keyed by the KoyouKind's integer value, as parse stores them.
    const int key = static_cast<int>(in.kind);
    auto rosaiNow = rates.rate(RateKind::Rosai, in.business, in.fiscal);
    auto koyouNow = rates.rate(RateKind::Koyou, key, in.fiscal);
    auto generalNow = rates.rate(RateKind::General, 0, in.fiscal);
    auto rosaiNext = rates.rate(RateKind::Rosai, in.business, in.fiscal + 1);
    auto koyouNext = rates.rate(RateKind::Koyou, key, in.fiscal + 1);
    // All five rates are looked up before any figure is computed, so a missing one returns its
    // error and no partial return.
    for (const auto *x : {&rosaiNow, &koyouNow, &generalNow, &rosaiNext, &koyouNext})
        if (!*x)
            return x->status();

    // Below 1,000 yen is dropped: 12,345,678 becomes 12,345,000. The 一般拠出金 is charged on the 労災
    // wages.
    const std::int64_t rosai = in.rosaiWages / 1000 * 1000, koyou = in.koyouWages / 1000 * 1000;
    r.confirmed = premiumsOf(rosai, *rosaiNow, koyou, *koyouNow);
    r.general = {rosai, *generalNow, premiumOf(rosai, generalNow->milli)};

    // The 概算: this year's wages unless the expected ones are outside 50 %..200 % of them.
    r.estimateFromExpected[0] = useExpected(rosai, in.expectedRosai);
    r.estimateFromExpected[1] = useExpected(koyou, in.expectedKoyou);
    const std::int64_t nextRosai = r.estimateFromExpected[0] ? *in.expectedRosai / 1000 * 1000 : rosai;
    const std::int64_t nextKoyou = r.estimateFromExpected[1] ? *in.expectedKoyou / 1000 * 1000 : koyou;
    r.estimate = premiumsOf(nextRosai, *rosaiNext, nextKoyou, *koyouNext);

    for (const RateUse *u : {&*rosaiNow, &*koyouNow, &*generalNow, &*rosaiNext, &*koyouNext})
        if (u->provisional) {
            r.provisional = true;
            r.notes.push_back(fiscalText(u->fiscal) + "の" + u->name + "の率は公表されていないため、" +
                              fiscalText(u->dataFiscal) + "の率（" + permilleText(u->milli) +
                              "‰）で計算しています（暫定）");
        }
    for (int i = 0; i < 2; ++i)
        if (r.estimateFromExpected[i])
            r.notes.push_back(std::string(i == 0 ? "労災" : "雇用") +
                              "の見込み賃金が確定賃金の50%未満または200%超のため、概算保険料は見込み額で計算しています");

    r.declared = in.declared;
    r.difference = r.confirmed.total - in.declared.value_or(0);
    if (!in.declared)
        r.notes.push_back("申告済概算保険料が入力されていません（0円として差額を計算しています）");

    // 延納: the 概算 alone 400,000 yen or more (200,000 when only 労災 or only 雇用 applies).
    const bool single = nextRosai == 0 || nextKoyou == 0;
    r.instalmentsWanted = in.instalments;
    // The 延納 threshold drops to 200,000 when either next-year wage is 0, both being 0 included.
    r.instalmentsAllowed = r.estimate.total >= (single ? 200000 : 400000);
    const int y = in.fiscal + 1;
    r.deadline = nextWeekday({y, 7, 10});
    const std::int64_t credit = r.difference < 0 ? -r.difference : 0;
    const std::int64_t shortfall = r.difference > 0 ? r.difference : 0;
    if (in.instalments && r.instalmentsAllowed) {
        // The first instalment takes the division's remainder: 1,000,000 splits into 333,334,
        // 333,333 and 333,333.
        const std::int64_t share = r.estimate.total / 3;
        // The first two dates fall in fiscal + 1 and the third in the January after it.
        const Date statutory[3] = {{y, 7, 10}, {y, 10, 31}, {y + 1, 1, 31}};
        for (int i = 0; i < 3; ++i) {
            Instalment t;
            t.number = i + 1;
            t.statutory = statutory[i];
            t.due = nextWeekday(statutory[i]);
            t.estimate = i == 0 ? r.estimate.total - 2 * share : share;
            t.amount = t.estimate;
            r.instalments.push_back(t);
            if (t.due != t.statutory)
                r.notes.push_back("第" + std::to_string(i + 1) + "期の納期限" + dateText(t.statutory) +
                                  "は土曜日または日曜日のため" + dateText(t.due) + "としています");
        }
    } else {
        // Without 延納, or when it is not allowed, one instalment carries the whole 概算 and keeps the
        // default number 1.
        Instalment t;
        t.statutory = {y, 7, 10};
        t.due = r.deadline;
        t.estimate = r.estimate.total;
        t.amount = t.estimate;
        r.instalments.push_back(t);
        if (in.instalments)
            r.notes.push_back("概算保険料が" + yenText(single ? 200000 : 400000) +
                              "未満のため延納（分割納付）はできません。全期で納付します");
    }
    // The first carries the shortfall and the whole 一般拠出金; a credit reduces the first, then
    // the later ones, and what is left over is refunded on request.
    r.instalments.front().amount += shortfall + r.general.premium;
    // The first amount has already been raised after the split, so the shares cover the 概算 alone
    // while the credit meets the raised amount.
    std::int64_t left = credit;
    // A credit of 500,000 against 400,000, 333,333 and 333,333 empties the first and leaves
    // 233,333 on the second, with no refund.
    for (Instalment &t : r.instalments) {
        const std::int64_t used = std::min(left, t.amount);
        t.amount -= used;
        left -= used;
    }
    r.refund = left;
    if (credit)
        r.notes.push_back("申告済概算保険料が確定保険料を上回る" + yenText(credit) +
                          "は概算保険料・一般拠出金に充当しています" +
                          (left ? "（充当しきれない" + yenText(left) + "は還付請求できます）" : std::string()));
    return r;
}

} // namespace orv::labour
