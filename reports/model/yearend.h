#pragma once

// The year-end adjustment's two outputs as tables: the 年末調整一覧 (each employee's pay, tax
// withheld, annual tax, difference and where it is settled, the totals, and per pay month of a
// settlement the refunds set against the tax withheld that month) and the 源泉徴収簿 of one
// employee (the year's payments by pay date, then boxes ⑦–㉗). Pages, CSV and workbook all show
// these; nothing here computes tax.

#include "core/util/status.h"
#include "reports/files/xlsxfile.h"
#include "core/yearend/book.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::reports {

struct YearEndListRow {
    int slot = 0;
    std::string name;
    bool eligible = false;
    std::int64_t pay = 0, taxWithheld = 0, annualTax = 0, difference = 0;
    std::string settledIn; // "令和8年12月分給与", "別途精算", "未精算"; "対象外" when not adjusted
    bool stale = false;
    std::string note; // the reason not adjusted, or the warnings (申告内容が未入力です, …)
};

// One pay month in which settlements are placed: the refunds of that month are paid out of the
// income tax withheld in it (every payment of the month, every employee) and the shortfalls
// collected; what is left to pay over, or the refunds not covered (carried to later months).
struct SettlementMonth {
    int year = 0, month = 0;
    std::int64_t withheld = 0;  // Σ Syotoku of the month's payments
    std::int64_t collected = 0; // Σ shortfalls settled in the month
    std::int64_t refunds = 0;   // Σ refunds settled in the month (positive)
    std::int64_t remaining() const { return withheld + collected - refunds; }
    bool covered() const { return remaining() >= 0; }
};

struct YearEndList {
    int year = 0;
    std::vector<YearEndListRow> rows; // by slot
    yearend::YearEndTotals totals;
    std::int64_t differenceTotal = 0; // Σ difference of the adjusted
    std::vector<SettlementMonth> months;
    std::int64_t separateRefunds = 0, separateCollected = 0; // settled outside any run
};

YearEndList buildYearEndList(const yearend::YearEndBook &book);

// "令和8年分" of a Gregorian year.
std::string yearTitle(int year);

// The list's rows for CSV and the workbook: the heading, a line per employee, the totals, an
// empty line, then the settlement months' lines.
std::vector<std::vector<LedgerCell>> yearEndListRows(const YearEndList &list);
Result<std::string> yearEndListCsv(const YearEndList &list);
WorkbookSheet yearEndListSheet(const YearEndList &list, std::string name);

// The 源泉徴収簿 of one employee.
struct BookPayment {
    std::string date;  // "2026-12-25"
    std::string label; // runLabel
    bool bonus = false;
    std::int64_t pay = 0, social = 0, tax = 0, settlement = 0;
};

struct BookBox {
    int number = 0;      // 7..27
    std::string mark;    // "⑦"
    std::string caption; // "給与・手当等の総額"
    std::int64_t amount = 0;
};

struct WithholdingBook {
    int year = 0;
    int slot = 0;
    std::string name, birth; // birth "1980-04-01" or ""
    std::string declaration; // "申告済み", "前年からの写し（未確認）", "未入力"
    std::vector<BookPayment> payments;
    // ① ② ③ salaries, ④ ⑤ ⑥ bonuses (pay, social, tax); the previous employer's figures.
    std::int64_t salaryPay = 0, salarySocial = 0, salaryTax = 0;
    std::int64_t bonusPay = 0, bonusSocial = 0, bonusTax = 0;
    std::int64_t previousPay = 0, previousTax = 0, previousSocial = 0;
    bool eligible = false;
    std::string reason;           // when not adjusted
    std::vector<BookBox> boxes;   // ⑦–㉗ (empty when not adjusted)
    std::string settlement;       // where and how the difference is settled
    bool stale = false;
    std::vector<std::string> notes; // warnings
};

WithholdingBook buildWithholdingBook(const yearend::YearEndBook &book,
                                     const yearend::EmployeeYearEnd &e);

// The book's lines for CSV and the workbook: payments, subtotals, then each box. With
// `plainMarks` the boxes are numbered "7".."27" (the CSV file is CP932, which has no ㉑–㉗).
std::vector<std::vector<LedgerCell>> withholdingBookRows(const WithholdingBook &b,
                                                         bool plainMarks = false);
Result<std::string> withholdingBookCsv(const std::vector<WithholdingBook> &books);
WorkbookSheet withholdingBookSheet(const WithholdingBook &b, std::string name);

} // namespace orv::reports
