#pragma once

// Bank business days: the days a transfer can be dated. Banks are closed on Saturdays and
// Sundays, on the national holidays (国民の祝日, 振替休日 and 国民の休日) and from 31 December to
// 3 January. The holidays come from the statutory list the program ships (祝日.csv, one block
// per year with its source); a date in a year the list does not hold is refused, never guessed.

#include "core/util/dates.h"
#include "core/util/holidays.h"
#include "core/util/status.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace orv
{

// Why banks are closed on `d`: "年末年始", the holiday's name, "土曜日" or "日曜日" (the first
// that applies); empty on a bank business day. An error names the year when the list does not hold it.
Result<std::string> bankClosedReason(const HolidayCalendar &cal, const Date &d);

// The last bank business day on or before `d` (a transfer must arrive by the pay date, never
// after it). An error names the year the search needed and the list does not hold.
Result<Date> lastBankBusinessDayOnOrBefore(const HolidayCalendar &cal, const Date &d);

// The 振込指定日 of a run: the date, and when it is not the pay date, why (UTF-8).
struct TransferDate {
    Date date;
    Date payDate;
    std::string note; // "振込指定日 2026-04-24（支給日 2026-04-25 は土曜日のため前の銀行営業日）"; empty: the pay date
};
// The default for a run paid on `payDate`: the last bank business day on or before it.
Result<TransferDate> defaultTransferDate(const HolidayCalendar &cal, const Date &payDate);
// A date the user chose: refused, naming it, when banks are closed on it or it is before
// `today`.
Status checkTransferDate(const HolidayCalendar &cal, const Date &date, const Date &today);

// "2026-05-06".
std::string formatDate(const Date &d);

} // namespace orv
