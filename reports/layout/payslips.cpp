#include "reports/layout/payslips.h"

#include "core/options/itemcaption.h"
#include "core/util/numtext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr double kRowTop = 54;
constexpr double kRowPitch = 4.27;
constexpr double kLowerSlip = 148.5;
constexpr double kSlipShiftY = -0.5;

double rowY(int r) { return kRowTop + kRowPitch * r; }

std::string amount(std::int64_t v) { return FmtKingaku(10, static_cast<double>(v)); }

struct Rect {
    double x1, y1, x2, y2;
};
struct Rule {
    double x1, y1, x2, y2;
};
struct Label {
    const char *text;
    double x, y;
};

// A ruled block in the order of the frame rule: shaded label areas, the thick outline, the thin
// inner rules, then the labels.
void block(Canvas &c, Rect outline, std::initializer_list<Rect> shades,
           std::initializer_list<Rule> rules, std::initializer_list<Label> labels)
{
    c.setPen(Pen::Thick);
    for (const Rect &s : shades)
        c.PrnShade(s.x1, s.y1, s.x2, s.y2);
    c.PrnRect(outline.x1, outline.y1, outline.x2, outline.y2);
    for (const Rule &r : rules)
        c.PrnLine(r.x1, r.y1, r.x2, r.y2);
    for (const Label &l : labels)
        c.PrnText(l.text, l.x, l.y);
}

void drawForm(Canvas &c, const TOption &opt, bool genkin)
{
    c.Font.FaceName = opt.FontNameM;
    c.setPen(Pen::Thin);
    c.PrnRect(17.5, 10, 108, 40);
    c.PrnRect(114, 13, 178, 35);
    if (opt.PrnJuryo)
        c.PrnRect(182, 17, 200, 35);
    c.PrnFontSize(16);
    c.PrnText("明細書", 86, 13);
    c.PrnFontSize(9);
    c.PrnText("氏　名", 25, 25.2);
    c.PrnText("所　属", 25, 29.7);
    c.PrnLine(127, 40.3, 178, 40.3);
    c.PrnText("支給日", 129, 36.6);
    c.PrnText("年", 155, 36.6);
    c.PrnText("月", 164, 36.6);
    c.PrnText("日", 173.5, 36.6);
    if (opt.PrnJuryo)
        c.PrnText(opt.JuryoStr, 183, 36.6);

    block(c, {17.5, 46.5, 55, 123.5}, {{17.5, 46.5, 55, 52}, {17.5, 46.5, 40.5, 123.5}},
          {{17.5, 52, 55, 52}, {40.5, 52, 40.5, 123.5}}, {{"勤　　　　怠", 27, 48}});
    if (opt.PrnFuyou)
        block(c, {17.5, 128.5, 55, 138}, {{17.5, 128.5, 40.5, 138}},
              {{17.5, 133.5, 55, 133.5}, {40.5, 128.5, 40.5, 138}},
              {{"税", 21, 129.5}, {"額", 28.1, 129.5}, {"表", 35.2, 129.5}, {"扶 養 人 数", 21, 134}});
    block(c, {57, 46.5, 103.5, 138},
          {{57, 46.5, 103.5, 52}, {57, 46.5, 80, 138}, {57, 133.5, 103.5, 138}},
          {{57, 52, 103.5, 52}, {57, 133.5, 103.5, 133.5}, {80, 52, 80, 138}},
          {{"支　　　　　給", 70, 48}, {"合     計", 62, 134}});
    block(c, {105.5, 46.5, 152, 138},
          {{105.5, 46.5, 152, 52}, {105.5, 46.5, 128.5, 138}, {105.5, 133.5, 152, 138}},
          {{105.5, 52, 152, 52}, {105.5, 133.5, 152, 133.5}, {128.5, 52, 128.5, 138}},
          {{"控　　　　　除", 118, 48}, {"合     計", 110, 134}});
    block(c, {154, 46.5, 200.5, 74}, {{154, 46.5, 200.5, 52}, {154, 46.5, 177, 74}},
          {{154, 52, 200.5, 52}, {154, 69, 200.5, 69}, {177, 52, 177, 74}},
          {{"そ　　の　　他", 166, 48}, {"合　　　計", 158, 70}});
    block(c, {154, 78, 200.5, 83}, {{154, 78, 177, 83}}, {{177, 78, 177, 83}},
          {{"差引支給額", 157, 79}});
    block(c, {154, 84, 200.5, 107.5},
          {{154, 84, 200.5, 89.5}, {154, 84, 177, 107.5}, {154, 102, 200.5, 107.5}},
          {{154, 89.5, 200.5, 89.5}, {154, 102, 200.5, 102}, {177, 89.5, 177, 107.5}},
          {{genkin ? "現 金 支 給 額" : "振 込 支 給 額", 166, 85.5}, {"合　　　計", 158, 103}});
    block(c, {154, 123.8, 200.5, 138}, {{154, 123.8, 177, 138}},
          {{159, 128.5, 200.5, 128.5}, {159, 133, 200.5, 133}, {159, 123.8, 159, 138},
           {177, 123.8, 177, 138}},
          {{"累", 155, 127.2}, {"計", 155, 131.4}, {"支　給　額", 160, 125},
           {"社会保険料", 160, 129.5}, {"所　得　税", 160, 134}});
}

