// The sheets that go with the slips: each municipality's 給与支払報告書（総括表） and the figures
// of the 給与所得の源泉徴収票合計表.
#include "reports/layout/taxslip.h"

#include "reports/layout/slipform.h"
#include "reports/model/yearend.h"

#include <chrono>
#include <span>

namespace orv::reports {

using namespace slipform;
using yearend::Slip;

namespace {

// The reason texts pair by position with yearend::kOrdinaryCodes in drawSummarySheet, so the two
// lists must keep the same order and the codes must not outnumber these six texts.
const char *const kReasonTexts[] = {
    "総従業員数が2人以下（普B〜普Fの者を除く。）",
    "他の事業所で特別徴収（乙欄適用者等）",
    "給与が少なく税額が引けない",
    "給与の支払が不定期（毎月支給されていない）",
    "事業専従者（個人事業主のみ対象）",
    "退職者又は退職予定者（5月末日まで）",
};

// A count with the 人 suffix, as every head count on both sheets is printed: people(3) gives "3人".
std::string people(int n) { return std::to_string(n) + "人"; }

// A shaded row of column headings `h` high at `y`, a column between each two edges of `xs`, in
// type `size` high, `textY` below the row's top.
void headingRow(Pen2 &p, std::span<const double> xs, std::span<const char *const> heads, double y,
                double h, double size, double textY)
{
    // The shade goes down first across the whole row, xs[0] to xs[heads.size()], so the boxes and
    // headings drawn after it sit on top; xs must hold one more edge than heads.
    p.c.PrnShade(xs[0], y, xs[heads.size()], y + h);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        p.box(xs[i], y, xs[i + 1], y + h);
        p.size(size);
        p.centre(heads[i], xs[i], xs[i + 1], y + textY);
    }
}

} // namespace

// Draws one municipality's 総括表 on the current page in a single column from y 34 down: the labelled
// rows, the table of 普通徴収 reasons, the due date and the warnings, each step moving y past what it
// drew.
void drawSummarySheet(Canvas &c, const TOption &opt, int year, const SummarySheet &sheet,
                      const SlipPayer &payer)
{
    Pen2 p = formPen(c, opt);
    const double L = 20, R = 190;
    const EraDate ey = eraOf({year, 12, 31});
    // The due date falls in the next year, so its era comes from 1 January of year + 1, while the
    // form's own year uses 31 December.
    const EraDate next = eraOf({year + 1, 1, 1});
    p.size(5.5, true);
    p.centre("給与支払報告書（総括表）", L, R, 18);
    p.size(3.2);
    p.centre(ey.era + std::to_string(ey.year) + "年分", L, R, 26);

    // Each row gets a frame across the sheet and its label shaded up to x 70. Both texts are
    // centred vertically by half the leftover height, e.g. h 8 with 3.0 type puts the text at y +
    // 2.5.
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
    // Only a date that parses and lies in a later year than the report's is printed: for year
    // 2024, a submitted 2025-01-20 appears, while 2024-01-20 leaves the cell blank.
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
    // One row per 普通徴収 code, a code absent from m.reasons counting 0.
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
    // The 合計 row prints m.ordinary itself rather than a sum of the rows above.
    p.right(people(m.ordinary), 160, R - 2, y + 2.4);
    y += 14;

    // Due on 31 January of the next year, a Saturday or Sunday moving it to the Monday.
    {
        using namespace std::chrono;
        // Due 31 January of year + 1. c_encoding gives 6 for Saturday and 0 for Sunday, so a
        // Saturday adds two days and a Sunday one, landing on Monday 2 or 1 February; the printed
        // month and day come from the moved date.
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
    // Warnings are wrapped to the sheet width and printed every 4.5 mm with no page break.
    for (const std::string &w : sheet.warnings) {
        p.size(3.0, true);
        for (const std::string &line : wrap(c, "※ " + w, R - L)) {
            p.text(line, L, y, R - L);
            y += 4.5;
        }
    }
}

// For each city i, draws its municipal slips and then its 総括表; a sheet with no matching slip list
// gets only its 総括表.
Document municipalDocument(const TOption &opt, int year,
                           const std::vector<std::vector<Slip>> &slipsByCity,
                           const std::vector<SummarySheet> &sheets, const SlipPayer &payer)
{
    Canvas c = sheetCanvas(opt);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        if (i < slipsByCity.size())
            drawTaxSlipSheets(c, opt, year, slipsByCity[i], payer, SlipCopy::Municipal);
        // drawTaxSlipSheets opens its own pages, so this page keeps the 総括表 off the last slip
        // sheet.
        c.newPage();
        drawSummarySheet(c, opt, year, sheets[i], payer);
    }
    return c.take();
}

// Draws the 合計表 figures: the (A) line, the notes, one row per municipality and the warnings. It
// moves to a new page at y 20 when a municipality row would start past 270, or a warning past 280.
void drawTotalsSheet(Canvas &c, const TOption &opt, int year, const TotalsSheet &t,
                     const SlipPayer &payer)
{
    Pen2 p = formPen(c, opt);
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
    const char *const heads[] = {"区分", "人員", "支払金額", "源泉徴収税額"};
    headingRow(p, xs, heads, y, 8, 3.0, 2.5);
    y += 8;
    for (int i = 0; i < 4; ++i)
        p.box(xs[i], y, xs[i + 1], y + 14);
    p.size(3.0);
    p.text("（Ａ）俸給、給与、賞与等の総額", L + 2, y + 2, xs[1] - L - 4);
    p.size(3.6);
    p.right(people(t.totals.people), xs[1], xs[2] - 1, y + 2);
    p.right(slipAmount(t.totals.payment) + "円", xs[2], xs[3] - 1, y + 2);
    p.right(slipAmount(t.totals.tax) + "円", xs[3], xs[4] - 1, y + 2);
    // The rule splits only the 区分 and 人員 columns at half height, so the count without tax sits
    // under the total count.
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
    const char *const mh[] = {"市区町村コード", "市区町村", "指定番号", "報告人員", "特別徴収", "普通徴収",
                        "普通徴収の内訳"};
    headingRow(p, mx, mh, y, 7, 2.6, 2.2);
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
        // The reasons are listed in the map's iteration order as code and count pairs separated by
        // spaces, e.g. "X 1 Y 2" for two codes.
        for (const auto &[code, n] : m.reasons)
            reasons += (reasons.empty() ? "" : " ") + code + " " + std::to_string(n);
        p.text(reasons, mx[6] + 1, y + 2.1, mx[7] - mx[6] - 2);
        y += 7;
    }
    y += 5;
    for (const std::string &w : t.totals.warnings) {
        // The page check runs once per warning, before its wrapped lines, not before each line.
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
    // drawTotalsSheet draws on the current page and opens new ones only past its row limits, so a
    // first page is opened here.
    c.newPage();
    drawTotalsSheet(c, opt, year, t, payer);
    return c.take();
}

} // namespace orv::reports
