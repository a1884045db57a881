#pragma once

// 過不足の精算: the run the year's differences are settled in (by default the last pay of the
// year) or 別途精算 outside any run, and the method, a preview of what each employee gets (or
// why not), then the settlement saved on confirmation. The main window's period, when it is the run, is settled
// only as it was saved and shows the result.

#include "session/yearend/settle.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orv {

class Session;

class TfmYearEndSettle : public QDialog {
    Q_OBJECT
public:
    TfmYearEndSettle(Session &session, int year, QWidget *parent = nullptr);

    QComboBox *runBox() const { return m_run; }
    QRadioButton *omitButton() const { return m_omit; }
    QCheckBox *confirmEmployedBox() const { return m_confirmEmployed; }
    QTableWidget *preview() const { return m_grid; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *settleButton() const { return m_settle; }
    // The plan the preview shows; null when it cannot be made.
    const SettlementPlan *plan() const { return m_plan ? &*m_plan : nullptr; }

public slots:
    void refresh();
    void btSettleClick();

private:
    SettleRequest request() const;
    void showFault(const SettleFault &f);

    Session &m_session;
    int m_year;
    std::optional<SettlementPlan> m_plan;
    QComboBox *m_run;
    QRadioButton *m_normal, *m_omit;
    QCheckBox *m_confirmEmployed;
    QTableWidget *m_grid;
    QLabel *m_totals, *m_message;
    QPushButton *m_settle;
};

} // namespace orv
