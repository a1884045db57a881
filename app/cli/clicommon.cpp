/*
 * Provides the shared machinery of the command-line commands: an argument scanner that marks each
 * token as it is taken, the folder and file paths of the company the context names, the writer
 * lock with its recovery steps, session setup, and a bounded read of standard input. A command
 * first takes its options through Args, then calls positional or finish to find what no option
 * claimed. openCommandPeriod runs lockForWriting (only when writing), then startSession, then the
 * closed-period check, then the session's opening of the saved period. Because of that order, the
 * lock is already held when the period is read.
 */
#include "app/cli/clicommon.h"
#include "session/periodsetup.h"

#include "core/calc/premiums.h"
#include "core/tables/tableset.h"
#include "core/util/dates.h"
#include "core/util/fileio.h"
#include "core/yearfile/yearfile.h"
#include "settings/datasets/backup.h"
#include "settings/options.h"
#include "session/noticeprompter.h"
#include "settings/slipitemsio.h"

#include <charconv>
#include <cerrno>
#include <unistd.h>
#include <iostream>

namespace orv::cli {

// Finds the first unused token equal to `name` and marks both it and the token after it as used. A
// second call with the same name finds the next occurrence. When `name` is the last token, the
// error goes into m_error, and intValue and finish report it from there.
std::optional<std::string> Args::value(const std::string &name)
{
    for (std::size_t i = 0; i < m_args.size(); ++i) {
        if (m_used[i] || m_args[i] != name)
            continue;
        m_used[i] = true;
        // For example, with args {"--year"}: i is 0 and i + 1 is 1, which is not less than the
        // size of 1, so the result is "--year needs a value".
        if (i + 1 >= m_args.size()) {
            m_error = name + " needs a value";
            return std::nullopt;
        }
        m_used[i + 1] = true;
        return m_args[i + 1];
    }
    return std::nullopt;
}

// Only the first unused occurrence is consumed, so a repeated flag stays unused and finish reports
// it as unexpected.
bool Args::flag(const std::string &name)
{
    for (std::size_t i = 0; i < m_args.size(); ++i)
        if (!m_used[i] && m_args[i] == name) {
            m_used[i] = true;
            return true;
        }
    return false;
}

Result<int> Args::intValue(const std::string &name, int lo, int hi, std::optional<int> fallback)
{
    auto v = value(name);
    if (!v) {
        // An error recorded by value (the option given with nothing after it) takes precedence
        // over the fallback, so a trailing "--year" is reported even when a default exists.
        if (!m_error.empty())
            return Status::error(m_error);
        if (fallback)
            return *fallback;
        return Status::error(name + " is required");
    }
    int x = 0;
    // The whole text must be consumed. "12a" stops at 'a', so p is not at the end and the value is
    // refused. A value that overflows int gives result_out_of_range and is also refused, as are a
    // leading '+' and spaces.
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), x);
    if (ec != std::errc() || p != v->data() + v->size())
        return Status::error(name + ": '" + *v + "' is not a whole number");
    // For example, "--period 16" with the range 1..15 gives "--period: 16 is outside 1..15".
    if (x < lo || x > hi)
        return Status::error(name + ": " + *v + " is outside " + std::to_string(lo) + ".." +
                             std::to_string(hi));
    return x;
}

// Marks nothing as used, so finish called afterwards would still report these tokens as
// unexpected.
std::vector<std::string> Args::positional() const
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < m_args.size(); ++i)
        if (!m_used[i])
            out.push_back(m_args[i]);
    return out;
}

Status Args::finish() const
{
    // The recorded missing-value error is reported before any unused token. Otherwise the first
    // unused token in argument order is named.
    if (!m_error.empty())
        return Status::error(m_error);
    for (std::size_t i = 0; i < m_args.size(); ++i)
        if (!m_used[i])
            return Status::error("unexpected argument: " + m_args[i]);
    return Status::ok();
}

std::string settingsDir(const Context &ctx)
{
    // An empty baseDir becomes "./", and "/data" becomes "/data/", so callers can append file
    // names directly.
    std::string d = ctx.baseDir;
    if (d.empty())
        d = "./";
    if (d.back() != '/')
        d += '/';
    return d;
}

CompanyPlace placeOf(const Context &ctx)
{
    return CompanyPlace::of(ctx.progDir, settingsDir(ctx), ctx.company);
}

std::string corpIni(const Context &ctx) { return placeOf(ctx).corpIni; }

