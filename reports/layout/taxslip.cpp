#include "reports/layout/taxslip.h"

#include "core/util/dates.h"
#include "core/yearend/declarationcheck.h"
#include "reports/model/yearend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace orv::reports {

std::string slipAmount(std::int64_t v)
{
    const bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[static_cast<std::size_t>(i)];
    }
    return negative ? "-" + out : out;
}

namespace {

using yearend::Slip;
using yearend::SlipPerson;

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

struct EraDate {
    std::string era;
    int year = 0;
};
EraDate eraOf(const Date &d)
{
    const EraYear e = eraOfDate(d);
    return {eraName(e.eraCode), e.eraYear};
}

// Text cut into lines no wider than `width` at the canvas's font.
std::vector<std::string> wrap(const Canvas &c, const std::string &s, double width)
{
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
               double min)
{
    Fitted f;
    for (double size = start;; size -= 0.05) {
        if (size < min)
            size = min;
        c.Font.SizeMm = size;
        f.size = size;
        f.lines = wrapWords(c, s, width);
        f.fits = static_cast<double>(f.lines.size()) * size * Fitted::kPitch <= height + 1e-6;
        if (f.fits || size <= min)
            return f;
    }
}

std::string count(int n) { return n ? std::to_string(n) : std::string(); }
std::string amountIf(std::int64_t v) { return v ? slipAmount(v) : std::string(); }
std::string optAmount(const std::optional<std::int64_t> &v) { return v ? slipAmount(*v) : std::string(); }

constexpr double kL = 3, kR = 145;
// 摘要: the smallest font (character height, mm) before the rest goes to a continuation form.
constexpr double kMinRemarkSize = 1.4;
// The municipal copy's 5人目以降 個人番号 boxes at the right of 摘要, and how many it holds.
constexpr double kNumbersLeft = 98;
constexpr std::size_t kNumbersOnForm = 2;
// 居住開始年月日's 年・月・日 cells.
constexpr double kDateCells[] = {47, 61, 71.5, 82};

void amountCell(Pen2 &p, double x1, double y1, double x2, double y2, const std::string &label,
                const std::string &value, double labelHeight = 1.25)
{
    p.box(x1, y1, x2, y2);
    p.label(label, x1, y1, x2, labelHeight);
    p.size(std::min(2.3, y2 - y1 - labelHeight - 0.9));
    p.right(value, x1 + 2, x2, y2 - p.c.Font.SizeMm - 0.35);
}

void personRow(Pen2 &p, double x1, double y1, double x2, double y2, int number,
               const SlipPerson *person, bool showNumber)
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
            const double sx = i == 0 ? -1 : 1, sy = j == 0 ? -1 : 1;
            c.PrnLine(xs[i] + sx * gap, ys[j], xs[i] + sx * (gap + len), ys[j]);
            c.PrnLine(xs[i], ys[j] + sy * gap, xs[i], ys[j] + sy * (gap + len));
        }
}

} // namespace

