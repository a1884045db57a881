#pragma once

// The accounts CSV: one line per account, the header
// UniqueKey,氏名,順位,銀行コード,支店コード,預金種目,口座番号,名義カナ,固定額
// (順位 1 or 2; 固定額 empty = all, or the rest for 順位 2). Written as Shift-JIS with CR LF;
// read as Shift-JIS, or UTF-8 after a byte-order mark.

#include "core/transfer/accounts.h"
#include "core/util/status.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orv
{

// An accounts file is read whole up to this size; a larger one is refused naming it.
inline constexpr std::size_t kAccountsCsvLimit = 16u << 20;

inline constexpr const char kAccountsCsvHeader[] =
    "UniqueKey,氏名,順位,銀行コード,支店コード,預金種目,口座番号,名義カナ,固定額";

// `nameOf` gives the 氏名 shown for a key (UTF-8; empty when the period does not hold it).
std::string accountsCsv(const AccountBook &book,
                        const std::function<std::string(const std::string &key)> &nameOf);

// The whole file, every line checked before anything is returned. Errors name the line and
// column: "3行目 4列（銀行コード）: 銀行コード「12」は4桁の数字ではありません。". `known` says
// whether a UniqueKey is an employee of the period. The book holds each employee the file names,
// with exactly the file's accounts.
Result<AccountBook> readAccountsCsv(std::string_view bytes,
                                    const std::function<bool(const std::string &key)> &known);

} // namespace orv
