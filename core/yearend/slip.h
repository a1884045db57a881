#pragma once

// The figures of one employee's 給与所得の源泉徴収票 / 給与支払報告書 (個人別明細書) and the year's
// totals for the 法定調書合計表 and each municipality's 総括表: pure functions of the year's
// figures, the adjustment, the declaration and the payee data kept in the company database.
//
// An adjusted slip carries the adjustment's figures (支払金額 with a previous employer's pay when
// it was included, 源泉徴収税額 = the annual tax). An unadjusted slip (left mid-year, 乙欄, over
// the pay limit) carries this employer's own payments: 支払金額, 社会保険料等 and the tax withheld;
// the items printed only after an adjustment are absent (nullopt).

#include "core/util/status.h"
#include "core/yearend/adjustment.h"
#include "core/yearend/declaration.h"
#include "core/yearend/rules.h"
#include "core/yearend/yearfigures.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::yearend {

// 普通徴収切替理由 codes, in order.
inline constexpr std::array<const char *, 6> kOrdinaryCodes = {"普A", "普B", "普C",
                                                               "普D", "普E", "普F"};
bool isOrdinaryCode(const std::string &code);

// What the company database knows of the employee for the slip. The yearly fields are those of
// 1 January of the next year (where the 給与支払報告書 goes).
struct SlipPayee {
    std::optional<std::string> Kana, Hired, Post; // Hired "YYYY-MM-DD"
    std::optional<std::string> Address, Municipality, Ordinary;
};

// A person named on the slip: the 控除対象配偶者, a 控除対象扶養親族 or a 16歳未満の扶養親族.
struct SlipPerson {
    std::string Name, Kana;
    std::optional<std::string> MyNo; // printed on the municipal copy only
    bool nonresident = false;        // lives abroad (非居住者)
    // 区分 as printed: "○" for a spouse living abroad; for a relative living abroad "01" (under
    // 30 or 70 and over, every 16歳未満 and 特定親族), "02" 留学, "03" 障害者, "04" 送金 (38万円
    // 以上); empty for one living in Japan.
    std::string kind;
    bool specificRelative = false; // 特定親族 (特定親族特別控除): in the dependant boxes, counted 特親
    bool young = false;            // 16歳未満の扶養親族
};

// How many dependants of each kind have their own boxes on the form; the rest go to 摘要.
inline constexpr std::size_t kSlipNameBoxes = 4;

