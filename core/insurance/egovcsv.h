#pragma once

// The electronic filing file of the pension office, "SHFD0006.CSV": CP932, CR LF, an FD
// management line, "[kanri]", the company lines, "[data]" and one record per person —
// 算定基礎届 (2225700), 月額変更届 (2221700) or 賞与支払届 (2265700). There is no quoting: a text
// holding a character the layout does not allow is refused, naming the person and the field.
// Texts here are UTF-8; the writer converts them.

#include "core/util/dates.h"
#include "core/util/status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv {

inline constexpr const char kEgovFileName[] = "SHFD0006.CSV";

// The office as the company database keeps it.
struct EgovOffice {
    std::string pref;     // 都道府県コード, 2 digits
    std::string district; // 郡市区符号, 2 digits
    std::string symbol;   // 事業所記号, 1..4 digits, latin letters or katakana
    std::string number;   // 事業所番号, 1..5 digits
    std::string zip;      // "106-0041"
    std::string address;  // ≤ 75 bytes
    std::string name;     // ≤ 50 bytes
    std::string owner;    // 事業主氏名, ≤ 25 bytes, a blank between the names
    std::string tel;      // "03-5563-7662"
};

struct EgovPerson {
    std::string name;      // 氏名 (漢字), ≤ 24 bytes; a blank between the names
    std::string kana;      // 氏名カナ, katakana, ≤ 25 bytes half-width
    std::string insuredNo; // 被保険者整理番号, ≤ 6 digits (empty allowed for 70歳以上被用者届のみ)
    std::optional<Date> birth;
    std::string myNo;      // 個人番号, 12 digits or empty
    std::string pensionNo; // 基礎年金番号 "NNNN-NNNNNN" or empty
    bool over70 = false;
    bool multiple = false; // 二以上事業所勤務者
};

// 算定基礎届: the payments of April, May and June.
struct EgovSantei {
    EgovPerson person;
    int year = 0; // September of this year is the month it applies from
    std::optional<std::int64_t> oldHealth, oldPension; // 従前の標準報酬月額, yen
    std::optional<YearMonth> oldApplied;               // 従前の改定月
    int raiseMonth = 0;                                // 昇（降）給の月, 0 none
    int raiseKind = 0;                                 // 1 昇給, 2 降給
    int retroMonth = 0;                                // 遡及支払の月, 0 none
    std::int64_t retroAmount = 0;
    std::array<int, 3> days{};
    std::array<std::int64_t, 3> currency{}, goods{};
    std::array<bool, 3> counted{}; // the months the average is taken over
    std::optional<std::int64_t> adjustedAverage; // 修正平均額
    std::string over70Months;                    // 70歳以上被用者 算定基礎月
    bool willChange = false, joinedMidMonth = false, leave = false, shortTime = false,
         partTime = false, annualAverage = false, only70 = false;
    std::string memo;
};

// 月額変更届: the three payments from the change.
struct EgovGetsuhen {
    EgovPerson person;
    YearMonth applied; // 改定年月 (the fourth month)
    std::optional<std::int64_t> oldHealth, oldPension;
    std::optional<YearMonth> oldApplied;
    int raiseMonth = 0, raiseKind = 0;
    int retroMonth = 0;
    std::int64_t retroAmount = 0;
    std::array<int, 3> days{};
    std::array<std::int64_t, 3> currency{}, goods{};
    std::optional<std::int64_t> adjustedAverage;
    bool shortTime = false, healthOnly = false, only70 = false;
    std::string reason; // 昇給・降給の理由, ≤ 75 bytes
    std::string memo;
};

// 賞与支払届.
struct EgovBonus {
    EgovPerson person;
    Date paid;
    std::int64_t currency = 0, goods = 0;
    int firstDay = 0; // 同一月内の賞与合算: the day of the month's first bonus, 0 none
    bool only70 = false;
};

// The header lines' particulars.
struct EgovHeader {
    int serial = 1; // 媒体通番, 1..999
    Date created;   // 作成年月日
};

// The data lines of each kind, without their line end. An error names the person and field.
Result<std::string> egovSanteiLine(const EgovOffice &office, const EgovSantei &r);
Result<std::string> egovGetsuhenLine(const EgovOffice &office, const EgovGetsuhen &r);
Result<std::string> egovBonusLine(const EgovOffice &office, const EgovBonus &r);
// The five header lines, each ended by CR LF (UTF-8).
Result<std::string> egovHeader(const EgovOffice &office, const EgovHeader &h);

// The whole file: header and records (CR LF after every line), as CP932 bytes.
Result<std::string> egovFile(const EgovOffice &office, const EgovHeader &h,
                             const std::vector<std::string> &dataLines);
// Writes it to `path` (mode 0600), whole or not at all.
Status writeEgovFile(const std::string &path, const std::string &bytes);

} // namespace orv
