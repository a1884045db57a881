#include "reports/layout/labourinsurance.h"

#include "core/util/numtext.h"
#include "core/util/sjis.h"

#include <algorithm>

namespace orv::reports {
namespace {

using namespace orv::labour;

constexpr double kLeft = 15, kRight = 195, kTop = 26;
constexpr double kRow = 5;
constexpr double kDrop = 0.9;

std::string yen(std::int64_t v) { return trim(FmtKingaku(1, static_cast<double>(v))); }

void rightText(Canvas &c, const std::string &s, double right, double y)
{
    c.PrnText(s, right - 1 - c.textWidth(s), y + kDrop);
}

// 集計表: 月, then 常用 役員 臨時 労災計 被保険者 役員 雇用計.
const double kX[] = {kLeft, 37, 60.5, 84, 107.5, 131, 154.5, 178, kRight};
const char *const kHead[] = {"常用労働者", "役員で労働者扱い", "臨時労働者", "労災 合計",
                             "被保険者", "役員で労働者扱い", "雇用 合計"};

void headRows(Canvas &c, double y)
{
    c.setPen(Pen::Thin);
    c.PrnShade(kLeft, y, kRight, y + 2 * kRow);
    c.PrnRect(kLeft, y, kRight, y + 2 * kRow);
    c.PrnTextFitted("月", kX[0] + 1, y + kRow / 2 + kDrop, kX[1] - kX[0] - 2);
    c.PrnTextFitted("労災保険（すべての労働者）", kX[1] + 1, y + kDrop, kX[5] - kX[1] - 2);
    c.PrnTextFitted("雇用保険（被保険者）", kX[5] + 1, y + kDrop, kRight - kX[5] - 2);
    c.PrnLine(kX[1], y + kRow, kRight, y + kRow);
    for (int i = 1; i < 8; ++i) {
        c.PrnLine(kX[i], i == 1 || i == 5 ? y : y + kRow, kX[i], y + 2 * kRow);
        c.PrnTextFitted(kHead[i - 1], kX[i] + 1, y + kRow + kDrop, kX[i + 1] - kX[i] - 2);
    }
}

// One row: the amounts, and under them the people paid (salary rows).
double amountRow(Canvas &c, double y, const std::string &label, const Amounts &a, const Heads *h,
                 bool thick)
{
    const double height = h ? 2 * kRow : kRow;
    c.setPen(thick ? Pen::Thick : Pen::Thin);
    c.PrnRect(kLeft, y, kRight, y + height);
    c.setPen(Pen::Thin);
    for (int i = 1; i < 8; ++i)
        c.PrnLine(kX[i], y, kX[i], y + height);
    c.PrnTextFitted(label, kX[0] + 1, y + kDrop, kX[1] - kX[0] - 2);
    const std::int64_t v[] = {a[RosaiRegular], a[RosaiOfficer], a[RosaiCasual],
                              a[RosaiRegular] + a[RosaiOfficer] + a[RosaiCasual],
                              a[KoyouInsured], a[KoyouOfficer], a[KoyouInsured] + a[KoyouOfficer]};
    for (int i = 0; i < 7; ++i)
        rightText(c, yen(v[i]), kX[i + 2], y);
    if (h) {
        c.PrnFontSize(7);
        const int n[] = {h->at(RosaiRegular), h->at(RosaiOfficer), h->at(RosaiCasual),
                         h->at(RosaiRegular) + h->at(RosaiOfficer) + h->at(RosaiCasual),
                         h->at(KoyouInsured), h->at(KoyouOfficer), h->at(KoyouInsured) + h->at(KoyouOfficer)};
        for (int i = 0; i < 7; ++i)
            rightText(c, std::to_string(n[i]) + "人", kX[i + 2], y + kRow);
        c.PrnFontSize(9);
    }
    return y + height;
}

double notes(Canvas &c, double y, const std::vector<std::string> &lines)
{
    c.PrnFontSize(8);
    for (const std::string &n : lines) {
        c.PrnTextFitted("・" + n, kLeft, y + kDrop, kRight - kLeft);
        y += 4.2;
    }
    c.PrnFontSize(9);
    return y;
}

void drawSummary(Canvas &c, const TOption &opt, const ListHeading &h, const LabourReport &r)
{
    drawListHeader(c, opt, "労働保険 賃金集計表", h, 1, 2);
    c.PrnFontSize(9);
    const Summary &s = r.summary;
    c.PrnText(fiscalText(r.fiscal) + "（" + std::to_string(r.fiscal) + "年4月〜" + std::to_string(r.fiscal + 1) +
                  "年3月）　労働保険番号 " + (r.number.empty() ? "未設定" : r.number),
              kLeft, 21.5);
    double y = kTop;
    headRows(c, y);
    y += 2 * kRow;
    for (const SummaryRow &row : s.rows)
        y = amountRow(c, y, row.label + (row.saved ? "" : " 未保存"), row.wages, row.bonus ? nullptr : &row.heads,
                      false);
    y = amountRow(c, y, "合計", s.totals, nullptr, true);
    c.setPen(Pen::Thin);
    c.PrnRect(kLeft, y, kRight, y + kRow);
    c.PrnTextFitted("算定基礎額（千円未満切捨て）", kLeft + 1, y + kDrop, kX[4] - kLeft - 2);
    c.PrnLine(kX[4], y, kX[4], y + kRow);
    c.PrnLine(kX[5], y, kX[5], y + kRow);
    c.PrnLine(kX[7], y, kX[7], y + kRow);
    rightText(c, yen(s.rosaiBase), kX[5], y);
    rightText(c, yen(s.koyouBase), kX[8], y);
    y += kRow + 2;
    c.PrnText("常時使用労働者数 " + std::to_string(s.averageWorkers) + "人　雇用保険被保険者数 " +
                  std::to_string(s.averageInsured) + "人（各月の人数の合計÷12、小数点以下切捨て）",
              kLeft, y + kDrop);
    y += kRow + 1;
    std::vector<std::string> n = s.warnings;
    n.insert(n.end(), s.notes.begin(), s.notes.end());
    notes(c, y, n);
}

void drawReturn(Canvas &c, const TOption &opt, const ListHeading &h, const LabourReport &r)
{
    drawListHeader(c, opt, "労働保険 申告書の記入額", h, 2, 2);
    c.PrnFontSize(9);
    double y = kTop;
    const std::pair<const char *, std::string> ids[] = {
        {"労働保険番号", r.number.empty() ? "未設定" : r.number},
        {"事業の種類", r.business.empty() ? "未設定" : r.business},
        {"雇用保険", r.kind}};
    for (const auto &[k, v] : ids) {
        c.PrnShade(kLeft, y, 50, y + kRow);
        c.PrnRect(kLeft, y, kRight, y + kRow);
        c.PrnLine(50, y, 50, y + kRow);
        c.PrnText(k, kLeft + 1, y + kDrop);
        c.PrnTextFitted(v, 51, y + kDrop, kRight - 52);
        y += kRow;
    }
    y += 3;
    if (!r.ret) {
        c.PrnText("申告書の金額は計算できません: " + r.returnError, kLeft, y + kDrop);
        return;
    }
    const double x[] = {kLeft, 100, 135, 160, kRight};
    c.PrnShade(kLeft, y, kRight, y + kRow);
    c.PrnRect(kLeft, y, kRight, y + kRow);
    const char *const head[] = {"区分", "算定基礎額", "保険料率", "金額"};
    for (int i = 0; i < 4; ++i) {
        if (i)
            c.PrnLine(x[i], y, x[i], y + kRow);
        c.PrnTextFitted(head[i], x[i] + 1, y + kDrop, x[i + 1] - x[i] - 2);
    }
    y += kRow;
    for (const ReturnLine &l : returnLines(r)) {
        c.setPen(l.total ? Pen::Thick : Pen::Thin);
        c.PrnRect(kLeft, y, kRight, y + kRow);
        c.setPen(Pen::Thin);
        for (int i = 1; i < 4; ++i)
            c.PrnLine(x[i], y, x[i], y + kRow);
        c.PrnTextFitted(l.caption, kLeft + 1, y + kDrop, x[1] - kLeft - 2);
        if (l.wages)
            rightText(c, yen(*l.wages) + "円", x[2], y);
        c.PrnTextFitted(l.rate, x[2] + 1, y + kDrop, x[3] - x[2] - 2);
        if (l.amount)
            rightText(c, yen(*l.amount) + "円", x[4], y);
        y += kRow;
    }
    y += 3;
    std::vector<std::string> n = r.summary.warnings;
    n.insert(n.end(), r.ret->notes.begin(), r.ret->notes.end());
    notes(c, y, n);
}

} // namespace

Document labourInsuranceDocument(const TOption &opt, const ListHeading &h, const LabourReport &r)
{
    Canvas c = portraitListCanvas(opt);
    c.newPage();
    drawSummary(c, opt, h, r);
    c.newPage();
    drawReturn(c, opt, h, r);
    return c.take();
}

} // namespace orv::reports