// A name wider than its cell (a user's name of ten full-width characters) is drawn condensed
// and, if need be, smaller, so that it never runs into the amounts; names that fit are drawn as
// they are.
void fittedName(Canvas &c, const std::string &name, double x, double y, double cellWidth)
{
    // No character is wider than two units: most names fit without being measured.
    const auto codePoints = std::count_if(name.begin(), name.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    });
    const double width = static_cast<double>(codePoints) * 2 * (c.Font.SizeMm / 2) <= cellWidth
                             ? 0
                             : c.textWidth(name);
    if (width <= cellWidth) {
        c.PrnText(name, x, y);
        return;
    }
    const TFontInfo saved = c.Font;
    const double units = width / (c.Font.SizeMm / 2);
    c.Font.Narrow = true;
    c.Font.SizeMm = std::min(c.Font.SizeMm, cellWidth / (units * 3 / 7));
    c.PrnText(name, x, y);
    c.Font = saved;
}

// The rows of a column; names end half a millimetre before the column's inner rule.
void rows(Canvas &c, const std::vector<SlipRow> &list, double nameX, double ruleX, double valueX)
{
    for (const SlipRow &r : list) {
        fittedName(c, std::string(NarrowItemCaption(r.name)), nameX, rowY(r.row),
                   ruleX - nameX - 0.5);
        c.PrnText(r.value, valueX, rowY(r.row));
    }
}

void drawData(Canvas &c, const TOption &opt, const SlipData &s)
{
    c.Font.clearFlags();
    c.Font.FaceName = opt.FontName;
    c.PrnFontSize(12);
    c.PrnText(s.title, 35, 14);
    c.Font.FaceName = opt.FontNameS;
    c.PrnFontSize(10);
    c.PrnText(s.company, 25, 20);
    c.Font.FaceName = opt.FontName;
    c.PrnText(s.name, 40, 25);
    c.PrnText(s.department, 40, 29.5);
    c.Font.FaceName = opt.FontNameO;
    for (std::size_t k = 0; k < s.memo.size(); ++k)
        c.PrnTextFitted(s.memo[k], kMemoLeftMm, 15 + 3.8 * static_cast<double>(k), kMemoWidthMm);
    c.Font.FaceName = opt.FontName;
    c.PrnText(s.payNen, 141, 36.6);
    c.PrnText(s.payTuki, 159, 36.6);
    c.PrnText(s.payHi, 168, 36.6);

    rows(c, s.attendance, 18.5, 40.5, 43.5);
    rows(c, s.pay, 58, 80, 84.5);
    c.PrnText(amount(s.payTotal), 84.5, 134);
    rows(c, s.deductions, 106.5, 128.5, 133);
    c.PrnText(amount(s.deductionTotal), 133, 134);
    rows(c, s.other, 155, 177, 181.5);
    c.PrnText(amount(s.otherTotal), 181.5, 69.5);

    c.PrnText(amount(s.netPay), 181.5, 79);
    if (opt.FormType == 2 && s.genkin) {
        c.PrnText(amount(s.netPay), 181.5, 109.5);
    } else {
        c.PrnText(s.genkin ? "現金支給" : "振込支給", 155, 90);
        c.PrnText(amount(s.netPay), 181.5, 90);
        c.PrnText(amount(s.netPay), 181.5, 103);
    }

    if (opt.PrnFuyou) {
        c.PrnText(s.otsu ? "乙欄" : "甲欄", 47, 129.2);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%2d人", s.fuyou);
        c.PrnText(buf, 47, 134);
    }
    if (s.hasYearToDate) {
        c.PrnText(amount(s.yearToDate.kazei), 181.5, 124.5);
        c.PrnText(amount(s.yearToDate.syaho), 181.5, 129.2);
        c.PrnText(amount(s.yearToDate.syotoku), 181.5, 134);
    }
}

} // namespace

bool memoLineFits(std::string_view utf8)
{
    Canvas c(CanvasOptions{});
    c.PrnFontSize(10);
    return c.textWidth(utf8) <= kMemoWidthMm;
}

void drawPaySlip(Canvas &canvas, const TOption &opt, const SlipData &slip)
{
    canvas.Font.clearFlags();
    if (opt.FormType != 2)
        drawForm(canvas, opt, slip.genkin);
    drawData(canvas, opt, slip);
}

Document paySlipDocument(const SlipSource &src, const std::vector<std::array<int, 2>> &sheets)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(std::lround(src.opt.PrAdjustH * 10));
    co.PrAdjustV = static_cast<int>(std::lround(src.opt.PrAdjustV * 10));
    co.NoBakCol = src.opt.NoBakCol;
    Canvas canvas(co, 210, 297);
    for (const auto &sheet : sheets) {
        canvas.newPage();
        for (int pos = 0; pos < 2; ++pos) {
            if (sheet[static_cast<std::size_t>(pos)] == 0)
                continue;
            canvas.ShiftX = 0;
            canvas.ShiftY = kSlipShiftY + (pos == 1 ? kLowerSlip : 0);
            drawPaySlip(canvas, src.opt, buildSlip(src, sheet[static_cast<std::size_t>(pos)]));
        }
    }
    return canvas.take();
}

} // namespace orv::reports
