/*
 * Finds a pay run's transfer date from the holiday calendar in the program folder's tables
 * directory. A date the user chose is checked against that calendar and today, then paired with
 * the pay date. Without a choice, the calendar's default for the pay date is used.
 */
#include "session/transferdate.h"

#include "core/tables/tablefile.h"

#include <filesystem>

namespace orv
{

Result<HolidayCalendar> shippedHolidayCalendar(const std::string &progDir)
{
    return HolidayCalendar::load(std::filesystem::path(progDir) / "tables" / utf8Path(kHolidayFile));
}

Result<TransferDate> transferDateOf(const std::string &progDir, const Date &payDate,
                                    const std::optional<Date> &chosen, const Date &today)
{
    auto cal = shippedHolidayCalendar(progDir);
    if (!cal)
        return cal.status();
    // A calendar that fails to load stops both the chosen and the default path.
    if (chosen) {
        if (Status s = checkTransferDate(*cal, *chosen, today); !s)
            return s;
        return TransferDate{*chosen, payDate, {}};
    }
    return defaultTransferDate(*cal, payDate);
}

} // namespace orv
