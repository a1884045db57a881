#pragma once

// What the insurance subcommands share: the yearly files and tables of a year, the pay history
// and the company database's insurance data.

#include "app/cli/clicommon.h"
#include "core/insurance/determination.h"
#include "settings/insurance/insurancedata.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::cli {

struct InsuranceSetup {
    TableSet tables;
    std::unique_ptr<DeterminationRun> run;
    // Shorthands into the run.
    std::vector<YearData> years;
    std::string path;
    PayHistory *history = nullptr;
    InsuranceData data;
    DeterminationInput *input = nullptr;
};

// Reads all of it for `year`; kExitOk, or the exit code with the message printed.
int prepareInsurance(const Context &ctx, int year, InsuranceSetup &s, const std::string &command);

// The employee's name (UTF-8, trimmed).
std::string simeiOf(const TSyainRec *m);

// The base-days rule in use, as the lists show it.
std::string baseDaysRule(const InsuranceOffice &o);

// The employee of a --slot number (DECISIONS' slot: the latest saved period of the year holding
// them) or a --key; empty when none.
std::string keyOfSlot(const InsuranceSetup &s, int year, int slot);

} // namespace orv::cli
