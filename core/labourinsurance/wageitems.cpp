/*
 * Builds the WageItems a summary needs from the salary and bonus item lists and the item settings.
 * For each list and pay form 1 to 3 it flags officer pay when any name there reads 役員報酬, and it
 * lists each allowance whose Kazei flag is off as not wages.
 */
#include "core/labourinsurance/wageitems.h"

namespace orv::labour {

WageItems wageItemsOf(const TOption &opt, const SlipItems &salary, const SlipItems &bonus)
{
    WageItems w;
    const SlipItems *lists[2] = {&salary, &bonus};
    for (std::size_t kind = 0; kind < 2; ++kind)
        for (std::size_t form = 1; form <= 3; ++form)
            for (const std::string &name : lists[kind]->SikyuNames[form])
                if (name.size() > 1 && name.substr(1) == "役員報酬")
                    w.officerPay[kind][form] = true;
    // Allowances paid free of tax, other than commuting pay, are expenses or gifts, not wages.
    const struct {
        int item;
        const std::string &name;
    } allowances[] = {{4, opt.FixTeate1}, {5, opt.FixTeate2}, {6, opt.FixTeate3},
                      {13, opt.VarTeate1}, {14, opt.VarTeate2}, {15, opt.VarTeate3}};
    // Kazei[i] pairs with allowances[i], so the order of the table above must follow the order of
    // the Kazei flags.
    for (std::size_t i = 0; i < 6; ++i)
        if (!opt.Kazei[i]) {
            w.notWages.push_back(allowances[i].item);
            w.notWageNames.push_back(allowances[i].name);
        }
    return w;
}

} // namespace orv::labour
