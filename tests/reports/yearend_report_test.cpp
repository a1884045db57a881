// The year-end outputs: the 年末調整一覧 (where each difference is settled, the totals, the
// refunds of a settlement month against that month's withholding) and the 源泉徴収簿 (payments
// by pay date, salary and bonus subtotals, boxes ⑦–㉗), as tables, CSV and pages.
#include "core/util/sjis.h"
#include "golden.h"
#include "reports/layout/yearend.h"
#include "reports/model/yearend.h"

#include <gtest/gtest.h>

namespace orv::reports {
namespace {

yearend::Payment payment(int fileYear, int period, Date d, std::int64_t pay, std::int64_t tax,
                         std::int64_t settlement = 0)
{
    yearend::Payment p;
    p.fileYear = fileYear;
    p.period = period;
    p.payDate = d;
    p.pay = pay;
    p.social = pay / 7;
    p.tax = tax;
    p.settlement = settlement;
    return p;
}

yearend::EmployeeYearEnd employee(int slot, std::string name, std::int64_t annualTax,
                                    std::vector<yearend::Payment> payments)
{
    yearend::EmployeeYearEnd e;
    e.figures.slot = slot;
    e.figures.UniqueKey = "k" + std::to_string(slot);
    e.figures.Simei = std::move(name);
    e.figures.birth = {1980, 4, 1};
    for (const yearend::Payment &p : payments) {
        e.figures.pay += p.pay;
        e.figures.tax += p.tax;
        e.figures.social += p.social;
    }
    e.figures.payments = std::move(payments);
    yearend::Adjustment &a = e.adjustment;
    a.eligible = true;
    a.pay = e.figures.pay;
    a.taxWithheld = e.figures.tax;
    a.payIncome = 2776000;
    a.payIncomeAdjusted = 2776000;
    a.socialDeducted = e.figures.social;
    a.basicDeduction = 1040000;
    a.annualTax = annualTax;
    a.computedTax = annualTax;
    a.taxAfterCredit = annualTax;
    a.difference = annualTax - e.figures.tax;
    return e;
}

yearend::Settlement inRun(const yearend::EmployeeYearEnd &e, int period, bool omit = false)
{
    yearend::Settlement s;
    s.UniqueKey = e.figures.UniqueKey;
    s.Year = 2026;
    s.Period = period;
    s.PayFileYear = 2026;
    s.Omit = omit;
    s.Difference = e.adjustment.difference;
    return s;
}

// Three employees of 2026: 1 settled in the December salary (paid 25 December) with a refund,
// 2 settled there with a shortfall and marked stale, 3 not adjusted (乙欄), 4 settled outside
// any run. December's withholding: the bonus of 10 December and the salary of the 25th.
yearend::YearEndBook book()
{
    yearend::YearEndBook b;
    b.year = 2026;
    b.figures.year = 2026;
    b.figures.runs = {{2025, 12, {2026, 1, 25}, true},
                      {2026, 14, {2026, 12, 10}, true},
                      {2026, 12, {2026, 12, 25}, true}};
    auto p = [](int fy, int k, Date d, std::int64_t pay, std::int64_t tax) {
        return payment(fy, k, d, pay, tax);
    };
    b.employees.push_back(employee(1, "山田　太郎", 10000,
                                   {p(2025, 12, {2026, 1, 25}, 300000, 5140),
                                    p(2026, 14, {2026, 12, 10}, 400000, 13946),
                                    p(2026, 12, {2026, 12, 25}, 300000, 4710)}));
    b.employees.push_back(employee(2, "鈴木　花子", 30000,
                                   {p(2026, 12, {2026, 12, 25}, 250000, 3000)}));
    b.employees.push_back(employee(3, "佐藤　次郎", 0,
                                   {p(2026, 12, {2026, 12, 25}, 100000, 3063)}));
    b.employees.push_back(employee(4, "高橋　三郎", 1000,
                                   {p(2026, 11, {2026, 11, 25}, 200000, 2500)}));
    b.employees[0].inRun = inRun(b.employees[0], 12);
    b.employees[1].inRun = inRun(b.employees[1], 12, true);
    b.employees[1].stale = true;
    b.employees[1].warnings = {yearend::kNoDeclarationWarning};
    b.employees[2].adjustment = {};
    b.employees[2].adjustment.reason = yearend::kReasonOtsu;
    yearend::Settlement sep = inRun(b.employees[3], 0);
    sep.Separate = true;
    b.employees[3].separate = sep;
    b.employees[0].declaration.confirmed = true;
    yearend::PreviousEmployer &prev = b.employees[0].declaration.declaration.Previous;
    prev.Pay = 500000;
    prev.Tax = 10000;
    prev.Social = 70000;
    b.totals.employees = 4;
    b.totals.eligible = 3;
    return b;
}

TEST(YearEndList, WhereEachDifferenceIsSettledAndTheMonthsWithholding)
{
    const yearend::YearEndBook b = book();
    const YearEndList l = buildYearEndList(b);
    ASSERT_EQ(l.rows.size(), 4u);
    EXPECT_EQ(l.rows[0].difference, 10000 - (5140 + 13946 + 4710));
    EXPECT_EQ(l.rows[0].settledIn, "令和8年 12月分給与 省略しない");
    EXPECT_EQ(l.rows[1].settledIn, "令和8年 12月分給与 省略する");
    EXPECT_TRUE(l.rows[1].stale);
    EXPECT_EQ(l.rows[1].note, "申告内容が未入力です");
    // Not adjusted: the pay and tax shown, no annual tax, the reason as the note.
    EXPECT_FALSE(l.rows[2].eligible);
    EXPECT_EQ(l.rows[2].settledIn, "対象外");
    EXPECT_EQ(l.rows[2].pay, 100000);
    EXPECT_EQ(l.rows[2].note, yearend::kReasonOtsu);
    EXPECT_EQ(l.rows[3].settledIn, "別途精算");
    EXPECT_EQ(l.differenceTotal, -13796 + 27000 - 1500);

    // December: the refund of 1 is paid out of every payment withheld that month (both runs,
    // every employee, the 乙欄 one too) plus the shortfall of 2 collected; November's separate
    // settlement is not a run's.
    ASSERT_EQ(l.months.size(), 1u);
    const SettlementMonth &m = l.months[0];
    EXPECT_EQ(m.year, 2026);
    EXPECT_EQ(m.month, 12);
    EXPECT_EQ(m.withheld, 13946 + 4710 + 3000 + 3063);
    EXPECT_EQ(m.collected, 27000);
    EXPECT_EQ(m.refunds, 13796);
    EXPECT_EQ(m.remaining(), 24719 + 27000 - 13796);
    EXPECT_EQ(l.separateRefunds, 1500);
    EXPECT_EQ(l.separateCollected, 0);
}

TEST(YearEndList, RefundsBeyondTheMonthsWithholdingAreShownUncovered)
{
    yearend::YearEndBook b = book();
    // A larger refund for 1 and nothing collected from 2.
    b.employees[0].inRun->Difference = -23796;
    b.employees[1].inRun->Difference = 0;
    const YearEndList l = buildYearEndList(b);
    ASSERT_EQ(l.months.size(), 1u);
    const SettlementMonth &m = l.months[0];
    EXPECT_EQ(m.refunds, 23796);
    EXPECT_EQ(m.remaining(), 13946 + 4710 + 3000 + 3063 - 23796);
    EXPECT_TRUE(m.covered());
    b.employees[0].inRun->Difference = -30000;
    const YearEndList l2 = buildYearEndList(b);
    EXPECT_FALSE(l2.months[0].covered());
    EXPECT_EQ(-l2.months[0].remaining(), 30000 - (13946 + 4710 + 3000 + 3063));
}

TEST(YearEndList, CsvIsCp932WithTheTotalsAndMonths)
{
    const YearEndList l = buildYearEndList(book());
    const Result<std::string> csv = yearEndListCsv(l);
    ASSERT_TRUE(csv) << csv.message();
    const std::string text = sjisToUtf8(*csv);
    EXPECT_NE(text.find("番号,氏名,給与等の総額,徴収税額,年調年税額,過不足額,精算,状態,備考\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("2,鈴木　花子,250000,3000,30000,27000,令和8年 12月分給与 省略する,"
                        "再精算が必要,申告内容が未入力です\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("3,佐藤　次郎,100000,3063,,,対象外,,"), std::string::npos);
    EXPECT_NE(text.find("2026-12,,24719,27000,13796,37923,0\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("別途精算,,,0,1500\r\n"), std::string::npos);
}

TEST(WithholdingBook, PaymentsByPayDateSubtotalsAndBoxes)
{
    const yearend::YearEndBook b = book();
    const WithholdingBook w = buildWithholdingBook(b, b.employees[0]);
    ASSERT_EQ(w.payments.size(), 3u);
    EXPECT_EQ(w.payments[0].date, "2026-01-25");
    EXPECT_EQ(w.payments[0].label, "令和7年 12月分給与（2026-01-25支給）");
    EXPECT_TRUE(w.payments[1].bonus);
    EXPECT_EQ(w.salaryPay, 600000);
    EXPECT_EQ(w.salaryTax, 5140 + 4710);
    EXPECT_EQ(w.bonusPay, 400000);
    EXPECT_EQ(w.bonusTax, 13946);
    EXPECT_EQ(w.previousPay, 500000);
    EXPECT_EQ(w.declaration, "申告済み");
    ASSERT_EQ(w.boxes.size(), 21u);
    EXPECT_EQ(w.boxes.front().mark, "⑦");
    EXPECT_EQ(w.boxes.back().number, 27);
    // ㉗ names which it is: here the withholding exceeds the annual tax, a refund.
    EXPECT_EQ(w.boxes.back().caption, "差引超過額");
    EXPECT_EQ(w.boxes.back().amount, 13796);
    EXPECT_EQ(buildWithholdingBook(b, b.employees[1]).boxes.back().caption, "差引不足額");

    const WithholdingBook otsu = buildWithholdingBook(b, b.employees[2]);
    EXPECT_TRUE(otsu.boxes.empty());
    EXPECT_EQ(otsu.reason, yearend::kReasonOtsu);
    EXPECT_EQ(otsu.declaration, "未入力");

    // The CSV numbers the boxes, as CP932 has no ㉑–㉗.
    const Result<std::string> csv = withholdingBookCsv({w, otsu});
    ASSERT_TRUE(csv) << csv.message();
    const std::string text = sjisToUtf8(*csv);
    EXPECT_NE(text.find("27,差引超過額,13796\r\n"), std::string::npos);
    EXPECT_NE(text.find("年末調整,乙欄のため年末調整の対象外です\r\n"), std::string::npos);
}

TEST(YearEndPages, Golden)
{
    TOption opt;
    opt.FontName = "ＭＳ 明朝";
    opt.FontNameS = "ＭＳ ゴシック";
    const ListHeading h{"[令和8年分]", "年調商事", "令和  8年 12月 13日"};
    const yearend::YearEndBook b = book();
    test::expectGolden("yearend_list.ops", dump(yearEndListDocument(opt, h, buildYearEndList(b))));
    test::expectGolden("withholdingbook.ops",
                       dump(withholdingBookDocument(opt, h, {buildWithholdingBook(b, b.employees[0]),
                                                             buildWithholdingBook(b, b.employees[2])})));
}

TEST(YearEndPages, TheListBreaksAfter24AndTotalsOnTheLast)
{
    yearend::YearEndBook b = book();
    while (b.employees.size() < 25)
        b.employees.push_back(employee(static_cast<int>(b.employees.size()) + 1, "社員", 0, {}));
    TOption opt;
    const Document doc = yearEndListDocument(opt, {}, buildYearEndList(b));
    ASSERT_EQ(doc.pages.size(), 2u);
    const std::string text = dump(doc);
    const std::size_t page2 = text.find("page 2");
    EXPECT_GT(text.find("\"合計\""), page2);
    EXPECT_NE(text.find("Page 1 / 2"), std::string::npos);

    // A book whose payments do not fit one sheet goes on to a second with its header again.
    std::vector<yearend::Payment> many(60, payment(2026, 1, {2026, 1, 25}, 1000, 10));
    yearend::YearEndBook one = book();
    one.employees[0].figures.payments = many;
    const Document bookDoc = withholdingBookDocument(opt, {}, {buildWithholdingBook(one, one.employees[0])});
    ASSERT_EQ(bookDoc.pages.size(), 2u);
    EXPECT_NE(dump(bookDoc).find("Page 2 / 2"), std::string::npos);
}

} // namespace
} // namespace orv::reports
