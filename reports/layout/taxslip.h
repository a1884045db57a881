#pragma once

// The papers of the year's slips: the 給与所得の源泉徴収票 (受給者交付用) and the 給与支払報告書
// (個人別明細書) in the layout of the A6 form, two to an A4 portrait sheet with cut marks; each
// municipality's 給与支払報告書（総括表）; and a sheet of the 給与所得の源泉徴収票合計表 figures for
// the clerk to copy. Pure functions of the slips and the payer; every amount comes from the slip.

#include "core/options/option.h"
#include "core/yearend/slip.h"
#include "reports/draw/canvas.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::reports {

// The form's size (landscape A6) and where the two forms of a sheet are placed.
inline constexpr double kTaxSlipWidth = 148, kTaxSlipHeight = 105;
inline constexpr double kTaxSlipLeft = 31;                    // (210 − 148) / 2
inline constexpr double kTaxSlipTops[2] = {21.75, 170.25};    // centred in each half of A4

// Which copy is printed. The employee's copy carries no 個人番号 or 法人番号 at all (not the
// employee's, not the family's, not the payer's); the municipal copy fills every such box.
enum class SlipCopy { Employee, Municipal };

struct SlipPayer {
    std::string name; // 氏名又は名称
    std::optional<std::string> address, tel, houNo;
    std::string houNoWarning; // the two 法人番号 differ (companydb::payerHouNo)
    // For the 総括表: 代表者の職氏名, 連絡者 (氏名, 所属課, 電話), 事業種目, 会計事務所等 (名称,
    // 電話) and 提出年月日 "YYYY-MM-DD", printed only on the 総括表 of a year before it.
    std::optional<std::string> owner, contactName, contactSection, contactTel, business,
        accountant, accountantTel, submitted;
};

// What of a slip did not fit its form: the end of 摘要 (after the font shrank to its smallest)
// and, on the municipal copy, the people beyond the boxes whose 個人番号 boxes are not on the
// form (numbered as 摘要 numbers them). Printed on a continuation form after the slip.
struct SlipContinuation {
    std::string remarks;
    std::vector<std::pair<int, yearend::SlipPerson>> numbers;
    bool empty() const { return remarks.empty() && numbers.empty(); }
};

// One form with its top-left corner at (x, y) on the canvas's current page; what did not fit.
SlipContinuation drawTaxSlip(Canvas &c, const TOption &opt, int year, const yearend::Slip &s,
                             const SlipPayer &payer, SlipCopy copy, double x, double y);
// A continuation form (続紙) of `s` holding `what`; what did not fit even there.
SlipContinuation drawTaxSlipContinuation(Canvas &c, const TOption &opt, int year,
                                         const yearend::Slip &s, const SlipPayer &payer,
                                         SlipCopy copy, const SlipContinuation &what, double x,
                                         double y);

// The slips two to a sheet (the upper form, then the lower), with cut marks at every corner,
// each slip followed by its continuation forms when it has any. An empty list gives no page.
void drawTaxSlipSheets(Canvas &c, const TOption &opt, int year,
                       const std::vector<yearend::Slip> &slips, const SlipPayer &payer,
                       SlipCopy copy);
Document taxSlipDocument(const TOption &opt, int year, const std::vector<yearend::Slip> &slips,
                         const SlipPayer &payer, SlipCopy copy);

// The 総括表 of one municipality: `total` is 受給者総人員 (everyone the payer pays), `warnings`
// are printed under the form (a missing 指定番号 first).
struct SummarySheet {
    yearend::MunicipalityTotals city;
    int total = 0;
    int leavers = 0; // 退職者 among the reported (left during the year)
    std::vector<std::string> warnings;
};
void drawSummarySheet(Canvas &c, const TOption &opt, int year, const SummarySheet &sheet,
                      const SlipPayer &payer);

// The municipal papers of one municipality: its 個人別明細書, then its 総括表.
Document municipalDocument(const TOption &opt, int year,
                           const std::vector<std::vector<yearend::Slip>> &slipsByCity,
                           const std::vector<SummarySheet> &sheets, const SlipPayer &payer);

// The sheet of the 合計表 figures: Ⓐ, the note on Ⓑ, the e-filing notice, each municipality's
// counts and every warning.
struct TotalsSheet {
    yearend::SlipTotals totals;
    std::vector<std::string> notes;
};
void drawTotalsSheet(Canvas &c, const TOption &opt, int year, const TotalsSheet &t,
                     const SlipPayer &payer);
Document taxTotalsDocument(const TOption &opt, int year, const TotalsSheet &t,
                           const SlipPayer &payer);

// "1,234,567": an amount as the forms print it (no unit; the box says 円).
std::string slipAmount(std::int64_t v);

} // namespace orv::reports
