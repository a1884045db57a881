#pragma once

// The e-filing file of the year's slips for the municipalities' portal, with the year's payer and
// the municipalities' 指定番号 and names from the company database: what the command line and the
// desktop write.

#include "core/exchange/eltaxcsv.h"
#include "core/yearend/slip.h"
#include "core/util/status.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class YearEndWorkspace;

struct EltaxRequest {
    int year = 0;
    std::optional<std::string> city; // only the slips of this municipality code
    bool both = false;               // 作成区分 2
    bool replace = false;            // apply the offered character replacements
};

struct EltaxCity {
    std::string code, name;
    int records = 0;
};

struct EltaxOutput {
    exchange::EltaxFile file;
    std::vector<EltaxCity> cities; // the municipalities in the file, by code, with their lines
    std::vector<std::string> notes; // what the user should know that does not stop the file
};

// The file of `slips` (the workspace year's, in slot order) for the year's payer. An error when
// `city` is given and no slip goes to it, or the payer or the municipalities cannot be read; the
// checks' problems are in the file, not an error.
Result<EltaxOutput> eltaxOutput(const YearEndWorkspace &ws, const std::vector<yearend::Slip> &slips,
                                const EltaxRequest &request);

// The municipalities of the company database (code, name), of which one file may be made; empty
// when they cannot be read.
std::vector<std::pair<std::string, std::string>> eltaxCities(const YearEndWorkspace &ws);

// The file name offered for the year: 給与支払報告書_令和08年分.csv.
std::string eltaxFileName(int year);

} // namespace orv
