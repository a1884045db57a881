#pragma once

// The labour-insurance return's pages, A4 portrait: the 賃金集計表 (a row per closing month and
// bonus with the people paid under each amount, the totals, the bases and the average counts),
// then the return's figures in the order of the form with the notes.

#include "core/options/option.h"
#include "reports/draw/canvas.h"
#include "reports/layout/denomination.h"
#include "reports/model/labourinsurance.h"

namespace orv::reports {

Document labourInsuranceDocument(const TOption &opt, const ListHeading &h, const LabourReport &r);

} // namespace orv::reports
