#include "reports/layout/withholdingpay.h"

#include "core/util/numtext.h"
#include "reports/draw/canvas.h"

namespace orv::reports
{
namespace
{

constexpr double kLeft = 15, kRight = 197, kTop = 36, kPitch = 7, kDrop = 1.8;
constexpr double kLabelX = 18, kPeopleRight = 110, kPaidRight = 155, kTaxRight = 194;

void rightText(Canvas &c, const std::string &t, double right, double y)
{
    c.PrnText(t, right - c.textWidth(t), y);
}

std::string yen(std::int64_t v)
{
    return FmtKingaku(13, static_cast<double>(v)) + "円";
}

} // namespace

Document withholdingPayDocument(const TOption &opt, const ListHeading &h, const WithholdingPay &w)
{
    Canvas c = portraitListCanvas(opt);
    c.newPage();
    drawListHeader(c, opt, kWithholdingPayTitle, h, 1, 1);
    c.PrnFontSize(10);
    const std::string months =
        w.fromMonth == w.toMonth
            ? std::to_string(w.year) + "年" + std::to_string(w.fromMonth) + "月支払分"
            : std::to_string(w.year) + "年" + std::to_string(w.fromMonth) + "月〜" +
                  std::to_string(w.toMonth) + "月支払分（納期の特例）";
    c.PrnText(months, kLeft, kTop - 8);
    c.setPen(Pen::Thick);
    c.PrnShade(kLeft, kTop, kRight, kTop + kPitch);
    c.PrnText("区分", kLabelX, kTop + kDrop);
    rightText(c, "人員", kPeopleRight, kTop + kDrop);
    rightText(c, "支給額", kPaidRight, kTop + kDrop);
    rightText(c, "税額", kTaxRight, kTop + kDrop);
    double y = kTop + kPitch;
    for (const WithholdingPayRow &r : w.rows) {
        c.PrnText(r.label, kLabelX, y + kDrop);
        rightText(c, std::to_string(r.people) + "人", kPeopleRight, y + kDrop);
        const bool yearEnd = r.key == "Shortfall" || r.key == "Excess";
        if (!yearEnd)
            rightText(c, yen(r.paid), kPaidRight, y + kDrop);
        rightText(c, yen(r.tax), kTaxRight, y + kDrop);
        c.PrnLine(kLeft, y, kRight, y);
        y += kPitch;
    }
    c.PrnShade(kLeft, y, kRight, y + kPitch);
    c.PrnLine(kLeft, y, kRight, y);
    c.PrnText("納付税額", kLabelX, y + kDrop);
    rightText(c, yen(w.total), kTaxRight, y + kDrop);
    y += kPitch;
    c.PrnRect(kLeft, kTop, kRight, y);
    c.PrnFontSize(9);
    y += 4;
    for (const std::string &warning : w.warnings) {
        c.PrnTextFitted(warning, kLeft, y, kRight - kLeft);
        y += 5;
    }
    return c.take();
}

} // namespace orv::reports