int lockForWriting(const Context &ctx, std::optional<SingleInstanceLock> &lock)
{
    LockOptions options;
    options.holder = kCliHolder;
    options.wait = kWriterWait;
    const std::string base = settingsDir(ctx);
    // The lock lives in the settings folder once it exists; a folder made later would move it.
    if (int err = createPrivateFolder(base))
        return fail(kExitFail, writeErrorMessage(base, err));
    // The lock is kept in the caller's optional so it stays held for the caller's lifetime;
    // emplace replaces whatever the optional held before.
    lock.emplace(SingleInstanceLock::acquire(base, options));
    if (lock->state() == SingleInstanceLock::State::AlreadyRunning)
        return fail(kExitBusy, "another copy of カナリエ or orvane2-cli is using " + base +
                                   "; try again when it has finished");
    if (!lock->acquired())
        return fail(kExitFail, lock->message());
    // Leftovers are removed and an interrupted restore is recovered only once the lock is held,
    // and before the caller reads any data.
    lock->removeLeftovers(base);
    if (auto r = datasets::recoverInterruptedRestore(base); !r)
        return fail(kExitFail, r.message());
    return kExitOk;
}

std::string dataDir(const Context &ctx) { return placeOf(ctx).dataDir; }

std::string yearFilePath(const Context &ctx, int gregorianYear)
{
    return dataDir(ctx) + yearFileNameForYear(gregorianYear);
}

std::string statutoryRatesProblem(const TableSet &tables)
{
    const TableFileInfo &info = tables.statutoryInfo();
    // When the status is fine but no statutory table is present, the result is the file name with
    // a not-found text. Otherwise it is the status's own message.
    return info.status.isOk() ? info.name + ": 見つかりません" : info.status.message();
}

Prompter &cliNotices()
{
    // A function-local static, so every command shares one prompter. It is built on first use and
    // prefixes each notice with "orvane2-cli: ".
    static NoticePrompter notices(std::cerr, "orvane2-cli: ");
    return notices;
}

void startSession(const Context &ctx, Session &s)
{
    // The locations and the company are filled in before loadOptions runs, and the CLI prompter is
    // attached last.
    s.loc.ProgDir = ctx.progDir;
    s.loc.BaseDir = settingsDir(ctx);
    s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
    s.selectCompany(ctx.company);
    s.loadOptions();
    s.prompter = &cliNotices();
}

int openCommandPeriod(const Context &ctx, int year, int period, bool writing, CommandPeriod &out)
{
    // A reading command skips the lock, and the initialiser yields kExitOk.
    if (int rc = writing ? lockForWriting(ctx, out.lock) : kExitOk; rc != kExitOk)
        return rc;
    out.path = yearFilePath(ctx, year);
    Session &s = out.session;
    startSession(ctx, s);
    s.curFile = out.path;
    // A closed period is refused before its opening asks anything.
    if (writing) {
        // This reads the yearly file on disk after the lock is taken. A read error fails the
        // command rather than treating the period as open.
        Result<bool> closed = isPeriodClosed(out.path, period);
        if (!closed)
            return fail(kExitFail, closed.message());
        if (*closed)
            return fail(kExitFail, kClosedPeriodRefused);
    }
    if (Status st = s.openSavedPeriod(period); !st)
        return fail(kExitFail, st.message());
    return kExitOk;
}

CalcSettings loadCalcSettings(const Context &ctx, int period)
{
    return loadPeriodSettings(placeOf(ctx), period);
}

TableSet loadTables(const Context &ctx, int year) { return loadYearTables(placeOf(ctx), year); }

Result<std::string> readStandardInput(std::size_t limit)
{
    std::string data;
    // Reads the raw descriptor in 64 KiB chunks and retries any read interrupted by a signal. A
    // read of 0 bytes ends the input.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Status::error(ioErrorMessage("standard input", "読み込めません。", errno));
        }
        if (n == 0)
            return data;
        data.append(buf, static_cast<std::size_t>(n));
        // The check comes after appending, so exactly `limit` bytes are accepted. Input is refused
        // as soon as the total passes the limit, having read at most one chunk beyond it.
        if (data.size() > limit)
            return Status::error(ioErrorMessage(
                "standard input",
                std::string(kInputTooLargeMessage) + "(上限 " + std::to_string(limit) + " バイト)", 0));
    }
}

} // namespace orv::cli
