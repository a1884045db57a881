/*
 * Lists each slip's mail target in slip order: the latest saved address for its slot and key, and
 * the profile's EDelivery consent.
 */
#include "session/yearend/mailtargets.h"

#include "core/yearend/mailaddress.h"
#include "session/yearend/workspace.h"

namespace orv {

Result<std::vector<reports::TaxSlipMailTarget>> taxSlipMailTargets(const YearEndWorkspace &ws,
                                                                   const std::vector<yearend::Slip> &slips)
{
    std::vector<reports::TaxSlipMailTarget> targets;
    for (const yearend::Slip &s : slips) {
        auto prof = ws.db().profile(s.UniqueKey);
        // One unreadable profile fails the whole list; an employee without a profile gets no
        // consent.
        if (!prof)
            return prof.status();
        targets.push_back({s, yearend::latestMailAddress(ws.files(), s.slot, s.UniqueKey),
                           *prof ? (*prof)->EDelivery : std::nullopt});
    }
    return targets;
}

} // namespace orv
