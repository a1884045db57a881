#include "reports/layout/yearend.h"

#include "core/util/numtext.h"

#include <algorithm>
#include <cstdio>

namespace orv::reports {
namespace {

constexpr double kLeft = 15, kRight = 195, kTop = 26, kBottom = 285;
constexpr double kRow = 5;
constexpr double kDrop = 0.9;

std::string yen(std::int64_t v)
{
    return FmtKingaku(13, static_cast<double>(v));
}

// Text ending 1 mm inside the right edge `right`.
void rightText(Canvas &c, const std::string &s, double right, double y)
{
    std::size_t first = s.find_first_not_of(' ');
    const std::string t = first == std::string::npos ? std::string() : s.substr(first);
    c.PrnText(t, right - 1 - c.textWidth(t), y + kDrop);
}

void cellsLine(Canvas &c, const std::vector<double> &xs, double top, double bottom)
{
    for (double x : xs)
        c.PrnLine(x, top, x, bottom);
}

// 年末調整一覧: columns 番号 氏名 給与等の総額 徴収税額 年調年税額 過不足額 精算.
const double kListX[] = {kLeft, 23, 53, 77, 99, 121, 143, kRight};
const char *const kListHead[] = {"番号", "氏名", "給与等の総額", "徴収税額", "年調年税額",
                                 "過不足額", "精算"};

void listHeadRow(Canvas &c, double y)
{
    c.PrnShade(kLeft, y, kRight, y + kRow);
    c.setPen(Pen::Thin);
    c.PrnRect(kLeft, y, kRight, y + kRow);
    for (int i = 0; i < 7; ++i)
        c.PrnTextFitted(kListHead[i], kListX[i] + 1, y + kDrop, kListX[i + 1] - kListX[i] - 2);
}

void amountsRow(Canvas &c, double y, const std::int64_t *v, int count, int firstColumn)
{
    for (int i = 0; i < count; ++i)
        rightText(c, yen(v[i]), kListX[firstColumn + i + 1], y);
}

} // namespace

int yearEndListPageCount(const YearEndList &list)
{
    const int n = static_cast<int>(list.rows.size());
    return std::max(1, (n + kYearEndRowsPerSheet - 1) / kYearEndRowsPerSheet);
}

void drawYearEndListPage(Canvas &c, const TOption &opt, const ListHeading &h,
                         const YearEndList &list, int page)
{
    const int pages = yearEndListPageCount(list);
    drawListHeader(c, opt, "年末調整一覧", h, page, pages);
    c.PrnFontSize(9);
    double y = kTop;
    listHeadRow(c, y);
    y += kRow;
    const std::size_t first = static_cast<std::size_t>((page - 1) * kYearEndRowsPerSheet);
    const std::size_t last = std::min(list.rows.size(), first + kYearEndRowsPerSheet);
    for (std::size_t i = first; i < last; ++i) {
        const YearEndListRow &r = list.rows[i];
        c.PrnRect(kLeft, y, kRight, y + 2 * kRow);
        cellsLine(c, {kListX[1], kListX[2]}, y, y + 2 * kRow);
        cellsLine(c, {kListX[3], kListX[4], kListX[5], kListX[6]}, y, y + kRow);
        rightText(c, std::to_string(r.slot), kListX[1], y);
        c.PrnTextFitted(r.name, kListX[1] + 1, y + kDrop, kListX[2] - kListX[1] - 2);
        const std::int64_t paid[] = {r.pay, r.taxWithheld};
        amountsRow(c, y, paid, 2, 2);
        if (r.eligible) {
            const std::int64_t adj[] = {r.annualTax, r.difference};
            amountsRow(c, y, adj, 2, 4);
        }
        c.PrnTextFitted((r.stale ? "※" : "") + r.settledIn, kListX[6] + 1, y + kDrop,
                        kRight - kListX[6] - 2);
        c.PrnLine(kListX[2], y + kRow, kRight, y + kRow);
        std::string note = r.note;
        if (r.stale)
            note = "※精算後に支払または申告内容が変わりました。再度精算してください。" +
                   (note.empty() ? "" : "／" + note);
        c.PrnTextFitted(note, kListX[2] + 1, y + kRow + kDrop, kRight - kListX[2] - 2);
        y += 2 * kRow;
    }
    if (page != pages)
        return;

    // The totals.
    c.setPen(Pen::Thick);
    c.PrnRect(kLeft, y, kRight, y + 2 * kRow);
    c.setPen(Pen::Thin);
    c.PrnText("合計", kListX[1] + 1, y + kDrop);
    char count[64];
    std::snprintf(count, sizeof count, "%d人（調整 %d人）", list.totals.employees,
                  list.totals.eligible);
    c.PrnText(count, kListX[1] + 1, y + kRow + kDrop);
    const std::int64_t totals[] = {list.totals.pay, list.totals.taxWithheld,
                                   list.totals.annualTax, list.differenceTotal};
    amountsRow(c, y, totals, 4, 2);
    c.PrnText("還付 " + FmtKingaku(0, static_cast<double>(list.totals.refunds)) + "円  徴収 " +
                  FmtKingaku(0, static_cast<double>(list.totals.shortfalls)) + "円",
              kListX[2] + 1, y + kRow + kDrop);
    y += 2 * kRow + kRow;

    // The settlement months: refunds against the month's withholding.
    if (list.months.empty() && !list.separateRefunds && !list.separateCollected)
        return;
    const double mx[] = {kLeft, 40, 70, 98, 126, 156, kRight};
    const char *const mh[] = {"精算月", "その月の徴収税額", "不足額の徴収", "超過額の還付",
                              "差引納付額", "還付に不足する額"};
    c.PrnShade(kLeft, y, kRight, y + kRow);
    c.PrnRect(kLeft, y, kRight, y + kRow);
    for (int i = 0; i < 6; ++i)
        c.PrnTextFitted(mh[i], mx[i] + 1, y + kDrop, mx[i + 1] - mx[i] - 2);
    y += kRow;
    for (const SettlementMonth &m : list.months) {
        c.PrnRect(kLeft, y, kRight, y + kRow);
        cellsLine(c, {mx[1], mx[2], mx[3], mx[4], mx[5]}, y, y + kRow);
        char ym[32];
        std::snprintf(ym, sizeof ym, "%d年%d月", m.year, m.month);
        c.PrnText(ym, mx[0] + 1, y + kDrop);
        const std::int64_t v[] = {m.withheld, m.collected, m.refunds,
                                  std::max<std::int64_t>(m.remaining(), 0),
                                  std::max<std::int64_t>(-m.remaining(), 0)};
        for (int i = 0; i < 5; ++i)
            rightText(c, yen(v[i]), mx[i + 2], y);
        y += kRow;
    }
    if (list.separateRefunds || list.separateCollected) {
        c.PrnRect(kLeft, y, kRight, y + kRow);
        c.PrnText("別途精算", mx[0] + 1, y + kDrop);
        rightText(c, yen(list.separateCollected), mx[3], y);
        rightText(c, yen(list.separateRefunds), mx[4], y);
        y += kRow;
    }
    for (const SettlementMonth &m : list.months)
        if (!m.covered()) {
            c.PrnText("その月の徴収税額で還付しきれない額は、翌月以降に徴収する税額から還付します。",
                      kLeft, y + 1 + kDrop);
            break;
        }
}

Document yearEndListDocument(const TOption &opt, const ListHeading &h, const YearEndList &list)
{
    Canvas c = portraitListCanvas(opt);
    for (int p = 1; p <= yearEndListPageCount(list); ++p) {
        c.newPage();
        drawYearEndListPage(c, opt, h, list, p);
    }
    return c.take();
}

namespace {

// 源泉徴収簿: payments 支給日 区分 総支給金額 社会保険料等 算出税額 年調過不足.
const double kBookX[] = {kLeft, 38, 98, 122, 146, 170, kRight};
const char *const kBookHead[] = {"支給日", "区分", "総支給金額", "社会保険料等", "算出税額",
                                 "年調過不足"};

void bookHeader(Canvas &c, const TOption &opt, const ListHeading &h, const WithholdingBook &b,
                int sheet)
{
    ListHeading head = h;
    head.run = "[" + yearTitle(b.year) + "]";
    drawListHeader(c, opt, "源泉徴収簿", head, sheet, sheet);
    c.PrnFontSize(10);
    char who[64];
    std::snprintf(who, sizeof who, "番号 %d", b.slot);
    c.PrnText(who, kLeft, 22.8 + kDrop);
    c.PrnTextFitted(b.name, 40, 22.8 + kDrop, 60);
    if (!b.birth.empty())
        c.PrnText("生年月日 " + b.birth, 102, 22.8 + kDrop);
    c.PrnText("申告 " + b.declaration, 148, 22.8 + kDrop);
    c.PrnFontSize(9);
}

void bookHeadRow(Canvas &c, double y)
{
    c.PrnShade(kLeft, y, kRight, y + kRow);
    c.PrnRect(kLeft, y, kRight, y + kRow);
    for (int i = 0; i < 6; ++i)
        c.PrnTextFitted(kBookHead[i], kBookX[i] + 1, y + kDrop, kBookX[i + 1] - kBookX[i] - 2);
}

void bookLine(Canvas &c, double y, const std::string &a, const std::string &b,
              const std::vector<std::int64_t> &v)
{
    c.PrnRect(kLeft, y, kRight, y + kRow);
    cellsLine(c, {kBookX[1], kBookX[2], kBookX[3], kBookX[4], kBookX[5]}, y, y + kRow);
    c.PrnText(a, kBookX[0] + 1, y + kDrop);
    c.PrnTextFitted(b, kBookX[1] + 1, y + kDrop, kBookX[2] - kBookX[1] - 2);
    for (std::size_t i = 0; i < v.size(); ++i)
        rightText(c, yen(v[i]), kBookX[i + 3], y);
}

} // namespace

void drawWithholdingBook(Canvas &c, const TOption &opt, const ListHeading &h,
                         const WithholdingBook &b)
{
    int sheet = 1;
    c.newPage();
    bookHeader(c, opt, h, b, sheet);
    double y = kTop + 3;
    auto room = [&](double need) {
        if (y + need <= kBottom)
            return;
        c.newPage();
        bookHeader(c, opt, h, b, ++sheet);
        y = kTop + 3;
    };
    bookHeadRow(c, y);
    y += kRow;
    for (const BookPayment &p : b.payments) {
        room(kRow);
        bookLine(c, y, p.date, p.label, {p.pay, p.social, p.tax, p.settlement});
        y += kRow;
    }
    room(3 * kRow);
    c.setPen(Pen::Thick);
    c.PrnLine(kLeft, y, kRight, y);
    c.setPen(Pen::Thin);
    bookLine(c, y, "給与計", "①②③", {b.salaryPay, b.salarySocial, b.salaryTax});
    y += kRow;
    bookLine(c, y, "賞与計", "④⑤⑥", {b.bonusPay, b.bonusSocial, b.bonusTax});
    y += kRow;
    if (b.previousPay || b.previousTax || b.previousSocial) {
        bookLine(c, y, "前職分", "", {b.previousPay, b.previousSocial, b.previousTax});
        y += kRow;
    }
    y += kRow;

    room(2 * kRow);
    if (!b.eligible) {
        c.PrnText("年末調整の対象外：" + b.reason, kLeft, y + kDrop);
        return;
    }
    const double boxRight = 150;
    for (const BookBox &box : b.boxes) {
        room(kRow);
        c.PrnRect(kLeft, y, kRight, y + kRow);
        c.PrnLine(boxRight, y, boxRight, y + kRow);
        c.PrnText(box.mark, kLeft + 1, y + kDrop);
        c.PrnTextFitted(box.caption, kLeft + 7, y + kDrop, boxRight - kLeft - 8);
        rightText(c, yen(box.amount), kRight, y);
        y += kRow;
    }
    y += 2;
    room(kRow * static_cast<double>(2 + b.notes.size()));
    c.PrnText("精算：" + b.settlement + (b.stale ? "（再精算が必要です）" : ""), kLeft, y + kDrop);
    y += kRow;
    for (const std::string &n : b.notes) {
        c.PrnTextFitted("※" + n, kLeft, y + kDrop, kRight - kLeft);
        y += kRow;
    }
}

Document withholdingBookDocument(const TOption &opt, const ListHeading &h,
                                 const std::vector<WithholdingBook> &books)
{
    Canvas c = portraitListCanvas(opt);
    for (const WithholdingBook &b : books)
        drawWithholdingBook(c, opt, h, b);
    return c.take();
}

} // namespace orv::reports
