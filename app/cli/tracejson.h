#pragma once

// A step of the working as `explain` prints it in JSON: group, item, value, rule, inputs,
// rounding, table, manual.

#include "core/calc/trace.h"

#include <nlohmann/json.hpp>

namespace orv::cli {

nlohmann::ordered_json traceStepJson(const TraceStep &s);

} // namespace orv::cli
