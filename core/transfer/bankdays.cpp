/*
 * Decides bank business days from a holiday calendar and derives transfer dates from them.
 * bankClosedReason is the single test: it refuses invalid dates and years the calendar does not
 * cover, then tries the New Year days, the calendar's holidays and the weekend, in that order.
 * lastBankBusinessDayOnOrBefore steps back from a date using that test. defaultTransferDate calls
 * that search only when the pay date is closed. checkTransferDate applies the same test to a
 * chosen date before comparing it with today.
 */
#include "core/transfer/bankdays.h"

#include "core/tables/tablefile.h"
#include "core/transfer/banktable.h"

#include <cstdio>

namespace orv
{
namespace
{

Status yearMissing(int year)
{
    return Status::error("祝日の一覧に" + std::to_string(year) +
                         "年分がないため、銀行の営業日を判定できません。");
}

} // namespace

Result<std::string> bankClosedReason(const HolidayCalendar &cal, const Date &d)
{
    if (!isValidDate(d))
        return Status::error(formatDate(d) + " は日付ではありません。");
    if (!cal.covers(d.year))
        return yearMissing(d.year);
    // This is checked before the holiday list, so 1 January gives 年末年始 rather than its holiday
    // name.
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
        // Stepping back into a year the calendar lacks ends the search with that year's error. For
        // example, from 2 January of the first covered year, the walk passes 1 January and reaches
        // 31 December of the year before.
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
    // The year of a moved date can differ from the pay date's, e.g. a 2 January pay date falls
    // back into December.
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
    // Each part is reduced modulo its width so that the text fits the buffer.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year % 10000, d.month % 100, d.day % 100);
    return buf;
}

} // namespace orv
