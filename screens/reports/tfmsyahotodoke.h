#pragma once

#include "session/insurance/gradeapply.h"
#include "settings/insurance/insurancedata.h"
#include "reports/draw/document.h"
#include "reports/layout/insurancelists.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace orv {

class Session;

// 「社会保険の届出」: the 定時決定 list of the open file's year, the 月額変更 candidates and the
// 賞与支払届 figures of a bonus, read from the saved periods. The shown list is printed,
// previewed or saved (PDF, CSV, workbook); the new grades of the 定時決定 or of the chosen
// 月額変更 go into the pay periods after the user confirms them; the pension office's file is
// made for the shown list.
class TfmSyahoTodoke : public QDialog {
    Q_OBJECT
public:
    TfmSyahoTodoke(Session &session, QWidget *parent = nullptr);

    QTabWidget *pcLists() const { return m_tabs; }
    QTableWidget *sgSantei() const { return m_santei; }
    QTableWidget *sgGetsuhen() const { return m_getsuhen; }
    QTableWidget *sgSyoyo() const { return m_syoyo; }
    QComboBox *cbSyoyo() const { return m_bonusPeriod; }
    QLabel *lbMessage() const { return m_message; }
    QPushButton *btApply() const { return m_apply; }
    QPushButton *btEgov() const { return m_egov; }
    // The open period's image was changed by applying grades (the main window shows it again).
    bool openPeriodChanged() const { return m_openChanged; }

    // The shown list as printed.
    reports::Document listDocument() const;

    // Replaceable in tests. Each returns an empty text when the user cancels.
    // The file to write (filter "CSV", "Excel" or "PDF").
    std::function<QString(const QString &filter)> chooseFile;
    // The folder the pension office's file goes into.
    std::function<QString()> chooseFolder;
    // Shows the grades to apply; true when the user confirms.
    std::function<bool(const GradePlan &plan)> confirmApply;
    // Prints a document (the printer chosen by the user); ok when cancelled.
    std::function<Status(const reports::Document &doc)> print;
    std::function<void(const reports::Document &doc)> preview;

public slots:
    void loadLists();
    void cbSyoyoChange();
    void pcListsChange();
    void btPrintClick();
    void btPreviewClick();
    void btPdfClick();
    void btCsvClick();
    void btXlsxClick();
    void btApplyClick();
    void btEgovClick();

private:
    const reports::InsuranceList *currentList() const;
    void fill(QTableWidget *grid, const reports::InsuranceList &list);
    // The UniqueKeys of the selected 月額変更 candidates that are revised.
    // The keys of the chosen rows to revise: the 随時改定 ones, or (`leaveEnd`) the 終了時改定 ones.
    std::vector<std::string> chosenCandidates(bool leaveEnd = false) const;
    bool listShown() const;

    Session &m_session;
    QTabWidget *m_tabs;
    QTableWidget *m_santei, *m_getsuhen, *m_syoyo;
    QComboBox *m_bonusPeriod;
    QLabel *m_message;
    QPushButton *m_apply, *m_egov;
    std::unique_ptr<DeterminationRun> m_run;
    std::vector<GetsuhenEntry> m_candidates; // the rows of sgGetsuhen
    std::size_t m_leaveEndFrom = 0;          // rows from here on are 産休・育休の終了時改定
    reports::InsuranceList m_santeiList, m_getsuhenList, m_syoyoList;
    bool m_openChanged = false;
};

} // namespace orv
