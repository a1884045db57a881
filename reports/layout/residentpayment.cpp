/*
 * Lays out the resident-tax payment list on A4 portrait sheets of one canvas and returns them as a
 * document. residentPaymentPageCount and the page loop both count lines as the entries plus one
 * total line, so they agree on which 48 lines each sheet takes. Each sheet gets the list header, a
 * shaded heading row, its slice of lines, a frame that ends under the last line drawn and, when a
 * due date is set, a note below the frame. The 退職所得分 columns appear on every sheet once the list
 * has any retirement count.
 */
#include "reports/layout/residentpayment.h"

#include "core/util/numtext.h"

#include <algorithm>

namespace orv::reports
{
namespace
{

constexpr double kLeft = 15, kRight = 197, kTop = 30, kRowPitch = 5, kTextDrop = 0.9;
constexpr int kRowsPerSheet = 48;
constexpr double kCodeX = 17, kNameX = 40, kDesignationX = 100, kCountRight = 160,
                 kAmountRight = 195;
// With a 退職金 in the month: 給与分 and 退職所得分 side by side.
constexpr double kWideDesignationX = 82, kWideCountRight[2] = {122, 160},
                 kWideAmountRight[2] = {145, 195};

// Row 0 is the heading and line r of a sheet sits in row r + 1, so a full sheet's frame ends at
// rowTop(49) = 275 mm.
double rowTop(int row) { return kTop + kRowPitch * row; }

void rightText(Canvas &c, const std::string &text, double right, double y)
{
    c.PrnText(text, right - c.textWidth(text), y);
}

// The entries and the total line.
int lineCount(const ResidentPaymentList &list) { return static_cast<int>(list.entries.size()) + 1; }

} // namespace

// Ceiling of lines over 48: 47 entries make 48 lines and one sheet, while 48 entries make 49 lines
// and two sheets, the second holding only the total. An empty list still gives one sheet with the
// total.
int residentPaymentPageCount(const ResidentPaymentList &list)
{
    return (lineCount(list) - 1) / kRowsPerSheet + 1;
}

Document residentPaymentDocument(const TOption &opt, const ListHeading &h,
                                 const ResidentPaymentList &list)
{
    Canvas c = portraitListCanvas(opt);
    const int pages = residentPaymentPageCount(list);
    for (int page = 1; page <= pages; ++page) {
        c.newPage();
        drawListHeader(c, opt, kResidentPaymentTitle, h, page, pages);
        c.PrnFontSize(10);
        c.setPen(Pen::Thick);
        c.PrnShade(kLeft, rowTop(0), kRight, rowTop(1));
        const double y0 = rowTop(0) + kTextDrop;
        const bool wide = list.retirementCount > 0;
        const double designationX = wide ? kWideDesignationX : kDesignationX;
        // The count and amount columns: 給与分, then 退職所得分 when there is one.
        auto figures = [&](double y, int count, std::int64_t amount, int column) {
            rightText(c, std::to_string(count) + "名", wide ? kWideCountRight[column] : kCountRight, y);
            rightText(c, FmtKingaku(13, static_cast<double>(amount)) + "円",
                      wide ? kWideAmountRight[column] : kAmountRight, y);
        };
        c.PrnText("市町村コード", kCodeX, y0);
        c.PrnText("市町村名", kNameX, y0);
        c.PrnText("指定番号", designationX, y0);
        if (wide) {
            rightText(c, "給与分 人数", kWideCountRight[0], y0);
            rightText(c, "金額", kWideAmountRight[0], y0);
            rightText(c, "退職所得分 人数", kWideCountRight[1], y0);
            rightText(c, "金額", kWideAmountRight[1], y0);
        } else {
            rightText(c, "人数", kCountRight, y0);
            rightText(c, "金額", kAmountRight, y0);
        }
        const int first = (page - 1) * kRowsPerSheet;
        // The last sheet takes what remains, which is at least one line because the page count
        // only reaches sheets with lines left.
        const int rows = std::min(kRowsPerSheet, lineCount(list) - first);
        for (int r = 0; r < rows; ++r) {
            const int index = first + r;
            const double y = rowTop(r + 1) + kTextDrop;
            // The index one past the entries is the total line, and its shading is drawn before
            // its text.
            if (index == static_cast<int>(list.entries.size())) {
                c.PrnShade(kLeft, rowTop(r + 1), kRight, rowTop(r + 2));
                c.PrnText("合計", kCodeX, y);
                figures(y, list.count, list.total, 0);
                if (wide)
                    figures(y, list.retirementCount, list.retirementTotal, 1);
                continue;
            }
            const ResidentPaymentEntry &e = list.entries[static_cast<std::size_t>(index)];
            c.PrnText(e.code, kCodeX, y);
            // The name is fitted to the gap before the 指定番号 column: 58 mm normally, 40 mm in the
            // wide layout.
            c.PrnTextFitted(e.name, kNameX, y, designationX - kNameX - 2);
            c.PrnTextFitted(e.designation, designationX, y, wide ? 22 : 40);
            figures(y, e.count, e.amount, 0);
            if (wide)
                figures(y, e.retirementCount, e.retirementAmount, 1);
        }
        c.PrnRect(kLeft, rowTop(0), kRight, rowTop(rows + 1));
        c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
        if (!list.due.empty())
            c.PrnText("納期の特例　納入対象 " + list.months + "　納期限 " + list.due, kCodeX,
                      rowTop(rows + 1) + 4 + kTextDrop);
    }
    return c.take();
}

} // namespace orv::reports
