#pragma once

// One window instead of a row of them: while a period is opened, the messages that only inform
// (warnings and information with an OK button) are held back and shown together, either in the
// window of the next question that needs an answer or, at the end, in one list of their own.
// Errors are shown at once, after what was held back.

#include "core/util/prompter.h"

#include <string>
#include <vector>

namespace orv {

class NoticeGatherer : public Prompter {
public:
    explicit NoticeGatherer(Prompter &outer) : m_outer(outer) {}
    ~NoticeGatherer() override { flush(); }
    NoticeGatherer(const NoticeGatherer &) = delete;
    NoticeGatherer &operator=(const NoticeGatherer &) = delete;

    Answer ask(Kind kind, Buttons buttons, const std::string &text) override;
    void notice(const std::string &text) override { m_outer.notice(text); }

    // Shows what is held back, if anything, in one window.
    void flush();
    std::size_t held() const { return m_notes.size(); }

    // The text of that window: the notices, each set off by "■", then the question if any.
    static std::string listText(const std::vector<std::string> &notes, const std::string &question);

private:
    Prompter &m_outer;
    std::vector<std::string> m_notes;
    bool m_warning = false; // a warning among them: the window is a warning
};

} // namespace orv
