#pragma once

// 「住民税の更新」: the resident-tax amounts of a levying year (June to the next May) from the
// municipalities' May notices. Every employee with the municipality of the year, the amounts in
// force until May and the new 6月分 / 7月分以降, typed (a 年税額 typed is split as the
// municipalities normally do) or imported from the notice CSV; saved to the company database,
// where each run takes them by its pay date; the list printed for checking against the notices.

#include "reports/draw/document.h"
#include "reports/layout/insurancelists.h"
#include "session/residenttaxbook.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QSpinBox;
class QTableWidget;

namespace orv {

class Session;

class TfmResidentTax : public QDialog {
    Q_OBJECT
public:
    // The table's columns; 年税額, 6月分 and 7月分以降 are typed.
    enum Column { ColNo, ColName, ColCity, ColCurJune, ColCurMonthly, ColAnnual, ColJune, ColMonthly, ColNote, ColCount };

    TfmResidentTax(Session &session, QWidget *parent = nullptr);

    QSpinBox *sbYear() const { return m_year; }
    QTableWidget *sgEmployees() const { return m_grid; }
    QLabel *lbMessage() const { return m_message; }
    const std::optional<ResidentTaxBook> &book() const { return m_book; }
    bool modified() const { return m_modified; }
    // Amounts were stored while the window was open.
    bool saved() const { return m_saved; }

    // The list as printed, with the amounts now in the table.
    reports::InsuranceList list() const;
    reports::Document document() const;

    // Replaceable in tests: the files to read and write (empty: cancelled), printing, preview.
    std::function<QString(const QString &filter)> chooseOpenFile;
    std::function<QString(const QString &filter)> chooseFile;
    std::function<Status(const reports::Document &doc)> print;
    std::function<void(const reports::Document &doc)> preview;

public slots:
    // Reads the year chosen (after asking about unsaved changes).
    void reload();
    // Stores the amounts of the table; false (with the message) when one is not valid or the
    // database cannot be written.
    bool btSaveClick();
    // Takes the amounts of a notice CSV into the table, all rows or none.
    void btImportClick();
    void btPrintClick();
    void btPreviewClick();
    void btPdfClick();
    void btCsvClick();
    void reject() override;

private:
    void fill();
    void cellEdited(int row, int column);
    // Save, discard or stay; true when the window may leave the amounts shown.
    bool leaveAllowed();
    // The amounts of a row; nullopt when both cells are blank; false when a cell is not yen.
    bool rowAmounts(int row, std::optional<residenttax::YearAmounts> &out) const;
    void setAmounts(int row, const std::optional<residenttax::YearAmounts> &a);

    Session &m_session;
    std::optional<ResidentTaxBook> m_book;
    int m_shownYear = 0;
    bool m_modified = false;
    bool m_saved = false;
    bool m_filling = false;
    QSpinBox *m_year;
    QLabel *m_yearText;
    QTableWidget *m_grid;
    QLabel *m_message;
};

} // namespace orv
