#pragma once

// The payee CSV: the data of the slips kept in the company database, one employee a line
// (docs/formats/payee_csv.md). UTF-8 without a byte order mark, lines ending in CRLF, a header
// line of column names, fields quoted when they hold a comma, a quote or a line break.

#include "core/util/status.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::exchange {

// The columns in the order they are written.
inline constexpr const char *kPayeeColumns[] = {"Slot",    "UniqueKey", "Simei",
                                               "Kana",    "Hired",     "Post",
                                               "EDelivery", "Address", "Municipality",
                                               "Ordinary"};

// One line: column → value; an empty value is nullopt (not entered). A parsed row also holds
// "#line", its line number in the file.
using PayeeRow = std::map<std::string, std::optional<std::string>>;

std::string payeeCsv(const std::vector<PayeeRow> &rows);

// The lines of a payee CSV: UTF-8 (with or without a byte order mark) or CP932, anything else
// refused naming the line; a field guarded against a spreadsheet's formulas (a leading ' before
// = + - @) is read without the guard. Only the columns the header names are in the rows (a column left
// out keeps what is stored); an unknown or repeated column, a line with another number of
// fields or an unclosed quote is refused naming the line.
struct PayeeCsv {
    std::vector<std::string> columns;
    std::vector<PayeeRow> rows;
};
Result<PayeeCsv> parsePayeeCsv(std::string_view text);

} // namespace orv::exchange
