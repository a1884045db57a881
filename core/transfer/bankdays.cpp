#include "core/transfer/bankdays.h"

#include "core/tables/tablefile.h"
#include "core/transfer/banktable.h"

#include <cstdio>

namespace orv
{
namespace
{

// Far more than the list of many years takes.
constexpr std::size_t kHolidayFileLimit = 1u << 20;

Date dateOf(std::string_view iso)
{
    return Date{std::stoi(std::string(iso.substr(0, 4))), std::stoi(std::string(iso.substr(5, 2))),
                std::stoi(std::string(iso.substr(8, 2)))};
}

Status yearMissing(int year)
{
    return Status::error("祝日の一覧に" + std::to_string(year) +
                         "年分がないため、銀行の営業日を判定できません。");
}

} // namespace

Result<HolidayCalendar> HolidayCalendar::parse(std::string_view text, const std::string &name)
{
    HolidayCalendar c;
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
            if (y <= year)
                return bad("year " + std::string(key) + " out of order");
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
            if (!c.m_days.empty() && c.m_days.rbegin()->first >= d)
                return bad(std::string(key) + " out of order");
            if (rest.empty())
                return bad(std::string(key) + " has no name");
            c.m_days[d] = std::string(rest);
        } else {
            return bad("unknown line");
        }
    }
    if (!format)
        return tableError(name, "empty file");
    if (c.m_sources.empty())
        return tableError(name, "no year");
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
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (d.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + d.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = long(era) * 146097 + doe - 719468;
    return int(((days % 7) + 7 + 4) % 7);
}

Result<std::string> bankClosedReason(const HolidayCalendar &cal, const Date &d)
{
    if (!isValidDate(d))
        return Status::error(formatDate(d) + " は日付ではありません。");
    if (!cal.covers(d.year))
        return yearMissing(d.year);
    if ((d.month == 12 && d.day == 31) || (d.month == 1 && d.day <= 3))
        return std::string("年末年始");
    if (const std::string *name = cal.holiday(d))
        return *name;
    const int w = dayOfWeek(d);
    if (w == 6)
        return std::string("土曜日");
    if (w == 0)
        return std::string("日曜日");
    return std::string();
}

Result<Date> lastBankBusinessDayOnOrBefore(const HolidayCalendar &cal, const Date &d)
{
    Date day = d;
    // Banks are never closed for more than a week in a row (the New Year holidays with a
    // weekend take six days).
    for (int i = 0; i < 14; ++i) {
        auto closed = bankClosedReason(cal, day);
        if (!closed)
            return closed.status();
        if (closed->empty())
            return day;
        day = addDays(day, -1);
    }
    return Status::error("no bank business day in the two weeks up to " + formatDate(d));
}

Result<TransferDate> defaultTransferDate(const HolidayCalendar &cal, const Date &payDate)
{
    auto reason = bankClosedReason(cal, payDate);
    if (!reason)
        return reason.status();
    TransferDate t{payDate, payDate, {}};
    if (reason->empty())
        return t;
    auto day = lastBankBusinessDayOnOrBefore(cal, payDate);
    if (!day)
        return day.status();
    t.date = *day;
    t.note = "振込指定日 " + formatDate(t.date) + "（支給日 " + formatDate(payDate) + " は" + *reason +
             "のため前の銀行営業日）";
    return t;
}

Status checkTransferDate(const HolidayCalendar &cal, const Date &date, const Date &today)
{
    auto reason = bankClosedReason(cal, date);
    if (!reason)
        return reason.status();
    if (!reason->empty())
        return Status::error("振込指定日 " + formatDate(date) + " は" + *reason +
                             "で、銀行の営業日ではありません。");
    if (date < today)
        return Status::error("振込指定日 " + formatDate(date) + " は過ぎています（今日は " +
                             formatDate(today) + "）。");
    return Status::ok();
}

std::string formatDate(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
    return buf;
}

} // namespace orv