struct Slip {
    int slot = 0;
    std::string UniqueKey, Simei, Kana, Post, Address;
    bool adjusted = false;
    std::int64_t payment = 0;  // 支払金額
    std::int64_t unpaid = 0;   // 内 未払: the program records no pay left unpaid
    std::int64_t tax = 0;      // 源泉徴収税額
    std::int64_t social = 0;   // 社会保険料等の金額 (⑫ + ⑬ + ⑭)
    std::int64_t smallBusiness = 0; // 内 小規模企業共済等掛金
    // Adjusted slips only.
    std::optional<std::int64_t> payIncomeAdjusted, deductionsTotal, spouseDeduction,
        lifeInsurance, earthquakeInsurance, housingCredit, basicDeduction, incomeAdjustment,
        specificRelative;
    std::optional<std::int64_t> housingCreditAvailable; // 可能額: when the credit exceeded the tax
    // The breakdowns printed after an adjustment: the premiums declared (生命保険料の金額の内訳,
    // 旧長期損害保険料, 国民年金保険料等) and the housing loans (適用数 = their number).
    std::int64_t lifeNew = 0, lifeOld = 0, medicalCare = 0, pensionNew = 0, pensionOld = 0;
    std::int64_t longTermOld = 0, nationalPension = 0;
    std::vector<HousingLoan> housing;
    bool spousePresent = false, spouseElderly = false;
    int dependantsSpecific = 0, dependantsElderly = 0, dependantsElderlyTogether = 0,
        dependantsOther = 0, under16 = 0;
    // 特親 of 控除対象扶養親族等の数: the 特定親族 named in the dependant boxes (adjusted: those
    // given the 特定親族特別控除; unadjusted: those within the 源泉控除対象親族 income limit).
    int specificRelatives = 0;
    int disabledSpecial = 0, disabledSpecialTogether = 0, disabledOther = 0;
    std::vector<std::string> flags;  // 「未成年者」「外国人」…「勤労学生」 in the slip's order
    std::optional<Date> birth, joined, left;
    std::optional<std::string> municipality, ordinary;
    // The people named: the spouse in the (源泉・特別)控除対象配偶者 box with the 合計所得 where a
    // spouse deduction applied; every 控除対象扶養親族 or 特定親族 (`dependants`) and every
    // 16歳未満の扶養親族 (`youngDependants`) in the declaration's order. The first
    // kSlipNameBoxes of each are in their boxes; `beyondBoxes` repeats the rest (5人目以降),
    // the dependants first: 摘要 names them "(1) 氏名", "(2) 氏名（年少）", a relative abroad
    // with the 区分 code, and the municipal copy prints their 個人番号 in its 5人目以降 boxes.
    std::optional<SlipPerson> spouse;
    std::optional<std::int64_t> spouseIncome;
    std::vector<SlipPerson> dependants, youngDependants;
    std::vector<SlipPerson> beyondBoxes;
    int nonresidents = 0;            // 非居住者である親族の数
    // The employee's 個人番号 (municipal copy only): the declaration's when given, else the
    // employee record's. `myNoConflict`: both are given and differ; the municipal copy and the
    // e-filing file are refused until they agree (checkMyNumbersAgree).
    std::optional<std::string> MyNo;
    bool myNoConflict = false;
    std::string remarks;             // 摘要
    // The previous employer whose pay the adjustment included (他の支払者 of the filed record).
    std::optional<PreviousEmployer> previous;
    // For the 合計表: this employer's own share (a previous employer's amounts left out; a tax
    // below zero after a refund counts as 0).
    std::int64_t ownPayment = 0, ownTax = 0;
};

// The slip of employee `f` of `year` with its adjustment `a` (computed from `declaration`, or
// without one when it is null).
Slip makeSlip(int year, const EmployeeFigures &f, const Adjustment &a,
              const Declaration *declaration, const SlipPayee &payee, const Rules &rules);

inline constexpr const char kMyNoConflict[] =
    "申告内容の個人番号と社員情報の個人番号が違います（同じ番号になるまで給与支払報告書と提出用の電子データを作れません）";
// "山田　太郎（3）: " + kMyNoConflict: the warning of an employee whose two 個人番号 differ.
std::string myNoConflictWarning(const std::string &name, int slot);
// Refuses, naming every employee, when a slip's 個人番号 is not one number (myNoConflict): what
// the municipal copy and the e-filing file check before they are made.
Status checkMyNumbersAgree(const std::vector<Slip> &slips);

struct MunicipalityTotals {
    std::string code, name;
    std::optional<std::string> designation; // 指定番号
    int reported = 0;                       // 報告人員
    int special = 0, ordinary = 0;          // 特別徴収 / 普通徴収
    std::map<std::string, int> reasons;     // 普通徴収 by reason code
};

struct SlipTotals {
    // 合計表 Ⓐ 俸給、給与、賞与等の総額.
    int people = 0, peopleWithoutTax = 0;
    std::int64_t payment = 0, tax = 0;
    std::vector<MunicipalityTotals> municipalities; // by code
    std::vector<std::string> warnings; // a municipality without 指定番号, a slip without one
    bool efileRequired = false;        // as many slips as the e-filing duty counts
};

// 「横浜市（141003）の指定番号が未入力です」: the warning of a municipality without 指定番号.
std::string missingDesignationWarning(const MunicipalityTotals &m);

// The totals of `slips`; `names` and `designations` by municipality code from the database.
SlipTotals totalSlips(const std::vector<Slip> &slips,
                      const std::map<std::string, std::string> &names,
                      const std::map<std::string, std::optional<std::string>> &designations,
                      const Rules &rules);

// Full-width katakana as フリガナ is stored: ァ…ヶ, ー, ・ and the full-width space; not empty.
bool isFullWidthKatakana(std::string_view utf8);

// "YYYY-MM-DD" into a date; nullopt when it is not a valid date.
std::optional<Date> parseIsoDate(const std::string &text);

} // namespace orv::yearend
