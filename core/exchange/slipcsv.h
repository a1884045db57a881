#pragma once

// The slips' CSV: every item of each employee's 給与所得の源泉徴収票 / 給与支払報告書 of a year,
// one slip a line, in a fixed order of columns (docs/formats/taxslip_csv.md), for the clerk's
// own checks and for typing into the filing software. The text is built in UTF-8; the file is
// written in CP932 as the program's other report CSVs are (slipCsvBytes).
//
// Fields are separated by ",", lines end CR LF, a field holding a comma, a quote or a line
// break is quoted (quotes doubled), and a text starting with =, +, - or @ gets a leading ' so
// that a spreadsheet does not run it as a formula. Amounts are plain integers, dates
// "YYYY-MM-DD", codes their exact digits.

#include "core/util/status.h"
#include "core/yearend/slip.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::exchange {

// 支払者: the company information.
struct SlipPayer {
    std::string HouNo, Address, Name, Tel;
};

// The header line's names, in the order of the columns.
std::vector<std::string> slipCsvColumns();

// The CSV text (UTF-8). The 個人番号 columns are empty unless `withMyNumber`.
std::string slipCsv(const std::vector<yearend::Slip> &slips, const SlipPayer &payer,
                    bool withMyNumber);

// The UTF-8 text in CP932 bytes; refused, naming the line, when a character has no CP932 form.
Result<std::string> slipCsvBytes(const std::string &utf8);

} // namespace orv::exchange
