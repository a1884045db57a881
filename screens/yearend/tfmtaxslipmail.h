#pragma once

// 源泉徴収票のメール送信: every employee of the year's slips with the date of their consent to
// electronic delivery, their mail address and whether the slip goes out or why not. The ticked
// employees get their 給与所得の源泉徴収票 (受給者交付用, without 個人番号) as a PDF, handed to
// the mail program one by one or written into .eml files, with progress, then a summary of what
// was sent and what was not. The same window mails the 退職所得の源泉徴収票 (受給者交付用) to
// the payees of the year's saved 退職金 payments.

#include "reports/qt/taxslipmail.h"
#include "screens/reports/tfmsendmail.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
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

// The year whose 退職所得の源泉徴収票 are mailed.
struct RetirementSlipsOf {
    int year = 0;
};

class TfmTaxSlipMail : public QDialog {
    Q_OBJECT
public:
    TfmTaxSlipMail(Session &session, YearEndWorkspace &ws,
                   QWidget *parent = nullptr, MailOutput output = MailOutput::system());
    // The payees of the year's 退職金 (the slips `mail retirementslip` sends).
    TfmTaxSlipMail(Session &session, RetirementSlipsOf of, QWidget *parent = nullptr,
                   MailOutput output = MailOutput::system());

    // The columns of the list.
    enum Column { ColSend, ColSlot, ColName, ColConsent, ColAddress, ColState, ColCount };
    QTableWidget *grid() const { return grTargets; }
    QLabel *messageLabel() const { return lbMessage; }
    QString sendInfo() const;
    QPushButton *button(const QString &objectName) const;
    QRadioButton *toMailProgram() const { return rbMailer; }
    QRadioButton *toEmlFiles() const { return rbEml; }
    // The 給与 slips' targets (empty for the 退職金 slips).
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
    // One listed person, whichever slip goes to them.
    struct Row {
        int slot = 0;
        std::string name, address;
        std::optional<std::string> consent;
    };
    // Runs the chosen rows (indexes into m_rows) with the run's settings.
    using Sender = std::function<std::vector<reports::SlipMailOutcome>(
        const reports::TaxSlipMailRun &, const std::vector<std::size_t> &)>;

    void buildUi();
    void load();
    void loadRetirement();
    void fill(const std::string &failure);
    void updateCount();
    std::vector<bool> ticked() const;
    bool run(bool mailer, const std::string &folder);

    Session &m_session;
    YearEndWorkspace *m_ws = nullptr; // the year-end slips' (null for the 退職金 slips)
    int m_year;
    bool m_retirement = false;
    std::vector<Row> m_rows;
    Sender m_send;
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
