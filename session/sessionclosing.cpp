// The session: closing a paid period and reopening it.
#include "session/session.h"

#include "core/calc/agelimits.h"
#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <tuple>

namespace orv {

// True only while a period is open, its number lies in 1..kPeriods and the head's Sime flag for it
// is set; for example, KikanNo 3 reads Sime[2].
bool Session::closed() const
{
    const int k = img->KikanNo;
    return periodOpen && k >= 1 && k <= kPeriods && img->Head.Sime[k - 1];
}

Result<bool> Session::setClosed(int k, bool close)
{
    // Another instance holding the writing lock means nothing is written, and the lock's message
    // comes back as the error.
    SingleInstanceLock lock = SingleInstanceLock::forWriting(loc.BaseDir);
    if (!lock.acquired())
        return Status::error(lock.message());
    Result<bool> changed = setPeriodClosed(curFile, k, close);
    // A failed write, or one that reports no change, returns here without touching memory or the
    // log.
    if (!changed || !*changed)
        return changed;
    // Memory follows the file only when the changed period is the one open. Closing snapshots the
    // image so the leaving test compares against it, and reopening drops that snapshot.
    if (periodOpen && img->KikanNo == k) {
        img->Head.Sime[k - 1] = close;
        // What is shown from now on is what the leaving test compares with.
        if (close)
            m_openedImage = std::make_unique<PayImage>(*img);
        else
            m_openedImage.reset();
    }
    // The log names the period; a period not in memory is named by its file and number.
    const std::string what = periodOpen && img->KikanNo == k
                                 ? periodTitle()
                                 : std::filesystem::path(curFile).filename().string() + " 期間" +
                                       std::to_string(k);
    // A failing log entry is returned as an error even though the file already holds the new flag.
    if (Status s = sysLog(close ? kLogPeriodClosed : kLogPeriodReopened, what); !s)
        return s;
    return true;
}

Result<bool> Session::toggleClosed()
{
    // With no period open or a read-only one there is nothing to toggle, so the result is false
    // rather than an error.
    if (!periodOpen || readOnly())
        return false;
    const int k = img->KikanNo;
    if (!closed()) {
        // A period whose memory differs from the file is refused closing, so the closed state
        // never hides values that were not saved.
        if (periodChanged(curFile, *img) == Change::Changed)
            return Status::error(kCloseChangedRefused);
        // Any answer but Yes leaves the flag alone and returns false.
        if (ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, kCloseAsk) !=
            Prompter::Answer::Yes)
            return false;
        return setClosed(k, true);
    }
    if (ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, kReopenAsk) !=
        Prompter::Answer::Yes)
        return false;
    return setClosed(k, false);
}

} // namespace orv
