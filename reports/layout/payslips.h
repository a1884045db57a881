#pragma once

// The pay slip pages: one slip in the upper half of an A4 portrait sheet and, on the two-slip
// forms, another in the lower half. Positions in millimetres within a slip; the lower slip is
// the upper one moved down 148.5 mm.

#include "reports/draw/canvas.h"
#include "reports/model/payslip.h"

#include <array>
#include <string_view>
#include <vector>

namespace orv::reports {

// The memo's room: a line starts 115 mm from the slip's left edge and ends at least 1 mm before
// the memo box's right rule (178 mm), clear of the receipt-stamp box.
inline constexpr double kMemoLeftMm = 115;
inline constexpr double kMemoWidthMm = 62;
// Whether a memo line fits that room at the memo's full size (10 pt: 17 full-width or 34
// half-width characters); a wider line is printed smaller to fit it.
bool memoLineFits(std::string_view utf8);

// Draws one slip at the canvas's present shift: the ruled form (FormType 0 and 1) and the data.
void drawPaySlip(Canvas &canvas, const TOption &opt, const SlipData &slip);

// The sheets of a slip job, each {upper slot, lower slot or 0}, as a document: each sheet
// starts a page, the upper slip with ShiftY -0.5 mm, the lower with 148.0 mm.
Document paySlipDocument(const SlipSource &src, const std::vector<std::array<int, 2>> &sheets);

} // namespace orv::reports
