/*
 * Builds the 振込データ作成 dialog, fills it from the open pay image, and writes the bank transfer file
 * from the table it holds. load() reads the transfer book and the bank table, builds m_table, and
 * shows its list lines, totals, skipped employees and notes, then proposes a 振込指定日. m_ready is set
 * only once m_table exists, and both writing and the list document return early without it. Every
 * change of the date text goes through updateDateNote, and btWriteClick goes through chosenDate.
 * chosenDate reuses the proposed date as it stands and checks any other date with transferDateOf.
 * The file and preview hooks are set in the constructor and may be replaced afterwards.
 */
#include "screens/reports/tfmtransfer.h"

#include "core/report/paydate.h"
#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "reports/layout/transferlist.h"
#include "core/util/sjis.h"
#include "reports/model/employeelist.h"
#include "reports/model/payslip.h"
#include "reports/model/transferlist.h"
#include "reports/qt/output.h"
#include "screens/reports/listoutput.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmpreview.h"
#include "session/session.h"
#include "session/transferdate.h"
#include "session/companystore.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {
namespace {

// The integer amount is passed to FmtKingaku as a double.
QString yen(std::int64_t v) { return QString::fromStdString(FmtKingaku(0, static_cast<double>(v))); }

// Zero-padded, so {2026, 3, 5} gives "2026-03-05". This is the form written back into the date
// field.
QString dateText(const Date &d) { return QString::asprintf("%04d-%02d-%02d", d.year, d.month, d.day); }

} // namespace

