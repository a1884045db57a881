#include "core/insurance/insurancefields.h"

#include "core/util/kana.h"
#include "core/util/sjis.h"

#include <cctype>
#include <initializer_list>
#include <utility>

namespace orv {
namespace {

bool digits(const std::string &s, std::size_t lo, std::size_t hi)
{
    return s.size() >= lo && s.size() <= hi && s.find_first_not_of("0123456789") == std::string::npos;
}

// Groups of digits joined by "-", each group's length within its bounds.
bool digitGroups(const std::string &s, std::initializer_list<std::pair<std::size_t, std::size_t>> parts)
{
    std::size_t start = 0, i = 0;
    for (auto [lo, hi] : parts) {
        const std::size_t dash = s.find('-', start);
        const bool last = ++i == parts.size();
        if (last != (dash == std::string::npos))
            return false;
        if (!digits(s.substr(start, last ? std::string::npos : dash - start), lo, hi))
            return false;
        start = dash + 1;
    }
    return true;
}

std::size_t sjisSize(const std::string &utf8)
{
    auto b = utf8ToSjis(utf8);
    return b ? b->size() : std::string::npos;
}

} // namespace

bool isPrefectureCode(const std::string &v) { return digits(v, 2, 2) && v >= "01" && v <= "47"; }
bool isDistrictCode(const std::string &v) { return digits(v, 2, 2); }

bool isOfficeSymbol(const std::string &v)
{
    // Full-width katakana counts as the half-width letters the files hold; in Shift-JIS each of
    // those is one byte 0xA6..0xDF (ｦ..ﾟ, the long vowel mark included), and no other
    // character but digits and latin letters may appear.
    auto h = halfWidthKana(v);
    auto b = utf8ToSjis(h ? *h : v);
    if (!b || b->empty() || b->size() > 4)
        return false;
    for (char ch : *b) {
        const auto u = static_cast<unsigned char>(ch);
        if (!(u < 0x80 ? std::isalnum(u) != 0 : u >= 0xA6 && u <= 0xDF))
            return false;
    }
    return true;
}

bool isOfficeNumber(const std::string &v) { return digits(v, 1, 5); }
bool isZipCode(const std::string &v) { return digitGroups(v, {{3, 3}, {4, 4}}); }
bool isOfficeAddress(const std::string &v) { return sjisSize(v) <= 75; }
bool isOfficeName(const std::string &v) { return sjisSize(v) <= 50; }
bool isOwnerName(const std::string &v) { return sjisSize(v) <= 25; }
bool isOfficeTel(const std::string &v) { return digitGroups(v, {{2, 5}, {1, 4}, {4, 5}}); }
bool isInsuredNo(const std::string &v) { return digits(v, 1, 6); }
bool isPensionNo(const std::string &v) { return digitGroups(v, {{4, 4}, {6, 6}}); }
bool isClosingDay(int day) { return day >= 1 && day <= 31; }

} // namespace orv
