#pragma once

// The transfer list's sheets (A4 portrait): a heading row, then the list's lines, 48 to a sheet,
// bank and overall totals shaded, the employees not paid by transfer after them.

#include "core/options/option.h"
#include "reports/draw/canvas.h"
#include "reports/layout/denomination.h"
#include "reports/model/transferlist.h"

namespace orv::reports
{

int transferListPageCount(const TransferList &list);
void drawTransferListPage(Canvas &c, const TOption &opt, const ListHeading &h,
                          const TransferList &list, int page);
Document transferListDocument(const TOption &opt, const ListHeading &h, const TransferList &list);

} // namespace orv::reports