TfmTransfer::TfmTransfer(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("fmTransfer"));
    setWindowTitle(QStringLiteral("振込データ作成"));
    auto *outer = new QVBoxLayout(this);
    m_run = new QLabel(this);
    m_run->setObjectName(QStringLiteral("lbRun"));
    outer->addWidget(m_run);

    // Seven columns. The first six take text cells from each list line, and column 6 takes the
    // right-aligned amount set separately in load().
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("grTransfer"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("社員"), QStringLiteral("銀行"), QStringLiteral("支店"),
                                       QStringLiteral("預金種目"), QStringLiteral("口座番号"),
                                       QStringLiteral("名義カナ"), QStringLiteral("金額")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_grid, 1);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("lbTotal"));
    outer->addWidget(m_total);
    auto *skippedCaption = new QLabel(QStringLiteral("振込しない社員:"), this);
    outer->addWidget(skippedCaption);
    m_skipped = new QLabel(this);
    m_skipped->setObjectName(QStringLiteral("lbSkipped"));
    m_skipped->setWordWrap(true);
    m_skipped->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(m_skipped);

    auto *form = new QGridLayout;
    auto *dateCaption = new QLabel(QStringLiteral("振込指定日(&D)"), this);
    m_date = new QLineEdit(this);
    m_date->setObjectName(QStringLiteral("edDate"));
    m_date->setMaximumWidth(140);
    m_date->setPlaceholderText(QStringLiteral("2026-12-25"));
    dateCaption->setBuddy(m_date);
    m_crlf = new QCheckBox(QStringLiteral("各レコードの後に改行(CR LF)を入れる"), this);
    m_crlf->setObjectName(QStringLiteral("cbCrlf"));
    m_dateNote = new QLabel(this);
    m_dateNote->setObjectName(QStringLiteral("lbDateNote"));
    m_dateNote->setWordWrap(true);
    form->addWidget(dateCaption, 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(m_dateNote, 0, 2);
    form->addWidget(m_crlf, 1, 1, 1, 2);
    form->setColumnStretch(2, 1);
    outer->addLayout(form);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    m_write = new QPushButton(QStringLiteral("振込データ作成(&W)..."), this);
    m_write->setObjectName(QStringLiteral("btWrite"));
    m_preview = new QPushButton(QStringLiteral("振込一覧表のプレビュー(&P)"), this);
    m_preview->setObjectName(QStringLiteral("btPreview"));
    m_close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    m_close->setObjectName(QStringLiteral("btClose"));
    // With auto-default off, no button becomes the dialog's default when it takes focus.
    for (QPushButton *b : {m_write, m_preview, m_close})
        b->setAutoDefault(false);
    buttons->addWidget(m_write);
    buttons->addWidget(m_preview);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    outer->addLayout(buttons);
    connect(m_write, &QPushButton::clicked, this, &TfmTransfer::btWriteClick);
    connect(m_preview, &QPushButton::clicked, this, &TfmTransfer::btPreviewClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Any text change re-checks the date and redraws its note, including the text that proposeDate
    // and payDate set themselves.
    connect(m_date, &QLineEdit::textChanged, this, &TfmTransfer::updateDateNote);
    resize(900, 560);

    askFilePath = [](QWidget *owner, const QString &suggested) {
        return QFileDialog::getSaveFileName(owner, QStringLiteral("振込データの保存先"), suggested,
                                            QStringLiteral("振込データ (*.txt);;すべてのファイル (*)"));
    };
    printerInstalled = [] { return !reports::installedPrinters().empty(); };
    preview = [this](const reports::Document &doc) { showPreview(doc); };
    // load() runs after the textChanged connection, so the date it proposes already gets its note.
    load();
}

TfmTransfer::~TfmTransfer() = default;

QPushButton *TfmTransfer::button(const char *objectName) const
{
    return findChild<QPushButton *>(QString::fromLatin1(objectName));
}

QString TfmTransfer::runTitle() const { return QString::fromStdString(runLabelOf(m_session).title()); }

void TfmTransfer::load()
{
    // Reset before anything can fail, so a failed load leaves writing and the list document
    // disabled through m_ready.
    m_ready = false;
    m_grid->setRowCount(0);
    if (!m_session.img) {
        m_message->setText(QStringLiteral("給与データが開かれていません。"));
        return;
    }
    const PayImage &img = *m_session.img;
    m_run->setText(runTitle() + QStringLiteral("（表示中の給与データ）"));
    // Without the transfer book there is neither settings nor accounts, so the load stops with its
    // message and m_ready stays false.
    auto book = loadTransferBook(m_session.dataDir);
    if (!book) {
        m_message->setText(QString::fromStdString(book.message()));
        return;
    }
    m_settings = book->settings;
    m_crlf->setChecked(m_settings.crlf);
    QStringList notes;
    // A missing bank table is not fatal. The transfer table is then built with a null table, and a
    // note says bank and branch names will not be shown.
    if (auto banks = loadBankTable(m_session.loc.ProgDir + "tables", m_session.loc.BaseDir + "tables"))
        m_banks = std::make_unique<BankTable>(std::move(*banks));
    else
        notes << QString::fromStdString(banks.message()) + QStringLiteral("（銀行名・支店名は表示されません）");
    m_table = buildTransferTable(img, m_session.items, reports::defaultListOrder(img), book->accounts,
                                 m_banks.get());
    for (const std::string &w : m_table.warnings)
        notes << QString::fromStdString(w);
    // Set even when the table has no rows. Writing is then disabled at the end of load(), while
    // preview stays enabled.
    m_ready = true;

    // The grid shows the printed list's lines rather than m_table.rows. Lines whose kind is not
    // Transfer are made bold in all seven columns.
    const reports::TransferList list = reports::buildTransferList(m_table);
    for (const reports::TransferListLine &l : list.lines) {
        const int r = m_grid->rowCount();
        m_grid->insertRow(r);
        const QStringList cells = {QString::fromStdString(l.employee), QString::fromStdString(l.bank),
                                   QString::fromStdString(l.branch),   QString::fromStdString(l.type),
                                   QString::fromStdString(l.number),   QString::fromStdString(l.holder)};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        auto *amount = new QTableWidgetItem(yen(l.amount));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setItem(r, 6, amount);
        if (l.kind != reports::TransferLineKind::Transfer)
            for (int c = 0; c < 7; ++c) {
                QFont f = m_grid->item(r, c)->font();
                f.setBold(true);
                m_grid->item(r, c)->setFont(f);
            }
    }
    m_grid->resizeColumnsToContents();
    m_total->setText(QStringLiteral("振込 %1件　合計 %2円").arg(list.count).arg(yen(list.total)) +
                     (m_table.cashTotal ? QStringLiteral("　（現金支給 %1円）").arg(yen(m_table.cashTotal))
                                        : QString()));
    QStringList skipped;
    for (const TransferSkip &s : m_table.skipped)
        skipped << QStringLiteral("%1: %2").arg(QString::fromStdString(s.name),
                                                QString::fromStdString(skipReasonText(s.reason)));
    // One "name: reason" line per skipped employee, or なし when there are none.
    m_skipped->setText(skipped.isEmpty() ? QStringLiteral("なし") : skipped.join(QLatin1Char('\n')));

    // Called before the message is set, because it may append notes of its own.
    proposeDate(img, notes);
    m_message->setText(notes.join(QLatin1Char('\n')));
    m_write->setEnabled(!m_table.rows.empty());
    m_preview->setEnabled(true);
}

void TfmTransfer::proposeDate(const PayImage &img, QStringList &notes)
{
    // Cleared so that no date from an earlier load survives. m_runPay and m_proposed are set
    // together further down.
    m_runPay.reset();
    m_proposed.reset();
    m_proposedNote.clear();
    const SlipPayDate pay = defaultSlipPayDate(img, m_session.fileEraCode(), m_session.fileEraYear());
    // A zero year, month or day counts as no pay date. m_proposed stays empty, so chosenDate
    // checks every typed date. updateDateNote is called directly because the text may not have
    // changed.
    if (!pay.gregorianYear || !pay.month || !pay.day) {
        notes << QStringLiteral("この給与データには支給日がありません。振込指定日を入力してください。");
        updateDateNote();
        return;
    }
    m_runPay = Date{pay.gregorianYear, pay.month, pay.day};
    // With nullopt as the requested date, transferDateOf works out the proposal from the pay date
    // and today.
    auto when = transferDateOf(m_session.loc.ProgDir, *m_runPay, std::nullopt, m_session.today());
    if (!when) {
        // Shown unchecked: the note says why, and the file is refused until it can be checked.
        m_date->setText(dateText(*m_runPay));
        notes << QString::fromStdString(when.message());
        return;
    }
    m_proposed = when->date;
    m_proposedNote = when->note;
    m_date->setText(dateText(when->date)); // the note follows the text
    // A proposed date that has already passed is only noted here; chosenDate still returns it
    // unchecked.
    if (when->date < m_session.today())
        notes << QStringLiteral("振込指定日 %1 は過ぎています。").arg(dateText(when->date));
}

Result<TransferDate> TfmTransfer::chosenDate(const Date &typed) const
{
    // The typed date equal to the proposal returns the cached result, with the note explaining why
    // it moved from the pay date.
    if (m_proposed && typed == *m_proposed)
        return TransferDate{*m_proposed, *m_runPay, m_proposedNote};
    // Any other date is checked against the run's pay date. Without a pay date the typed date
    // serves as both base and request.
    return transferDateOf(m_session.loc.ProgDir, m_runPay.value_or(typed), typed, m_session.today());
}

void TfmTransfer::updateDateNote()
{
    // Slashes become dashes, so "2026/12/25" parses like "2026-12-25".
    QString text = m_date->text().trimmed();
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) {
        // Empty text clears the note without an error. Any other unparsable text is shown in red.
        m_dateNote->setText(text.isEmpty() ? QString() : QStringLiteral("日付ではありません（例：2026-12-25）"));
        m_dateNote->setStyleSheet(QStringLiteral("color: #b00000"));
        return;
    }
    auto when = chosenDate({d.year(), d.month(), d.day()});
    // A valid date shows the check's note in normal colour, or its failure message in red.
    m_dateNote->setText(QString::fromStdString(when ? when->note : when.message()));
    m_dateNote->setStyleSheet(when ? QString() : QStringLiteral("color: #b00000"));
}

