/*
 * Turns prompter questions into printed notices and picks, for each one, the answer that changes
 * nothing. The NoticePrompter methods write the formatted text to their stream and flush it, so
 * each notice appears at once.
 */
#include "session/noticeprompter.h"

namespace orv {

Prompter::Answer declinedAnswer(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::Ok:
        return Prompter::Answer::Ok;
    case Prompter::Buttons::OkCancel:
        return Prompter::Answer::Cancel;
    case Prompter::Buttons::YesNo:
    case Prompter::Buttons::YesNoCancel:
        break;
    }
    // YesNo and YesNoCancel both fall through to No, so even a box with a Cancel button is
    // answered No.
    return Prompter::Answer::No;
}

std::string noticeText(const std::string &prefix, Prompter::Kind kind, Prompter::Buttons buttons,
                       const std::string &text)
{
    std::string label;
    switch (kind) {
    case Prompter::Kind::Error:
        label = "エラー";
        break;
    case Prompter::Kind::Warning:
        label = "警告";
        break;
    case Prompter::Kind::Information:
        label = "情報";
        break;
    case Prompter::Kind::Confirmation:
        label = "確認";
        break;
    }
    if (buttons != Prompter::Buttons::Ok)
        label += declinedAnswer(buttons) == Prompter::Answer::Cancel ? "（キャンセル）" : "（いいえ）";
    std::string body = text;
    // Trailing line ends are dropped so the notice does not end in an empty indented line.
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n'))
        body.pop_back();
    std::string out = prefix + label + ": ";
    // Each "\r" or "\n" becomes a newline plus four blanks, so a "\r\n" pair inside the text
    // yields one extra, empty indented line.
    for (char c : body) {
        if (c == '\r' || c == '\n')
            out += "\n    ";
        else
            out += c;
    }
    return out + "\n";
}

Prompter::Answer NoticePrompter::ask(Kind kind, Buttons buttons, const std::string &text)
{
    m_out << noticeText(m_prefix, kind, buttons, text) << std::flush;
    return declinedAnswer(buttons);
}

void NoticePrompter::notice(const std::string &text)
{
    m_out << noticeText(m_prefix, Kind::Information, Buttons::Ok, text) << std::flush;
}

} // namespace orv
