/*
 * Implements the shared slip-form helpers: pens bound to a canvas, era dates, greedy line
 * wrapping, font-size fitting and the forms' composite cells. Wrapping measures text with the
 * canvas's current font. fitText therefore sets the size before each wrap, and it leaves the
 * canvas at the size it returns.
 */
#include "reports/layout/slipform.h"

#include "reports/layout/taxslip.h"

namespace orv::reports::slipform {

Pen2 formPen(Canvas &c, const TOption &opt)
{
    c.Font.FaceName = opt.FontName;
    c.Font.clearFlags();
    return Pen2{c};
}

EraDate eraOf(const Date &d)
{
    const EraYear e = eraOfDate(d);
    return {eraName(e.eraCode), e.eraYear};
}

std::vector<std::string> wrap(const Canvas &c, const std::string &s, double width)
{
    // Starting with one line means empty text gives one empty line. A unit wider than `width`
    // still goes alone on a line.
    std::vector<std::string> lines(1);
    for (const TextUnit &u : textUnits(s)) {
        if (!lines.back().empty() && c.textWidth(lines.back() + u.utf8) > width)
            lines.emplace_back();
        lines.back() += u.utf8;
    }
    return lines;
}

// Text cut into lines no wider than `width`, a run of digits (an amount, a 個人番号, a code)
// never split: it goes whole to the next line.
std::vector<std::string> wrapWords(const Canvas &c, const std::string &s, double width)
{
    std::vector<std::string> words; // single characters, and runs of digits with their commas
    auto isDigitish = [](const std::string &u) {
        return u.size() == 1 && ((u[0] >= '0' && u[0] <= '9') || u[0] == ',');
    };
    for (const TextUnit &u : textUnits(s)) {
        // A digit or comma joins the previous word when that word ends in one, so "12,345円"
        // becomes "12,345" and "円". Multibyte UTF-8 characters never end in such a byte, so they
        // stay separate.
        if (!words.empty() && isDigitish(u.utf8) && isDigitish(words.back().substr(words.back().size() - 1)))
            words.back() += u.utf8;
        else
            words.push_back(u.utf8);
    }
    std::vector<std::string> lines(1);
    for (const std::string &w : words) {
        if (!lines.back().empty() && c.textWidth(lines.back() + w) > width)
            lines.emplace_back();
        lines.back() += w;
    }
    return lines;
}

Fitted fitText(Canvas &c, const std::string &s, double width, double height, double start,
               double min)
{
    Fitted f;
    for (double size = start;; size -= 0.05) {
        if (size < min)
            size = min;
        c.Font.SizeMm = size;
        f.size = size;
        f.lines = wrapWords(c, s, width);
        // Example: at 2 mm, two lines need 4.6 mm and fit a 6 mm box, while three lines need 6.9
        // mm and do not. The 1e-6 absorbs drift from the repeated 0.05 steps.
        f.fits = static_cast<double>(f.lines.size()) * size * Fitted::kPitch <= height + 1e-6;
        if (f.fits || size <= min)
            return f;
    }
}

std::string count(int n) { return n ? std::to_string(n) : std::string(); }
std::string amountIf(std::int64_t v) { return v ? slipAmount(v) : std::string(); }
std::string optAmount(const std::optional<std::int64_t> &v) { return v ? slipAmount(*v) : std::string(); }

void amountCell(Pen2 &p, double x1, double y1, double x2, double y2, const std::string &label,
                const std::string &value, double labelHeight)
{
    p.box(x1, y1, x2, y2);
    p.label(label, x1, y1, x2, labelHeight);
    // The value shrinks to fit the room under the label: a 6 mm box with a 1.25 mm label keeps 2.3
    // mm, while a 4 mm box drops to 1.85 mm.
    p.size(std::min(2.3, y2 - y1 - labelHeight - 0.9));
    p.right(value, x1 + 2, x2, y2 - p.c.Font.SizeMm - 0.35);
}

void personRow(Pen2 &p, double x1, double y1, double x2, double y2, int number,
               const yearend::SlipPerson *person, bool showNumber)
{
    // number | name (kana above) | 区分 | 個人番号
    const double nameEnd = x2 - 30, kindEnd = x2 - 25;
    p.box(x1, y1, x2, y2);
    p.size(1.3);
    p.centre(std::to_string(number), x1, x1 + 2, y1 + (y2 - y1 - 1.3) / 2);
    p.line(x1 + 2, y1, x1 + 2, y2);
    p.line(nameEnd, y1, nameEnd, y2);
    p.line(kindEnd, y1, kindEnd, y2);
    p.digitBoxes(kindEnd + 0.4, y1 + 0.35, x2 - 0.2, y2 - 0.35, 12,
                 person && showNumber ? person->MyNo : std::nullopt);
    if (!person)
        return;
    p.size(1.1);
    // This is set after size(), which resets Narrow. The next size() call clears it again, so only
    // the kana is narrow.
    p.c.Font.Narrow = true;
    p.text(person->Kana, x1 + 2.4, y1 + 0.2, nameEnd - x1 - 2.8);
    p.size(1.8);
    p.text(person->Name, x1 + 2.4, y2 - 2.05, nameEnd - x1 - 2.8);
    if (!person->kind.empty()) {
        p.size(1.6);
        p.centre(person->kind, nameEnd, kindEnd, y1 + (y2 - y1 - 1.6) / 2);
    }
}

void cutMarks(Canvas &c, double x, double y)
{
    const double gap = 1.5, len = 4;
    const double xs[2] = {x, x + kTaxSlipWidth}, ys[2] = {y, y + kTaxSlipHeight};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // Each corner gets two 4 mm strokes that start 1.5 mm off the corner and point outward
            // along the edges.
            const double sx = i == 0 ? -1 : 1, sy = j == 0 ? -1 : 1;
            c.PrnLine(xs[i] + sx * gap, ys[j], xs[i] + sx * (gap + len), ys[j]);
            c.PrnLine(xs[i], ys[j] + sy * gap, xs[i], ys[j] + sy * (gap + len));
        }
}

Canvas sheetCanvas(const TOption &opt)
{
    CanvasOptions co;
    // The adjustment is scaled to tenths and rounded half away from zero: 1.25 gives 13, and -0.34
    // gives -3.
    co.PrAdjustH = static_cast<int>(opt.PrAdjustH * 10 + (opt.PrAdjustH < 0 ? -0.5 : 0.5));
    co.PrAdjustV = static_cast<int>(opt.PrAdjustV * 10 + (opt.PrAdjustV < 0 ? -0.5 : 0.5));
    co.NoBakCol = opt.NoBakCol;
    return Canvas(co, 210, 297);
}

} // namespace orv::reports::slipform
