#pragma once

// The JSON of the labourinsurance commands (settings, summary, return), shared with the report.

#include "session/labourinsurance.h"

#include <nlohmann/json.hpp>

namespace orv::cli {

nlohmann::ordered_json labourSettingsJson(const LabourBook &b);
nlohmann::ordered_json labourSummaryJson(const LabourBook &b);
nlohmann::ordered_json labourReturnJson(const LabourBook &b);

// "2027-07-12".
std::string isoDate(const Date &d);

} // namespace orv::cli