SlipContinuation drawTaxSlip(Canvas &c, const TOption &opt, int year, const Slip &s,
                             const SlipPayer &payer, SlipCopy copy, double x, double y)
{
    const double oldX = c.ShiftX, oldY = c.ShiftY;
    c.ShiftX += x;
    c.ShiftY += y;
    c.Font.FaceName = opt.FontName;
    c.Font.clearFlags();
    Pen2 p{c};
    const bool municipal = copy == SlipCopy::Municipal;

    // Title and copy.
    const EraDate ey = eraOf({year, 12, 31});
    p.size(3.0, true);
    p.centre(ey.era + std::to_string(ey.year) + "年分　" +
                 (municipal ? "給与支払報告書（個人別明細書）" : "給与所得の源泉徴収票"),
             kL, kR, 1.4);
    p.size(1.6);
    p.right(municipal ? "（市区町村提出用）" : "（受給者交付用）", 110, kR, 2.2);
    c.setPen(Pen::Thick);
    c.PrnRect(kL, 5.5, kR, 101);

    // 支払を受ける者.
    p.box(kL, 5.5, kR, 16.5);
    p.vertical("支払を受ける者", kL, 5.5, 8, 16.5);
    p.line(8, 5.5, 8, 16.5);
    p.line(78, 5.5, 78, 16.5);
    p.label("住所又は居所", 8, 5.5, 78);
    {
        // As long as the entry takes: a smaller font and more lines, never cut.
        p.size(2.1);
        const Fitted f = fitText(c, s.Address, 68, 16.3 - 7.6, 2.1, 0.9);
        for (std::size_t i = 0; i < f.lines.size(); ++i)
            p.text(f.lines[i], 9, 7.6 + f.pitch() * static_cast<double>(i), 68.5);
    }
    p.line(78, 9.3, kR, 9.3);
    p.label("（受給者番号）", 78, 5.5, 96); // the employer's own numbering: none is kept
    p.line(96, 5.5, 96, 9.3);
    p.label("（個人番号）", 96, 5.5, 110);
    p.digitBoxes(110, 5.8, kR - 0.3, 9.0, 12, municipal ? s.MyNo : std::nullopt);
    p.line(78, 12, kR, 12);
    p.label("（フリガナ）", 78, 9.3, 92);
    p.size(1.7);
    p.text(s.Kana, 92, 9.9, kR - 93);
    p.line(120, 12, 120, 16.5);
    p.label("氏名", 78, 12, 86);
    p.size(2.6);
    p.text(s.Simei, 84, 13.2, 120 - 85);
    p.label("（役職名）", 120, 12, kR);
    p.size(1.8);
    p.text(s.Post, 121, 14.2, kR - 121.5);

    // 種別 支払金額 給与所得控除後の金額 所得控除の額の合計額 源泉徴収税額.
    {
        const double xs[] = {kL, 20, 51.5, 83, 114.5, kR};
        const char *heads[] = {"種別", "支払金額", "給与所得控除後の金額（調整控除後）",
                               "所得控除の額の合計額", "源泉徴収税額"};
        for (int i = 0; i < 5; ++i) {
            p.box(xs[i], 16.5, xs[i + 1], 24);
            p.size(1.3);
            p.centre(heads[i], xs[i], xs[i + 1], 16.9);
        }
        p.line(kL, 18.8, kR, 18.8);
        p.size(2.0);
        p.centre("給料・賞与", xs[0], xs[1], 20.6);
        for (int i = 1; i < 5; ++i) {
            p.size(1.1);
            p.right("円", xs[i], xs[i + 1], 19.0);
        }
        p.size(1.1);
        p.text("内", xs[1] + 0.4, 19.0, 3);
        p.text("内", xs[4] + 0.4, 19.0, 3);
        if (s.unpaid) {
            p.size(1.4);
            p.text(slipAmount(s.unpaid), xs[1] + 2, 19.0, 14);
        }
        p.size(2.5);
        p.right(slipAmount(s.payment), xs[1] + 2, xs[2], 20.9);
        p.right(optAmount(s.payIncomeAdjusted), xs[2] + 2, xs[3], 20.9);
        p.right(optAmount(s.deductionsTotal), xs[3] + 2, xs[4], 20.9);
        p.right(slipAmount(s.tax), xs[4] + 2, xs[5], 20.9);
    }

    // The spouse, the counts of dependants, 障害者, 非居住者.
    {
        const double top = 24, sub = 27.2, val = 29.6, bottom = 32.5;
        p.box(kL, top, kR, bottom);
        const double groups[] = {kL, 23, 43, 99, 113, 133, kR};
        for (double gx : groups)
            p.line(gx, top, gx, bottom);
        p.size(1.15);
        p.centre("（源泉）控除対象配偶者", kL, 23, top + 0.3);
        p.centre("の有無等", kL, 23, top + 1.6);
        p.centre("配偶者（特別）", 23, 43, top + 0.3);
        p.centre("控除の額", 23, 43, top + 1.6);
        p.centre("控除対象扶養親族等の数（配偶者を除く。）", 43, 99, top + 0.6);
        p.centre("16歳未満", 99, 113, top + 0.3);
        p.centre("扶養親族の数", 99, 113, top + 1.6);
        p.centre("障害者の数（本人を除く。）", 113, 133, top + 0.6);
        p.centre("非居住者である", 133, kR, top + 0.3);
        p.centre("親族の数", 133, kR, top + 1.6);
        p.line(kL, sub, 23, sub);
        p.line(43, sub, 99, sub);
        p.line(113, sub, 133, sub);
        p.line(kL, val, kR, val);
        const double sp[] = {kL, 10, 17, 23};
        const char *spHead[] = {"有", "従有", "老人"};
        for (int i = 0; i < 3; ++i) {
            p.line(sp[i + 1], sub, sp[i + 1], bottom);
            p.size(1.15);
            p.centre(spHead[i], sp[i], sp[i + 1], sub + 0.6);
        }
        const double dep[] = {43, 55, 75, 87, 99};
        const char *depHead[] = {"特定", "老人", "その他", "特親"};
        for (int i = 0; i < 4; ++i) {
            p.line(dep[i + 1], sub, dep[i + 1], bottom);
            p.size(1.15);
            p.centre(depHead[i], dep[i], dep[i + 1], sub + 0.6);
        }
        const double dis[] = {113, 125, 133};
        const char *disHead[] = {"特別", "その他"};
        for (int i = 0; i < 2; ++i) {
            p.line(dis[i + 1], sub, dis[i + 1], bottom);
            p.size(1.15);
            p.centre(disHead[i], dis[i], dis[i + 1], sub + 0.6);
        }
        p.size(1.0);
        for (double ux : {55.0, 75.0, 87.0, 99.0, 113.0, 125.0, 133.0, double(kR)})
            p.right("人", ux - 3, ux, val + 0.15);
        p.right("円", 23, 43, val + 0.15);
        p.text("内", 55.4, val + 0.15, 2);
        p.text("内", 113.4, val + 0.15, 2);
        p.size(2.0);
        if (s.spousePresent)
            p.centre("○", sp[0], sp[1], val + 0.6);
        if (s.spouseElderly)
            p.centre("○", sp[2], sp[3], val + 0.6);
        p.right(optAmount(s.spouseDeduction), 25, 43 - 1.2, val + 0.6);
        p.right(count(s.dependantsSpecific), 44, 55 - 1.2, val + 0.6);
        if (s.dependantsElderlyTogether) {
            p.size(1.5);
            p.text(std::to_string(s.dependantsElderlyTogether), 57.5, val + 0.8, 5);
            p.size(2.0);
        }
        p.right(count(s.dependantsElderly), 64, 75 - 1.2, val + 0.6);
        p.right(count(s.dependantsOther), 76, 87 - 1.2, val + 0.6);
        p.right(count(s.specificRelatives), 88, 99 - 1.2, val + 0.6);
        p.right(count(s.under16), 100, 113 - 1.2, val + 0.6);
        if (s.disabledSpecialTogether) {
            p.size(1.5);
            p.text(std::to_string(s.disabledSpecialTogether), 115.5, val + 0.8, 4);
            p.size(2.0);
        }
        p.right(count(s.disabledSpecial), 119, 125 - 1.2, val + 0.6);
        p.right(count(s.disabledOther), 126, 133 - 1.2, val + 0.6);
        p.right(count(s.nonresidents), 134, kR - 1.2, val + 0.6);
    }

    // 社会保険料等 生命保険料 地震保険料 住宅借入金等特別控除.
    {
        const double xs[] = {kL, 38.5, 74, 109.5, kR};
        amountCell(p, xs[0], 32.5, xs[1], 38.5, "社会保険料等の金額", slipAmount(s.social));
        if (s.smallBusiness) {
            p.size(1.2);
            p.text("内 " + slipAmount(s.smallBusiness), kL + 0.4, 36.7, 14);
        }
        amountCell(p, xs[1], 32.5, xs[2], 38.5, "生命保険料の控除額", optAmount(s.lifeInsurance));
        amountCell(p, xs[2], 32.5, xs[3], 38.5, "地震保険料の控除額", optAmount(s.earthquakeInsurance));
        amountCell(p, xs[3], 32.5, xs[4], 38.5, "住宅借入金等特別控除の額", optAmount(s.housingCredit));
    }

    // 摘要: the font shrinks to a legible minimum, the rest goes to a continuation form. On the
    // municipal copy the 個人番号 of the people beyond the boxes have their own boxes at its right.
    SlipContinuation rest;
    {
        const double top = 38.5, bottom = 46;
        const bool numberBoxes = municipal && !s.beyondBoxes.empty();
        const double textRight = numberBoxes ? kNumbersLeft : kR;
        p.box(kL, top, kR, bottom);
        p.label("（摘要）", kL, top, 20);
        const double width = textRight - kL - 9.5, height = bottom - 39.6 - 0.2;
        const Fitted f = fitText(c, s.remarks, width, height, 1.75, kMinRemarkSize);
        const std::size_t onForm =
            f.fits ? f.lines.size()
                   : static_cast<std::size_t>(std::max(1.0, std::floor(height / f.pitch() + 1e-6)));
        for (std::size_t i = 0; i < f.lines.size() && i < onForm; ++i)
            p.text(f.lines[i], kL + 8, 39.6 + f.pitch() * static_cast<double>(i), width + 0.5);
        for (std::size_t i = onForm; i < f.lines.size(); ++i)
            rest.remarks += f.lines[i];
        if (numberBoxes) {
            p.line(textRight, top, textRight, bottom);
            p.label("5人目以降の控除対象扶養親族等の個人番号", textRight, top, kR, 1.0);
            const double rowTop = top + 1.5, rowH = (bottom - rowTop) / kNumbersOnForm;
            for (std::size_t i = 0; i < s.beyondBoxes.size(); ++i) {
                if (i >= kNumbersOnForm) {
                    rest.numbers.push_back({static_cast<int>(i) + 1, s.beyondBoxes[i]});
                    continue;
                }
                const double ry = rowTop + rowH * static_cast<double>(i);
                p.size(1.3);
                p.text("(" + std::to_string(i + 1) + ")", textRight + 0.5,
                       ry + (rowH - 1.3) / 2, 4);
                p.digitBoxes(textRight + 5, ry + 0.2, kR - 0.4, ry + rowH - 0.2, 12,
                             s.beyondBoxes[i].MyNo);
            }
        }
        if (!rest.empty()) { // under the box's label, clear of the text
            p.size(1.1);
            p.text("（続紙あり）", kL + 0.4, top + 2.2, 7.4);
        }
    }

    // 生命保険料の金額の内訳.
    {
        p.box(kL, 46, kR, 50.5);
        p.size(1.15);
        p.centre("生命保険料の", kL, 17, 46.8);
        p.centre("金額の内訳", kL, 17, 48.3);
        const char *heads[] = {"新生命保険料の金額", "旧生命保険料の金額", "介護医療保険料の金額",
                               "新個人年金保険料の金額", "旧個人年金保険料の金額"};
        const std::int64_t values[] = {s.lifeNew, s.lifeOld, s.medicalCare, s.pensionNew,
                                       s.pensionOld};
        const double w = (kR - 17) / 5;
        for (int i = 0; i < 5; ++i)
            amountCell(p, 17 + w * i, 46, 17 + w * (i + 1), 50.5, heads[i],
                       s.adjusted ? amountIf(values[i]) : std::string(), 1.1);
    }

    // 住宅借入金等特別控除の額の内訳.
    {
        const double top = 50.5, r1 = 53.1, r2 = 55.8, bottom = 58.5;
        p.box(kL, top, kR, bottom);
        p.size(1.1);
        p.centre("住宅借入金等", kL, 17, top + 0.4);
        p.centre("特別控除の額", kL, 17, top + 2.9);
        p.centre("の内訳", kL, 17, top + 5.4);
        const double xs[] = {17, 40, 47, 82, 100, kR};
        for (double gx : xs)
            p.line(gx, top, gx, bottom);
        p.line(17, r1, kR, r1);
        p.line(40, r2, kR, r2);
        p.line(17, r2 - 0.01, 40, r2 - 0.01);
        p.label("住宅借入金等特別控除適用数", 17, top, 40, 1.0);
        p.label("住宅借入金等特別控除可能額", 17, r2, 40, 1.0);
        p.label("居住開始年月日（年・月・日）", 47, top, 82, 1.1);
        p.label("住宅借入金等特別控除区分", 82, top, 100, 1.0);
        p.label("住宅借入金等年末残高", 100, top, kR, 1.1);
        for (int i = 1; i < 3; ++i)
            p.line(kDateCells[i], r1, kDateCells[i], bottom);
        p.size(1.1);
        p.centre("1回目", 40, 47, r1 + 0.8);
        p.centre("2回目", 40, 47, r2 + 0.8);
        p.size(1.5);
        if (!s.housing.empty())
            p.right(std::to_string(s.housing.size()), 17, 40, top + 1.3);
        if (s.housingCreditAvailable)
            p.right(slipAmount(*s.housingCreditAvailable), 17, 40, r2 + 1.2);
        for (std::size_t i = 0; i < s.housing.size() && i < 2; ++i) {
            const double ry = (i == 0 ? r1 : r2) + 0.6;
            const yearend::HousingLoan &h = s.housing[i];
            if (h.Start.year) {
                // 和暦 年・月・日 each in its own cell.
                const EraDate e = eraOf(h.Start);
                p.centre(e.era + std::to_string(e.year), kDateCells[0], kDateCells[1], ry);
                p.centre(std::to_string(h.Start.month), kDateCells[1], kDateCells[2], ry);
                p.centre(std::to_string(h.Start.day), kDateCells[2], kDateCells[3], ry);
            }
            if (const std::string kind = yearend::housingKindText(h.Kind); !kind.empty())
                p.centre(kind, 82, 100, ry);
            else if (h.Kind)
                p.centre(std::to_string(h.Kind), 82, 100, ry);
            p.right(slipAmount(h.Balance), 100, kR, ry);
        }
    }

    // (源泉・特別)控除対象配偶者, its 合計所得, 国民年金保険料等.
    {
        const double top = 58.5, bottom = 64;
        p.box(kL, top, kR, bottom);
        p.size(1.1);
        p.centre("（源泉・特別）", kL, 17, top + 1.0);
        p.centre("控除対象配偶者", kL, 17, top + 2.6);
        const double xs[] = {17, 60, 67, 103, 124};
        for (double gx : xs)
            p.line(gx, top, gx, bottom);
        p.label("（フリガナ）", 17, top, 30, 1.0);
        p.label("区分", 60, top, 67, 1.0);
        p.label("個人番号", 67, top, 80, 1.0);
        p.digitBoxes(67.6, top + 1.7, 102.7, bottom - 0.3, 12,
                     municipal && s.spouse ? s.spouse->MyNo : std::nullopt);
        amountCell(p, 103, top, 124, bottom, "配偶者の合計所得",
                   s.spouseIncome ? slipAmount(*s.spouseIncome) : std::string(), 1.1);
        amountCell(p, 124, top, kR, bottom, "国民年金保険料等の金額",
                   s.adjusted ? amountIf(s.nationalPension) : std::string(), 1.1);
        if (s.spouse) {
            p.size(1.1);
            c.Font.Narrow = true;
            p.text(s.spouse->Kana, 30, top + 0.3, 29);
            p.size(2.0);
            p.text(s.spouse->Name, 18, top + 2.6, 41);
            if (!s.spouse->kind.empty()) {
                p.size(1.6);
                p.centre(s.spouse->kind, 60, 67, top + 2.6);
            }
        }
    }

    // 旧長期損害保険料 基礎控除 所得金額調整控除 特定親族特別控除.
    {
        const double xs[] = {kL, 38.5, 74, 109.5, kR};
        amountCell(p, xs[0], 64, xs[1], 68.5, "旧長期損害保険料の金額",
                   s.adjusted ? amountIf(s.longTermOld) : std::string(), 1.1);
        amountCell(p, xs[1], 64, xs[2], 68.5, "基礎控除の額", optAmount(s.basicDeduction), 1.1);
        amountCell(p, xs[2], 64, xs[3], 68.5, "所得金額調整控除額", optAmount(s.incomeAdjustment), 1.1);
        amountCell(p, xs[3], 64, xs[4], 68.5, "特定親族特別控除の額", optAmount(s.specificRelative), 1.1);
    }

    // 控除対象扶養親族 and 16歳未満の扶養親族, four each.
    {
        const double top = 68.5, head = 70.3, bottom = 84;
        const double row = (bottom - head) / 4;
        const struct {
            const char *label;
            const std::vector<SlipPerson> *people;
            double x1, x2;
            const char *second; // a second column of the label, empty when none
        } halves[] = {{"控除対象扶養親族", &s.dependants, kL, 74, "又は特定親族"},
                      {"16歳未満の扶養親族", &s.youngDependants, 74, kR, ""}};
        for (const auto &h : halves) {
            p.box(h.x1, top, h.x2, bottom);
            if (*h.second) {
                p.vertical(h.label, h.x1, top, h.x1 + 2.5, bottom);
                p.vertical(h.second, h.x1 + 2.5, top, h.x1 + 5, bottom);
            } else {
                p.vertical(h.label, h.x1, top, h.x1 + 5, bottom);
            }
            p.line(h.x1 + 5, top, h.x1 + 5, bottom);
            const double nameEnd = h.x2 - 30, kindEnd = h.x2 - 25;
            p.label("（フリガナ）氏名", h.x1 + 7, top - 0.1, nameEnd, 1.1);
            p.label("区分", nameEnd, top - 0.1, kindEnd, 1.0);
            p.label("個人番号", kindEnd, top - 0.1, h.x2, 1.0);
            for (int i = 0; i < 4; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                const SlipPerson *person = k < h.people->size() ? &(*h.people)[k] : nullptr;
                personRow(p, h.x1 + 5, head + row * i, h.x2, head + row * (i + 1), i + 1, person,
                          municipal);
            }
        }
    }

    // The flags, 中途就・退職 and 受給者生年月日.
    {
        const double top = 84, sub = 86.2, val = 87.7, bottom = 90.5;
        p.box(kL, top, kR, bottom);
        struct Col {
            const char *head;
            const char *flag;
        };
        const Col flags[] = {{"未成年者", "未成年者"},   {"外国人", "外国人"},
                             {"死亡退職", "死亡退職"},   {"災害者", "災害者"},
                             {"乙欄", "乙欄"},           {"特別", "本人特別障害者"},
                             {"その他", "本人その他障害者"}, {"寡婦", "寡婦"},
                             {"ひとり親", "ひとり親"},   {"勤労学生", "勤労学生"}};
        const double w = 6.3;
        for (int i = 0; i < 10; ++i) {
            const double x1 = kL + w * i, x2 = x1 + w;
            p.line(x2, i == 5 ? sub : top, x2, bottom);
            const bool disabled = i == 5 || i == 6;
            p.size(1.05);
            p.centre(flags[i].head, x1, x2, disabled ? sub + 0.2 : top + 1.3);
            const bool on = std::find(s.flags.begin(), s.flags.end(), flags[i].flag) != s.flags.end();
            if (on) {
                p.size(2.0);
                p.centre("○", x1, x2, val + 0.4);
            }
        }
        p.size(1.05);
        p.centre("本人が障害者", kL + w * 5, kL + w * 7, top + 0.4);
        p.line(kL + w * 5, sub, kL + w * 7, sub);
        p.line(kL, val, kL + w * 5, val);
        p.line(kL + w * 7, val, kL + w * 10, val);
        p.line(kL + w * 5, val, kL + w * 7, val);

        const double jx[] = {kL + w * 10, 74, 80, 90, 96, 102};
        const char *jHead[] = {"就職", "退職", "年", "月", "日"};
        p.centre("中途就・退職", jx[0], jx[5], top + 0.4);
        p.line(jx[0], sub, jx[5], sub);
        p.line(jx[0], val, jx[5], val);
        for (int i = 0; i < 5; ++i) {
            p.line(jx[i + 1], sub, jx[i + 1], bottom);
            p.size(1.05);
            p.centre(jHead[i], jx[i], jx[i + 1], sub + 0.2);
        }
        const std::optional<Date> moved = s.left ? s.left : s.joined;
        if (moved) {
            const EraDate e = eraOf(*moved);
            p.size(2.0);
            p.centre("○", s.left ? jx[1] : jx[0], s.left ? jx[2] : jx[1], val + 0.4);
            p.size(1.8);
            p.centre(std::to_string(e.year), jx[2], jx[3], val + 0.5);
            p.centre(std::to_string(moved->month), jx[3], jx[4], val + 0.5);
            p.centre(std::to_string(moved->day), jx[4], jx[5], val + 0.5);
        }

        const double bx[] = {102, 113, 124, 134.5, kR};
        const char *bHead[] = {"元号", "年", "月", "日"};
        p.size(1.05);
        p.centre("受給者生年月日", bx[0], bx[4], top + 0.4);
        p.line(bx[0], sub, bx[4], sub);
        p.line(bx[0], val, bx[4], val);
        for (int i = 0; i < 4; ++i) {
            p.line(bx[i + 1], sub, bx[i + 1], bottom);
            p.size(1.05);
            p.centre(bHead[i], bx[i], bx[i + 1], sub + 0.2);
        }
        if (s.birth) {
            const EraDate e = eraOf(*s.birth);
            p.size(1.8);
            p.centre(e.era, bx[0], bx[1], val + 0.5);
            p.centre(std::to_string(e.year), bx[1], bx[2], val + 0.5);
            p.centre(std::to_string(s.birth->month), bx[2], bx[3], val + 0.5);
            p.centre(std::to_string(s.birth->day), bx[3], bx[4], val + 0.5);
        }
    }

    // 支払者 and 整理欄.
    {
        const double top = 90.5, r1 = 94, r2 = 97.5, bottom = 101;
        p.box(kL, top, kR, bottom);
        p.vertical("支払者", kL, top, 8, bottom);
        p.line(8, top, 8, bottom);
        p.line(8, r1, kR, r1);
        p.line(8, r2, kR, r2);
        p.line(30, top, 30, bottom);
        p.size(1.1);
        p.text("個人番号又は", 8.4, top + 0.3, 21);
        p.text("法人番号", 8.4, top + 1.8, 21);
        p.text("住所（居所）", 8.4, r1 + 0.3, 21);
        p.text("又は所在地", 8.4, r1 + 1.8, 21);
        p.text("氏名又は名称", 8.4, r2 + 1.1, 21);
        // The employee's copy carries no 個人番号又は法人番号 at all.
        p.digitBoxes(30.4, top + 0.4, 72, r1 - 0.4, 13, municipal ? payer.houNo : std::nullopt);
        p.line(96, top, 96, r1);
        p.label("（整理欄）", 72, top, 84, 1.1);
        p.label("①", 84, top, 96, 1.1);
        p.label("②", 96, top, kR, 1.1);
        p.line(84, top, 84, r1);
        p.line(72, top, 72, r1);
        {
            const Fitted f = fitText(c, payer.address.value_or(""), kR - 32, r2 - r1 - 0.4, 2.0, 0.9);
            const double y0 = r1 + (r2 - r1 - f.pitch() * static_cast<double>(f.lines.size())) / 2;
            for (std::size_t i = 0; i < f.lines.size(); ++i)
                p.text(f.lines[i], 31, y0 + f.pitch() * static_cast<double>(i) + 0.1, kR - 32);
        }
        p.size(2.0);
        p.line(110, r2, 110, bottom);
        p.text(payer.name, 31, r2 + 0.8, 110 - 32);
        p.size(1.1);
        p.text("（電話）", 110.4, r2 + 1.1, 8);
        p.size(1.9);
        p.text(payer.tel.value_or(""), 118, r2 + 0.8, kR - 118.5);
    }
    c.ShiftX = oldX;
    c.ShiftY = oldY;
    return rest;
}

