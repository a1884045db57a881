#include "reports/layout/transferlist.h"

#include "core/util/numtext.h"

#include <algorithm>
#include <iterator>

namespace orv::reports
{
namespace
{

constexpr double kLeft = 15, kRight = 197, kTop = 30, kRowPitch = 5, kTextDrop = 0.9;
constexpr int kRowsPerSheet = 48;

struct Column {
    const char *heading;
    double x, width;
};
const Column kColumns[] = {{"社員", 16, 31},     {"銀行", 48, 31},     {"支店", 80, 31},
                           {"種目", 112, 9},     {"口座番号", 122, 16}, {"名義カナ", 139, 32},
                           {"金額", 172, 24}};

double rowTop(int row) { return kTop + kRowPitch * row; }

// The printed lines: the list's lines, one per employee left out, then the transfer date.
int lineCount(const TransferList &list)
{
    return static_cast<int>(list.lines.size() + list.skipped.size() +
                            (list.transferDate.empty() ? 0 : 1));
}

void rightText(Canvas &c, const std::string &text, double right, double y)
{
    c.PrnText(text, right - c.textWidth(text), y);
}

} // namespace

int transferListPageCount(const TransferList &list)
{
    return lineCount(list) == 0 ? 1 : (lineCount(list) - 1) / kRowsPerSheet + 1;
}

void drawTransferListPage(Canvas &c, const TOption &opt, const ListHeading &h,
                          const TransferList &list, int page)
{
    drawListHeader(c, opt, kTransferListTitle, h, page, transferListPageCount(list));
    c.PrnFontSize(9);
    const int first = (page - 1) * kRowsPerSheet;
    const int rows = std::min(kRowsPerSheet, lineCount(list) - first);
    c.setPen(Pen::Thick);
    c.PrnShade(kLeft, rowTop(0), kRight, rowTop(1));
    for (const Column &col : kColumns)
        c.PrnText(col.heading, col.x, rowTop(0) + kTextDrop);
    for (int r = 0; r < rows; ++r) {
        const int index = first + r;
        const double y = rowTop(r + 1) + kTextDrop;
        if (index >= static_cast<int>(list.lines.size() + list.skipped.size())) {
            c.PrnText(list.transferDate, kColumns[0].x, y);
            continue;
        }
        if (index >= static_cast<int>(list.lines.size())) {
            const TransferSkip &s = list.skipped[static_cast<std::size_t>(
                index - static_cast<int>(list.lines.size()))];
            c.PrnTextFitted(s.name, kColumns[0].x, y, kColumns[0].width);
            c.PrnText("振込なし: " + skipReasonText(s.reason), kColumns[1].x, y);
            continue;
        }
        const TransferListLine &l = list.lines[static_cast<std::size_t>(index)];
        if (l.kind != TransferLineKind::Transfer) {
            c.PrnShade(kLeft, rowTop(r + 1), kRight, rowTop(r + 2));
            c.PrnText(l.employee + "（" + std::to_string(l.count) + "件）", kColumns[0].x, y);
            if (l.kind == TransferLineKind::BankTotal)
                c.PrnTextFitted(l.bank, kColumns[1].x, y, kColumns[1].width);
        } else {
            const std::string cells[] = {l.employee, l.bank,   l.branch,
                                         l.type,     l.number, l.holder};
            for (std::size_t k = 0; k < 6; ++k)
                c.PrnTextFitted(cells[k], kColumns[k].x, y, kColumns[k].width);
        }
        rightText(c, FmtKingaku(13, static_cast<double>(l.amount)) + "円",
                  kColumns[6].x + kColumns[6].width, y);
    }
    c.PrnRect(kLeft, rowTop(0), kRight, rowTop(rows + 1));
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    for (std::size_t k = 1; k < std::size(kColumns); ++k)
        c.PrnLine(kColumns[k].x - 1, rowTop(0), kColumns[k].x - 1, rowTop(rows + 1));
}

Document transferListDocument(const TOption &opt, const ListHeading &h, const TransferList &list)
{
    Canvas c = portraitListCanvas(opt);
    for (int p = 1; p <= transferListPageCount(list); ++p) {
        c.newPage();
        drawTransferListPage(c, opt, h, list, p);
    }
    return c.take();
}

} // namespace orv::reports
