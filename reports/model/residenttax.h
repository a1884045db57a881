#pragma once

// The resident tax of a salary run per municipality that receives it: the amounts the run
// deducted, summed by the employees' Chouson, for the payment to each municipality.

#include "core/records/payimage.h"
#include "core/util/status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::reports
{

// The message when the list is asked for in a bonus run, which deducts no resident tax.
inline constexpr const char *kResidentTaxSalaryOnly =
    "納税市町村別住民税は給与の処理月でのみ作成できます。";

struct ResidentTaxEntry {
    std::string name;        // Chouson, UTF-8; blank for entry 0
    int heads = 0;           // employees counted
    std::int64_t amount = 0; // yen: the sum of their Koujo Juumin
};

struct ResidentTaxList {
    // Entry 0 holds the employees without a municipality; entries 1.. the distinct names in
    // slot order of first appearance. At most 91 entries, as there are at most 90 employees.
    std::vector<ResidentTaxEntry> entries{1};

    // The entries the list shows, as indexes: 0 only when its members had resident tax deducted
    // (employees without a municipality normally have none: they make no line), then 1..N.
    std::vector<int> shown() const;
    // The count the report window shows: N, plus 1 when entry 0 is shown.
    int targetCount() const { return static_cast<int>(shown().size()); }
    // The total line of the shown entries: their head count and amount, for the transfers to
    // the municipalities.
    ResidentTaxEntry total() const;
};

// The list of the salary run in `img`: every slot in use whose employee has not retired, in
// slot order, counted under its Chouson (surrounding blanks ignored), with the resident tax
// the run deducted (Koujo Juumin, a hand-entered amount included). A bonus period (13..15) is
// refused with kResidentTaxSalaryOnly.
Result<ResidentTaxList> buildResidentTaxList(const PayImage &img);

} // namespace orv::reports
