#pragma once

// 「標準報酬月額の反映」: the list the user confirms before new grades go into the pay periods —
// each employee's grades before and after, the premium month they apply from and the periods
// they go into, then what is left unchanged and why (closed periods among them).

#include "session/insurance/gradeapply.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orv {

class TfmGradeApply : public QDialog {
    Q_OBJECT
public:
    // `openPeriod`: the period the main window holds (file year and number), 0 when none;
    // `openUnsaved`: it has changes not saved yet.
    TfmGradeApply(const GradePlan &plan, int openFileYear, int openPeriod, bool openUnsaved,
                  QWidget *parent = nullptr);

    QTableWidget *grApply() const { return m_apply; }
    QTableWidget *grSkipped() const { return m_skipped; }
    QPushButton *btOk() const { return m_ok; }
    QLabel *lbNote() const { return m_note; }

    // "2026年10月支給"
    static QString periodName(const GradePeriod &p);

private:
    QTableWidget *m_apply, *m_skipped;
    QLabel *m_note;
    QPushButton *m_ok;
};

} // namespace orv
