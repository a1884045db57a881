#pragma once

// The year-end adjustment of one employee, box by box as the 源泉徴収簿 numbers them (⑦–㉗):
// a pure function of the year's figures, the declaration and the year's statutory rules. All
// amounts are whole yen in 64 bits; every rounding is the one the box's rule names.

#include "core/calc/trace.h"
#include "core/yearend/declaration.h"
#include "core/yearend/rules.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::yearend {

struct AdjustmentInput {
    int year = 0;
    std::int64_t pay = 0;         // ⑦ 給与等の総額 of the year by pay date (KazeiTotal)
    std::int64_t taxWithheld = 0; // ⑧ 徴収税額 (Syotoku)
    std::int64_t social = 0;      // ⑫ premiums deducted from pay (SyahoTotal, levy included)
    // Nullptr: no confirmed declaration; the basic deduction alone is used.
    const Declaration *declaration = nullptr;
    bool otsu = false;       // 乙欄 in the last payment of the year
    bool leftMidYear = false; // left before the company's last pay of the year
    bool leftEarlierYear = false; // left in an earlier year (paid this year for work before)
    // The day spouse and relatives are judged on (ages, incomes): 31 December, or the day of
    // death for an employee who died during the year. Zeros: 31 December of `year`.
    Date judgedOn;
};

// Reasons an employee is not adjusted (Reason in the JSON).
inline constexpr const char kReasonOtsu[] = "乙欄のため年末調整の対象外です";
inline constexpr const char kReasonLeft[] = "年の中途で退職したため年末調整の対象外です";
inline constexpr const char kReasonLeftEarlier[] = "前年以前に退職したため年末調整の対象外です";
// 災害減免法による源泉所得税の徴収猶予・還付を受けた人.
inline constexpr const char kReasonDisaster[] =
    "災害減免法による徴収猶予または還付を受けたため年末調整の対象外です";
// Followed by the limit: "給与の総額が20,000,000円を超えるため年末調整の対象外です".
inline constexpr const char kReasonPayLimitPrefix[] = "給与の総額が";
// The warning of an employee adjusted without a confirmed declaration.
inline constexpr const char kNoDeclarationWarning[] = "申告内容が未入力です";

struct Adjustment {
    bool eligible = false;
    std::string reason; // why not eligible; empty when eligible
    // ⑦ ⑧: with a declared previous employer's pay and tax when adjusted; this employer's own
    // when not (the previous employer's pay still counts to the pay limit).
    std::int64_t pay = 0, taxWithheld = 0;
    std::int64_t payIncome = 0, incomeAdjustment = 0, payIncomeAdjusted = 0; // ⑨ ⑩ ⑪
    std::int64_t socialDeducted = 0, socialDeclared = 0, smallBusiness = 0; // ⑫ ⑬ ⑭
    std::int64_t lifeInsurance = 0, earthquakeInsurance = 0;        // ⑮ ⑯
    std::int64_t spouseDeduction = 0, specificRelative = 0;         // ⑰ ⑱
    std::int64_t dependantDeduction = 0; // ⑲ 扶養控除 and 障害者等の控除
    std::int64_t basicDeduction = 0;     // ⑳
    std::int64_t deductionsTotal = 0;    // ㉑
    std::int64_t taxableIncome = 0;      // ㉒ to the 1,000 yen below
    std::int64_t computedTax = 0;        // ㉓
    std::int64_t housingCredit = 0;      // ㉔ applied (at most ㉓)
    std::int64_t housingCreditAvailable = 0; // 可能額: the credit declared
    std::int64_t taxAfterCredit = 0;     // ㉕
    std::int64_t annualTax = 0;          // ㉖ ×102.1 % to the 100 yen below
    std::int64_t difference = 0;         // ㉖ − ⑧: positive 不足額, negative 超過額
    std::int64_t totalIncome = 0;        // the employee's 合計所得金額 (⑪ + other income)
    // The deductions of the employee's own status granted (income limits met), for the slip's
    // marks: 寡婦, ひとり親, 勤労学生.
    bool widowGranted = false, singleParentGranted = false, studentGranted = false;
    bool lifeSpecialRule = false;        // 租税特別措置法第41条の15の5第1項 applied
    bool spouseElderly = false;          // the spouse counted as 老人控除対象配偶者
    // Counts for the slips.
    int dependantsSpecific = 0, dependantsElderly = 0, dependantsElderlyTogether = 0,
        dependantsOther = 0, under16 = 0;
    int specificRelatives = 0; // 特定親族 given the 特定親族特別控除 (the slips' 特親)
    int disabledSpecial = 0, disabledSpecialTogether = 0, disabledOther = 0;
    std::vector<std::string> warnings;
};

