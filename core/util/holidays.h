#pragma once

// National holidays (国民の祝日 and the 休日 the holiday law adds), read from the generated table
// 祝日.csv. A year the table does not cover is unknown: a question about it is refused rather
// than answered by weekday alone.

#include "core/util/dates.h"
#include "core/util/status.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orv {

inline constexpr const char kHolidayFile[] = "祝日.csv";

// 0 Sunday .. 6 Saturday.
int dayOfWeek(const Date &d);

class HolidayCalendar {
public:
    // The table's text: a header `date,name,source`, then one line per holiday
    // "YYYY-MM-DD,name,source"; lines starting with '#' are notes. A year counts as covered when
    // the table has a line in it. `name` names the file in messages.
    static Result<HolidayCalendar> parse(std::string_view text, const std::string &name);

    bool covers(int year) const { return m_years.count(year) != 0; }
    // The holiday's name, empty for another day.
    std::string holidayName(const Date &d) const;
    // `d` itself when it is neither a weekend nor a holiday, else the next such day. An error
    // names the year when the table does not cover a day it would have to look at.
    Result<Date> onOrAfterBusinessDay(const Date &d) const;

private:
    std::map<Date, std::string> m_days;
    std::set<int> m_years;
    std::string m_name;
};

} // namespace orv
