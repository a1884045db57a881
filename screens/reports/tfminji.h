#pragma once

#include "screens/reports/reportsource.h"
#include "settings/options.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace orv {

class Session;

// What the report window hands its pages to. The program uses the printers and the renderer;
// tests replace these with doubles.
struct InjiOutput {
    // Installed printers and the system's default one ("" when none is installed).
    std::function<QStringList()> printers;
    std::function<QString()> defaultPrinter;
    // The printer set-up dialog on `info` (DeviceName and the device-mode values); false when
    // cancelled.
    std::function<bool(QWidget *parent, PrintInfo &info)> setupPrinter;
    // One print job of every page on the printer `info` names.
    std::function<Status(const PrintInfo &info, const reports::Document &doc)> print;
    // The PDF file to write, asked with a save dialog; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &suggested)> askPdfPath;
    std::function<Status(const QString &path, const reports::Document &doc)> writePdf;
    // The CSV file or workbook to write, asked with a save dialog (title "ファイルの出力先を指定",
    // the workbook filter chosen first); empty when cancelled.
    std::function<QString(QWidget *parent, const QString &suggested)> askTablePath;
    // Opens a written workbook with the desktop's program for it; false when none started.
    std::function<bool(const QString &path)> openFile;
    // The pages of a counted report; nullptr when its kind has no page layout yet.
    std::function<std::unique_ptr<ReportSource>(const Session &, const ReportCount &,
                                                const SlipPrintTexts &)>
        makeSource;
    // Opens the preview of `source` with the button-bar setting; `print` runs the window's
    // print command and says whether the job went out. True when the preview printed.
    std::function<bool(QWidget *parent, const ReportSource &source, bool &buttonBar,
                       std::function<bool()> print)>
        preview;

    static InjiOutput system();
};

// The report window: printer, paper, sheets and targets, the pay date and the memo of pay
// slips, and the commands print, preview, PDF and cancel. `tag` is the report kind times 100
// plus the selector (99 every checked employee, or one slot; the period for the monthly list).
class TfmInji : public QDialog {
    Q_OBJECT
public:
    // `caption` is the report's name ("給与明細書"); the window appends "の印刷".
    // `checked`: the checked slots in the main list's order; `listOrder`: every slot the list
    // shows, in its order.
    TfmInji(Session &session, int tag, const QString &caption, std::vector<int> checked,
            std::vector<int> listOrder, QWidget *parent = nullptr,
            InjiOutput output = InjiOutput::system());

    const ReportCount &count() const { return m_count; }
    QString printerText() const;
    QString paperText() const;
    QString infoText() const;
    QPlainTextEdit *memo() const { return mmEditMemo; }
    QLineEdit *payDateField(int i) const; // 0 year, 1 month, 2 day
    QString eraText() const;
    QString suggestedPdfPath() const;
    // The file the spreadsheet output proposes: the report's name in the folder last written
    // to, else the documents folder.
    QString suggestedTablePath() const;
    QPushButton *button(const QString &objectName) const;

public slots:
    void btPrnSetupClick();
    void btPreViewClick();
    void btOkClick();
    void btPdfClick();
    void btOutCSVClick();
    void btMemoryClick();
    void mmEditMemoChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi(const QString &caption);
    void formShow(bool opening);
    void restorePageSetup();
    void showPrinter();
    bool payDateAccepted();
    SlipPrintTexts slipTexts() const;
    std::unique_ptr<ReportSource> source();
    // The print command: true when the job went out (the window then closes).
    bool printJob();
    ListMethod listMethod() const;
    bool isSlips() const { return m_count.kind == static_cast<int>(ReportKind::PaySlips); }

    Session &m_session;
    int m_tag;
    std::vector<int> m_checked;
    std::vector<int> m_listOrder;
    InjiOutput m_out;
    ReportCount m_count;
    PrintInfo m_setup;
    int m_eraCode = 0;
    SlipPayDate m_payDate; // the date last checked

    QLabel *pnPrinter, *pnLType, *pnPrnInfo, *lbNengappi0, *lbNengappi1;
    QWidget *pnPrnMethod, *pnPayDate;
    QRadioButton *rbNormal, *rbSyaKbn, *rbBusyo;
    QLineEdit *edPrnDateYY, *edPrnDateMM, *edPrnDateDD;
    QPlainTextEdit *mmEditMemo;
    QLabel *lbMemoWarning;
    QPushButton *btPrnSetup, *btMemory, *btOk, *btPreView, *btPdf, *btOutCSV, *btCancel;
};

} // namespace orv
