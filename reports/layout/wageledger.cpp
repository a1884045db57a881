#include "reports/layout/wageledger.h"

#include "core/options/itemcaption.h"
#include "core/report/runlabel.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr double kLeft = 10, kRight = 285;
constexpr double kTop = 19;
constexpr double kRowHeight = 4.4;
constexpr double kColumnLeft = 35;
constexpr double kColumnWidth = 15.5;
constexpr double kLabelX = 13;
constexpr double kTotalX = 268.5;

static_assert(kTop + kRowHeight * (kWageLedgerBodyRows + 1) <= 205,
              "the last body row ends on the sheet");
static_assert(kTop + kRowHeight * (kWageLedgerBodyRows + 2) > 205,
              "one more body row would not");

// Row j: 0 the headings, 1.. the body.
double rowTop(int j) { return kTop + kRowHeight * j; }
double textY(int j) { return rowTop(j) + 0.5; }
// Period k (1..15).
double columnLeft(int k) { return kColumnLeft + kColumnWidth * (k - 1); }

bool leading(LedgerSection s)
{
    return s == LedgerSection::Attendance || s == LedgerSection::PayDate;
}

std::string periodText(const LedgerCell &cell)
{
    switch (cell.kind) {
    case CellKind::Amount:
        return FmtKingaku(9, static_cast<double>(cell.amount));
    case CellKind::Attendance:
    case CellKind::PayDate:
    case CellKind::Text:
        return cell.text;
    case CellKind::Empty:
        break;
    }
    return {};
}

std::string totalText(const LedgerCell &cell)
{
    switch (cell.kind) {
    case CellKind::Amount:
        return FmtKingaku(10, static_cast<double>(cell.amount));
    case CellKind::Attendance: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%10s", cell.text.c_str());
        return buf;
    }
    case CellKind::PayDate: // a pay date has no year total
    case CellKind::Text:
    case CellKind::Empty:
        break;
    }
    return {};
}

void drawHeader(Canvas &c, const WageLedgerHeader &h, std::string_view simei)
{
    const TOption &opt = h.opt;
    c.Font.clearFlags();
    c.Font.FaceName = opt.FontName;
    c.PrnFontSize(16);
    c.PrnText(eraName(h.eraCode) + std::to_string(h.eraYear) + "年", 95, 13);
    c.PrnText("社 員 別 給 与 台 帳", 122, 13);
    c.Font.FaceName = opt.FontNameS;
    c.PrnFontSize(10);
    c.PrnText(sjisToUtf8(h.syamei), 12, 14.5);
    c.Font.FaceName = opt.FontName;
    c.PrnText("氏名:" + sjisToUtf8(CutBytes(simei, 25)), 190, 14.5);
    c.PrnText(printDateText(h.today), 240, 14.5);
}

void drawGrid(Canvas &c, const std::vector<const LedgerLine *> &rows)
{
    const int last = static_cast<int>(rows.size());
    const double bottom = rowTop(last + 1);
    c.setPen(Pen::Thick);
    for (int j = 0; j <= last; j += 2)
        c.PrnShade(kLeft, rowTop(j), kRight, rowTop(j + 1));
    c.PrnRect(kLeft, kTop, kRight, bottom);
    c.setPen(Pen::Thin);
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    for (int k = 0; k <= 15; ++k)
        c.PrnLine(kColumnLeft + kColumnWidth * k, kTop, kColumnLeft + kColumnWidth * k, bottom);

    // Section rules at the top of a section's first row; the pay total and the deduction total
    // are boxed.
    for (int j = 1; j <= last; ++j) {
        const LedgerSection cur = rows[static_cast<std::size_t>(j - 1)]->section;
        const bool first = j == 1;
        const LedgerSection prev = first ? cur : rows[static_cast<std::size_t>(j - 2)]->section;
        if (cur == LedgerSection::PayTotal ||
            (cur == LedgerSection::DeductionTotal && (first || prev != cur))) {
            c.PrnRect(kLeft, rowTop(j), kRight, rowTop(j + 1));
            continue;
        }
        if (first)
            continue;
        const bool rule = (leading(prev) && !leading(cur)) ||
                          (prev == LedgerSection::DeductionTotal && cur != prev) ||
                          (prev == LedgerSection::Other && cur == LedgerSection::Net);
        if (rule)
            c.PrnLine(kLeft, rowTop(j), kRight, rowTop(j));
    }
}

void drawTable(Canvas &c, const WageLedgerHeader &h, const LedgerTable &t,
               const std::vector<const LedgerLine *> &rows)
{
    c.Font.FaceName = h.opt.FontName;
    c.PrnFontSize(10);
    c.Font.Narrow = true;
    for (int k = 1; k <= 15; ++k)
        c.PrnTextFitted(t.headings[static_cast<std::size_t>(k - 1)], columnLeft(k) + 1, 20,
               kColumnWidth - 1.5);
    c.Font.Bold = true;
    c.PrnText("合   計", 270.5, 20);

    for (int j = 1; j <= static_cast<int>(rows.size()); ++j) {
        const LedgerLine &l = *rows[static_cast<std::size_t>(j - 1)];
        const double y = textY(j);
        c.Font.Bold = l.bold;
        c.PrnTextFitted(NarrowItemCaption(l.label), kLabelX, y, kColumnLeft - kLabelX - 0.5);
        for (int k = 1; k <= 15; ++k)
            c.PrnText(periodText(l.cells[static_cast<std::size_t>(k - 1)]), columnLeft(k) + 1, y);
        c.Font.Bold = true;
        if (l.hasTotal)
            c.PrnText(totalText(l.cells[15]), kTotalX, y);
    }
    c.Font.Bold = false;
}

} // namespace

void drawWageLedger(Canvas &canvas, const WageLedgerHeader &header, const WageLedgerSheet &sheet)
{
    std::vector<const LedgerLine *> rows = sheet.table.writtenLines();
    if (rows.size() > static_cast<std::size_t>(kWageLedgerBodyRows))
        rows.resize(static_cast<std::size_t>(kWageLedgerBodyRows));
    drawHeader(canvas, header, sheet.simei);
    drawGrid(canvas, rows);
    drawTable(canvas, header, sheet.table, rows);
}

Document wageLedgerDocument(const WageLedgerHeader &header,
                            const std::vector<WageLedgerSheet> &sheets)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(std::lround(header.opt.PrAdjustH * 10));
    co.PrAdjustV = static_cast<int>(std::lround(header.opt.PrAdjustV * 10));
    co.NoBakCol = header.opt.NoBakCol;
    Canvas canvas(co, 297, 210);
    for (const WageLedgerSheet &sheet : sheets) {
        canvas.newPage();
        drawWageLedger(canvas, header, sheet);
    }
    return canvas.take();
}

} // namespace orv::reports
