#pragma once

// The labour-insurance return as tables: the 賃金集計表 (per month and bonus, the wages of each
// category and the people paid, the totals and the rounded bases) and the return's figures in the
// order of the official form (確定保険料, 一般拠出金, 概算保険料, 申告済概算保険料, 差引額, 期別納付
// 額). The page, the CSV file and the workbook show the same rows.

#include "core/labourinsurance/labourreturn.h"
#include "core/labourinsurance/wagesummary.h"
#include "core/util/status.h"
#include "reports/files/xlsxfile.h"

#include <string>
#include <vector>

namespace orv::reports {

struct LabourReport {
    int fiscal = 0;
    std::string company;
    std::string number;   // 労働保険番号 as entered, "" when not
    std::string business; // "98 卸売業・小売業、飲食店又は宿泊業"
    std::string kind;     // 一般の事業 …
    labour::Summary summary;
    std::optional<labour::LabourReturn> ret;
    std::string returnError; // shown instead of the figures when there are none
};

// A line of the return: caption, wages, rate (per mille text), amount.
struct ReturnLine {
    std::string caption;
    std::optional<std::int64_t> wages;
    std::string rate;
    std::optional<std::int64_t> amount;
    bool total = false;
};
std::vector<ReturnLine> returnLines(const LabourReport &r);

// "2027-07-12" of a date.
std::string labourDate(const Date &d);

std::vector<std::vector<LedgerCell>> labourInsuranceRows(const LabourReport &r);
Result<std::string> labourInsuranceCsv(const LabourReport &r);
WorkbookSheet labourInsuranceSheet(const LabourReport &r, std::string name);

} // namespace orv::reports
