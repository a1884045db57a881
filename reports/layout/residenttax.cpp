/*
 * Prints the resident tax by municipality list. Each sheet has the list header, a grid of
 * alternately shaded 5 mm rows, and up to 100 entry indexes split into two columns of 50. An
 * entry's column comes from its index in list.entries, not from its order among the shown entries.
 * Lines are packed from the top of each column, so hidden entries leave no blank row. The total
 * line takes the index after the last shown entry.
 */
#include "reports/layout/residenttax.h"

#include "core/util/numtext.h"

#include <array>
#include <cstdio>
#include <vector>

namespace orv::reports
{
namespace
{

constexpr double kLeft = 18, kRight = 195, kTop = 24, kBottom = 279;
constexpr double kRowPitch = 5;
constexpr double kTextDrop = 0.7;
constexpr int kRowsPerColumn = 50;
constexpr int kEntriesPerSheet = 2 * kRowsPerColumn;
constexpr double kColumnX[2] = {25, 120};
constexpr int kNameBytes = 20; // Chouson's field
constexpr const char *kHeading = "納税市町村名称      対象者数     金  額";

double rowTop(int row)
{
    return kTop + kRowPitch * row;
}

void grid(Canvas &c)
{
    c.setPen(Pen::Thick);
    // Shades rows 0, 2, … 50, which covers the heading and every other entry row, down to kBottom
    // = rowTop(51).
    for (int row = 0; row <= 51; row += 2)
        c.PrnShade(kLeft, rowTop(row), kRight, rowTop(row + 1));
    c.PrnRect(kLeft, kTop, kRight, kBottom);
    c.PrnLine(kLeft, rowTop(1), kRight, rowTop(1));
    c.PrnLine(kLeft, kBottom, kRight, kBottom);
}

} // namespace

namespace
{

// The index the total line takes: the one after the last entry shown.
int totalIndex(const ResidentTaxList &list)
{
    const std::vector<int> shown = list.shown();
    return shown.empty() ? 0 : shown.back() + 1;
}

} // namespace

// Example: a last shown entry at index 99 puts the total at index 100, so a second sheet holds
// only the total, in its left column.
int residentTaxPageCount(const ResidentTaxList &list)
{
    return totalIndex(list) / kEntriesPerSheet + 1;
}

std::string residentTaxLine(const ResidentTaxEntry &e)
{
    int units = 0; // Shift-JIS bytes of the name
    for (const TextUnit &u : textUnits(e.name))
        units += u.units;
    // Names of 20 bytes or more get no padding and are not cut, so they push the rest of the line
    // right.
    const std::string name = e.name + std::string(units < kNameBytes ? kNameBytes - units : 0, ' ');
    char rest[64];
    std::snprintf(rest, sizeof rest, " (%2d名)  %s円", e.heads,
                  FmtKingaku(10, static_cast<double>(e.amount)).c_str());
    return name + rest;
}

void drawResidentTaxPage(Canvas &c, const TOption &opt, const ListHeading &h,
                         const ResidentTaxList &list, int page)
{
    drawListHeader(c, opt, "納税市町村別住民税", h, page, residentTaxPageCount(list));
    grid(c);
    c.PrnFontSize(10);

    const int first = (page - 1) * kEntriesPerSheet;
    const ResidentTaxEntry total = list.total();
    std::array<std::vector<const ResidentTaxEntry *>, 2> columns; // the lines of each column
    auto place = [&](int index, const ResidentTaxEntry *e) {
        // Example with shown {0, 2, 60}: the left column prints entries 0 and 2 in rows 1 and 2,
        // and the right column prints entry 60 and then the total (index 61).
        if (index >= first && index < first + kEntriesPerSheet)
            columns[index - first < kRowsPerColumn ? 0 : 1].push_back(e);
    };
    for (int index : list.shown())
        place(index, &list.entries[static_cast<std::size_t>(index)]);
    place(totalIndex(list), &total);
    for (std::size_t col = 0; col < 2; ++col) {
        // The right column's heading is left off when nothing falls in it; the left column's
        // heading always prints.
        if (col == 1 && columns[col].empty())
            break;
        c.PrnText(kHeading, kColumnX[col], rowTop(0) + kTextDrop);
        for (std::size_t row = 0; row < columns[col].size(); ++row)
            c.PrnText(residentTaxLine(*columns[col][row]), kColumnX[col],
                      rowTop(1 + static_cast<int>(row)) + kTextDrop);
    }
}

Document residentTaxDocument(const TOption &opt, const ListHeading &h, const ResidentTaxList &list)
{
    Canvas c = portraitListCanvas(opt);
    for (int p = 1; p <= residentTaxPageCount(list); ++p) {
        c.newPage();
        drawResidentTaxPage(c, opt, h, list, p);
    }
    return c.take();
}

} // namespace orv::reports
