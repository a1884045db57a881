#pragma once

// A report as drawing operations in millimetres from the top-left corner of the physical sheet,
// X to the right and Y downwards. Layouts produce it through a Canvas; renderers replay it. The
// print position adjustment and the per-slip shifts are already applied; the device transform
// (unprintable margin, dots per millimetre) is the renderer's, through DeviceScale.

#include <string>
#include <vector>

namespace orv::reports {

// The font a text is drawn in: the face name as the settings hold it ("ＭＳ 明朝"; the renderer
// maps it to an installed face), the character cell height in millimetres and the styles.
struct FontSpec {
    std::string face;
    double sizeMm = 0;
    bool bold = false;
    bool italic = false;
    bool narrow = false; // condensed: character width 3/7 of the height
    bool operator==(const FontSpec &) const = default;
};

enum class Pen {
    Thin,      // rules, about 0.14 mm
    Thick,     // frame outlines, about 0.35 mm
    Underline, // 1.2 times the thin pen
};

enum class OpKind { Text, Line, Rect, Shade };

struct Op {
    OpKind kind = OpKind::Line;
    // Text: the top-left corner of the first character's cell; the others: the two corners or
    // the two ends.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Pen pen = Pen::Thin;  // Line, Rect
    std::string text;     // Text, UTF-8
    FontSpec font;        // Text
    double pitchMm = 0;   // Text: the advance of one half-width unit (a full-width char is two)
};

struct Page {
    std::vector<Op> ops;
};

struct Document {
    double paperWidthMm = 210;  // the sheet as it is printed (landscape: 297)
    double paperHeightMm = 297;
    std::vector<Page> pages;
    // The file's properties where the surface has them (a PDF): the report and its run
    // (「給与明細書 令和8年 4月分給与」) and the company; UTF-8, empty when not known.
    std::string title;
    std::string author;
};

// The shading colour of label areas, RGB(187, 221, 255).
inline constexpr int kShadeRed = 187, kShadeGreen = 221, kShadeBlue = 255;

// One character of a text and the half-width units it advances (2 for a character that is
// double-byte in Shift-JIS, else 1).
struct TextUnit {
    std::string utf8;
    int units = 1;
};
std::vector<TextUnit> textUnits(std::string_view utf8);

// A stable text dump, one operation per line, millimetres with two decimals, for tests:
//   page 1
//   text 35.00 13.50 "令和8年 4月分給与" face=ＭＳ 明朝 size=4.29 pitch=2.14 [bold] [italic] [narrow]
//   line 17.50 52.00 55.00 52.00 thin
//   rect 17.50 46.50 55.00 123.50 thick
//   shade 17.50 46.50 55.00 52.00
std::string dump(const Document &doc);

} // namespace orv::reports
