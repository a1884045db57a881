#pragma once

// The 振込指定日 of a pay run's bank transfer, for the desktop's 振込データ作成 and
// orvane2-cli transfer alike: the national holidays the program ships (tables/祝日.csv in the
// program folder), the default moved to the last bank business day on or before the pay date,
// and a date the user chose checked.

#include "core/transfer/bankdays.h"
#include "core/util/dates.h"
#include "core/util/holidays.h"
#include "core/util/status.h"

#include <optional>
#include <string>

namespace orv
{

// The holiday list of the program folder `progDir`.
Result<HolidayCalendar> shippedHolidayCalendar(const std::string &progDir);

// With `chosen`: that date, refused (naming it and why) when banks are closed on it or it is
// before `today`. Without: the default for the run paid on `payDate`, with its note when moved
// off a bank holiday. An error too when the list does not hold the year.
Result<TransferDate> transferDateOf(const std::string &progDir, const Date &payDate,
                                    const std::optional<Date> &chosen, const Date &today);

} // namespace orv
