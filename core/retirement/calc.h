#pragma once

// The withholding on a 退職手当等 (所得税 with its surtaxes, and the 住民税 分離課税) from the
// payment and the 退職所得の受給に関する申告書, with every figure explained as a step.
//
// Routes: "1-1" 申告書 and no other 退職手当等 this year; "1-2" 申告書 with other 退職手当等
// already paid this year (computed on the total with the longest 勤続年数, less the tax already
// withheld on the others, never below 0); "3" no 申告書 (the flat rate, no deduction). All
// figures come from the year's Rules (rules.h); amounts are whole yen, truncated as the law says.

#include "core/retirement/rules.h"
#include "core/util/dates.h"
#include "core/util/status.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::retirement
{

enum class Kind { General, Disability }; // 一般 / 障害 (退職が障害者になったことに直接基因)

// A 退職手当等 received elsewhere, as the 申告書 lists it.
struct OtherPayment {
    std::int64_t Amount = 0;         // 収入金額
    std::int64_t Tax = 0;            // 源泉徴収税額
    int Years = 0;                   // its 勤続年数
    std::int64_t MunicipalTax = 0;   // 特別徴収税額 市町村民税 (0 when not given)
    std::int64_t PrefecturalTax = 0; // 特別徴収税額 道府県民税
};

struct Declaration {
    Kind kind = Kind::General;
    Date From, To;                              // 勤続期間 with this payer, both days included
    std::optional<Date> OfficerFrom, OfficerTo; // うち特定役員等勤続期間
    int Overlap = 0; // 重複期間 in whole years (fractions dropped), deducted as the law says
    std::vector<OtherPayment> OtherThisYear; // route 1-2 when not empty
    std::vector<OtherPayment> Earlier;       // the earlier years the 申告書 asks about
};

struct Payment {
    Date PaidOn;
    std::int64_t Amount = 0;
    std::optional<Declaration> declaration; // nullopt: no 申告書 (route 3)
    // Route 3 only: the 勤続期間 the payer knows, for the 住民税 with the usual deduction.
    std::optional<Date> ServiceFrom, ServiceTo;
};

// How the 住民税 is computed when no 申告書 was handed in: with the usual 退職所得控除 on the
// payment alone (the usual reading, the default), or on the whole payment without it.
enum class NoDeclarationResident { Deduction, WholePayment };

enum class Category { General, Officer, ShortTerm }; // 一般 / 特定役員 / 短期退職手当等

struct StepBand {
    std::int64_t from = 0;
    std::optional<std::int64_t> upto;
    std::int64_t percent = 0, subtract = 0;
    std::string source;
};

struct Step {
    std::string item; // the result key it sets (Years, Deduction, Taxable, IncomeTax, ...)
    std::int64_t value = 0;
    std::string rule; // one sentence, with its statutory source
    std::vector<std::pair<std::string, std::string>> inputs;
    std::string rounding;
    std::optional<StepBand> band; // the 速算表 row used
};

struct Outcome {
    std::string Route; // "1-1", "1-2", "3"
    Category category = Category::General;
    int Years = 0;              // 勤続年数 used (route 1-2: the longest)
    std::int64_t Income = 0;    // the 収入金額 the tax was computed on (1-2: the total)
    std::int64_t Deduction = 0; // 退職所得控除額 (0 on route 3)
    std::int64_t Taxable = 0;   // 課税退職所得金額 (0 on route 3)
    std::int64_t IncomeTax = 0; // withheld from this payment
    std::int64_t MunicipalTax = 0, PrefecturalTax = 0;
    std::string TaxLabel; // 「所得税及び復興特別所得税」 or with 防衛特別所得税
    std::vector<Step> steps;
};

// The error names the input key at fault ("Declaration.To: ...") in the user's words.
Result<Outcome> calculate(const Payment &p, const Rules &rules,
                          NoDeclarationResident noDecl = NoDeclarationResident::Deduction);

// 勤続年数 of a period (both days included): whole years, any part of a year counting as one.
int serviceYears(const Date &from, const Date &to);
// "YYYY-MM-DD" of a valid date, else nullopt.
std::optional<Date> parseIsoDate(const std::string &text);
std::string isoDate(const Date &d);

} // namespace orv::retirement
