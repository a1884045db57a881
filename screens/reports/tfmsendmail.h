#pragma once

#include "core/util/status.h"
#include "platform/mailhandoff.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orv
{

class ReportSource;
class Session;

// What the mail window hands its work to; tests replace these with doubles.
struct MailOutput {
    bool mailProgram = true; // a mail program (xdg-email) is found
    std::function<Status(const MailHandoff &)> handOver;
    // A new private folder for the images of one run (in the user's cache folder).
    std::function<Result<std::string>()> runFolder;
    // A folder picked by the user (TfmFolder); empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &start)>
        chooseFolder;
    // The Date header of .eml files.
    std::function<std::string()> date;
    // Shows the slips as they will be rendered, without printing.
    std::function<void(QWidget *parent, const ReportSource &source, bool &buttonBar)> preview;

    static MailOutput system();
};

// The pay-slip mail window: subject, body and its saving, the slip's pay date and memo, checking
// and saving the slip images, and sending: each employee's slip image handed to the mail program
// (or written into an .eml file) one by one, with progress, then a list of what failed. While
// the window is open the slips take the ruled A4 form (FormType 0); closing restores the setting.
class TfmSendMail : public QDialog
{
    Q_OBJECT
public:
    // `targets`: the slots to mail, in the main list's order. `caption`: "給与明細書" or
    // "賞与明細書"; the window appends "のメール送信".
    TfmSendMail(Session &session, std::vector<int> targets, const QString &caption,
                QWidget *parent = nullptr, MailOutput output = MailOutput::system());
    ~TfmSendMail() override;

    QLineEdit *subject() const { return edKenmei; }
    QPlainTextEdit *body() const { return mmHonbun; }
    QPlainTextEdit *memo() const { return mmEditMemo; }
    QLineEdit *payDateField(int i) const; // 0 year, 1 month, 2 day
    QString sendInfo() const;
    QPushButton *button(const QString &objectName) const;
    QCheckBox *showDialog() const { return cbShowDialog; }
    // The way of sending: to the mail program, or .eml files in a chosen folder.
    QRadioButton *toMailProgram() const { return rbMailer; }
    QRadioButton *toEmlFiles() const { return rbEml; }

public slots:
    void btOkClick();
    void btSaveClick();
    void btPreViewClick();
    void btMemoryClick();
    void btMemory2Click();

protected:
    void done(int result) override;

private:
    void buildUi(const QString &caption);
    void formShow();
    bool payDateAccepted();
    std::vector<std::string> memoLines() const;
    void mmEditMemoChange();
    // Renders, writes and (by `way`) sends for every target; false when it could not start.
    bool run(int way, const std::string &folder);

    Session &m_session;
    std::vector<int> m_targets;
    MailOutput m_out;
    int m_savedFormType = 0;
    int m_eraCode = 0;
    int m_payEraYear = 0;
    QString m_emlFolder;

    QLineEdit *edKenmei, *edPrnDateYY, *edPrnDateMM, *edPrnDateDD;
    QPlainTextEdit *mmHonbun, *mmEditMemo;
    QLabel *lbMemoWarning;
    QLabel *lbNengappi1, *lbSendInfo, *lbStatus;
    QCheckBox *cbShowDialog;
    QRadioButton *rbMailer, *rbEml;
    QPushButton *btMemory2, *btMemory, *btPreView, *btSave, *btOk, *btCancel;
};

} // namespace orv
