#pragma once

// The drawing helpers the papers of the year's slips share: a pen that places text in boxes,
// era dates, text cut and fitted into boxes, and the form's amount cells, person rows and cut
// marks. Sizes are millimetres on the canvas.

#include "core/options/option.h"
#include "core/util/dates.h"
#include "core/yearend/slip.h"
#include "reports/draw/canvas.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::reports::slipform {

// The drawing helpers of the forms: sizes are character cell heights in millimetres.
struct Pen2 {
    Canvas &c;
    void size(double mm, bool bold = false)
    {
        c.Font.SizeMm = mm;
        c.Font.Bold = bold;
        c.Font.Narrow = false;
    }
    void text(const std::string &s, double x, double y, double width) { c.PrnTextFitted(s, x, y, width); }
    // Ending 0.6 mm inside `right`, starting no further left than `left`.
    void right(const std::string &s, double left, double right, double y)
    {
        const double w = std::min(c.textWidth(s), right - left - 0.8);
        c.PrnTextFitted(s, right - 0.6 - w, y, right - left - 0.8);
    }
    void centre(const std::string &s, double left, double right, double y)
    {
        const double w = std::min(c.textWidth(s), right - left - 0.6);
        c.PrnTextFitted(s, (left + right - w) / 2, y, right - left - 0.6);
    }
    // A label at the top-left of a box.
    void label(const std::string &s, double x1, double y1, double x2, double mm = 1.25)
    {
        size(mm);
        text(s, x1 + 0.4, y1 + 0.3, x2 - x1 - 0.8);
    }
    void box(double x1, double y1, double x2, double y2)
    {
        c.setPen(Pen::Thin);
        c.PrnRect(x1, y1, x2, y2);
    }
    void line(double x1, double y1, double x2, double y2) { c.PrnLine(x1, y1, x2, y2); }
    // A label written downwards, one character under the other, centred in the column.
    void vertical(const std::string &s, double x1, double y1, double x2, double y2)
    {
        const std::vector<TextUnit> units = textUnits(s);
        if (units.empty())
            return;
        const double step = std::min((y2 - y1 - 0.6) / static_cast<double>(units.size()), 1.8);
        size(std::min(step * 0.9, x2 - x1 - 0.6));
        double y = (y1 + y2 - step * static_cast<double>(units.size())) / 2;
        for (const TextUnit &u : units) {
            c.PrnText(u.utf8, (x1 + x2 - c.textWidth(u.utf8)) / 2, y + (step - c.Font.SizeMm) / 2);
            y += step;
        }
    }
    // `count` equal boxes from x1 to x2 holding the digits of `digits` (right-aligned: a number
    // shorter than the boxes leaves the first ones empty).
    void digitBoxes(double x1, double y1, double x2, double y2, int count,
                    const std::optional<std::string> &digits)
    {
        const double w = (x2 - x1) / count;
        box(x1, y1, x2, y2);
        for (int i = 1; i < count; ++i)
            line(x1 + w * i, y1, x1 + w * i, y2);
        if (!digits)
            return;
        size(std::min(y2 - y1 - 0.5, w * 1.6));
        const int first = count - static_cast<int>(digits->size());
        for (int i = 0; i < static_cast<int>(digits->size()); ++i) {
            const std::string d(1, (*digits)[static_cast<std::size_t>(i)]);
            const double cx = x1 + w * (first + i) + w / 2;
            c.PrnText(d, cx - c.textWidth(d) / 2, (y1 + y2 - c.Font.SizeMm) / 2);
        }
    }
};

// A pen on `c` in the options' font with no style set.
Pen2 formPen(Canvas &c, const TOption &opt);

struct EraDate {
    std::string era;
    int year = 0;
};
EraDate eraOf(const Date &d);

// Text cut into lines no wider than `width` at the canvas's font.
std::vector<std::string> wrap(const Canvas &c, const std::string &s, double width);

// Text cut into lines no wider than `width`, a run of digits (an amount, a 個人番号, a code)
// never split: it goes whole to the next line.
std::vector<std::string> wrapWords(const Canvas &c, const std::string &s, double width);

// Lines of `s` at the largest size from `start` down to `min` (in steps of 0.05 mm) at which
// they fit `width` × `height` with a line pitch of `pitch` × the size. At `min` every line is
// returned even when they do not all fit; `fits` says whether they do.
struct Fitted {
    double size = 0;
    std::vector<std::string> lines;
    bool fits = true;
    double pitch() const { return size * kPitch; }
    static constexpr double kPitch = 1.15;
};
Fitted fitText(Canvas &c, const std::string &s, double width, double height, double start,
               double min);

// A count, an amount that is not zero, an amount that is known; else nothing.
std::string count(int n);
std::string amountIf(std::int64_t v);
std::string optAmount(const std::optional<std::int64_t> &v);

// The left and right edges of the form's frame, from the form's left edge.
constexpr double kL = 3, kR = 145;

// A box with its label at the top-left and the value at the bottom-right.
void amountCell(Pen2 &p, double x1, double y1, double x2, double y2, const std::string &label,
                const std::string &value, double labelHeight = 1.25);
// One numbered row of the dependants' boxes; `person` null leaves it empty, `showNumber` false
// leaves its 個人番号 boxes empty.
void personRow(Pen2 &p, double x1, double y1, double x2, double y2, int number,
               const yearend::SlipPerson *person, bool showNumber);
// Cut marks outside the corners of a form whose top-left corner is at (x, y).
void cutMarks(Canvas &c, double x, double y);

// An A4 portrait canvas with the print position adjustment of the options.
Canvas sheetCanvas(const TOption &opt);

} // namespace orv::reports::slipform
