/*
 * Date arithmetic and Japanese era handling for payroll. Dates convert to and from a day count, so
 * addDays is two conversions. The era table links codes, names, first days and Gregorian offsets,
 * and the yearly data file names are built from and parsed back into era and year. PayDate and the
 * period-month functions turn a period number and a pay-timing flag into a pay date or into pay,
 * premium and work months. Nenrei gives an age at a reference date.
 */
#include "core/util/dates.h"

#include <algorithm>
#include <cstdio>

namespace orv {
namespace {

// Example: offset 2018 for 令和 makes 令和5 the year 2023.
struct EraInfo {
    int code;
    const char *name;
    Date start;
    int offset; // Gregorian year = era year + offset
};

// First days as the Japanese calendar counts them.
constexpr EraInfo kEras[] = {
    {kEraMeiji, "明治", {1868, 1, 1}, 1867},   {kEraTaisho, "大正", {1912, 7, 30}, 1911},
    {kEraShowa, "昭和", {1926, 12, 25}, 1925}, {kEraHeisei, "平成", {1989, 1, 8}, 1988},
    {kEraReiwa, "令和", {2019, 5, 1}, 2018},
};

// parseYearFileName accepts only names ending in this suffix.
constexpr std::string_view kYearFileSuffix = "年給与･賞与.dat";

// Zero-padded to at least two digits: 5 gives "05", 123 stays "123".
std::string twoDigits(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", v);
    return buf;
}

// Space-padded: 5 gives " 5".
std::string pad2(int v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2d", v);
    return buf;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long daysFromCivil(int y, int m, int d)
{
    // Years are counted from March so the leap day falls last: January and February belong to the
    // previous year, and the day of the year needs no leap test.
    y -= m <= 2;
    // A 400-year cycle has 146097 days; subtracting 399 rounds a negative year's division down.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day count from 0000-03-01 to 1970-01-01, so 1970-01-01 gives 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: 0 gives 1970-01-01 back.
Date civilFromDays(long long z)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0..9 are March to December, 10 and 11 are January and February,
    // whose year is then raised by one.
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
    return {y, m, d};
}

} // namespace

// Example: 1900 is not a leap year, 2000 is.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days, so isValidDate rejects it for any day.
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(year))
        return 29;
    return kDays[month - 1];
}

bool isValidDate(const Date &d) { return d.day >= 1 && d.day <= daysInMonth(d.year, d.month); }

Date addDays(const Date &d, int days)
{
    return civilFromDays(daysFromCivil(d.year, d.month, d.day) + days);
}

// An unknown code gives an empty name; PayDate uses that to detect one.
std::string eraName(int eraCode)
{
    for (const auto &e : kEras)
        if (e.code == eraCode)
            return e.name;
    return {};
}

int eraCodeOf(std::string_view name)
{
    for (const auto &e : kEras)
        if (name == e.name)
            return e.code;
    return 0;
}

// An unknown era code leaves the year as given.
int SeirekiNen(int eraCode, int eraYear)
{
    for (const auto &e : kEras)
        if (e.code == eraCode)
            return eraYear + e.offset;
    return eraYear;
}

EraYear eraOfDate(const Date &d)
{
    // Scans from the latest era back, so a date takes the last era it has reached: 2019-04-30 is
    // 平成31, 2019-05-01 令和1. Before 1868 the code is 0 and the year stays Gregorian.
    for (auto it = std::rbegin(kEras); it != std::rend(kEras); ++it)
        if (d >= it->start)
            return {it->code, d.year - it->offset};
    return {0, d.year};
}

std::string eraYearTag(int year)
{
    // The era is taken at the year's end, so 2019 gives 令和01.
    const EraYear e = eraOfDate({year, 12, 31});
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", e.eraYear);
    return eraName(e.eraCode) + buf;
}

CurrentEra currentEra(const Date &today)
{
    CurrentEra c;
    // Only Heisei or Reiwa is returned; any date before May 2019 is counted as Heisei.
    bool reiwa = today.year >= 2020 || (today.year == 2019 && today.month > 4);
    c.eraCode = reiwa ? kEraReiwa : kEraHeisei;
    c.eraYear = today.year - (reiwa ? 2018 : 1988);
    c.Gengo = eraName(c.eraCode);
    c.GengoNen = twoDigits(c.eraYear);
    return c;
}

std::string yearFileName(int eraCode, int eraYear)
{
    return eraName(eraCode) + twoDigits(eraYear) + std::string(kYearFileSuffix);
}

std::string yearFileNameForYear(int gregorianYear)
{
    // The file of 2019 keeps the Heisei name all year, though Reiwa began in May.
    if (gregorianYear >= 2020)
        return yearFileName(kEraReiwa, gregorianYear - 2018);
    // Example: 2019 gives 平成31年給与･賞与.dat.
    return yearFileName(kEraHeisei, gregorianYear - 1988);
}

