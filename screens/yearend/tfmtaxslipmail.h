#pragma once

// 源泉徴収票のメール送信: every employee of the year's slips with the date of their consent to
// electronic delivery, their mail address and whether the slip goes out or why not. The ticked
// employees get their 給与所得の源泉徴収票 (受給者交付用, without 個人番号) as a PDF, handed to
// the mail program one by one or written into .eml files, with progress, then a summary of what
// was sent and what was not.

#include "reports/qt/taxslipmail.h"
#include "screens/reports/tfmsendmail.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace orv {

class Session;
class YearEndWorkspace;
namespace yearend {
struct YearEndBook;
}

class TfmTaxSlipMail : public QDialog {
    Q_OBJECT
public:
    TfmTaxSlipMail(Session &session, YearEndWorkspace &ws,
                   QWidget *parent = nullptr, MailOutput output = MailOutput::system());

    // The columns of the list.
    enum Column { ColSend, ColSlot, ColName, ColConsent, ColAddress, ColState, ColCount };
    QTableWidget *grid() const { return grTargets; }
    QLabel *messageLabel() const { return lbMessage; }
    QString sendInfo() const;
    QPushButton *button(const QString &objectName) const;
    QRadioButton *toMailProgram() const { return rbMailer; }
    QRadioButton *toEmlFiles() const { return rbEml; }
    const std::vector<reports::TaxSlipMailTarget> &targets() const { return m_targets; }
    // What the last run did, one outcome per listed employee (unticked ones skipped).
    const std::vector<reports::SlipMailOutcome> &outcomes() const { return m_outcomes; }
    // The summary the last run showed.
    QString summary() const { return m_summary; }

public slots:
    void btOkClick();
    void btAllClick();
    void btNoneClick();

private:
    void buildUi();
    void load();
    void updateCount();
    std::vector<bool> ticked() const;
    bool run(bool mailer, const std::string &folder);

    Session &m_session;
    YearEndWorkspace &m_ws;
    int m_year;
    MailOutput m_out;
    QString m_emlFolder;
    reports::TaxSlipMailRun m_run;
    std::vector<reports::TaxSlipMailTarget> m_targets;
    std::vector<reports::SlipMailOutcome> m_outcomes;
    QString m_summary;

    QLineEdit *edKenmei;
    QPlainTextEdit *mmHonbun;
    QTableWidget *grTargets;
    QLabel *lbMessage, *lbSendInfo, *lbStatus;
    QRadioButton *rbMailer, *rbEml;
    QPushButton *btAll, *btNone, *btOk, *btCancel;
};

} // namespace orv
