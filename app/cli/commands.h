#pragma once

#include <string>
#include <vector>

namespace orv::cli {

// What every command receives: the global options and its own arguments.
struct Context {
    std::string baseDir;  // the settings folder: --base, else as the desktop program finds it
    std::string company;  // --company: two-character suffix of a company data set, empty = first
    std::string progDir;  // folder of the running binary, with the table files beside it
    std::vector<std::string> args; // arguments after the command name
};

// Exit codes (--help lists them): 0 success, 1 failure while working, 2 bad arguments or bad
// input, 3 a command that writes found the settings folder in use by another copy (nothing was
// written; the same command may simply be run again).
constexpr int kExitOk = 0;
constexpr int kExitFail = 1;
constexpr int kExitUsage = 2;
constexpr int kExitBusy = 3;

int cmdPeriod(const Context &ctx);
int cmdTables(const Context &ctx);
int cmdTax(const Context &ctx);
int cmdCalc(const Context &ctx);
int cmdExplain(const Context &ctx);
int cmdPremium(const Context &ctx);
int cmdRates(const Context &ctx);
int cmdReport(const Context &ctx);
int cmdMail(const Context &ctx);
int cmdVersion(const Context &ctx);
int cmdUpdate(const Context &ctx);
int cmdAbout(const Context &ctx);

// The tables folder of downloaded table packs: <settings folder>/tables.
std::string downloadedTables(const Context &ctx);
int cmdCompany(const Context &ctx);
int cmdBackup(const Context &ctx);
int cmdRestore(const Context &ctx);
int cmdKinmu(const Context &ctx);
int cmdEmployees(const Context &ctx);
int cmdLog(const Context &ctx);
int cmdTransfer(const Context &ctx);
int cmdAccounts(const Context &ctx);
int cmdYearEnd(const Context &ctx);
int cmdInsurance(const Context &ctx);
int cmdLabourInsurance(const Context &ctx);
int cmdLeave(const Context &ctx);
int cmdResidentTax(const Context &ctx);

// Prints "orvane2-cli: <message>" to stderr and returns the code.
int fail(int code, const std::string &message);

} // namespace orv::cli