SlipContinuation drawTaxSlipContinuation(Canvas &c, const TOption &opt, int year, const Slip &s,
                                         const SlipPayer &payer, SlipCopy copy,
                                         const SlipContinuation &what, double x, double y)
{
    const double oldX = c.ShiftX, oldY = c.ShiftY;
    c.ShiftX += x;
    c.ShiftY += y;
    c.Font.FaceName = opt.FontName;
    c.Font.clearFlags();
    Pen2 p{c};
    const bool municipal = copy == SlipCopy::Municipal;
    const EraDate ey = eraOf({year, 12, 31});
    p.size(3.0, true);
    p.centre(ey.era + std::to_string(ey.year) + "年分　" +
                 (municipal ? "給与支払報告書（個人別明細書）" : "給与所得の源泉徴収票") + "（続紙）",
             kL, kR, 1.4);
    c.setPen(Pen::Thick);
    c.PrnRect(kL, 5.5, kR, 101);
    p.box(kL, 5.5, kR, 10.5);
    p.size(1.3);
    p.text("支払を受ける者", kL + 1, 7.3, 20);
    p.size(2.4);
    p.text(s.Simei, kL + 22, 6.9, 70);
    p.size(1.3);
    p.text("支払者", 100, 7.3, 10);
    p.size(1.8);
    p.text(payer.name, 110, 7.1, kR - 111);

    SlipContinuation left;
    const std::size_t rowsPerColumn = 8;
    const double rowH = 3.6;
    const std::size_t numberRows =
        std::min<std::size_t>((what.numbers.size() + 1) / 2, rowsPerColumn);
    const double y0 = 10.5;
    // The numbers under the text, or right under the heading when there is no text.
    const double numbersTop = what.numbers.empty()    ? 101
                              : what.remarks.empty() ? y0
                                                     : 101 - 2.5 - rowH * numberRows - 0.8;
    if (!what.remarks.empty()) {
        p.box(kL, y0, kR, numbersTop);
        p.label("（摘要の続き）", kL, y0, 40, 1.3);
        const double width = kR - kL - 4, height = numbersTop - y0 - 2.6;
        p.size(2.0);
        c.Font.SizeMm = 2.0;
        const std::vector<std::string> lines = wrapWords(c, what.remarks, width);
        const double pitch = 2.0 * Fitted::kPitch;
        const std::size_t fit = static_cast<std::size_t>(std::floor(height / pitch + 1e-6));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i < fit)
                p.text(lines[i], kL + 2, y0 + 2.4 + pitch * static_cast<double>(i), width);
            else
                left.remarks += lines[i];
        }
    }
    if (!what.numbers.empty()) {
        p.box(kL, numbersTop, kR, std::min(101.0, numbersTop + 2.5 + rowH * numberRows + 0.8));
        p.label("5人目以降の控除対象扶養親族等の個人番号", kL, numbersTop, 80, 1.3);
        const double colW = (kR - kL) / 2;
        for (std::size_t i = 0; i < what.numbers.size(); ++i) {
            if (i >= rowsPerColumn * 2) {
                left.numbers.push_back(what.numbers[i]);
                continue;
            }
            const double cx = kL + colW * static_cast<double>(i / numberRows % 2);
            const double ry = numbersTop + 2.5 + rowH * static_cast<double>(i % numberRows);
            const auto &[n, person] = what.numbers[i];
            p.size(1.4);
            p.text("(" + std::to_string(n) + ") " + person.Name, cx + 1, ry + 0.9, 22);
            p.digitBoxes(cx + 24, ry + 0.3, cx + colW - 1.5, ry + rowH - 0.3, 12,
                         municipal ? person.MyNo : std::nullopt);
        }
    }
    c.ShiftX = oldX;
    c.ShiftY = oldY;
    return left;
}

