/*
 * Checks the form of payee fields: municipality codes by their weighted check digit, telephone
 * numbers by digit count and punctuation, and 指定番号 by ASCII letters, digits and hyphens.
 */
#include "core/yearend/payeefields.h"

namespace orv::yearend {

std::optional<int> municipalityCheckDigit(const std::string &first5)
{
    if (first5.size() != 5)
        return std::nullopt;
    int sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        if (first5[i] < '0' || first5[i] > '9')
            return std::nullopt;
        sum += (first5[i] - '0') * static_cast<int>(6 - i);
    }
    // Example 13101: 6+15+4+0+2 = 27, 27 % 11 = 5, 11 − 5 = 6, giving 131016; a remainder of 0
    // gives 1, and a remainder of 1 gives 0.
    return (11 - sum % 11) % 10;
}

bool isMunicipalityCode(const std::string &code)
{
    if (code.size() != 6 || code[5] < '0' || code[5] > '9')
        return false;
    const auto check = municipalityCheckDigit(code.substr(0, 5));
    return check && *check == code[5] - '0';
}

bool isTelNumber(const std::string &s)
{
    int digits = 0;
    for (char c : s)
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c != '-' && c != '(' && c != ')')
            return false;
    return digits >= 6 && digits <= 15 && s.size() <= 20;
}

bool isDesignation(const std::string &s)
{
    if (s.empty() || s.size() > 20)
        return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-'))
            return false;
    return true;
}

} // namespace orv::yearend
