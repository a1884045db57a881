#pragma once

// The 所得税徴収高計算書 figures on an A4 portrait sheet: the months, one line per row (区分,
// 人員, 支給額, 税額) and the 納付税額, with the warnings of runs left out.

#include "core/options/option.h"
#include "reports/draw/document.h"
#include "reports/layout/denomination.h"
#include "reports/model/withholdingpay.h"

namespace orv::reports
{

Document withholdingPayDocument(const TOption &opt, const ListHeading &h, const WithholdingPay &w);

} // namespace orv::reports
