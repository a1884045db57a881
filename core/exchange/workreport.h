#pragma once

// Work-report files of the sibling work-report program: one file per employee (".knm", the
// employee's name between "[" and "]" in the file name), Shift-JIS text with one item per line:
// bytes 1-12 the item name, bytes 15-20 the value.

#include "core/calc/calc.h"
#include "core/records/payimage.h"
#include "core/util/status.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv
{

// The largest work-report file read; a larger one is refused, never cut.
inline constexpr std::size_t kWorkReportLimit = 1u << 20;
inline constexpr const char kWorkReportNotice[] =
    "別ソフト｢ツユクサ｣で作成された勤務報告データを読み込みます。";

// The attendance a file sets: each recognised item once (a later line overwrites an earlier
// one), in file order.
struct WorkReportItem {
    double TKintaiRec::*field;
    double value; // days, times, or hours (decimal; "h:mm" read as hours)
};

// The Shift-JIS name between the first "[" and the first "]" after it in the file name (the last
// path component). The name is taken as UTF-8 when it is valid UTF-8, else as CP932 bytes.
// nullopt when there are no brackets or the name is empty or not Shift-JIS text.
std::optional<std::string> workReportName(const std::string &path);

// Reads the lines (CR LF or LF). Item names are trimmed of half- and full-width blanks; other
// item names are ignored. A value that is not a number or an "h:mm" time, or lies outside what
// the field holds (days 0..31, hours 0..744, counts 0..99), rejects the whole file; the
// message names the line ("%d行目: %s").
Result<std::vector<WorkReportItem>> parseWorkReport(std::string_view bytes);

// The slot of the active employee (in use, not retired) whose name without blanks is `sjisName`.
// The messages: "該当者のデータ無し [%s]" and, for namesakes, "同じ氏名の社員が複数います [%s]".
Result<int> workReportSlot(const PayImage &img, const std::string &sjisName);

// Reads one file and applies it to the open month: the items are set, the employee's salary is
// recomputed and YukyuZan := paid leave left last period − YukyuNissu (when the last period
// knows the employee). Nothing changes on any error. Returns the slot.
Result<int> importWorkReport(PayImage &img, const std::string &path, const CalcContext &ctx);

} // namespace orv
