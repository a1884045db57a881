#include "reports/model/denomination.h"

#include "core/calc/calc.h"
#include "reports/model/payslip.h"

namespace orv::reports
{

DenominationCounts splitDenominations(std::int64_t yen, bool use2kSatu)
{
    DenominationCounts counts{};
    if (yen <= 0)
        return counts;
    for (std::size_t k = 0; k < kDenominationYen.size(); ++k) {
        if (k == kTwoThousandColumn && !use2kSatu)
            continue;
        counts[k] = yen / kDenominationYen[k];
        yen %= kDenominationYen[k];
    }
    return counts;
}

int DenominationTable::pageCount() const
{
    if (rows.empty())
        return 1;
    return static_cast<int>((rows.size() - 1) / kDenominationRowsPerSheet) + 1;
}

std::vector<int> denominationOrder()
{
    std::vector<int> order;
    for (int slot = 1; slot <= kSlots; ++slot)
        order.push_back(slot);
    return order;
}

DenominationTable buildDenominationTable(const PayImage &img, const SlipItems &items,
                                         const std::vector<int> &order, bool use2kSatu)
{
    DenominationTable t;
    t.use2kSatu = use2kSatu;
    std::array<bool, kSlots + 1> seen{};
    for (int slot : order) {
        if (slot < 1 || slot > kSlots || seen[static_cast<std::size_t>(slot)])
            continue;
        seen[static_cast<std::size_t>(slot)] = true;
        if (!SlotInUse(img, slot) || IsRetired(img, slot) || !img.Syain[slot].Genkin)
            continue;
        DenominationRow r;
        r.slot = slot;
        r.name = validText(img.Syain[slot].Simei.view());
        r.netPay = SasihikiSikyu(img, slot, items);
        if (r.netPay <= 0) {
            ++t.leftOut;
            continue;
        }
        r.counts = splitDenominations(r.netPay, use2kSatu);
        for (std::size_t k = 0; k < r.counts.size(); ++k)
            t.countTotals[k] += r.counts[k];
        t.amountTotal += r.netPay;
        t.rows.push_back(std::move(r));
    }
    return t;
}

} // namespace orv::reports
