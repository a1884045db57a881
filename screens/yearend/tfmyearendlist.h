#pragma once

// 年末調整一覧: each employee's pay, tax withheld, annual tax, difference and where it is
// settled, the totals, and the previews of the list and of the 源泉徴収簿.

#include "reports/draw/document.h"
#include "screens/reports/pdfsave.h"
#include "screens/reports/tfmsendmail.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <set>

class QLabel;
class QPushButton;
class QTableWidget;

namespace orv {

class Session;
class YearEndWorkspace;
namespace yearend {
struct YearEndBook;
}

class TfmYearEndList : public QDialog {
    Q_OBJECT
public:
    TfmYearEndList(Session &session, int year, QWidget *parent = nullptr);
    ~TfmYearEndList() override;

    QTableWidget *grid() const { return m_grid; }
    QLabel *messageLabel() const { return m_message; }
    const yearend::YearEndBook *book() const { return m_book; }
    // The year's work the list shows (null when it cannot be read).
    YearEndWorkspace *workspace() const { return m_ws.get(); }

    // The rows chosen in the list (several with Ctrl or Shift); empty when none is.
    std::set<int> chosenRows() const;
    // The documents the preview buttons show: the list, and the books of the chosen employees
    // (every employee when none is chosen).
    reports::Document listDocument() const;
    reports::Document bookDocument() const;
    // A settlement was saved from this window (the main window's period may have changed).
    bool settled() const { return m_settled; }

    // The papers of the year's slips: the employees' 源泉徴収票 (of the chosen employees, or
    // everyone), the 給与支払報告書 of every municipality (the chosen employees' 個人別明細書 and
    // the 総括表 of their municipalities, or all of them) and the
    // 合計表 figures. An empty document when the slips cannot be made; `problem` says why and
    // lists the warnings (a municipality without 指定番号).
    reports::Document taxSlipDocument(QString *problem = nullptr) const;
    reports::Document municipalDocument(QString *problem = nullptr) const;
    reports::Document taxTotalsDocument(QString *problem = nullptr) const;
    // Opens the preview of a document; replaceable in tests.
    std::function<void(const reports::Document &, const QString &title)> preview;
    // What the 源泉徴収票 mail window hands its messages to; replaceable in tests.
    MailOutput mailOutput = MailOutput::system();
    // PDF保存 of the previews, and whether a printer is installed (印刷実行 is offered only
    // then); replaceable in tests.
    PdfOutput pdfOutput = PdfOutput::system();
    std::function<bool()> printerInstalled;

public slots:
    void reload();
    void mnPreviewListClick();
    void mnPreviewBookClick();
    // 過不足の精算: the settlement dialog; the list is read again after a settlement.
    void btSettleClick();
    void mnPreviewTaxSlipClick();
    void mnPreviewMunicipalClick();
    void mnPreviewTaxTotalsClick();
    void mnMailTaxSlipClick();
    // 電子申告用ファイル（eLTAX）: the checks listed, then the file saved.
    void btEltaxClick();

private:
    enum class Paper { Slips, Municipal, Totals };
    reports::Document paper(Paper which, QString *problem) const;
    void previewPaper(Paper which, const QString &title);
    // The preview window of a document: 印刷実行 on a printer chosen in the print dialog (or why
    // it is off), PDF保存.
    void showPreview(const reports::Document &doc, const QString &title);
    bool printOnPrinter(const reports::Document &doc);

    Session &m_session;
    int m_year;
    std::unique_ptr<YearEndWorkspace> m_ws;
    const yearend::YearEndBook *m_book = nullptr; // m_ws's; null when it cannot be computed
    QTableWidget *m_grid;
    QLabel *m_message, *m_totals;
    bool m_settled = false;
};

} // namespace orv
