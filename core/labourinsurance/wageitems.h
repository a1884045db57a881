#pragma once

// Which pay items of the runs are not wages for the labour-insurance return, from the company's
// slip item lists and item settings.

#include "core/labourinsurance/wagesummary.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"

namespace orv::labour {

// Pay item 2 where a list of the kind and pay form names it 役員報酬; the fixed and variable
// allowances that are not taxable.
WageItems wageItemsOf(const TOption &opt, const SlipItems &salary, const SlipItems &bonus);

} // namespace orv::labour
