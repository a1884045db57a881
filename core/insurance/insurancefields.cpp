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
    auto h = halfWidthKana(v);
    const std::string t = h ? *h : v;
    if (t.empty() || sjisSize(t) > 4)
        return false;
    for (char ch : t)
        if (static_cast<unsigned char>(ch) < 0x80 && !std::isalnum(static_cast<unsigned char>(ch)))
            return false;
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
