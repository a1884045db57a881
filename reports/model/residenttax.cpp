#include "reports/model/residenttax.h"

#include "core/util/sjis.h"
#include "reports/model/payslip.h"

#include <map>

namespace orv::reports
{

std::vector<int> ResidentTaxList::shown() const
{
    std::vector<int> idx;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (i > 0 || entries[0].amount != 0)
            idx.push_back(static_cast<int>(i));
    return idx;
}

ResidentTaxEntry ResidentTaxList::total() const
{
    ResidentTaxEntry t{"合　計", 0, 0};
    for (int i : shown()) {
        t.heads += entries[static_cast<std::size_t>(i)].heads;
        t.amount += entries[static_cast<std::size_t>(i)].amount;
    }
    return t;
}

Result<ResidentTaxList> buildResidentTaxList(const PayImage &img)
{
    if (img.isBonus())
        return Status::error(kResidentTaxSalaryOnly);
    ResidentTaxList list;
    std::map<std::string, std::size_t, std::less<>> byName; // Shift-JIS bytes to entry
    for (int slot = 1; slot <= kSlots; ++slot) {
        if (!SlotInUse(img, slot) || IsRetired(img, slot))
            continue;
        const std::string_view name = trimView(img.Syain[slot].Chouson.view());
        std::size_t e = 0;
        if (!name.empty()) {
            auto [it, added] = byName.try_emplace(std::string(name), list.entries.size());
            if (added)
                list.entries.push_back({validText(name), 0, 0});
            e = it->second;
        }
        ++list.entries[e].heads;
        list.entries[e].amount += img.Koujo[slot].Juumin;
    }
    return list;
}

} // namespace orv::reports
