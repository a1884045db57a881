#pragma once

// The resident-tax amounts of the May notices as a CSV file the user makes from them
// (docs/formats/residenttax_csv.md): a header line
//   年度,キー,6月分,7月分以降,年税額
// then one line per employee; 年度 is the levying year (the June it starts), キー the employee's
// UniqueKey, 年税額 may be empty. UTF-8 (a BOM is allowed) or CP932. Every line is checked; the
// first bad one is reported with its line number and nothing is taken.

#include "core/residenttax/residenttax.h"
#include "core/util/status.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::residenttax {

inline constexpr const char kNoticeCsvHeader[] = "年度,キー,6月分,7月分以降,年税額";

struct NoticeRow {
    int line = 0;
    int year = 0;
    std::string key;
    YearAmounts amounts;
    std::optional<std::int64_t> annual;
};

// `known(key)` says whether the key is an employee of the company; a row of an unknown key, a
// key given twice for a year or amounts that do not add up are refused.
Result<std::vector<NoticeRow>> parseNoticeCsv(std::string_view bytes,
                                              const std::function<bool(const std::string &)> &known);

} // namespace orv::residenttax