void drawTaxSlipSheets(Canvas &c, const TOption &opt, int year, const std::vector<Slip> &slips,
                       const SlipPayer &payer, SlipCopy copy)
{
    std::size_t position = 0; // forms drawn so far: two to a sheet
    auto place = [&]() {
        if (position % 2 == 0)
            c.newPage();
        const double top = kTaxSlipTops[position % 2];
        cutMarks(c, kTaxSlipLeft, top);
        ++position;
        return top;
    };
    for (const Slip &s : slips) {
        SlipContinuation rest = drawTaxSlip(c, opt, year, s, payer, copy, kTaxSlipLeft, place());
        // The continuation forms follow the slip, as many as the text takes.
        while (!rest.empty()) {
            SlipContinuation next = drawTaxSlipContinuation(c, opt, year, s, payer, copy, rest,
                                                            kTaxSlipLeft, place());
            if (next.remarks.size() == rest.remarks.size() && next.numbers.size() == rest.numbers.size())
                break; // nothing more fits: cannot happen with a form this size
            rest = std::move(next);
        }
    }
}

namespace {

Canvas sheetCanvas(const TOption &opt)
{
    CanvasOptions co;
    co.PrAdjustH = static_cast<int>(opt.PrAdjustH * 10 + (opt.PrAdjustH < 0 ? -0.5 : 0.5));
    co.PrAdjustV = static_cast<int>(opt.PrAdjustV * 10 + (opt.PrAdjustV < 0 ? -0.5 : 0.5));
    co.NoBakCol = opt.NoBakCol;
    return Canvas(co, 210, 297);
}

const char *const kReasonTexts[] = {
    "総従業員数が2人以下（普B〜普Fの者を除く。）",
    "他の事業所で特別徴収（乙欄適用者等）",
    "給与が少なく税額が引けない",
    "給与の支払が不定期（毎月支給されていない）",
    "事業専従者（個人事業主のみ対象）",
    "退職者又は退職予定者（5月末日まで）",
};

std::string people(int n) { return std::to_string(n) + "人"; }

} // namespace

