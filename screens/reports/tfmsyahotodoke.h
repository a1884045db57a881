#pragma once

#include "settings/insurance/insurancedata.h"
#include "reports/layout/insurancelists.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace orv {

class Session;

// 「社会保険の届出」: the 定時決定 list of the open file's year, the 月額変更 candidates and the
// 賞与支払届 figures of a bonus, read from the saved periods, each saved as a CSV file or a workbook.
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
    // Asks for the file to write (filter "CSV" or "Excel"); empty when cancelled. Replaceable in tests.
    std::function<QString(const QString &filter)> chooseFile;

public slots:
    void loadLists();
    void cbSyoyoChange();
    void btCsvClick();
    void btXlsxClick();

private:
    const reports::InsuranceList *currentList() const;
    void fill(QTableWidget *grid, const reports::InsuranceList &list);

    Session &m_session;
    QTabWidget *m_tabs;
    QTableWidget *m_santei, *m_getsuhen, *m_syoyo;
    QComboBox *m_bonusPeriod;
    QLabel *m_message;
    std::unique_ptr<DeterminationRun> m_run;
    reports::InsuranceList m_santeiList, m_getsuhenList, m_syoyoList;
};

} // namespace orv
