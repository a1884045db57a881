#pragma once

#include "app/cli/commands.h"
#include "core/calc/calc.h"
#include "core/options/option.h"
#include "core/options/slipitems.h"
#include "core/records/payimage.h"
#include "core/tables/tableset.h"
#include "core/util/status.h"
#include "platform/singleinstance.h"
#include "session/companyplace.h"
#include "session/periodsetup.h"
#include "session/session.h"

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

// A command that writes takes the desktop program's single-instance lock of the settings folder
// before it reads what it will save, so no other copy writes in between; then it removes what
// interrupted writes left behind. Returns kExitOk with `lock` held, else prints
// "another copy of カナリエ or orvane2-cli is using <folder>; …" and returns kExitBusy (or
// kExitFail when the lock cannot be taken at all).
int lockForWriting(const Context &ctx, std::optional<SingleInstanceLock> &lock);

// The session of a command: the settings folder of --base (else the program's), the company data
// set of --company and its options. What the desktop program would ask or show goes to standard
// error as notices, and every question takes the answer that changes nothing (NoticePrompter).
void startSession(const Context &ctx, Session &s);
// The notices' answerer of every command.
Prompter &cliNotices();

// A pay period a command works on, opened through the session as the desktop program opens it
// (its questions printed as notices, then every employee computed as the main window shows
// them). With `writing` the lock is taken before the period is read and held while this lives,
// so nothing else writes between reading the period and saving it, and a closed period is
// refused with kClosedPeriodRefused before anything is done.
struct CommandPeriod {
    std::optional<SingleInstanceLock> lock;
    Session session;
    std::string path;                           // the yearly file
    std::unique_ptr<PayImage> &img = session.img; // the period in memory
};
// kExitOk with `out` filled; else the exit code, the message printed.
int openCommandPeriod(const Context &ctx, int year, int period, bool writing, CommandPeriod &out);

// Folders and files of the company data set the global options name.
std::string settingsDir(const Context &ctx);   // with trailing "/"
// The company of --base and --company: its files, the tables and the clock.
CompanyPlace placeOf(const Context &ctx);
std::string corpIni(const Context &ctx);
std::string dataDir(const Context &ctx);       // with trailing "/"
std::string yearFilePath(const Context &ctx, int gregorianYear);

// What a calculation of period k reads from the company's settings: the options with the
// rounding of the period's kind, and the slip items of its kind.
using CalcSettings = PeriodSettings;
CalcSettings loadCalcSettings(const Context &ctx, int period);

// The tables of a year as the desktop program uses them: a downloaded set where one is
// installed, else the shipped one.
TableSet loadTables(const Context &ctx, int year);

// Why the statutory rates file did not load, naming it: missing, unreadable or refused.
std::string statutoryRatesProblem(const TableSet &tables);

// How much of standard input a command reads (JSON of settings, declarations, a period): far
// more than any real input, so that an endless one (/dev/zero) is refused instead of read until
// memory runs out.
inline constexpr std::size_t kStandardInputLimit = 16u << 20;
// Standard input whole, or an error naming the limit when it holds more.
Result<std::string> readStandardInput(std::size_t limit = kStandardInputLimit);

} // namespace orv::cli