// The day relatives are judged on for `year`: the day of death of an employee who died in the
// year (`deceased` and a leaving date of that year), else 31 December.
Date judgingDate(int year, bool deceased, const Date &leftOn);
// Age on `day` as the law counts it (an age is reached on the day before the birthday).
int ageOn(const Date &birth, const Date &day);

// How the law counts one declared relative in the year: by the age on 31 December, the income
// and, for one living abroad, the reason declared.
enum class RelativeKind {
    None,             // not counted: income over the limits, or abroad without a reason
    Young,            // 16歳未満の扶養親族 (no 扶養控除, named on the slips)
    Dependant,        // 控除対象扶養親族
    SpecificRelative, // 特定親族: 特定親族特別控除, not a 扶養親族
};
struct RelativeStatus {
    RelativeKind kind = RelativeKind::None;
    int age = 0;
    // 区分 on the slips of a relative living abroad who is counted: "01" under 30 or 70 and
    // over (and every 16歳未満 or 特定親族), "02" 留学, "03" 障害者, "04" 送金; empty at home.
    std::string nonresidentCode;
    // Why a relative living abroad is not a dependant (the working and the warnings say it);
    // empty otherwise.
    std::string refused;
};
RelativeStatus relativeStatus(const Person &p, int year, const Rules &rules);
// The same judged on `day` (31 December, or the day of death: judgingDate).
RelativeStatus relativeStatus(const Person &p, const Date &day, const Rules &rules);

// The deduction a counted dependant (RelativeKind Young or Dependant) gets by age and living:
// 年少扶養親族 (none), 特定扶養親族, 老人扶養親族, 同居老親等 or 一般の扶養親族.
enum class DependantClass { Young, Specific, Elderly, ElderlyTogether, General };
DependantClass dependantClass(const Person &p, int age, const Rules &rules);
const char *dependantClassName(DependantClass c);
// The category a declared relative is counted in on `day`, as the declaration window shows it
// beside the relative: 「特定扶養親族」, 「同居老親等」, 「特定親族」…, with 「・非居住 04 送金」
// for one abroad; 「対象外（…）」 with the reason when the relative is not counted.
std::string relativeCategoryText(const Person &p, const Date &day, const Rules &rules);

// 給与所得控除後の給与等の金額 (⑨) of pay A by 別表第五 of the year; `hit` the band used.
std::int64_t payIncomeOf(const Rules &rules, std::int64_t pay, BandHit *hit = nullptr);
// 生命保険料控除 of one kind of contract by the band formula: each result rounded up to the yen.
std::int64_t lifeFormula(const std::vector<Band> &bands, std::int64_t paid);
// 年調年税額 (㉖) of ㉕.
std::int64_t annualTaxOf(const Rules &rules, std::int64_t taxAfterCredit);

// The whole adjustment; with `trace` each box is recorded as a step (its rule, inputs, rounding
// and the table band used).
Adjustment adjust(const AdjustmentInput &in, const Rules &rules, CalcTrace *trace = nullptr);

// How the difference is settled in the last pay (rule of 年末調整のしかた): with the run's own
// tax computed (省略しない) an 超過額 is set against that tax first; the rest is refunded. Returns
// the amount 年調過不足 carries in that run: the difference itself (the run's tax stays as
// computed, so the net effect is the same), kept here so both methods read alike.
struct SettlementSplit {
    std::int64_t setAgainstRunTax = 0; // part of an 超過額 covered by the run's own tax
    std::int64_t refunded = 0;         // the rest of an 超過額, paid back
    std::int64_t collected = 0;        // 不足額 withheld
};
SettlementSplit splitSettlement(std::int64_t difference, std::int64_t runTax);

} // namespace orv::yearend
