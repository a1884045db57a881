/*
 * Draws retirement income withholding slips, two to an A4 sheet, each slot getting cut marks and
 * then the ruled form with its data. drawSlip works in millimetres from the slip's own top-left:
 * it adds the slot to the canvas's shift and restores the shift at the end. The chosen copy
 * decides the subtitle and whether the employee's and payer's numbers fill their digit boxes. On
 * the employee's copy those boxes are drawn empty.
 */
#include "reports/layout/retirementslip.h"

#include "core/util/dates.h"
#include "reports/draw/canvas.h"
#include "reports/layout/slipform.h"

#include <algorithm>

namespace orv::reports
{
namespace
{

using namespace slipform;
using retirement::Slip;

// An amount at the bottom-right of its box; nothing for zero.
void amount(Pen2 &p, std::int64_t v, double x1, double x2, double y2)
{
    p.size(2.2);
    // The value ends 0.6 mm inside x2, with its text 2.6 mm above the box bottom; a zero leaves
    // the box blank.
    p.right(v ? slipAmount(v) : std::string(), x1 + 2, x2, y2 - 2.6);
}

std::string eraDate(const std::optional<Date> &d)
{
    if (!d)
        return {};
    const EraYear e = eraOfDate(*d);
    return eraName(e.eraCode) + std::to_string(e.eraYear) + "年" + std::to_string(d->month) + "月" +
           std::to_string(d->day) + "日";
}

void drawSlip(Canvas &c, const Slip &s, const SlipPayer &payer, RetirementCopy copy, double x,
              double y)
{
    // The shift is saved so that the next slot, added by the caller, starts again from the page's
    // origin.
    const double oldX = c.ShiftX, oldY = c.ShiftY;
    c.ShiftX += x;
    c.ShiftY += y;
    Pen2 p{c};
    const bool withNumber = copy != RetirementCopy::Employee;

    // The title uses the era in force on 31 December of the slip's year.
    const EraYear ey = eraOfDate({s.Year, 12, 31});
    p.size(3.0, true);
    p.centre(eraName(ey.eraCode) + std::to_string(ey.eraYear) +
                 "年分　退職所得の源泉徴収票・特別徴収票",
             kL, kR, 1.4);
    p.size(1.6);
    p.right(std::string("（") + retirementCopyName(copy) + "）", 112, kR, 2.2);
    c.setPen(Pen::Thick);
    c.PrnRect(kL, 5.5, kR, 101);

    // 支払を受ける者.
    p.box(kL, 5.5, kR, 24);
    p.vertical("支払を受ける者", kL, 5.5, 8, 24);
    p.line(8, 5.5, 8, 24);
    p.label("個人番号", 8, 5.5, 24);
    p.digitBoxes(24, 5.9, 78, 9.6, 12, withNumber ? s.MyNo : std::nullopt);
    p.line(8, 10, kR, 10);
    p.label("住所又は居所", 8, 10, 30);
    p.size(2.1);
    {
        // At most two address lines are printed, at a 2.9 mm pitch; any further lines are dropped.
        const auto lines = wrap(c, s.Address.value_or(""), kR - 10);
        for (std::size_t i = 0; i < lines.size() && i < 2; ++i)
            p.text(lines[i], 9, 12.4 + 2.9 * static_cast<double>(i), kR - 10);
    }
    p.line(8, 18.5, kR, 18.5);
    p.label("氏名", 8, 18.5, 20);
    p.size(1.2);
    p.text(s.Kana.value_or(""), 20, 18.8, 58);
    p.size(2.4);
    p.text(s.Name, 20, 20.9, 58);
    p.line(80, 18.5, 80, 24);
    p.label("役職", 80, 18.5, 92);
    p.size(2.0);
    p.text(s.Post.value_or(""), 92, 20.8, kR - 93);

    // The rows of the three routes.
    const double colArea = 58, colPay = 80, colTax = 102, colMuni = 123.5;
    const double top = 24, head = 30;
    p.box(kL, top, kR, 60);
    p.line(kL, head, kR, head);
    p.label("区分", kL, top, colArea);
    p.line(colArea, top, colArea, 60);
    p.line(colPay, top, colPay, 60);
    p.line(colTax, top, colTax, 60);
    // This rule starts at 27 mm, below the shared 特別徴収税額 heading, so it splits only the 市町村民税 and
    // 道府県民税 columns.
    p.line(colMuni, 27, colMuni, 60);
    p.label("支払金額", colArea, top, colPay);
    p.label("源泉徴収税額", colPay, top, colTax);
    p.size(0.95);
    p.text("（" + s.TaxLabel + "）", colPay + 0.4, 26.4, colTax - colPay - 0.8);
    p.label("特別徴収税額", colTax, top, kR);
    p.line(colTax, 27, kR, 27);
    p.label("市町村民税", colTax, 27, colMuni);
    p.label("道府県民税", colMuni, 27, kR);
    // The three rows span 30–40, 40–50 and 50–60 mm, and s.rows must hold at least three rows. Up
    // to six caption lines at a 1.5 mm pitch fit the 10 mm row.
    for (int i = 0; i < 3; ++i) {
        const double y1 = head + 10 * i, y2 = y1 + 10;
        if (i > 0)
            p.line(kL, y1, kR, y1);
        p.size(1.15);
        const auto lines = wrap(c, retirement::slipRowCaption(i), colArea - kL - 1);
        for (std::size_t k = 0; k < lines.size() && k < 6; ++k)
            p.text(lines[k], kL + 0.5, y1 + 0.4 + 1.5 * static_cast<double>(k), colArea - kL - 1);
        const retirement::SlipRow &r = s.rows[static_cast<std::size_t>(i)];
        for (double xx : {colPay, colTax, colMuni, kR})
            p.label("円", xx - 3, y1, xx, 1.1);
        amount(p, r.Payment, colArea, colPay, y2);
        amount(p, r.IncomeTax, colPay, colTax, y2);
        amount(p, r.MunicipalTax, colTax, colMuni, y2);
        amount(p, r.PrefecturalTax, colMuni, kR, y2);
    }

    // 退職所得控除額, 勤続年数, 就職年月日, 退職年月日.
    p.box(kL, 60, kR, 68);
    p.label("退職所得控除額", kL, 60, 40);
    p.label("万円", 37, 60, 40, 1.1);
    p.size(2.2);
    // The form shows the deduction in 万円.
    p.right(s.Deduction ? std::to_string(s.Deduction / 10000) : std::string(), kL + 2, 37, 64.6);
    p.line(40, 60, 40, 68);
    p.label("勤続年数", 40, 60, 60);
    p.label("年", 57, 60, 60, 1.1);
    p.size(2.2);
    p.right(s.Years ? std::to_string(s.Years) : std::string(), 42, 57, 64.6);
    p.line(60, 60, 60, 68);
    p.label("就職年月日", 60, 60, 102);
    p.size(2.0);
    p.text(eraDate(s.Hired), 62, 64.2, 38);
    p.line(102, 60, 102, 68);
    p.label("退職年月日", 102, 60, kR);
    p.size(2.0);
    p.text(eraDate(s.Retired), 104, 64.2, 40);

    // 摘要.
    p.box(kL, 68, kR, 78);
    p.label("（摘要）", kL, 68, 20);
    p.size(1.7);
    {
        const auto lines = wrap(c, s.Note, kR - kL - 2);
        for (std::size_t i = 0; i < lines.size() && i < 4; ++i)
            p.text(lines[i], kL + 1, 70.2 + 2.0 * static_cast<double>(i), kR - kL - 2);
    }

    // 支払者.
    p.box(kL, 78, kR, 101);
    p.vertical("支払者", kL, 78, 8, 101);
    p.line(8, 78, 8, 101);
    p.label("個人番号又は法人番号", 8, 78, 40);
    // Like the employee's 個人番号, the payer's number is left off the employee's copy.
    p.digitBoxes(40, 78.4, 94, 82.4, 13, withNumber ? payer.houNo : std::nullopt);
    p.line(8, 83, kR, 83);
    p.label("住所（居所）又は所在地", 8, 83, 50);
    p.size(2.0);
    p.text(payer.address.value_or(""), 9, 86, kR - 10);
    p.line(8, 91, kR, 91);
    p.label("氏名又は名称", 8, 91, 40);
    p.size(2.3);
    p.text(payer.name, 9, 94.5, 90);
    p.line(100, 91, 100, 101);
    p.label("（電話）", 100, 91, 114);
    p.size(1.9);
    p.text(payer.tel.value_or(""), 101, 95, kR - 102);

    c.ShiftX = oldX;
    c.ShiftY = oldY;
}

} // namespace

const char *retirementCopyName(RetirementCopy copy)
{
    switch (copy) {
    case RetirementCopy::TaxOffice:
        return "税務署提出用";
    case RetirementCopy::Municipal:
        return "市町村提出用";
    default:
        // Any copy other than the two submitted ones, the employee's included, is named 受給者交付用.
        return "受給者交付用";
    }
}

Document retirementSlipDocument(const std::string &fontName, const std::vector<Slip> &slips,
                                const SlipPayer &payer, RetirementCopy copy)
{
    Canvas c(CanvasOptions{});
    c.Font.FaceName = fontName;
    // Even indexes start a sheet and take the upper slot, and odd ones take the lower. An odd
    // count leaves the last sheet's lower half empty, and an empty list adds no pages.
    for (std::size_t i = 0; i < slips.size(); ++i) {
        if (i % 2 == 0)
            c.newPage();
        const double top = kTaxSlipTops[i % 2];
        cutMarks(c, kTaxSlipLeft, top);
        drawSlip(c, slips[i], payer, copy, kTaxSlipLeft, top);
    }
    return c.take();
}

} // namespace orv::reports
