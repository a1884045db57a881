#pragma once

// The denomination table pages (A4 portrait): fifty cash employees per sheet with the pieces
// of each note and coin, the totals on the last sheet. Also the header the one-sheet lists of
// a run share.

#include "core/options/option.h"
#include "core/report/runlabel.h"
#include "reports/draw/canvas.h"
#include "reports/model/denomination.h"

#include <string>

namespace orv::reports
{

// The texts of a list sheet's header, UTF-8.
struct ListHeading {
    std::string run;       // "[令和8年 4月分給与]"
    std::string company;   // Syamei
    std::string printDate; // printDateText of the day printed
};

// The heading of the run `label` of the period in `img`, printed on `today`.
ListHeading listHeading(const PayImage &img, const RunLabel &label, const Date &today);

// The header of sheet `page` of `pageCount`: the title at 16 pt, the run, the company, the
// print date and "Page %d / %d". Leaves the face FontName at 10 pt, flags cleared.
void drawListHeader(Canvas &c, const TOption &opt, const char *title, const ListHeading &h,
                    int page, int pageCount);

// The canvas of an A4 portrait list with the settings' print position and shading.
Canvas portraitListCanvas(const TOption &opt);

// The note under the last sheet's totals when cash employees were left out (leftOut):
// 「支給額が0円以下の現金支給者 2名は載せていません。」.
std::string denominationLeftOutNote(int count);

// Draws sheet `page` (1..t.pageCount()) on the canvas's current page.
void drawDenominationPage(Canvas &c, const TOption &opt, const ListHeading &h,
                          const DenominationTable &t, int page);

// Every sheet of the table.
Document denominationDocument(const TOption &opt, const ListHeading &h, const DenominationTable &t);

} // namespace orv::reports
