#pragma once

// 退職金の計算: the 退職所得の受給に関する申告書 and the payment of one employee, the withholding
// (所得税等 and 住民税) computed as they are typed with every step shown, saved to the company
// database and the employee's 退職所得の源泉徴収票 previewed and printed. A 退職金 is paid on its
// own day, outside the pay periods.

#include "core/retirement/calc.h"
#include "core/yearend/yearfigures.h"
#include "screens/reports/tfmsendmail.h"
#include "session/retirementwork.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace orv
{

class Session;

class TfmRetirement : public QDialog
{
    Q_OBJECT
public:
    // The employees paid in `year`; `key` the one to show first (empty: the first).
    TfmRetirement(Session &session, int year, const std::string &key = {},
                  QWidget *parent = nullptr);

    QComboBox *employeeBox() const { return m_employee; }
    QDateEdit *paidOnEdit() const { return m_paidOn; }
    QLineEdit *amountEdit() const { return m_amount; }
    QCheckBox *declaredBox() const { return m_declared; }
    QRadioButton *disabilityButton() const { return m_disability; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QCheckBox *officerBox() const { return m_officer; }
    QSpinBox *overlapBox() const { return m_overlap; }
    QTableWidget *othersGrid() const { return m_others; }
    QTableWidget *stepsGrid() const { return m_steps; }
    QLabel *resultLabel() const { return m_result; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *efileButton() const { return m_efile; }
    QPushButton *mailButton() const { return m_mail; }
    // How the slips are mailed (replaceable in tests).
    MailOutput mailOutput = MailOutput::system();
    // The outcome shown; null while the input has a fault.
    const retirement::Outcome *outcome() const { return m_outcome ? &*m_outcome : nullptr; }

public slots:
    void recalc();
    bool save();
    void print();
    void loadStored();
    // The year's (of the pay date shown) tax office file and slips by mail.
    void efile();
    void mail();

private:
    Result<companydb::RetirementRequest> request() const;
    std::string currentKey() const;

    Session &m_session;
    int m_year;
    CompanyPlace m_places;
    std::optional<yearend::YearFigures> m_figures;
    std::optional<retirement::Outcome> m_outcome;
    bool m_loading = false;
    QComboBox *m_employee;
    QDateEdit *m_paidOn;
    QLineEdit *m_amount;
    QCheckBox *m_declared;
    QRadioButton *m_general, *m_disability;
    QDateEdit *m_from, *m_to;
    QCheckBox *m_officer;
    QDateEdit *m_officerFrom, *m_officerTo;
    QSpinBox *m_overlap;
    QTableWidget *m_others;
    QTableWidget *m_steps;
    QLabel *m_result, *m_message;
    QPushButton *m_save, *m_print, *m_efile, *m_mail;
};

} // namespace orv
