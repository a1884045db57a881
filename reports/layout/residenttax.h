#pragma once

// The resident tax by municipality page (A4 portrait): one line per municipality with its
// head count and amount, fifty lines to a column, two columns to a sheet.

#include "core/options/option.h"
#include "reports/draw/canvas.h"
#include "reports/layout/denomination.h"
#include "reports/model/residenttax.h"

namespace orv::reports
{

// Sheets of the list: entry indexes 0..49 fill the left column, 50..99 the right one, and the
// total line follows the last entry shown. With at most 91 entries that is always one sheet; a
// further hundred would take a further sheet.
int residentTaxPageCount(const ResidentTaxList &list);

// A line of the list: "%-20s (%2d名)  %s円", the name padded to 20 Shift-JIS bytes (the whole
// field), the amount FmtKingaku width 10.
std::string residentTaxLine(const ResidentTaxEntry &e);

void drawResidentTaxPage(Canvas &c, const TOption &opt, const ListHeading &h,
                         const ResidentTaxList &list, int page);

Document residentTaxDocument(const TOption &opt, const ListHeading &h, const ResidentTaxList &list);

} // namespace orv::reports
