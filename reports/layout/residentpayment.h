#pragma once

// The resident-tax payment list's sheets (A4 portrait): a heading row, one line per municipality
// (code, name, 指定番号, employees, amount; with a 退職金 paid in the month its 退職所得分 beside),
// the total last; 48 lines to a sheet.

#include "core/options/option.h"
#include "reports/draw/canvas.h"
#include "reports/layout/denomination.h"
#include "reports/model/residentpayment.h"

namespace orv::reports
{

int residentPaymentPageCount(const ResidentPaymentList &list);
Document residentPaymentDocument(const TOption &opt, const ListHeading &h,
                                 const ResidentPaymentList &list);

} // namespace orv::reports
