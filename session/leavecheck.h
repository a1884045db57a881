#pragma once

// A run saved before a leave was recorded (or changed): the employees whose saved premiums the
// leaves now recorded no longer agree with — premiums saved in a month a leave now exempts, or
// none saved in a month no longer exempt. The desktop says so when it opens the period (an open
// period is computed again as always, and stored only by the user's save; a closed one is never
// changed); the command line prints the same notice on standard error.

#include <string>
#include <vector>

namespace orv {

class Session;

struct LeaveMismatch {
    int slot = 0;
    std::string name;       // UTF-8
    bool exemptNow = false; // the leaves now exempt the month; else they no longer do
    std::string detail;     // the exemption, when exempt now
};

// The open period's saved block (as the file holds it) compared with what the calculation gives
// it with the leaves recorded now. Empty when the period is not saved or nothing differs.
std::vector<LeaveMismatch> savedLeaveMismatches(const Session &s);
// The same, said through the session's prompter as a notice of opening the period (the
// desktop's message box, the command line's standard error).
std::vector<LeaveMismatch> tellLeaveMismatches(Session &s);

// "【山田　花子】 2026-04分 …: 保険料を免除" lines, joined by "\r".
std::string leaveMismatchLines(const std::vector<LeaveMismatch> &list);
// The whole notice: what differs, and what happens to it (recomputed and stored by saving, or
// left as it is in a closed period).
std::string leaveMismatchNotice(const std::vector<LeaveMismatch> &list, bool closed);
// The status line's short form: the names.
std::string leaveMismatchNote(const std::vector<LeaveMismatch> &list, bool closed);

} // namespace orv
