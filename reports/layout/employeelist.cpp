#include "reports/layout/employeelist.h"

#include "core/report/runlabel.h"
#include "core/util/sjis.h"

#include <cmath>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr double kLeft = 10, kRight = 288;
constexpr double kTop = 20, kBottom = 196;
constexpr double kRowHeight = 5.5;
constexpr int kGridRows = 32;
constexpr double kLabelRight = 33;
constexpr double kColumnWidth = 25.5;
// A text starts 0.5 mm after its column's left rule and ends at least 1 mm before the right one:
// a name or department of 16 bytes is fitted rather than run up to the next column.
constexpr double kTextInset = 0.5, kTextGap = 1;

static_assert(kTop + kRowHeight * kGridRows == kBottom, "the rows fill the outline");
static_assert(kLabelRight + kColumnWidth * kEmployeesPerSheet == kRight,
              "the columns fill the outline");

double rowTop(int r) { return kTop + kRowHeight * r; }
// Label row i (1..31).
double textY(int i) { return kTop + 1 + kRowHeight * (i - 1); }
// Employee column n (1..10).
double columnLeft(int n) { return kLabelRight + kColumnWidth * (n - 1); }

void drawHeader(Canvas &c, const EmployeeListHeader &h, int page, int pageCount)
{
    c.Font.clearFlags();
    c.Font.FaceName = h.opt.FontName;
    c.PrnFontSize(16);
    c.PrnText("社 員 情 報 一 覧 表", 100, 11);
    c.Font.FaceName = h.opt.FontNameS;
    c.PrnFontSize(10);
    c.PrnText(sjisToUtf8(h.syamei), 12, 13);
    c.Font.FaceName = h.opt.FontName;
    c.PrnText(printDateText(h.today), 220, 13);
    char buf[64];
    std::snprintf(buf, sizeof buf, "Page %d / %d", page, pageCount);
    c.PrnText(buf, 260, 13);
}

void drawGrid(Canvas &c)
{
    c.setPen(Pen::Thick);
    for (int r = 0; r < kGridRows; ++r)
        if (r % 2 == 0 || r == kGridRows - 1)
            c.PrnShade(kLeft, rowTop(r), kRight, rowTop(r + 1));
    c.PrnRect(kLeft, kTop, kRight, kBottom);
    c.setPen(Pen::Thin);
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    for (int q = 0; q < kEmployeesPerSheet; ++q)
        c.PrnLine(kLabelRight + kColumnWidth * q, kTop, kLabelRight + kColumnWidth * q, kBottom);
}

void drawColumn(Canvas &c, const EmployeeColumn &col, int n)
{
    const double textX = columnLeft(n) + kTextInset;
    const double amountX = columnLeft(n) + 5;
    for (int i = 1; i < kMailRow; ++i) {
        const std::string &v = col.cells[static_cast<std::size_t>(i - 1)];
        if (isEmployeeTextRow(i))
            c.PrnTextFitted(v, textX, textY(i), kColumnWidth - kTextInset - kTextGap);
        else
            c.PrnText(v, amountX, textY(i));
    }
    for (std::size_t k = 0; k < col.mail.size(); ++k)
        c.PrnText(col.mail[k], textX, textY(kMailRow) + 3.0 * static_cast<double>(k));
}

} // namespace

void drawEmployeeListPage(Canvas &canvas, const EmployeeListHeader &header,
                          const EmployeeList &list, int page)
{
    drawHeader(canvas, header, page, list.pageCount());
    drawGrid(canvas);
    canvas.Font.FaceName = header.opt.FontName;
    canvas.PrnFontSize(10);
    canvas.Font.Narrow = true;
    for (int i = 1; i <= kEmployeeListRows; ++i)
        canvas.PrnTextFitted(list.labels[static_cast<std::size_t>(i - 1)], 11, textY(i),
               kLabelRight - 11 - 0.5);
    const auto columns = list.sheet(page);
    for (std::size_t n = 0; n < columns.size(); ++n)
        drawColumn(canvas, *columns[n], static_cast<int>(n) + 1);
}

Document employeeListDocument(const EmployeeListHeader &header, const EmployeeList &list)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(std::lround(header.opt.PrAdjustH * 10));
    co.PrAdjustV = static_cast<int>(std::lround(header.opt.PrAdjustV * 10));
    co.NoBakCol = header.opt.NoBakCol;
    Canvas canvas(co, 297, 210);
    for (int page = 1; page <= list.pageCount(); ++page) {
        canvas.newPage();
        drawEmployeeListPage(canvas, header, list, page);
    }
    return canvas.take();
}

} // namespace orv::reports
