/*
 * Lays out the 給与所得の源泉徴収票, or on the municipal copy the 給与支払報告書（個人別明細書）, two forms to a sheet.
 * drawTaxSlipSheets puts each slip in the next half-sheet slot and calls drawTaxSlip. drawTaxSlip
 * moves the canvas origin to that slot and runs the section helpers from the title down to the
 * payer, each drawing at fixed millimetre positions. Only the 摘要 can overflow: drawRemarks returns
 * the unplaced text and the 個人番号 beyond its boxes, and drawTaxSlipContinuation draws these on
 * further slots until none is left. The copy kind decides whether 個人番号 and 法人番号 are printed.
 */
#include "reports/layout/taxslip.h"

#include "core/util/dates.h"
#include "core/yearend/declarationcheck.h"
#include "reports/layout/slipform.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace orv::reports {

// Groups the digits in threes with commas and puts the sign back in front. For 1234567, n is 7, so
// commas go before i 1 and i 4, giving "1,234,567"; -1000 gives "-1,000" and 0 gives "0".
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

using namespace slipform;
using yearend::Slip;
using yearend::SlipPerson;

namespace {

// 摘要: the smallest font (character height, mm) before the rest goes to a continuation form.
constexpr double kMinRemarkSize = 1.4;
// The municipal copy's 5人目以降 個人番号 boxes at the right of 摘要, and how many it holds.
constexpr double kNumbersLeft = 98;
// Numbers past these two go to the continuation form, numbered on from 3.
constexpr std::size_t kNumbersOnForm = 2;
// 居住開始年月日's 年・月・日 cells.
constexpr double kDateCells[] = {47, 61, 71.5, 82};

// The title naming the copy, and the frame of the form.
void drawTitle(Pen2 &p, int year, bool municipal)
{
    Canvas &c = p.c;
    const EraDate ey = eraOf({year, 12, 31});
    p.size(3.0, true);
    p.centre(ey.era + std::to_string(ey.year) + "年分　" +
                 (municipal ? "給与支払報告書（個人別明細書）" : "給与所得の源泉徴収票"),
             kL, kR, 1.4);
    p.size(1.6);
    p.right(municipal ? "（市区町村提出用）" : "（受給者交付用）", 110, kR, 2.2);
    // The thick frame spans the whole form, y 5.5 to 101, around every section drawn after it.
    c.setPen(Pen::Thick);
    c.PrnRect(kL, 5.5, kR, 101);
}

// 支払を受ける者: 住所又は居所, 個人番号, フリガナ, 氏名, 役職名.
void drawRecipient(Pen2 &p, const Slip &s, bool municipal)
{
    Canvas &c = p.c;
    p.box(kL, 5.5, kR, 16.5);
    p.vertical("支払を受ける者", kL, 5.5, 8, 16.5);
    p.line(8, 5.5, 8, 16.5);
    p.line(78, 5.5, 78, 16.5);
    p.label("住所又は居所", 8, 5.5, 78);
    {
        // As long as the entry takes: a smaller font and more lines, never cut.
        p.size(2.1);
        // fitText shrinks the type from 2.1 down to 0.9 mm to hold the whole address in 68 by 8.7
        // mm; the lines are then laid out from y 7.6 at the fitted pitch.
        const Fitted f = fitText(c, s.Address, 68, 16.3 - 7.6, 2.1, 0.9);
        for (std::size_t i = 0; i < f.lines.size(); ++i)
            p.text(f.lines[i], 9, 7.6 + f.pitch() * static_cast<double>(i), 68.5);
    }
    p.line(78, 9.3, kR, 9.3);
    p.label("（受給者番号）", 78, 5.5, 96); // the employer's own numbering: none is kept
    p.line(96, 5.5, 96, 9.3);
    p.label("（個人番号）", 96, 5.5, 110);
    // The 個人番号 is printed only on the municipal copy; the employee's copy gets empty boxes.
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
}

// 種別 支払金額 給与所得控除後の金額 所得控除の額の合計額 源泉徴収税額.
void drawPaymentRow(Pen2 &p, const Slip &s)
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
    // The 内 amount prints only when nonzero.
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

// A count's 内 (同居) part in small type at the left of its cell; nothing for none.
void togetherCount(Pen2 &p, int n, double x, double y, double width)
{
    // Zero leaves the cell blank. After a number the size goes back to 2.0, the size the caller's
    // counts use.
    if (!n)
        return;
    p.size(1.5);
    p.text(std::to_string(n), x, y, width);
    p.size(2.0);
}

// The spouse, the counts of dependants, 障害者, 非居住者.
void drawFamilyCounts(Pen2 &p, const Slip &s)
{
    // Four rules: the top, sub under the group headings, val under the sub-headings, and the
    // bottom. The sub rule runs only across the groups that have sub-columns: the spouse, the
    // dependants and 障害者.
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
    // A 人 mark at the right end of each count column, and 円 for the spouse deduction.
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
    togetherCount(p, s.dependantsElderlyTogether, 57.5, val + 0.8, 5);
    p.right(count(s.dependantsElderly), 64, 75 - 1.2, val + 0.6);
    p.right(count(s.dependantsOther), 76, 87 - 1.2, val + 0.6);
    p.right(count(s.specificRelatives), 88, 99 - 1.2, val + 0.6);
    p.right(count(s.under16), 100, 113 - 1.2, val + 0.6);
    togetherCount(p, s.disabledSpecialTogether, 115.5, val + 0.8, 4);
    p.right(count(s.disabledSpecial), 119, 125 - 1.2, val + 0.6);
    p.right(count(s.disabledOther), 126, 133 - 1.2, val + 0.6);
    p.right(count(s.nonresidents), 134, kR - 1.2, val + 0.6);
}

// 社会保険料等 生命保険料 地震保険料 住宅借入金等特別控除.
void drawDeductionAmounts(Pen2 &p, const Slip &s)
{
    const double xs[] = {kL, 38.5, 74, 109.5, kR};
    amountCell(p, xs[0], 32.5, xs[1], 38.5, "社会保険料等の金額", slipAmount(s.social));
    // The 内 part under 社会保険料等 prints only when nonzero.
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
// Returns what did not fit.
SlipContinuation drawRemarks(Pen2 &p, const Slip &s, bool municipal)
{
    Canvas &c = p.c;
    SlipContinuation rest;
    const double top = 38.5, bottom = 46;
    // The number boxes take the right side only on the municipal copy and only when someone is
    // beyond the boxes; otherwise the text runs to kR.
    const bool numberBoxes = municipal && !s.beyondBoxes.empty();
    const double textRight = numberBoxes ? kNumbersLeft : kR;
    p.box(kL, top, kR, bottom);
    p.label("（摘要）", kL, top, 20);
    // The text starts 8 mm in, past the label, with height 46 - 39.6 - 0.2 = 6.2 mm.
    const double width = textRight - kL - 9.5, height = bottom - 39.6 - 0.2;
    const Fitted f = fitText(c, s.remarks, width, height, 1.75, kMinRemarkSize);
    // When the text fits, every line prints. Otherwise the form takes as many lines as the height
    // holds at the fitted pitch, never fewer than one: a pitch of 2.0 gives floor(3.1) = 3 lines.
    // The 1e-6 keeps an exact multiple from rounding down.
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
        // Two rows share the height below the label, each (46 - 40) / 2 = 3 mm.
        const double rowTop = top + 1.5, rowH = (bottom - rowTop) / kNumbersOnForm;
        for (std::size_t i = 0; i < s.beyondBoxes.size(); ++i) {
            if (i >= kNumbersOnForm) {
                // Numbers past the second keep their position i + 1, so the continuation labels
                // them 3, 4 and so on after the form's (1) and (2).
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
    return rest;
}

// 生命保険料の金額の内訳.
void drawLifeInsuranceBreakdown(Pen2 &p, const Slip &s)
{
    p.box(kL, 46, kR, 50.5);
    p.size(1.15);
    p.centre("生命保険料の", kL, 17, 46.8);
    p.centre("金額の内訳", kL, 17, 48.3);
    const char *heads[] = {"新生命保険料の金額", "旧生命保険料の金額", "介護医療保険料の金額",
                           "新個人年金保険料の金額", "旧個人年金保険料の金額"};
    // The five amounts print only when s.adjusted is set; otherwise the cells keep just their
    // headings.
    const std::int64_t values[] = {s.lifeNew, s.lifeOld, s.medicalCare, s.pensionNew,
                                   s.pensionOld};
    // The cells share the width right of the 17 mm caption equally, (kR - 17) / 5 each.
    const double w = (kR - 17) / 5;
    for (int i = 0; i < 5; ++i)
        amountCell(p, 17 + w * i, 46, 17 + w * (i + 1), 50.5, heads[i],
                   s.adjusted ? amountIf(values[i]) : std::string(), 1.1);
}

// 住宅借入金等特別控除の額の内訳.
void drawHousingLoans(Pen2 &p, const Slip &s)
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
    // The count cell shows every loan, though only the first two get rows.
    if (!s.housing.empty())
        p.right(std::to_string(s.housing.size()), 17, 40, top + 1.3);
    if (s.housingCreditAvailable)
        p.right(slipAmount(*s.housingCreditAvailable), 17, 40, r2 + 1.2);
    for (std::size_t i = 0; i < s.housing.size() && i < 2; ++i) {
        const double ry = (i == 0 ? r1 : r2) + 0.6;
        const yearend::HousingLoan &h = s.housing[i];
        // A zero year leaves the three date cells empty.
        if (h.Start.year) {
            // 和暦 年・月・日 each in its own cell.
            const EraDate e = eraOf(h.Start);
            p.centre(e.era + std::to_string(e.year), kDateCells[0], kDateCells[1], ry);
            p.centre(std::to_string(h.Start.month), kDateCells[1], kDateCells[2], ry);
            p.centre(std::to_string(h.Start.day), kDateCells[2], kDateCells[3], ry);
        }
        // A kind with text prints that text, an unknown nonzero kind prints its number, and zero
        // prints nothing.
        if (const std::string kind = yearend::housingKindText(h.Kind); !kind.empty())
            p.centre(kind, 82, 100, ry);
        else if (h.Kind)
            p.centre(std::to_string(h.Kind), 82, 100, ry);
        p.right(slipAmount(h.Balance), 100, kR, ry);
    }
}

// (源泉・特別)控除対象配偶者, its 合計所得, 国民年金保険料等.
void drawSpouse(Pen2 &p, const Slip &s, bool municipal)
{
    Canvas &c = p.c;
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
    // The spouse's 個人番号 is printed only on the municipal copy and only when there is a spouse.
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
void drawOtherDeductions(Pen2 &p, const Slip &s)
{
    const double xs[] = {kL, 38.5, 74, 109.5, kR};
    amountCell(p, xs[0], 64, xs[1], 68.5, "旧長期損害保険料の金額",
               s.adjusted ? amountIf(s.longTermOld) : std::string(), 1.1);
    amountCell(p, xs[1], 64, xs[2], 68.5, "基礎控除の額", optAmount(s.basicDeduction), 1.1);
    amountCell(p, xs[2], 64, xs[3], 68.5, "所得金額調整控除額", optAmount(s.incomeAdjustment), 1.1);
    amountCell(p, xs[3], 64, xs[4], 68.5, "特定親族特別控除の額", optAmount(s.specificRelative), 1.1);
}

// 控除対象扶養親族 and 16歳未満の扶養親族, four each.
void drawDependants(Pen2 &p, const Slip &s, bool municipal)
{
    const double top = 68.5, head = 70.3, bottom = 84;
    // Four rows below the heading rule, (84 - 70.3) / 4 = 3.425 mm each.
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
        // A non-empty second caption splits the 5 mm side column into two 2.5 mm vertical
        // captions.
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
            // Rows past the end of the list get a null person, so personRow draws them empty; a
            // longer list shows only its first four here.
            const SlipPerson *person = k < h.people->size() ? &(*h.people)[k] : nullptr;
            personRow(p, h.x1 + 5, head + row * i, h.x2, head + row * (i + 1), i + 1, person,
                      municipal);
        }
    }
}

// The row of the flags, 中途就・退職 and 受給者生年月日: its top, the rule under its headings, the
// rule over its values, its bottom; and the width of a flag's column.
constexpr double kStatusTop = 84, kStatusSub = 86.2, kStatusValues = 87.7, kStatusBottom = 90.5;
// Ten flags at 6.3 mm fill kL to kL + 63, where drawJoinedOrLeft's first edge sits.
constexpr double kFlagWidth = 6.3;

// The flags (未成年者 … 勤労学生) with the frame of their row.
void drawFlags(Pen2 &p, const Slip &s)
{
    p.box(kL, kStatusTop, kR, kStatusBottom);
    struct Col {
        const char *head;
        const char *flag;
    };
    const Col flags[] = {{"未成年者", "未成年者"},   {"外国人", "外国人"},
                         {"死亡退職", "死亡退職"},   {"災害者", "災害者"},
                         {"乙欄", "乙欄"},           {"特別", "本人特別障害者"},
                         {"その他", "本人その他障害者"}, {"寡婦", "寡婦"},
                         {"ひとり親", "ひとり親"},   {"勤労学生", "勤労学生"}};
    for (int i = 0; i < 10; ++i) {
        const double x1 = kL + kFlagWidth * i, x2 = x1 + kFlagWidth;
        // The rule after column 5 starts at kStatusSub, so the shared 本人が障害者 caption spans columns
        // 5 and 6, whose headings sit below that rule.
        p.line(x2, i == 5 ? kStatusSub : kStatusTop, x2, kStatusBottom);
        const bool disabled = i == 5 || i == 6;
        p.size(1.05);
        p.centre(flags[i].head, x1, x2, disabled ? kStatusSub + 0.2 : kStatusTop + 1.3);
        // Flags are matched by exact text in s.flags, so an entry spelled differently from the
        // flag here is never marked.
        const bool on = std::find(s.flags.begin(), s.flags.end(), flags[i].flag) != s.flags.end();
        if (on) {
            p.size(2.0);
            p.centre("○", x1, x2, kStatusValues + 0.4);
        }
    }
    p.size(1.05);
    p.centre("本人が障害者", kL + kFlagWidth * 5, kL + kFlagWidth * 7, kStatusTop + 0.4);
    p.line(kL + kFlagWidth * 5, kStatusSub, kL + kFlagWidth * 7, kStatusSub);
    // The value rule is drawn in three pieces: under the five columns before the 障害者 pair, under
    // that pair, and under the three after it.
    p.line(kL, kStatusValues, kL + kFlagWidth * 5, kStatusValues);
    p.line(kL + kFlagWidth * 7, kStatusValues, kL + kFlagWidth * 10, kStatusValues);
    p.line(kL + kFlagWidth * 5, kStatusValues, kL + kFlagWidth * 7, kStatusValues);
}

// A group of the status row: its caption over cells from xs[0] to xs.back() with their
// headings under it (a cell between each two edges).
void statusGroup(Pen2 &p, const char *caption, std::span<const double> xs,
                 std::span<const char *const> heads)
{
    // xs must hold heads.size() + 1 edges; the caption is centred over all of them.
    const std::size_t n = heads.size();
    p.size(1.05);
    p.centre(caption, xs[0], xs[n], kStatusTop + 0.4);
    p.line(xs[0], kStatusSub, xs[n], kStatusSub);
    p.line(xs[0], kStatusValues, xs[n], kStatusValues);
    for (std::size_t i = 0; i < n; ++i) {
        p.line(xs[i + 1], kStatusSub, xs[i + 1], kStatusBottom);
        p.size(1.05);
        p.centre(heads[i], xs[i], xs[i + 1], kStatusSub + 0.2);
    }
}

// 中途就・退職: which, and its date.
void drawJoinedOrLeft(Pen2 &p, const Slip &s)
{
    const double jx[] = {kL + kFlagWidth * 10, 74, 80, 90, 96, 102};
    const char *const jHead[] = {"就職", "退職", "年", "月", "日"};
    statusGroup(p, "中途就・退職", jx, jHead);
    // A leaving date wins over a joining one: with both set, only 退職 is marked and only its date
    // is shown.
    const std::optional<Date> moved = s.left ? s.left : s.joined;
    if (moved) {
        const EraDate e = eraOf(*moved);
        p.size(2.0);
        p.centre("○", s.left ? jx[1] : jx[0], s.left ? jx[2] : jx[1], kStatusValues + 0.4);
        p.size(1.8);
        // Only the year within the era is printed, as this group has no 元号 cell.
        p.centre(std::to_string(e.year), jx[2], jx[3], kStatusValues + 0.5);
        p.centre(std::to_string(moved->month), jx[3], jx[4], kStatusValues + 0.5);
        p.centre(std::to_string(moved->day), jx[4], jx[5], kStatusValues + 0.5);
    }
}

// 受給者生年月日.
void drawBirthDate(Pen2 &p, const Slip &s)
{
    const double bx[] = {102, 113, 124, 134.5, kR};
    const char *const bHead[] = {"元号", "年", "月", "日"};
    statusGroup(p, "受給者生年月日", bx, bHead);
    // With no birth date, only the headings are drawn.
    if (s.birth) {
        const EraDate e = eraOf(*s.birth);
        p.size(1.8);
        p.centre(e.era, bx[0], bx[1], kStatusValues + 0.5);
        p.centre(std::to_string(e.year), bx[1], bx[2], kStatusValues + 0.5);
        p.centre(std::to_string(s.birth->month), bx[2], bx[3], kStatusValues + 0.5);
        p.centre(std::to_string(s.birth->day), bx[3], bx[4], kStatusValues + 0.5);
    }
}

// 支払者 and 整理欄.
void drawPayer(Pen2 &p, const SlipPayer &payer, bool municipal)
{
    Canvas &c = p.c;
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
        // The fitted lines are centred vertically in the 3.5 mm address row.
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

} // namespace

SlipContinuation drawTaxSlip(Canvas &c, const TOption &opt, int year, const Slip &s,
                             const SlipPayer &payer, SlipCopy copy, double x, double y)
{
    // The offsets are added to the canvas origin so the helpers can use form coordinates, and
    // restored before returning so the caller's origin is unchanged.
    const double oldX = c.ShiftX, oldY = c.ShiftY;
    c.ShiftX += x;
    c.ShiftY += y;
    Pen2 p = formPen(c, opt);
    const bool municipal = copy == SlipCopy::Municipal;
    drawTitle(p, year, municipal);
    drawRecipient(p, s, municipal);
    drawPaymentRow(p, s);
    drawFamilyCounts(p, s);
    drawDeductionAmounts(p, s);
    // Only the 摘要 can overflow; its remainder is what this function returns.
    SlipContinuation rest = drawRemarks(p, s, municipal);
    drawLifeInsuranceBreakdown(p, s);
    drawHousingLoans(p, s);
    drawSpouse(p, s, municipal);
    drawOtherDeductions(p, s);
    drawDependants(p, s, municipal);
    drawFlags(p, s);
    drawJoinedOrLeft(p, s);
    drawBirthDate(p, s);
    drawPayer(p, payer, municipal);
    c.ShiftX = oldX;
    c.ShiftY = oldY;
    return rest;
}

// Draws one continuation form at x, y for what: the 摘要 text in its own box and then the 5人目以降
// numbers in two columns. Whatever still did not fit is returned.
SlipContinuation drawTaxSlipContinuation(Canvas &c, const TOption &opt, int year, const Slip &s,
                                         const SlipPayer &payer, SlipCopy copy,
                                         const SlipContinuation &what, double x, double y)
{
    const double oldX = c.ShiftX, oldY = c.ShiftY;
    c.ShiftX += x;
    c.ShiftY += y;
    Pen2 p = formPen(c, opt);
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
    // Each column holds half the numbers rounded up, at most 8 rows: 5 numbers give 3 rows and 20
    // give 8.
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
        // The canvas size is set before wrapWords so the wrap is measured at the 2.0 mm that is
        // printed.
        c.Font.SizeMm = 2.0;
        const std::vector<std::string> lines = wrapWords(c, what.remarks, width);
        const double pitch = 2.0 * Fitted::kPitch;
        // As many lines as the height holds at that pitch; the rest go back into the result.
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
            // Two columns of eight hold sixteen numbers; the rest wait for the next continuation.
            if (i >= rowsPerColumn * 2) {
                left.numbers.push_back(what.numbers[i]);
                continue;
            }
            // With 5 numbers in 3 rows, i 0 to 2 fill the left column and i 3 to 4 the right, with
            // i % 3 picking the row.
            const double cx = kL + colW * static_cast<double>(i / numberRows % 2);
            const double ry = numbersTop + 2.5 + rowH * static_cast<double>(i % numberRows);
            // n is the position kept from drawRemarks, so the labels carry on from the slip's own
            // boxes.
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
    // place opens a page on each even position and uses the upper and lower tops in turn, with cut
    // marks. Continuation forms take slots just as slips do, so a slip's continuation may start
    // the next sheet.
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
            // Equal sizes mean the pass placed nothing, and stopping there keeps the loop from
            // drawing the same continuation again.
            if (next.remarks.size() == rest.remarks.size() && next.numbers.size() == rest.numbers.size())
                break; // nothing more fits: cannot happen with a form this size
            rest = std::move(next);
        }
    }
}

// Puts every slip of one copy kind into a single document, with the pages opened by
// drawTaxSlipSheets.
Document taxSlipDocument(const TOption &opt, int year, const std::vector<Slip> &slips,
                         const SlipPayer &payer, SlipCopy copy)
{
    Canvas c = sheetCanvas(opt);
    drawTaxSlipSheets(c, opt, year, slips, payer, copy);
    return c.take();
}

} // namespace orv::reports
