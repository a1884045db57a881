/*
 * Maps a commuting allowance unit 1..11 to its display name by indexing the table at unit − 1; any
 * other unit gives an empty view.
 */
#include "core/calc/commuting.h"

namespace orv {

std::string_view CommutingUnitName(int unit)
{
    static constexpr std::string_view kNames[] = {
        "１日毎", "毎月",   "1,4,7,10月", "2,5,8,11月", "3,6,9,12月", "1, 7月",
        "2, 8月", "3, 9月", "4,10月",     "5,11月",     "6,12月"};
    return unit >= 1 && unit <= 11 ? kNames[unit - 1] : std::string_view();
}

} // namespace orv
