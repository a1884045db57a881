/*
 * Reads the shipped holiday list into two ordered maps, year to source text and date to holiday
 * name, and answers lookups and business-day searches from them. parse checks the text line by
 * line and refuses it at the first fault, naming the file and line: the header must come first,
 * years must rise, each year needs a source and at least one holiday, and each day must lie in the
 * year line above it. onOrAfterBusinessDay relies on covers to refuse a day of a year the list
 * does not hold.
 */
#include "core/util/holidays.h"

#include "core/tables/tablefile.h"
#include "core/transfer/banktable.h"

namespace orv
{
namespace
{

// Far more than the list of many years takes.
constexpr std::size_t kHolidayFileLimit = 1u << 20;

// Reads fixed positions of "YYYY-MM-DD": "2026-05-03" gives 2026, 5, 3. It is called only after
// isIsoDate has accepted the key.
Date dateOf(std::string_view iso)
{
    return Date{std::stoi(std::string(iso.substr(0, 4))), std::stoi(std::string(iso.substr(5, 2))),
                std::stoi(std::string(iso.substr(8, 2)))};
}

Status yearMissing(int year)
{
    return Status::error("祝日の一覧に" + std::to_string(year) + "年分がないため、営業日を判定できません。");
}

} // namespace

Result<HolidayCalendar> HolidayCalendar::parse(std::string_view text, const std::string &name)
{
    HolidayCalendar c;
    // Turns true at the header, which must be the first line that is neither blank nor a "#"
    // comment.
    bool format = false;
    int lineNo = 0;
    int year = 0; // the year whose days follow
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // A file with CRLF line ends reads like one with LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto bad = [&](const std::string &why) {
            return tableError(name, "line " + std::to_string(lineNo) + ": " + why);
        };
        if (!format) {
            if (line != kHolidayFormat)
                return bad("the first line is not \"" + std::string(kHolidayFormat) + "\"");
            format = true;
            continue;
        }
        // Only the first two commas split the line, so the text after the key may itself hold
        // commas.
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos)
            return bad("a line has a kind, a key and a text");
        const std::string_view kind = line.substr(0, c1);
        const std::string_view key = line.substr(c1 + 1, c2 - c1 - 1);
        const std::string_view rest = line.substr(c2 + 1);
        if (kind == "year") {
            if (!isDigits(key, 4))
                return bad("year \"" + std::string(key) + "\" is not 4 digits");
            const int y = std::stoi(std::string(key));
            // Years must rise strictly, which also refuses a repeated year.
            if (y <= year)
                return bad("year " + std::string(key) + " out of order");
            // year is 0 before the first year line, so this check begins with the second; m_days
            // is ordered, so its last entry is the latest day so far.
            if (year && (c.m_days.empty() || c.m_days.rbegin()->first.year != year))
                return bad("year " + std::to_string(year) + " has no holiday");
            if (rest.empty())
                return bad("year " + std::string(key) + " has no source");
            year = y;
            c.m_sources[y] = std::string(rest);
        } else if (kind == "day") {
            if (!isIsoDate(key))
                return bad("\"" + std::string(key) + "\" is not a date YYYY-MM-DD");
            const Date d = dateOf(key);
            if (d.year != year)
                return bad(std::string(key) + " is not in the year above it (" + std::to_string(year) + ")");
            // Days must rise strictly across the whole file, which also refuses a duplicate date.
            if (!c.m_days.empty() && c.m_days.rbegin()->first >= d)
                return bad(std::string(key) + " out of order");
            if (rest.empty())
                return bad(std::string(key) + " has no name");
            c.m_days[d] = std::string(rest);
        } else {
            return bad("unknown line");
        }
    }
    // An empty or comment-only text never reached the header.
    if (!format)
        return tableError(name, "empty file");
    if (c.m_sources.empty())
        return tableError(name, "no year");
    // The last year gets the holiday check here, since no later year line triggers it.
    if (c.m_days.empty() || c.m_days.rbegin()->first.year != year)
        return tableError(name, "year " + std::to_string(year) + " has no holiday");
    return c;
}

Result<HolidayCalendar> HolidayCalendar::load(const std::filesystem::path &file)
{
    auto bytes = readTableFile(file, kHolidayFileLimit);
    if (!bytes)
        return bytes.status();
    return parse(*bytes, tableFileName(file));
}

std::string HolidayCalendar::source(int year) const
{
    auto it = m_sources.find(year);
    return it == m_sources.end() ? std::string() : it->second;
}

const std::string *HolidayCalendar::holiday(const Date &d) const
{
    auto it = m_days.find(d);
    return it == m_days.end() ? nullptr : &it->second;
}

int dayOfWeek(const Date &d)
{
    // Days from 1970-01-01 (a Thursday) by the civil-calendar count.
    const int y = d.year - (d.month <= 2 ? 1 : 0);
    // Years are counted from March so the leap day falls last; era is the 400-year cycle, floored
    // for negative years, and yoe the year within it (0..399).
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = long(era) * 146097 + doe - 719468;
    // 1970-01-01 gives days 0 and (0 + 7 + 4) % 7 = 4, Thursday; adding 7 keeps a negative
    // remainder in range.
    return int(((days % 7) + 7 + 4) % 7);
}

std::string HolidayCalendar::holidayName(const Date &d) const
{
    const std::string *name = holiday(d);
    return name ? *name : std::string();
}

// covers is checked on each day reached, so a search from 31 December that runs into a year the
// list lacks fails with that year instead of guessing. At most 31 days are tried.
Result<Date> HolidayCalendar::onOrAfterBusinessDay(const Date &from) const
{
    Date d = from;
    for (int guard = 0; guard < 31; ++guard) {
        if (!covers(d.year))
            return yearMissing(d.year);
        const int wd = dayOfWeek(d);
        if (wd != 0 && wd != 6 && !holiday(d))
            return d;
        d = addDays(d, 1);
    }
    return Status::error("祝日の一覧から営業日が見つかりません。");
}

} // namespace orv