std::optional<YearFileId> parseYearFileName(std::string_view nameOrPath)
{
    // Either slash is taken as a separator, so Windows and POSIX paths both work.
    std::size_t slash = nameOrPath.find_last_of("/\\");
    std::string_view name = slash == std::string_view::npos ? nameOrPath : nameOrPath.substr(slash + 1);
    if (name.size() <= kYearFileSuffix.size() || !name.ends_with(kYearFileSuffix))
        return std::nullopt;
    name.remove_suffix(kYearFileSuffix.size());
    // Two characters of era name, then the digits of the year.
    std::size_t i = 0;
    // Steps over two UTF-8 characters by skipping continuation bytes; the name is not checked
    // until eraCodeOf.
    for (int chars = 0; chars < 2; ++chars) {
        if (i >= name.size())
            return std::nullopt;
        ++i;
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            ++i;
    }
    std::string_view digits = name.substr(i);
    // Example: 令和05年給与･賞与.dat gives 令和, year 5, Gregorian 2023. An unknown era name still parses,
    // with code 0 and Gregorian year 0.
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int year = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        year = year * 10 + (c - '0');
    }
    YearFileId id;
    id.eraName = std::string(name.substr(0, i));
    id.eraCode = eraCodeOf(id.eraName);
    id.eraYear = year;
    id.gregorianYear = id.eraCode ? SeirekiNen(id.eraCode, year) : 0;
    return id;
}

std::string PayDateResult::nenText() const { return pad2(eraYear); }
std::string PayDateResult::tukiText() const { return pad2(month); }
std::string PayDateResult::hiText() const { return pad2(day); }

// Example: 令和5, period 12, sikyuKbn 1: month 13 wraps to January 2024 and the era is recomputed as
// 令和6.
PayDateResult PayDate(int fileEraCode, int fileEraYear, int kikanNo, int sikyubi, int sikyuKbn)
{
    PayDateResult r;
    r.eraCode = fileEraCode;
    r.eraYear = fileEraYear;
    r.gregorianYear = SeirekiNen(fileEraCode, fileEraYear);
    r.month = std::clamp(kikanNo, 1, 12);
    if (sikyuKbn == 1)
        ++r.month;
    if (r.month > 12) {
        r.month = 1;
        ++r.gregorianYear;
        // With an unknown era code only the era year is advanced.
        if (eraName(fileEraCode).empty()) {
            r.eraYear = fileEraYear + 1;
        } else {
            // The next year's era: after 平成31 comes 令和2.
            EraYear next = eraOfDate({r.gregorianYear, 1, 1});
            r.eraCode = next.eraCode;
            r.eraYear = next.eraYear;
        }
    }
    // The pay day is clamped to the month's length: 31 in February 2024 gives 29.
    r.day = std::clamp(sikyubi, 1, daysInMonth(r.gregorianYear, r.month));
    return r;
}

// One less until the birthday has come in the reference year; a 29 February birthday counts from 1
// March in a non-leap year, so born 2000-02-29 is 22 on 2023-02-28 and 23 on 2023-03-01.
int Nenrei(const Date &reference, const Date &date)
{
    int years = reference.year - date.year;
    int m = date.month, d = date.day;
    if (m == 2 && d == 29 && !isLeapYear(reference.year)) {
        m = 3;
        d = 1;
    }
    if (reference.month < m || (reference.month == m && reference.day < d))
        --years;
    return years;
}

// True only for a todayYear after 2012 with a Heisei file of era year 16 to 24 inclusive.
bool KeisanStop(int todayYear, int fileEraCode, int fileEraYear)
{
    return todayYear > 2012 && fileEraCode == kEraHeisei && fileEraYear >= 16 &&
           fileEraYear <= 24;
}

YearMonth addMonths(const YearMonth &ym, int n)
{
    // Months are counted from year 0 with floor division: 2024-01 minus one month is index 24287,
    // giving 2023-12.
    int index = ym.year * 12 + (ym.month - 1) + n;
    int year = index >= 0 ? index / 12 : (index - 11) / 12;
    return {year, index - year * 12 + 1};
}

std::string formatYearMonth(const YearMonth &ym)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d", ym.year, ym.month);
    return buf;
}

PeriodMonths salaryPeriodMonths(int gregorianYear, int kikanNo, int sikyuKbn)
{
    const YearMonth input{gregorianYear, std::clamp(kikanNo, 1, 12)};
    PeriodMonths m;
    // Example: 2024, period 3, sikyuKbn 1: pay 2024-04 and premium 2024-03; work is 2024-03, or
    // 2024-02 with sikyuKbn -1.
    m.pay = sikyuKbn == 1 ? addMonths(input, 1) : input;
    m.premium = addMonths(m.pay, -1);
    m.work = sikyuKbn == -1 ? addMonths(input, -1) : input;
    return m;
}

std::optional<PeriodMonths> bonusPeriodMonths(int gregorianYear, int payMonth)
{
    // A bonus pay month outside 1..12 gives no months; otherwise all three are the pay month.
    if (payMonth < 1 || payMonth > 12)
        return std::nullopt;
    const YearMonth pay{gregorianYear, payMonth};
    return PeriodMonths{pay, pay, pay};
}

} // namespace orv
