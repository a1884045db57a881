#pragma once

// 振込データ作成: the bank transfer of the open pay run. The transfer list (the table the 全銀
// file is written from: each employee's accounts and amounts by bank, the totals), who is left
// out and why, the 振込指定日, the file written through a save dialog, and the list printed or
// saved as PDF from its preview.

#include "core/transfer/transfer.h"
#include "core/util/dates.h"
#include "reports/draw/document.h"
#include "screens/reports/pdfsave.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orv {

class Session;

class TfmTransfer : public QDialog {
    Q_OBJECT
public:
    explicit TfmTransfer(Session &session, QWidget *parent = nullptr);
    ~TfmTransfer() override;

    QTableWidget *grid() const { return m_grid; }
    QLabel *skippedLabel() const { return m_skipped; }
    QLabel *totalLabel() const { return m_total; }
    QLabel *messageLabel() const { return m_message; }
    QLineEdit *dateField() const { return m_date; }
    QPushButton *button(const char *objectName) const;
    const TransferTable &table() const { return m_table; }

    // The 振込指定日 typed ("2026-12-25", "2026/12/25"); nullopt with the message said when it
    // is no date.
    std::optional<Date> payDate();
    // The list as printed.
    reports::Document listDocument() const;

    // The save dialog of the file (it asks before replacing a file); replaceable in tests.
    std::function<QString(QWidget *parent, const QString &suggested)> askFilePath;
    // PDF保存 of the preview and whether a printer is installed; replaceable in tests.
    PdfOutput pdfOutput = PdfOutput::system();
    std::function<bool()> printerInstalled;
    // Opens the preview of the list; replaceable in tests.
    std::function<void(const reports::Document &doc)> preview;

public slots:
    void btWriteClick();
    void btPreviewClick();

private:
    void load();
    void showPreview(const reports::Document &doc);
    QString runTitle() const;

    Session &m_session;
    TransferTable m_table;
    TransferSettings m_settings;
    std::unique_ptr<BankTable> m_banks;
    bool m_ready = false; // the table could be made

    QTableWidget *m_grid;
    QLabel *m_skipped, *m_total, *m_message, *m_run;
    QLineEdit *m_date;
    QCheckBox *m_crlf;
    QPushButton *m_write, *m_preview, *m_close;
};

} // namespace orv
