#include "core/util/noticegatherer.h"

namespace orv {

std::string NoticeGatherer::listText(const std::vector<std::string> &notes,
                                     const std::string &question)
{
    std::string out = "お知らせ（" + std::to_string(notes.size()) + "件）";
    for (const std::string &n : notes)
        out += "\r\r■ " + n;
    if (!question.empty())
        out += "\r\r――――――――――――――――――――\r" + question;
    return out;
}

Prompter::Answer NoticeGatherer::ask(Kind kind, Buttons buttons, const std::string &text)
{
    if (buttons == Buttons::Ok && kind != Kind::Error) {
        m_notes.push_back(text);
        m_warning = m_warning || kind == Kind::Warning;
        return Answer::Ok;
    }
    if (m_notes.empty() || kind == Kind::Error) {
        flush();
        return m_outer.ask(kind, buttons, text);
    }
    const std::vector<std::string> notes = std::move(m_notes);
    m_notes.clear();
    m_warning = false;
    return m_outer.ask(kind, buttons, listText(notes, text));
}

void NoticeGatherer::flush()
{
    if (m_notes.empty())
        return;
    const std::vector<std::string> notes = std::move(m_notes);
    m_notes.clear();
    const Kind kind = m_warning ? Kind::Warning : Kind::Information;
    m_warning = false;
    m_outer.ask(kind, Buttons::Ok, notes.size() == 1 ? notes.front() : listText(notes, {}));
}

} // namespace orv
