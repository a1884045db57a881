#pragma once

// The figures of the yearly labour-insurance return (概算・確定保険料 申告書) of a continuing
// business: the 確定保険料 of the insurance year at its rates, the 一般拠出金, the 概算保険料 of
// the new year at the new year's rates (the last published ones, marked provisional, while they
// are not out), the settlement against the 申告済概算保険料 and the 延納 instalments.

#include "core/labourinsurance/rates.h"
#include "core/util/dates.h"
#include "core/util/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::labour {

// One line of the return: a wage total (below 1,000 yen dropped), its rate and the premium
// (wages × rate, below 1 yen dropped).
struct PremiumLine {
    std::int64_t wages = 0;
    RateUse rate;
    std::int64_t premium = 0;
};

// The premiums of one year. When the 労災 and 雇用 totals are equal the form has one line at the
// combined rate, truncated once: `combined` is set and `total` is that line's premium; otherwise
// `total` is the sum of the two lines.
struct Premiums {
    PremiumLine rosai, koyou;
    bool combined = false;
    PremiumLine both; // the combined line (wages, rate the sum) when `combined`
    std::int64_t total = 0;
};

// wages × rate (per mille in 1/1,000), below 1 yen dropped.
std::int64_t premiumOf(std::int64_t wages, std::int64_t milli);
// The two lines of one year, combined when their wages are equal.
Premiums premiumsOf(std::int64_t rosaiWages, const RateUse &rosai, std::int64_t koyouWages,
                    const RateUse &koyou);

struct Instalment {
    int number = 1;          // 1..3 (1 alone when paid at once)
    Date due;                // moved past a Saturday or Sunday
    Date statutory;          // the date in the law (7/10, 10/31, 1/31)
    std::int64_t estimate = 0; // the part of the 概算
    std::int64_t amount = 0;   // what is paid: the first also the 不足額 (less the 充当) and
                               // the 一般拠出金
};

struct ReturnInput {
    int fiscal = 0;
    std::int64_t rosaiWages = 0, koyouWages = 0; // the year's totals in yen, not yet rounded
    int business = 0;                            // 事業の種類
    KoyouKind kind = KoyouKind::General;
    std::optional<std::int64_t> declared;        // 申告済概算保険料
    bool instalments = false;                    // 延納を希望する
    // The wages expected in the new year; used when outside 50 %..200 % of this year's.
    std::optional<std::int64_t> expectedRosai, expectedKoyou;
};

struct LabourReturn {
    int fiscal = 0;
    Premiums confirmed;     // 確定保険料
    PremiumLine general;    // 一般拠出金
    Premiums estimate;      // 概算保険料 of fiscal + 1
    bool estimateFromExpected[2] = {false, false}; // 労災, 雇用: the entered estimate is used
    std::optional<std::int64_t> declared;
    std::int64_t difference = 0; // 確定 − 申告済概算: > 0 不足額, < 0 充当額
    bool instalmentsAllowed = false;
    bool instalmentsWanted = false;
    std::vector<Instalment> instalments; // three with 延納, else one
    std::int64_t refund = 0; // 充当 beyond what is payable: to be claimed back
    Date deadline;           // the return's own deadline (7/10 of fiscal + 1, moved)
    bool provisional = false; // a rate is not published for its year
    std::vector<std::string> notes;
    std::int64_t payable() const
    {
        std::int64_t s = 0;
        for (const Instalment &i : instalments)
            s += i.amount;
        return s;
    }
};

// The date moved past a Saturday or Sunday. No national holiday falls on the due dates of this
// return (7/10, 10/31, 1/31) or on the two days after them, so weekends are all that can move
// them.
Date nextWeekday(const Date &d);
// 0 Sunday .. 6 Saturday.
int weekday(const Date &d);

Result<LabourReturn> computeReturn(const ReturnInput &in, const LabourRates &rates);

} // namespace orv::labour