Document taxSlipDocument(const TOption &opt, int year, const std::vector<Slip> &slips,
                         const SlipPayer &payer, SlipCopy copy)
{
    Canvas c = sheetCanvas(opt);
    drawTaxSlipSheets(c, opt, year, slips, payer, copy);
    return c.take();
}

void drawSummarySheet(Canvas &c, const TOption &opt, int year, const SummarySheet &sheet,
                      const SlipPayer &payer)
{
    c.Font.FaceName = opt.FontName;
    c.Font.clearFlags();
    Pen2 p{c};
    const double L = 20, R = 190;
    const EraDate ey = eraOf({year, 12, 31});
    const EraDate next = eraOf({year + 1, 1, 1});
    p.size(5.5, true);
    p.centre("給与支払報告書（総括表）", L, R, 18);
    p.size(3.2);
    p.centre(ey.era + std::to_string(ey.year) + "年分", L, R, 26);

    auto row = [&](double y, double h, const std::string &label, const std::string &value) {
        p.box(L, y, R, y + h);
        c.PrnShade(L, y, 70, y + h);
        p.box(L, y, 70, y + h);
        p.size(3.0);
        p.text(label, L + 2, y + (h - 3.0) / 2, 70 - L - 4);
        p.size(3.4);
        p.text(value, 72, y + (h - 3.4) / 2, R - 74);
    };
    double y = 34;
    const double h = 8;
    const yearend::MunicipalityTotals &m = sheet.city;
    // 提出年月日: the date typed, on the 総括表 of a year before it (last year's date is not
    // carried onto this year's form); else left for the hand.
    std::string submitted;
    if (const auto d = payer.submitted ? yearend::parseIsoDate(*payer.submitted) : std::nullopt;
        d && d->year > year) {
        const EraDate e = eraOf(*d);
        submitted = e.era + std::to_string(e.year) + "年" + std::to_string(d->month) + "月" +
                    std::to_string(d->day) + "日";
    }
    const auto joined = [](std::initializer_list<std::pair<const char *, std::optional<std::string>>> parts) {
        std::string out;
        for (const auto &[label, value] : parts)
            if (value && !value->empty())
                out += (out.empty() ? "" : "　") + std::string(label) + *value;
        return out;
    };
    const struct {
        const char *label;
        std::string value;
    } rows[] = {
        {"提出先", (m.name.empty() ? std::string() : m.name + "長　あて") + "（市区町村コード " +
                       m.code + "）"},
        {"提出年月日", submitted},
        {"指定番号", m.designation ? *m.designation : std::string("未入力")},
        {"給与支払者の氏名又は名称", payer.name},
        {"代表者の職氏名", payer.owner.value_or("")},
        {"所在地", payer.address.value_or("")},
        {"電話", payer.tel.value_or("")},
        {"個人番号又は法人番号", payer.houNo.value_or("")},
        {"連絡者の氏名・所属課・電話",
         joined({{"", payer.contactName}, {"", payer.contactSection}, {"電話 ", payer.contactTel}})},
        {"事業種目", payer.business.value_or("")},
        {"会計事務所等の名称・電話", joined({{"", payer.accountant}, {"電話 ", payer.accountantTel}})},
        {"給与の支払期間", ey.era + std::to_string(ey.year) + "年1月から" + ey.era +
                               std::to_string(ey.year) + "年12月まで"},
        {"受給者総人員", people(sheet.total)},
        {"報告人員", people(m.reported) + "（うち退職者 " + people(sheet.leavers) + "）"},
        {"特別徴収対象者", people(m.special)},
        {"普通徴収対象者", people(m.ordinary)},
    };
    for (const auto &r : rows) {
        row(y, h, r.label, r.value);
        y += h;
    }
    y += 6;

    // The 普通徴収 reasons with their counts.
    p.size(3.2, true);
    p.text("普通徴収切替理由書（内訳）", L, y, R - L);
    y += 5.5;
    for (std::size_t i = 0; i < yearend::kOrdinaryCodes.size(); ++i) {
        const std::string code = yearend::kOrdinaryCodes[i];
        const auto it = m.reasons.find(code);
        const int n = it == m.reasons.end() ? 0 : it->second;
        p.box(L, y, R, y + 8);
        p.box(L, y, 38, y + 8);
        p.box(160, y, R, y + 8);
        p.size(3.2);
        p.centre(code, L, 38, y + 2.4);
        p.text(kReasonTexts[i], 40, y + 2.4, 118);
        p.right(people(n), 160, R - 2, y + 2.4);
        y += 8;
    }
    p.box(L, y, R, y + 8);
    p.box(160, y, R, y + 8);
    p.size(3.2);
    p.text("合計", 40, y + 2.4, 100);
    p.right(people(m.ordinary), 160, R - 2, y + 2.4);
    y += 14;

    // Due on 31 January of the next year, a Saturday or Sunday moving it to the Monday.
    {
        using namespace std::chrono;
        sys_days due{std::chrono::year{year + 1} / January / 31};
        const unsigned wd = weekday{due}.c_encoding();
        if (wd == 6 || wd == 0)
            due += days{wd == 6 ? 2 : 1};
        const year_month_day ymd{due};
        p.size(2.8);
        p.text("提出期限 " + next.era + std::to_string(next.year) + "年" +
                   std::to_string(static_cast<unsigned>(ymd.month())) + "月" +
                   std::to_string(static_cast<unsigned>(ymd.day())) + "日",
               L, y, R - L);
    }
    y += 5;
    for (const std::string &w : sheet.warnings) {
        p.size(3.0, true);
        for (const std::string &line : wrap(c, "※ " + w, R - L)) {
            p.text(line, L, y, R - L);
            y += 4.5;
        }
    }
}

