#pragma once

// Company information ("会社情報の設定"): the company block of the open period on the first tab,
// the company's address, telephone and municipalities (company database) on the second, its
// social-insurance particulars (company database too) on the third. OK
// stores them, writes the working hours per day into the company settings file, offers to set
// the employees' premiums again after a rate change and recomputes every employee.

#include "core/transfer/banktable.h"
#include "settings/companydb/companydb.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace orv {

class Session;
class MasterNumEdit;
class MasterTextEdit;
class TransferBox;
class PayerTab;
class OfficeTab;
class SummaryTab;

class TfmCorpInfo : public QDialog {
    Q_OBJECT
public:
    TfmCorpInfo(Session &session, QWidget *parent = nullptr);

    // First-time set-up: the company name was blank when the dialog was created.
    bool firstTime() const { return m_firstTime; }
    // True once after a first-time set-up was confirmed: the new-employee entry that follows
    // uses the provisional template (TfmMembEdit::setNew asks this).
    static bool takeFirstTimeSetUp();

public slots:
    void btOkClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fill();
    void pickRate();
    // The employment rate of a business class: the statutory one of the period's work month
    // when published, else the fixed defaults.
    double koyouRate(bool general) const;
    // Whether the period's premium month has a levy (a rate of 0 is then refused).
    bool levyDue() const;
    // A prefecture was picked: its health rate and the care rate of the premium month.
    void takePrefectureRates();

    Session &m_session;
    bool m_firstTime = false;
    bool m_shown = false;
    double m_oldRates[5] = {}; // health, care, pension, fund, levy as opened

    MasterTextEdit *edSyamei;
    MasterNumEdit *edHouNo;
    QCheckBox *cbHouNoHide;
    MasterNumEdit *edSikyubi;
    QCheckBox *cbSikyuM1;
    QCheckBox *cbSikyuP1;
    QCheckBox *cbJuumin6;
    MasterNumEdit *edJikanD;
    QRadioButton *rbJigyo;
    QRadioButton *rbIgai;
    MasterNumEdit *edKoyRitu;
    MasterNumEdit *edKenRitu;
    MasterNumEdit *edKaiRitu;
    MasterNumEdit *edNenRitu;
    MasterNumEdit *edKknRitu;
    MasterNumEdit *edSienRitu;
    QComboBox *cbKenpoPref;
    QRadioButton *rbSyoyoTuki6;
    QRadioButton *rbSyoyoTuki12;
    TransferBox *gbTransfer = nullptr;
    std::unique_ptr<BankTable> m_banks;
    bool m_transferSet = false; // the company database held transfer settings when opened
    QTabWidget *tcCorp = nullptr;
    PayerTab *tsPayer = nullptr;
    OfficeTab *tsOffice = nullptr;
    SummaryTab *tsSummary = nullptr;
    // The company address, telephone and municipalities as the database held them when opened.
    std::optional<std::string> m_address, m_tel;
    std::vector<companydb::Municipality> m_municipalities;
    // The company's insurance particulars as the database held them when opened.
    companydb::CompanyInfo m_office;
};

} // namespace orv
