#pragma once

#include "session/session.h"

#include <QDialog>

#include <optional>
#include <vector>

class QLabel;
class QListWidget;

namespace orv {

// The reference chooser ("参照するデータの選択"): an earlier month whose company block and
// employees a new period starts from.
class TfmRefData : public QDialog {
    Q_OBJECT
public:
    TfmRefData(Session &session, QWidget *parent = nullptr);

    // The whole choice for a new period k of the open file: the warnings, the list with its
    // preselection, and the chosen month; nothing when the list is empty or nothing was chosen.
    std::optional<ReferenceChoice> choose(int k);

    QListWidget *lbData() const { return m_list; }
    // Why the chooser is shown (no previous month, or later months too).
    QLabel *lbHint() const { return m_hint; }
    // The entry preselected for period k of `curFile` (index into entries), -1 for none.
    static int preselect(const std::vector<ReferenceEntry> &entries, const std::string &curFile,
                         int k);

public slots:
    void btOkClick();

private:
    Session &m_session;
    QLabel *m_hint;
    QListWidget *m_list;
    std::vector<ReferenceEntry> m_entries;
};

} // namespace orv
