#pragma once

// Where one company's files are and what day it is: the settings folder, the company's settings
// file and data folder (yearly files, company database), the program's and the downloaded tables,
// and the one clock. The desktop program and orvane2-cli both describe a company by it; a test
// sets the clock.

#include "core/util/dates.h"

#include <functional>
#include <string>

namespace orv {

class Session;

struct CompanyPlace {
    std::string progDir;          // the program's folder with tables/<year>/
    std::string settingsDir;      // the settings folder (BaseDir), trailing "/"
    std::string downloadedTables; // the downloaded table packs' folder ("" none)
    std::string corpIni;          // the company's settings file
    std::string dataDir;          // the company's data folder, trailing "/"
    std::function<Date()> today;  // the day, by the local clock unless a test sets it

    // The company of `settingsDir` with the data-set suffix `company` ("" the first), as the
    // settings folder lays them out; the clock is the system's.
    static CompanyPlace of(const std::string &progDir, const std::string &settingsDir,
                           const std::string &company);
    // The company open in `session`, with its clock.
    static CompanyPlace of(const Session &session);
};

// Today by the local clock.
Date localToday();

} // namespace orv
