#pragma once

// The checks of a year-end declaration as it is entered: the one place both the declaration
// window and `yearend declare` ask, so a declaration one of them refuses the other refuses too.
// What it checks beyond the form of each value (which the JSON reader and the window's fields
// see): every 個人番号 (12 digits, its check digit), every フリガナ (full-width katakana),
// 国民年金保険料等 within the 社会保険料 it is part of, a relative's reason for living abroad
// and the amount remitted, the previous employer's leaving date, the housing loans' 区分.
// A declaration stored before a check existed is still read; only entering one is checked.

#include "core/yearend/declaration.h"

#include <optional>
#include <string>

namespace orv::yearend {

struct DeclarationProblem {
    std::string key;     // the JSON key: "MyNo", "Spouse.Kana", "Relatives[1].Remittance"
    std::string message; // what the window says: "親族の2行目のフリガナは全角カタカナで…"
};

// The first problem of `d` in the order the window shows its fields, or nullopt. `year` is the
// year declared for (a leaving date must fall in it).
std::optional<DeclarationProblem> checkDeclaration(const Declaration &d, int year);

// 住宅借入金等特別控除区分 as the slips print it: 1 住, 2 認, 3 増, 4 震, 5 住(特), 6 認(特),
// 7 震(特), 8 住(特特), 9 認(特特), 10 震(特特), 11 住(特特特), 12 認(特特特), 13 震(特特特);
// empty for 0 and for a number outside the list.
inline constexpr int kHousingKinds = 13;
std::string housingKindText(int kind);

} // namespace orv::yearend
