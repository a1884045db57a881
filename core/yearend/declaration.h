#pragma once

// What an employee declares for the year-end adjustment: the 扶養控除等申告書, the 基礎控除申告書
// 兼 配偶者控除等申告書 兼 特定親族特別控除申告書 兼 所得金額調整控除申告書, the 保険料控除申告書, the
// 住宅借入金等特別控除 and a previous employer's 源泉徴収票 of the same year. Amounts are whole
// yen, never negative; dates are Gregorian. Only what is declared is used: nothing is inferred.

#include "core/util/dates.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::yearend {

// 障害者の区分.
enum class Disability { None = 0, General = 1, Special = 2 };
// Why a relative living abroad aged 30–69 may still be a dependant (所得税法2条1項34号の2ロ):
// 留学, 障害者, or paid at least the year's minimum for living or education in the year.
enum class NonresidentReason { None = 0, Study = 1, Disabled = 2, Remittance = 3 };
// 寡婦・ひとり親.
enum class Widow { None = 0, Widow = 1, SingleParent = 2 };

struct PreviousEmployer {
    std::int64_t Pay = 0;    // 支払金額
    std::int64_t Tax = 0;    // 源泉徴収税額
    std::int64_t Social = 0; // 社会保険料等の金額
    std::string Name;        // 支払者の氏名又は名称 (as on that slip; empty: not given)
    std::string Address;     // 支払者の住所（居所）又は所在地
    std::optional<Date> Left; // 退職年月日 there
    bool any() const { return Pay || Tax || Social || !Name.empty() || !Address.empty() || Left; }
};

struct SelfInfo {
    Disability disability = Disability::None;
    Widow widow = Widow::None;
    bool Student = false;   // 勤労学生
    bool Foreigner = false; // 外国人
    bool Deceased = false;  // 死亡退職
    bool Disaster = false;  // 災害者
};

struct Person {
    std::string Name;
    std::string Kana;
    std::optional<std::string> MyNo; // 12 digits
    Date Birth;
    std::int64_t Income = 0; // 合計所得金額 (estimated)
    Disability disability = Disability::None;
    bool Together = false;    // 同居
    bool Nonresident = false; // 非居住者
    bool Lineal = false;      // 直系尊属 (relatives only)
    // Relatives living abroad only: the reason declared and what was remitted in the year (yen).
    NonresidentReason nonresidentReason = NonresidentReason::None;
    std::int64_t Remittance = 0;
};

struct Insurance {
    std::int64_t LifeNew = 0, LifeOld = 0, MedicalCare = 0, PensionNew = 0, PensionOld = 0;
    std::int64_t Earthquake = 0, LongTermOld = 0;
    std::int64_t Social = 0;           // 社会保険料 paid directly (declared)
    std::int64_t NationalPension = 0;  // 国民年金保険料等 (part of the declared Social, for slips)
    std::int64_t SmallBusiness = 0;    // 小規模企業共済等掛金
};

struct HousingLoan {
    Date Start;     // 居住開始年月日
    int Kind = 0;   // 住宅借入金等特別控除区分 as the slip numbers it
    std::int64_t Balance = 0; // 年末残高
};

struct Declaration {
    bool Confirmed = true;
    std::optional<std::string> MyNo; // the employee's own
    std::string Kana;
    std::int64_t OtherIncome = 0; // 給与所得以外の所得の合計額 (estimated)
    PreviousEmployer Previous;
    SelfInfo Self;
    std::optional<Person> Spouse;
    std::vector<Person> Relatives;
    Insurance insurance;
    std::int64_t HousingCredit = 0; // 住宅借入金等特別控除の額 as declared
    std::vector<HousingLoan> Housing;
};

// Age on 31 December of `year` as the law counts it (a birthday on 1 January is reached on the
// day before): the ordinary age on 1 January of the next year.
int ageAtYearEnd(const Date &birth, int year);

// Next year's draft from this year's declaration: people, flags and the housing credit stay;
// insurance amounts and the previous employer are cleared; not confirmed.
Declaration carryOver(const Declaration &lastYear);

} // namespace orv::yearend
