#include "reports/layout/monthlylist.h"

#include "core/options/itemcaption.h"
#include "core/util/numtext.h"

#include <cmath>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr double kLeft = 10;
constexpr double kRight = 290;
constexpr double kTop = 19;
constexpr double kRowPitch = 4.4;
constexpr double kFirstColumn = 35;
constexpr double kColumnWidth = 25.5;
// A heading starts 0.5 mm after its column's left rule and ends at least 1 mm before the right
// one, so that a name of 16 bytes does not run into the next column's.
constexpr double kHeadingInset = 0.5, kHeadingGap = 1;
// Rows ending below this are not printed: printers leave the last millimetres of the sheet
// blank. A sheet holds the heading and 41 body rows.
constexpr double kLastRowBottom = 205;

double rowTop(int j)
{
    return kTop + kRowPitch * j;
}
double columnLeft(int n)
{
    return kFirstColumn + kColumnWidth * (n - 1);
}

bool attendanceLike(const LedgerLine &l)
{
    return l.section == LedgerSection::Attendance || l.section == LedgerSection::PayDate;
}

void drawHeader(Canvas &c, const TOption &opt, const MonthlyTable &t, const MonthlyPage &page,
                int pageNo, int pageCount, const std::string &printDate)
{
    c.Font.FaceName = opt.FontName;
    c.PrnFontSize(16);
    c.PrnText(t.title, t.titleX, 13);
    c.PrnFontSize(10);
    c.Font.FaceName = opt.FontNameS;
    c.PrnText(t.company, 10, 14.5);
    c.Font.FaceName = opt.FontName;
    if (!t.payDateText.empty())
        c.PrnText(t.payDateText, t.payDateX, 14.5);
    if (page.grouped && !page.group.empty())
        c.PrnText("[" + page.group + "]", 195, 14.5);
    c.PrnText(printDate, 230, 14.5);
    char buf[48];
    std::snprintf(buf, sizeof buf, "Page %d / %d", pageNo, pageCount);
    c.PrnText(buf, 270, 14.5);
}

// The ledger's grid: shaded even rows, the thick outline, the heading rule, the column rules and
// the rules between sections.
void drawGrid(Canvas &c, const std::vector<const LedgerLine *> &rows)
{
    const int last = static_cast<int>(rows.size());
    const double bottom = rowTop(last + 1);
    c.setPen(Pen::Thick);
    for (int j = 0; j <= last; j += 2)
        c.PrnShade(kLeft, rowTop(j), kRight, rowTop(j + 1));
    c.PrnRect(kLeft, kTop, kRight, bottom);
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    for (int k = 0; k <= 9; ++k)
        c.PrnLine(kFirstColumn + kColumnWidth * k, kTop, kFirstColumn + kColumnWidth * k, bottom);

    c.setPen(Pen::Thin);
    bool others = false;
    for (int j = 1; j <= last; ++j) {
        const LedgerLine &l = *rows[static_cast<std::size_t>(j - 1)];
        const LedgerLine *prev = j > 1 ? rows[static_cast<std::size_t>(j - 2)] : nullptr;
        // On the row's top edge, half a millimetre above its text, as on the wage ledger.
        const double above = rowTop(j);
        if (prev && attendanceLike(*prev) && !attendanceLike(l))
            c.PrnLine(kLeft, above, kRight, above);
        if (l.section == LedgerSection::PayTotal || l.number == 53)
            c.PrnRect(kLeft, above, kRight, rowTop(j + 1));
        if (prev && prev->number == 54)
            c.PrnLine(kLeft, above, kRight, above);
        if (l.section == LedgerSection::Other)
            others = true;
        if (l.section == LedgerSection::Net && others)
            c.PrnLine(kLeft, above, kRight, above);
    }
}

void drawColumn(Canvas &c, const MonthlyTable &t, const MonthlyColumn &col, int n,
                const std::vector<const LedgerLine *> &rows)
{
    const bool employee = col.kind == MonthlyColumnKind::Employee;
    const double x = columnLeft(n) + 5;
    c.Font.Bold = false;
    if (employee) {
        c.PrnTextFitted(col.heading, columnLeft(n) + kHeadingInset, 19.5,
                        kColumnWidth - kHeadingInset - kHeadingGap);
    } else if (t.oldLayout) {
        const double hx = col.kind == MonthlyColumnKind::Total ? x : columnLeft(n) + kHeadingInset;
        c.PrnTextFitted(col.heading, hx, 19.5, columnLeft(n + 1) - kHeadingGap - hx);
    } else {
        c.Font.Bold = true;
        c.PrnText("　合　計", x, 19.5);
    }
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const LedgerLine &l = *rows[j];
        const LedgerCell &cell = col.cells[static_cast<std::size_t>(t.lineIndex(l.number))];
        const double y = rowTop(static_cast<int>(j) + 1) + 0.5;
        c.Font.Bold = l.bold || (!employee && t.oldLayout);
        if (cell.kind == CellKind::Amount) {
            const int width = employee ? 9 : l.section == LedgerSection::Net ? 11 : 10;
            c.PrnText(FmtKingaku(width, static_cast<double>(cell.amount)), x, y);
        } else if (employee && !cell.text.empty()) {
            c.PrnText(cell.text, x, y);
        }
    }
    c.Font.Bold = false;
}

} // namespace

void drawMonthlyListPage(Canvas &c, const TOption &opt, const MonthlyTable &t,
                         const std::vector<MonthlyPage> &pages, int page,
                         const std::string &printDate)
{
    if (page < 1 || page > static_cast<int>(pages.size()))
        return;
    const MonthlyPage &p = pages[static_cast<std::size_t>(page - 1)];
    c.Font.clearFlags();
    drawHeader(c, opt, t, p, page, static_cast<int>(pages.size()), printDate);

    std::vector<const LedgerLine *> rows = t.writtenLines();
    while (!rows.empty() && rowTop(static_cast<int>(rows.size()) + 1) > kLastRowBottom + 1e-9)
        rows.pop_back();
    drawGrid(c, rows);

    c.PrnFontSize(10);
    c.Font.FaceName = opt.FontName;
    c.Font.Narrow = true;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        c.Font.Bold = rows[j]->bold;
        c.PrnTextFitted(NarrowItemCaption(rows[j]->label), 13, rowTop(static_cast<int>(j) + 1) + 0.5,
               kFirstColumn - 13 - 0.5);
    }
    for (std::size_t n = 0; n < p.columns.size(); ++n)
        drawColumn(c, t, t.columns[static_cast<std::size_t>(p.columns[n])], static_cast<int>(n) + 1,
                   rows);
}

Document monthlyListDocument(const MonthlyTable &table, const TOption &opt,
                             const std::string &printDate)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(std::lround(opt.PrAdjustH * 10));
    co.PrAdjustV = static_cast<int>(std::lround(opt.PrAdjustV * 10));
    co.NoBakCol = opt.NoBakCol;
    Canvas canvas(co, 297, 210);
    const std::vector<MonthlyPage> pages = monthlyPages(table);
    for (int p = 1; p <= static_cast<int>(pages.size()); ++p) {
        canvas.newPage();
        drawMonthlyListPage(canvas, opt, table, pages, p, printDate);
    }
    return canvas.take();
}

} // namespace orv::reports
