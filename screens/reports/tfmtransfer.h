#pragma once

// 振込データ作成: the bank transfer of the open pay run. The transfer list (the table the 全銀
// file is written from: each employee's accounts and amounts by bank, the totals), who is left
// out and why, the 振込指定日, the file written through a save dialog, and the list printed or
// saved as PDF from its preview. The 振込指定日 proposed is the last bank business day on or
// before the pay date, with the reason when it was moved; a date the user types is checked as
// they type, and the file is refused for a day banks are closed or one that has passed.

#include "core/transfer/transfer.h"
#include "core/util/dates.h"
#include "reports/draw/document.h"
#include "screens/reports/pdfsave.h"

#include <QDialog>
#include <QStringList>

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
struct TransferDate;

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
    // Why the proposed date is not the pay date, or why the typed one cannot be used.
    QLabel *dateNoteLabel() const { return m_dateNote; }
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
    void proposeDate(const PayImage &img, QStringList &notes);
    void updateDateNote();
    // The 振込指定日 of the date typed: the proposed one as it is, another checked.
    Result<TransferDate> chosenDate(const Date &typed) const;
    void showPreview(const reports::Document &doc);
    QString runTitle() const;

    Session &m_session;
    TransferTable m_table;
    TransferSettings m_settings;
    std::unique_ptr<BankTable> m_banks;
    bool m_ready = false; // the table could be made
    std::optional<Date> m_runPay;         // the run's pay date
    std::optional<Date> m_proposed;       // the date proposed for it
    std::string m_proposedNote;           // why it is not the pay date

    QTableWidget *m_grid;
    QLabel *m_skipped, *m_total, *m_message, *m_run, *m_dateNote;
    QLineEdit *m_date;
    QCheckBox *m_crlf;
    QPushButton *m_write, *m_preview, *m_close;
};

} // namespace orv
