#pragma once

// 年末調整一覧: each employee's pay, tax withheld, annual tax, difference and where it is
// settled, the totals, and the previews of the list and of the 源泉徴収簿.

#include "reports/draw/document.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orv {

class Session;
namespace companydb {
struct YearEndBook;
}

class TfmYearEndList : public QDialog {
    Q_OBJECT
public:
    TfmYearEndList(Session &session, int year, QWidget *parent = nullptr);
    ~TfmYearEndList() override;

    QTableWidget *grid() const { return m_grid; }
    QLabel *messageLabel() const { return m_message; }
    const companydb::YearEndBook *book() const { return m_book.get(); }

    // The documents the preview buttons show: the list, and the books of the selected employee
    // (every employee when none is selected).
    reports::Document listDocument() const;
    reports::Document bookDocument() const;
    // A settlement was saved from this window (the main window's period may have changed).
    bool settled() const { return m_settled; }

    // Opens the preview of a document; replaceable in tests.
    std::function<void(const reports::Document &, const QString &title)> preview;

public slots:
    void reload();
    void mnPreviewListClick();
    void mnPreviewBookClick();
    // 過不足の精算: the settlement dialog; the list is read again after a settlement.
    void btSettleClick();

private:
    Session &m_session;
    int m_year;
    std::unique_ptr<companydb::YearEndBook> m_book; // null when it cannot be computed
    QTableWidget *m_grid;
    QLabel *m_message, *m_totals;
    bool m_settled = false;
};

} // namespace orv
