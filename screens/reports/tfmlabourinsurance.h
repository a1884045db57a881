#pragma once

// 「労働保険 年度更新」: the labour-insurance return of an insurance year. The settings (労働保険
// 番号, 事業の種類, 雇用保険の事業, 申告済概算保険料, expected wages, 延納), each employee's
// category (editable), the 賃金集計表 and the return's figures; saved to the company database,
// printed, previewed or saved (PDF, CSV, workbook).

#include "reports/draw/document.h"
#include "session/labourinsurance.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace orv {

class Session;

class TfmLabourInsurance : public QDialog {
    Q_OBJECT
public:
    TfmLabourInsurance(Session &session, QWidget *parent = nullptr);

    QSpinBox *sbFiscal() const { return m_fiscal; }
    QLineEdit *edNumber() const { return m_number; }
    QComboBox *cbBusiness() const { return m_business; }
    QComboBox *cbKind() const { return m_kind; }
    QLineEdit *edDeclared() const { return m_declared; }
    QLineEdit *edExpectedRosai() const { return m_expectedRosai; }
    QLineEdit *edExpectedKoyou() const { return m_expectedKoyou; }
    QCheckBox *chInstalments() const { return m_instalments; }
    QTableWidget *sgEmployees() const { return m_employees; }
    QTableWidget *sgSummary() const { return m_summary; }
    QTableWidget *sgReturn() const { return m_return; }
    QTabWidget *pcPages() const { return m_tabs; }
    QLabel *lbMessage() const { return m_message; }
    const std::optional<LabourBook> &book() const { return m_book; }

    // The return as printed (the 集計表 and the figures).
    reports::Document document() const;

    // Replaceable in tests: the file to write (empty: cancelled), printing and the preview.
    std::function<QString(const QString &filter)> chooseFile;
    std::function<Status(const reports::Document &doc)> print;
    std::function<void(const reports::Document &doc)> preview;

public slots:
    void reload();
    // Stores the settings and the categories shown; false (with the message) when a field is
    // not valid or the database cannot be written.
    bool btSaveClick();
    void btPrintClick();
    void btPreviewClick();
    void btPdfClick();
    void btCsvClick();
    void btXlsxClick();

private:
    void fillSettings();
    void fillEmployees();
    void fillSummary();
    void fillReturn();
    LabourPaths paths() const;

    Session &m_session;
    std::optional<LabourBook> m_book;
    QSpinBox *m_fiscal;
    QLabel *m_fiscalText;
    QLineEdit *m_number, *m_declared, *m_expectedRosai, *m_expectedKoyou;
    QComboBox *m_business, *m_kind;
    QCheckBox *m_instalments;
    QTabWidget *m_tabs;
    QTableWidget *m_employees, *m_summary, *m_return;
    QLabel *m_message;
};

} // namespace orv