std::optional<Date> TfmTransfer::payDate()
{
    QString text = m_date->text().trimmed();
    text.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
    if (!d.isValid()) {
        m_session.ask().error("振込指定日「" + m_date->text().trimmed().toStdString() +
                              "」は日付ではありません。（例：2026-12-25）");
        m_date->setFocus();
        return std::nullopt;
    }
    const Date out{d.year(), d.month(), d.day()};
    // Rewrites the field in padded form, which fires textChanged and refreshes the note.
    m_date->setText(dateText(out));
    return out;
}

reports::Document TfmTransfer::listDocument() const
{
    // An empty document has no pages, and btPreviewClick treats that as nothing to show.
    if (!m_ready || !m_session.img)
        return {};
    reports::Document doc = reports::transferListDocument(
        m_session.opt, reports::listHeading(*m_session.img, runLabelOf(m_session), m_session.today()),
        reports::buildTransferList(m_table));
    doc.title = std::string(reports::kTransferListTitle) + " " + runTitle().toStdString();
    // The author is the company name from the pay image, cleaned by validText and trimmed.
    doc.author = trim(reports::validText(m_session.img->Kihon.Syamei.view()));
    return doc;
}

void TfmTransfer::btWriteClick()
{
    if (!m_ready || m_table.rows.empty())
        return;
    const std::optional<Date> typed = payDate();
    if (!typed)
        return;
    // As the command line: the proposed date as it is, a date the user chose only on a bank
    // business day that has not passed.
    auto when = chosenDate(*typed);
    if (!when) {
        m_message->setText(QString::fromStdString(when.message()) + QStringLiteral("（ファイルは作成していません）"));
        m_session.ask().error(when.message() + "\r振込データは作成していません。");
        m_date->setFocus();
        return;
    }
    const std::optional<Date> date = when->date;
    // Only the month and day of the checked date go into the file.
    auto bytes = zenginFile(m_table, m_settings, m_banks.get(), date->month, date->day,
                            m_crlf->isChecked());
    if (!bytes) {
        m_message->setText(QString::fromStdString(bytes.message()) + QStringLiteral("（ファイルは作成していません）"));
        m_session.ask().error(bytes.message() + "\r振込データは作成していません。");
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested folder is Documents, or the home folder when that location is empty or
    // missing.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name = runTitle() + QStringLiteral(" 振込データ.txt");
    // A '/' in the run title is replaced with the full-width solidus (U+FF0F) so it does not act
    // as a path separator in the suggested name.
    name.replace(QLatin1Char('/'), QChar(0xFF0F));
    // A null hook or a cancelled dialog gives an empty path, and nothing is written.
    const QString path = askFilePath ? askFilePath(this, QDir(folder).filePath(name)) : QString();
    if (path.isEmpty())
        return;
    if (Status s = writeOutputFile(path.toStdString(), *bytes); !s) {
        m_session.ask().error(s.message());
        return;
    }
    // For example: "振込データを作成しました（3件、合計 …円、振込指定日 2026-12-25）: <path>".
    const QString done = QStringLiteral("振込データを作成しました（%1件、合計 %2円、振込指定日 %3）: %4")
                             .arg(m_table.rows.size())
                             .arg(yen(m_table.total), dateText(*date), path);
    m_message->setText(done);
    m_session.ask().notice("振込データを作成しました。");
}

void TfmTransfer::btPreviewClick()
{
    const reports::Document doc = listDocument();
    if (doc.pages.empty())
        return;
    preview(doc);
}

void TfmTransfer::showPreview(const reports::Document &doc)
{
    std::unique_ptr<ReportSource> src = documentSource(doc);
    std::function<bool()> print;
    // Printing is offered only when the hook reports an installed printer. Otherwise the preview
    // shows kNoPrinterNote.
    if (printerInstalled && printerInstalled())
        print = [this, doc] {
            // An empty optional from printThroughDialog is not reported and counts as not printed.
            // A failed status is shown as an error.
            const std::optional<Status> st = printThroughDialog(this, doc);
            if (st && !*st)
                m_session.ask().error(st->message());
            return st && st->isOk();
        };
    TfmPreView dlg(*src, print, m_session.previewBar, this);
    dlg.setWindowTitle(QString::fromStdString(doc.title));
    // The saver captures dlg by reference and a copy of doc, and it is only used while the modal
    // dlg.exec() runs.
    dlg.setPdfSaver([this, &dlg, doc] {
        savePdf(&dlg, pdfOutput, doc, suggestedPdfPath(QString::fromStdString(doc.title)), m_session.ask());
    });
    if (!print)
        dlg.setPrintNote(QString::fromUtf8(kNoPrinterNote));
    dlg.exec();
}

} // namespace orv
