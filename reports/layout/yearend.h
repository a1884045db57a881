#pragma once

// The year-end pages, A4 portrait: the 年末調整一覧 (24 employees to a sheet, two lines each: the
// figures, then the reason or warnings; the totals and the settlement months on the last sheet)
// and the 源泉徴収簿 (one employee a sheet: the payments by pay date with the salary and bonus
// subtotals, then boxes ⑦–㉗ and the settlement).

#include "core/options/option.h"
#include "reports/draw/canvas.h"
#include "reports/layout/denomination.h"
#include "reports/model/yearend.h"

namespace orv::reports {

inline constexpr int kYearEndRowsPerSheet = 24;

int yearEndListPageCount(const YearEndList &list);
void drawYearEndListPage(Canvas &c, const TOption &opt, const ListHeading &h,
                         const YearEndList &list, int page);
Document yearEndListDocument(const TOption &opt, const ListHeading &h, const YearEndList &list);

// The pages of one book drawn from the canvas's next page on (one, or more when the payments
// do not fit).
void drawWithholdingBook(Canvas &c, const TOption &opt, const ListHeading &h,
                         const WithholdingBook &b);
Document withholdingBookDocument(const TOption &opt, const ListHeading &h,
                                 const std::vector<WithholdingBook> &books);

} // namespace orv::reports
