#pragma once

// The e-filing file of the year's slips for the municipalities' portal, with the municipalities'
// 指定番号 and names from the company database: what the command line and the desktop write.

#include "core/exchange/eltaxcsv.h"
#include "settings/companydb/companydb.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::companydb {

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

// The file of `slips` (the year's, in slot order) for `payer`. An error when `city` is given and
// no slip goes to it; the checks' problems are in the file, not an error.
Result<EltaxOutput> eltaxOutput(const std::vector<yearend::Slip> &slips,
                                const exchange::SlipPayer &payer, const Database &db,
                                const EltaxRequest &request);

// The file name offered for the year: 給与支払報告書_令和08年分.csv.
std::string eltaxFileName(int year);

} // namespace orv::companydb
