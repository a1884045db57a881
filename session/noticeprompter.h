#pragma once

// The command line's answerer of the questions a period's opening asks: what the desktop program
// would show in a message box is printed as a notice, and every question takes the answer that
// changes nothing ("No", or "Cancel" where the box has only OK and Cancel). So a command sees
// the same questions as the desktop and never changes data without being asked to.

#include "core/util/prompter.h"

#include <ostream>
#include <string>

namespace orv {

// The answer a question gets from nobody: No, Cancel for OK/Cancel, OK for a plain message.
Prompter::Answer declinedAnswer(Prompter::Buttons buttons);

// One message as printed, ending in a line end: `prefix`, the kind ("エラー", "警告", "情報",
// "確認"; a question adds the answer taken, "確認（いいえ）"), ": " and the text, whose further
// lines (separated by "\r" in the text) are indented by four blanks.
std::string noticeText(const std::string &prefix, Prompter::Kind kind, Prompter::Buttons buttons,
                       const std::string &text);

class NoticePrompter : public Prompter {
public:
    NoticePrompter(std::ostream &out, std::string prefix) : m_out(out), m_prefix(std::move(prefix))
    {
    }
    Answer ask(Kind kind, Buttons buttons, const std::string &text) override;
    void notice(const std::string &text) override;

private:
    std::ostream &m_out;
    std::string m_prefix;
};

} // namespace orv
