#pragma once

// The employee editor ("社員情報の編集"): one employee master record of the open period, new or
// existing, with the grade picker, the new-employee template and stepping between employees.
// OK stores the fields the user changed (every other field keeps its stored bytes), writes the
// system log event (registration or change) and recomputes every employee; OK with the record
// unchanged writes and recomputes nothing.

#include "core/records/records.h"
#include "core/transfer/accounts.h"
#include "core/transfer/banktable.h"

#include <QDialog>
#include <QString>

#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace orv {

class Session;
class AccountsTab;
class LeaveTab;
class PayeeTab;
class InsuredTab;
class MasterNumEdit;
class MasterTextEdit;

class TfmMembEdit : public QDialog {
    Q_OBJECT
public:
    TfmMembEdit(Session &session, QWidget *parent = nullptr);
    ~TfmMembEdit() override;

    // New-employee registration. Directly after a first-time company set-up (TfmCorpInfo) the
    // provisional template and name are used; setFirstTime() says so explicitly.
    void setNew();
    // Change of the employee in `slot`.
    void setSlot(int slot);
    // Display only ("社員情報の表示").
    void setViewOnly(int slot);
    void setFirstTime(bool on);

    int slot() const { return m_slot; } // 0 in new mode
    const TSyainRec &working() const { return m_work; }

public slots:
    void btOkClick();
    void btPrevClick() { step(-1); }
    void btNextClick() { step(+1); }
    void btKihonClick();
    void btTokyuClick();
    void btCalcClick();
    void btRetirementClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildUi();
    void prepareNew();
    void loadRecord();
    // Controls into `rec`; false (after the message, focus on the field) when a value is refused.
    // `forTemplate`: no identity key is created.
    bool storeControls(TSyainRec &rec, bool forTemplate);
    void applyEnablement();
    // The levy of the chosen grade again, after the care flag changed.
    void resetLevyField();
    // The birth date field left: reformatted in its era, or refused and set back.
    void tanjobiLeft();
    void updateStepButtons();
    void step(int dir);
    MasterNumEdit *num(const char *field) const;
    // The employee's accounts from the company database into the 振込口座 tab.
    void loadAccounts();
    // The tab's accounts into the company database when they changed; false after the message.
    bool saveAccounts(const EmployeeAccounts &accounts);
    // The employee's leaves from the company database into the 休業 tab, and back when they
    // changed (premiums of the months they exempt follow at the next calculation).
    void loadLeaves();
    bool saveLeaves();
    // The employee's slip and insurance data from the company database into the 住所・年末調整
    // and 社会保険 tabs.
    void loadPayee();
    // What the tab holds differs from the database (or is refused).
    bool payeeChanged() const;
    // The two tabs' data into the company database, in one transaction, where it differs; false
    // after the message.
    bool savePayee();

    Session &m_session;
    int m_slot = 0;
    bool m_new = false;
    bool m_viewOnly = false;
    bool m_firstTime = false;
    bool m_shown = false;
    bool m_loading = false;
    TSyainRec m_work{};
    TSyainRec m_loadedControls{}; // what the controls gave right after loading
    int m_grade = 0;
    QWidget *m_lastNum = nullptr;
    QString m_tanjobiText; // the birth date as last accepted

    MasterTextEdit *edSimei, *edBusyo, *edMailAdrs, *edChouson, *edTanjobi;
    QComboBox *cbKubun, *cbKeitai, *cbSikUnit;
    MasterNumEdit *edMyNo, *edTaiYY, *edTaiMM, *edTaiDD;
    QCheckBox *cbMyNoHide, *cbGenkin, *cbTaisyo, *cbKoyou, *cbKenkou, *cbKaigo, *cbNenHoken,
        *cbNenKikin, *cbNoSyoto;
    QRadioButton *rbZeigaku0, *rbZeigaku1;
    QLabel *lbChingin1;
    std::map<std::string, MasterNumEdit *> m_nums; // by field name
    std::map<std::string, QLabel *> m_captions;
    QPushButton *btPrev, *btNext, *btKihon, *btTokyu, *btCalc, *btOk, *btCancel;
    QPushButton *btRetirement = nullptr; // 退職金の計算 of a saved employee
    QTabWidget *tcMemb = nullptr;
    AccountsTab *tsAccounts = nullptr;
    LeaveTab *tsLeaves = nullptr;
    PayeeTab *tsPayee = nullptr;
    InsuredTab *tsInsured = nullptr;
    std::unique_ptr<BankTable> m_banks;
    EmployeeAccounts m_loadedAccounts; // what the database held when the record was loaded
};

} // namespace orv
