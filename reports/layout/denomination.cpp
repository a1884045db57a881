#include "reports/layout/denomination.h"

#include "core/util/numtext.h"
#include "reports/model/payslip.h"

#include <cmath>
#include <cstdio>

namespace orv::reports
{
namespace
{

constexpr double kLeft = 18, kRight = 191.8, kTop = 24, kBottom = 284;
constexpr double kRowPitch = 5;
constexpr double kTextDrop = 0.7; // a row's text below its top rule
constexpr double kAmountX = 174;
constexpr int kTotalRow = kDenominationRowsPerSheet + 1;

const char *const kLabels[] = {"1万円", "5千円", "2千円", " 千円", "500円",
                               "100円", " 50円", " 10円", " 5円",  " 1円"};

double rowTop(int row)
{
    return kTop + kRowPitch * row;
}
double countX(std::size_t q)
{
    return 55 + 12 * static_cast<double>(q);
}

void counts(Canvas &c, const DenominationCounts &n, bool use2kSatu, double y)
{
    for (std::size_t q = 0; q < n.size(); ++q) {
        char buf[24];
        if (q == kTwoThousandColumn && !use2kSatu)
            std::snprintf(buf, sizeof buf, " - ");
        else
            std::snprintf(buf, sizeof buf, "%3lld", static_cast<long long>(n[q]));
        c.PrnText(buf, countX(q), y);
    }
}

// A name wider than its cell (Simei holds up to ten full-width characters, 30.6 mm at this
// size) is drawn smaller so that it stays clear of the first count column.
void name(Canvas &c, const std::string &text, double y)
{
    constexpr double kX = 20, kRoom = 50 - kX - 0.5;
    const double width = c.textWidth(text);
    const double size = c.Font.SizeMm;
    if (width > kRoom)
        c.Font.SizeMm = size * kRoom / width;
    c.PrnText(text, kX, y);
    c.Font.SizeMm = size;
}

void grid(Canvas &c)
{
    c.setPen(Pen::Thick);
    for (int row = 0; row <= kTotalRow; row += 2)
        c.PrnShade(kLeft, rowTop(row), kRight, rowTop(row + 1));
    c.PrnRect(kLeft, kTop, kRight, kBottom);
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    c.PrnLine(kLeft, rowTop(kTotalRow), kRight, rowTop(kTotalRow));
    for (int q = 0; q <= 10; ++q)
        c.PrnLine(50 + 12.0 * q, kTop, 50 + 12.0 * q, kBottom);
}

} // namespace

std::string denominationLeftOutNote(int count)
{
    return "支給額が0円以下の現金支給者 " + std::to_string(count) + "名は載せていません。";
}

ListHeading listHeading(const PayImage &img, const RunLabel &label, const Date &today)
{
    return {"[" + label.title() + "]", validText(img.Kihon.Syamei.view()), printDateText(today)};
}

void drawListHeader(Canvas &c, const TOption &opt, const char *title, const ListHeading &h,
                    int page, int pageCount)
{
    c.Font.clearFlags();
    c.Font.FaceName = opt.FontName;
    c.PrnFontSize(16);
    c.PrnText(title, 70, 12);
    c.PrnFontSize(12);
    c.PrnText(h.run, 127, 12.5);
    c.Font.FaceName = opt.FontNameS;
    c.PrnFontSize(10);
    c.PrnText(h.company, 20, 19);
    c.Font.FaceName = opt.FontName;
    c.PrnText(h.printDate, 140, 19);
    char buf[40];
    std::snprintf(buf, sizeof buf, "Page %d / %d", page, pageCount);
    c.PrnText(buf, 175, 19);
}

Canvas portraitListCanvas(const TOption &opt)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(std::lround(opt.PrAdjustH * 10));
    co.PrAdjustV = static_cast<int>(std::lround(opt.PrAdjustV * 10));
    co.NoBakCol = opt.NoBakCol;
    return Canvas(co, 210, 297);
}

void drawDenominationPage(Canvas &c, const TOption &opt, const ListHeading &h,
                          const DenominationTable &t, int page)
{
    const int pages = t.pageCount();
    drawListHeader(c, opt, "給与/賞与支払金種表", h, page, pages);
    grid(c);

    c.PrnFontSize(10);
    c.Font.Narrow = true;
    const double headY = rowTop(0) + kTextDrop;
    c.PrnText("社 員 名", 27, headY);
    for (std::size_t q = 0; q < std::size(kLabels); ++q)
        c.PrnText(kLabels[q], 53 + 12 * static_cast<double>(q), headY);
    c.PrnText(" 支給額合計", 173, headY);

    const std::size_t first = static_cast<std::size_t>(page - 1) * kDenominationRowsPerSheet;
    for (std::size_t i = first; i < t.rows.size() && i < first + kDenominationRowsPerSheet; ++i) {
        const DenominationRow &r = t.rows[i];
        const double y = rowTop(static_cast<int>(i - first) + 1) + kTextDrop;
        name(c, r.name, y);
        counts(c, r.counts, t.use2kSatu, y);
        c.PrnText(FmtKingaku(10, static_cast<double>(r.netPay)), kAmountX, y);
    }

    if (page == pages) {
        const double y = rowTop(kTotalRow) + kTextDrop;
        c.PrnText("合　計", 22.5, y);
        counts(c, t.countTotals, t.use2kSatu, y);
        c.PrnText(FmtKingaku(10, static_cast<double>(t.amountTotal)), kAmountX, y);
        if (t.leftOut > 0) {
            c.Font.Narrow = false;
            c.PrnText(denominationLeftOutNote(t.leftOut), kLeft + 1, kBottom + 1.5);
        }
    }
}

Document denominationDocument(const TOption &opt, const ListHeading &h, const DenominationTable &t)
{
    Canvas c = portraitListCanvas(opt);
    for (int p = 1; p <= t.pageCount(); ++p) {
        c.newPage();
        drawDenominationPage(c, opt, h, t, p);
    }
    return c.take();
}

} // namespace orv::reports
