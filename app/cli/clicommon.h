#pragma once

#include "app/cli/commands.h"
#include "core/calc/calc.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/tables/tableset.h"
#include "core/util/status.h"
#include "platform/singleinstance.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// Options of the form "--name VALUE" and flags "--name" among a command's arguments.
class Args {
public:
    explicit Args(std::vector<std::string> args) : m_args(std::move(args)) {}
    // The value after `name`; nullopt when absent. A missing value is recorded as an error.
    std::optional<std::string> value(const std::string &name);
    bool flag(const std::string &name);
    // An integer option within lo..hi; errors name the option.
    Result<int> intValue(const std::string &name, int lo, int hi, std::optional<int> fallback);
    // What is left after the options were taken; errors when something is unrecognised.
    std::vector<std::string> positional() const;
    Status finish() const; // reports options nobody asked for

private:
    std::vector<std::string> m_args;
    std::vector<bool> m_used = std::vector<bool>(m_args.size(), false);
    std::string m_error;
};

// A command that writes found the settings folder in use by another copy.
constexpr int kExitBusy = 2;
// A command that writes takes the desktop program's single-instance lock of the settings folder
// before it reads what it will save, so no other copy writes in between; then it removes what
// interrupted writes left behind. Returns kExitOk with `lock` held, else prints
// "another copy of カナリエ or orvane2-cli is using <folder>; …" and returns kExitBusy (or
// kExitFail when the lock cannot be taken at all).
int lockForWriting(const Context &ctx, std::optional<SingleInstanceLock> &lock);

// A pay period a command works on. With `writing` the lock is taken before the period is read
// and held while this lives, so nothing else writes between reading the period and saving it.
struct CommandPeriod {
    std::optional<SingleInstanceLock> lock;
    std::string path; // the yearly file
    std::unique_ptr<PayImage> img = std::make_unique<PayImage>();
};
// kExitOk with `out` filled; else the exit code, the message printed.
int openCommandPeriod(const Context &ctx, int year, int period, bool writing, CommandPeriod &out);

// Folders and files of the company data set the global options name.
std::string settingsDir(const Context &ctx);   // with trailing "/"
std::string corpIni(const Context &ctx);
std::string dataDir(const Context &ctx);       // with trailing "/"
std::string yearFilePath(const Context &ctx, int gregorianYear);

// What a calculation of period k reads from the company's settings: the options with the
// rounding of the period's kind, and the slip items of its kind.
struct CalcSettings {
    TOption opt;
    SlipItems items;
};
CalcSettings loadCalcSettings(const Context &ctx, int period);

// The tables of a year as the desktop program uses them: a downloaded set where one is
// installed, else the shipped one.
TableSet loadTables(const Context &ctx, int year);

// The tables a calculation of a period of the file of `year` reads: that year's set, and where
// the period's pay is paid in another year (a December salary paid in January) that year's set
// for the withholding tables.
struct CalcTables {
    TableSet tables;
    std::optional<TableSet> payYear;
    // Both sets complete (kTablesMissingMessage and the fault otherwise).
    Status startCheck() const;
    // Lets the context use payYear (which must outlive the context).
    void attach(CalcContext &cc) const;
    // Whose table each file is, the withholding tables from the pay year's set.
    std::vector<TableUse> uses() const;
};
CalcTables loadCalcTables(const Context &ctx, int year, const PayImage &img);

// Why the statutory rates file did not load, naming it: missing, unreadable or refused.
std::string statutoryRatesProblem(const TableSet &tables);

} // namespace orv::cli
