#include "core/util/holidays.h"

#include <charconv>

namespace orv {

int dayOfWeek(const Date &d)
{
    // Sakamoto's method.
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = d.year;
    if (d.month < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[d.month - 1] + d.day) % 7;
}

namespace {

bool parseIsoDate(std::string_view s, Date &d)
{
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    auto num = [&](std::size_t at, std::size_t len, int &out) {
        const char *b = s.data() + at;
        auto r = std::from_chars(b, b + len, out);
        return r.ec == std::errc() && r.ptr == b + len;
    };
    return num(0, 4, d.year) && num(5, 2, d.month) && num(8, 2, d.day) && isValidDate(d);
}

} // namespace

Result<HolidayCalendar> HolidayCalendar::parse(std::string_view text, const std::string &name)
{
    HolidayCalendar cal;
    cal.m_name = name;
    int lineNo = 0;
    bool header = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (!header) {
            if (line.substr(0, 10) != "date,name,")
                return Status::error(name + ": line " + std::to_string(lineNo) +
                                     ": the header date,name,source is missing");
            header = true;
            continue;
        }
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        Date d;
        if (c1 == std::string_view::npos || !parseIsoDate(line.substr(0, c1), d) ||
            c2 == c1 + 1)
            return Status::error(name + ": line " + std::to_string(lineNo) +
                                 ": expected YYYY-MM-DD,name,source");
        cal.m_days[d] = std::string(line.substr(c1 + 1, c2 == std::string_view::npos
                                                            ? std::string_view::npos
                                                            : c2 - c1 - 1));
        cal.m_years.insert(d.year);
    }
    if (!header)
        return Status::error(name + ": no holidays");
    return cal;
}

std::string HolidayCalendar::holidayName(const Date &d) const
{
    auto it = m_days.find(d);
    return it == m_days.end() ? std::string() : it->second;
}

Result<Date> HolidayCalendar::onOrAfterBusinessDay(const Date &from) const
{
    Date d = from;
    for (int guard = 0; guard < 31; ++guard) {
        if (!covers(d.year))
            return Status::error(m_name + ": no holidays for " + std::to_string(d.year) +
                                 "; the due date cannot be set");
        const int wd = dayOfWeek(d);
        if (wd != 0 && wd != 6 && !m_days.count(d))
            return d;
        d = addDays(d, 1);
    }
    return Status::error(m_name + ": no business day found");
}

} // namespace orv
