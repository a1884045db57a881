#pragma once

// National holidays (国民の祝日, 振替休日 and 国民の休日): the statutory list the program ships
// (祝日.csv, one block per year with its source). A date in a year the list does not hold is
// refused, never guessed.

#include "core/util/dates.h"
#include "core/util/status.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orv
{

// The file in the program's tables folder; docs/formats/holidays.md describes it.
inline constexpr const char kHolidayFile[] = "祝日.csv";
inline constexpr const char kHolidayFormat[] = "format,orvane2-holidays,1";

class HolidayCalendar
{
public:
    // The text of a holiday file; faults name the file and line: "<name>: line N: <fault>".
    static Result<HolidayCalendar> parse(std::string_view text, const std::string &name);
    static Result<HolidayCalendar> load(const std::filesystem::path &file);

    // Whether the list holds the year's holidays.
    bool covers(int year) const { return m_sources.count(year) != 0; }
    // Where the year's holidays were taken from; empty for a year not covered.
    std::string source(int year) const;
    // The holiday's name (元日, 休日 …), or null when the day is no national holiday.
    const std::string *holiday(const Date &d) const;
    // The holiday's name, empty for another day.
    std::string holidayName(const Date &d) const;
    // `d` itself when it is neither a Saturday, a Sunday nor a holiday, else the next such day
    // (a due date moved off a day offices are closed). An error names the year when the list
    // does not hold a day it has to look at.
    Result<Date> onOrAfterBusinessDay(const Date &d) const;
    int firstYear() const { return m_sources.empty() ? 0 : m_sources.begin()->first; }
    int lastYear() const { return m_sources.empty() ? 0 : m_sources.rbegin()->first; }

private:
    std::map<int, std::string> m_sources; // year -> source
    std::map<Date, std::string> m_days;   // holiday -> name
};

// 0 Sunday .. 6 Saturday.
int dayOfWeek(const Date &d);

} // namespace orv
