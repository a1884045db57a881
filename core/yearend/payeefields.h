#pragma once

// The checks of the payee data the slips need, shared by every way they are entered (the
// employee editor, the company information window, `yearend payees` and its CSV).

#include <optional>
#include <string>

namespace orv::yearend {

// The check digit (6th digit) of a 全国地方公共団体コード from its first five digits: the digits
// weighted 6, 5, 4, 3, 2, the sum's remainder by 11 taken from 11, its last digit. nullopt when
// `first5` is not five digits.
std::optional<int> municipalityCheckDigit(const std::string &first5);
// Six digits whose last is the check digit of the first five.
bool isMunicipalityCode(const std::string &code);

// A telephone number as written: digits with "-", "(" or ")", 6 to 15 digits, at most 20
// characters.
bool isTelNumber(const std::string &tel);
// A municipality's 指定番号: letters, digits and "-", 1 to 20 characters.
bool isDesignation(const std::string &designation);

} // namespace orv::yearend