Document municipalDocument(const TOption &opt, int year,
                           const std::vector<std::vector<Slip>> &slipsByCity,
                           const std::vector<SummarySheet> &sheets, const SlipPayer &payer)
{
    Canvas c = sheetCanvas(opt);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i < slipsByCity.size())
            drawTaxSlipSheets(c, opt, year, slipsByCity[i], payer, SlipCopy::Municipal);
        c.newPage();
        drawSummarySheet(c, opt, year, sheets[i], payer);
    }
    return c.take();
}

void drawTotalsSheet(Canvas &c, const TOption &opt, int year, const TotalsSheet &t,
                     const SlipPayer &payer)
{
    c.Font.FaceName = opt.FontName;
    c.Font.clearFlags();
    Pen2 p{c};
    const double L = 15, R = 195;
    p.size(4.5, true);
    p.centre(yearTitle(year) + "　給与所得の源泉徴収票合計表の記入額", L, R, 16);
    p.size(3.0);
    p.text("提出者: " + payer.name + (payer.houNo ? "（法人番号 " + *payer.houNo + "）" : ""), L,
           26, R - L);
    p.text("所在地: " + payer.address.value_or("") + "　電話: " + payer.tel.value_or(""), L, 31,
           R - L);

    // Ⓐ.
    double y = 40;
    const double xs[] = {L, 80, 105, 150, R};
    const char *heads[] = {"区分", "人員", "支払金額", "源泉徴収税額"};
    c.PrnShade(L, y, R, y + 8);
    for (int i = 0; i < 4; ++i) {
        p.box(xs[i], y, xs[i + 1], y + 8);
        p.size(3.0);
        p.centre(heads[i], xs[i], xs[i + 1], y + 2.5);
    }
    y += 8;
    for (int i = 0; i < 4; ++i)
        p.box(xs[i], y, xs[i + 1], y + 14);
    p.size(3.0);
    p.text("（Ａ）俸給、給与、賞与等の総額", L + 2, y + 2, xs[1] - L - 4);
    p.size(3.6);
    p.right(people(t.totals.people), xs[1], xs[2] - 1, y + 2);
    p.right(slipAmount(t.totals.payment) + "円", xs[2], xs[3] - 1, y + 2);
    p.right(slipAmount(t.totals.tax) + "円", xs[3], xs[4] - 1, y + 2);
    p.line(L, y + 7, xs[2], y + 7);
    p.size(2.6);
    p.text("左のうち、源泉徴収税額のない者", L + 2, y + 9.2, xs[1] - L - 4);
    p.size(3.6);
    p.right(people(t.totals.peopleWithoutTax), xs[1], xs[2] - 1, y + 8.8);
    y += 20;
    p.size(2.6);
    for (const std::string &note : t.notes)
        for (const std::string &line : wrap(c, "※ " + note, R - L)) {
            p.text(line, L, y, R - L);
            y += 4.2;
        }
    y += 4;

    // Each municipality's 総括表 counts.
    p.size(3.2, true);
    p.text("給与支払報告書（総括表）の人員", L, y, R - L);
    y += 5.5;
    const double mx[] = {L, 33, 70, 98, 116, 134, 152, R};
    const char *mh[] = {"市区町村コード", "市区町村", "指定番号", "報告人員", "特別徴収", "普通徴収",
                        "普通徴収の内訳"};
    c.PrnShade(L, y, R, y + 7);
    for (int i = 0; i < 7; ++i) {
        p.box(mx[i], y, mx[i + 1], y + 7);
        p.size(2.6);
        p.centre(mh[i], mx[i], mx[i + 1], y + 2.2);
    }
    y += 7;
    for (const yearend::MunicipalityTotals &m : t.totals.municipalities) {
        if (y > 270) {
            c.newPage();
            y = 20;
        }
        for (int i = 0; i < 7; ++i)
            p.box(mx[i], y, mx[i + 1], y + 7);
        p.size(2.8);
        p.centre(m.code, mx[0], mx[1], y + 2.1);
        p.text(m.name, mx[1] + 1, y + 2.1, mx[2] - mx[1] - 2);
        p.text(m.designation.value_or("未入力"), mx[2] + 1, y + 2.1, mx[3] - mx[2] - 2);
        p.right(people(m.reported), mx[3], mx[4], y + 2.1);
        p.right(people(m.special), mx[4], mx[5], y + 2.1);
        p.right(people(m.ordinary), mx[5], mx[6], y + 2.1);
        std::string reasons;
        for (const auto &[code, n] : m.reasons)
            reasons += (reasons.empty() ? "" : " ") + code + " " + std::to_string(n);
        p.text(reasons, mx[6] + 1, y + 2.1, mx[7] - mx[6] - 2);
        y += 7;
    }
    y += 5;
    for (const std::string &w : t.totals.warnings) {
        if (y > 280) {
            c.newPage();
            y = 20;
        }
        p.size(2.8, true);
        for (const std::string &line : wrap(c, "※ " + w, R - L)) {
            p.text(line, L, y, R - L);
            y += 4.2;
        }
    }
}

Document taxTotalsDocument(const TOption &opt, int year, const TotalsSheet &t,
                           const SlipPayer &payer)
{
    Canvas c = sheetCanvas(opt);
    c.newPage();
    drawTotalsSheet(c, opt, year, t, payer);
    return c.take();
}

} // namespace orv::reports
