#pragma once

// The working of a calculation as the window shows it, in the words of the program's screens
// rather than the record's field names (which stay in traceStepText for the command line).

#include "core/calc/trace.h"

#include <string>

namespace orv {

struct TOption;

// An input's name
// ("実働時間" for "実働時間(JitudoJikan)", "課税支給合計" for "KazeiTotal", the company's name of a
// user-named item), its value as the editor shows it ("毎月" for SikUnit 2), and the inputs of a
// step joined ("実働時間 160、時給 1,029円").
//
// The commuting pay unit (SikUnit 1..11) as the employee editor names it: "1日毎", "毎月",
// "1･4･7･10月" …; "" for any other number.
const char *sikUnitName(int unit);
std::string traceInputCaption(const std::string &name, const TOption &opt);
std::string traceInputValue(const TraceInput &input);
std::string traceInputsShown(const TraceStep &step, const TOption &opt);

} // namespace orv
