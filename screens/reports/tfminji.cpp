/*
 * Runs the report print window: it counts the report named by the window's tag, shows the printer,
 * paper and sheet counts, and offers printing, preview, PDF and spreadsheet output. Every outside
 * action goes through a function hook in InjiOutput, each checked for null before use; system()
 * fills them with Qt's print and file dialogs, the PDF writer and TfmPreView. The constructor
 * builds the widgets and calls formShow(true), which fills them from the session and computes
 * m_count; a click on a print-method radio calls formShow(false) to recount. Each output command
 * first checks its button is enabled and, for pay slips, validates the pay date, then asks for a
 * ReportSource built from m_count, the memo and that date.
 */
#include "screens/reports/tfminji.h"

#include "core/records/payimage.h"
#include "core/util/dates.h"
#include "core/util/sjis.h"
#include "reports/model/payslip.h"
#include "reports/qt/output.h"
#include "reports/qt/printjob.h"
#include "platform/startmode.h"
#include "screens/common/qtprompter.h"
#include "screens/common/slipmemo.h"
#include "screens/common/tfmnotice.h"
#include "session/session.h"
#include "screens/reports/pdfsave.h"
#include "screens/reports/tfmpreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// Used both as the error when no source can be made and as the tooltip of buttons whose kind has
// no page layout.
constexpr const char *kComesLater = "この帳票の印刷は今後の版で対応します。";
// Starts with a space like the other panel texts this window sets.
constexpr const char *kNoPrinter = " プリンタがインストールされていません";

QString qs(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// A sunken framed label used as a read-only value panel.
QLabel *panel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(330);
    return l;
}

// Two-character field sized to three digits' width plus a margin; eventFilter decides which keys
// reach it.
QLineEdit *dateField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(2);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 10);
    return e;
}

} // namespace

// Everything shown is filled by formShow(true) after the widgets exist, so it must come after
// buildUi.
TfmInji::TfmInji(Session &session, int tag, const QString &caption, std::vector<int> checked,
                 std::vector<int> listOrder, QWidget *parent, InjiOutput output)
    : QDialog(parent), m_session(session), m_tag(tag), m_checked(std::move(checked)),
      m_listOrder(std::move(listOrder)), m_out(std::move(output))
{
    setObjectName(QStringLiteral("fmInji"));
    buildUi(caption);
    formShow(true);
}

void TfmInji::buildUi(const QString &caption)
{
    // An empty caption falls back to 帳票; suggestedPdfPath and btPdfClick strip の印刷 again to get
    // the report's own name.
    setWindowTitle((caption.isEmpty() ? QStringLiteral("帳票") : caption) +
                   QStringLiteral("の印刷"));
    auto *grid = new QGridLayout;
    int row = 0;
    // Puts a label in column 0 of the current row; the code advances row only when it places that
    // row's last widget.
    auto label = [&](const char *text) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, 0);
    };

    label("プリンタ");
    pnPrinter = panel(this, "pnPrinter");
    grid->addWidget(pnPrinter, row, 1);
    btPrnSetup = new QPushButton(QStringLiteral("プリンタの設定..."), this);
    grid->addWidget(btPrnSetup, row++, 2);
    label("用紙");
    pnLType = panel(this, "pnLType");
    grid->addWidget(pnLType, row++, 1);
    label("印刷枚数");
    pnPrnInfo = panel(this, "pnPrnInfo");
    grid->addWidget(pnPrnInfo, row++, 1);

    // The pay date and the print method share one grid row; formShow shows one of the two panels
    // and renames this label to fit the kind.
    lbNengappi0 = new QLabel(QStringLiteral("支給日"), this);
    grid->addWidget(lbNengappi0, row, 0);
    pnPayDate = new QWidget(this);
    auto *date = new QHBoxLayout(pnPayDate);
    date->setContentsMargins(0, 0, 0, 0);
    lbNengappi1 = new QLabel(pnPayDate);
    lbNengappi1->setObjectName(QStringLiteral("lbNengappi1"));
    edPrnDateYY = dateField(pnPayDate, "edPrnDateYY");
    edPrnDateMM = dateField(pnPayDate, "edPrnDateMM");
    edPrnDateDD = dateField(pnPayDate, "edPrnDateDD");
    date->addWidget(lbNengappi1);
    date->addWidget(edPrnDateYY);
    date->addWidget(new QLabel(QStringLiteral("年"), pnPayDate));
    date->addWidget(edPrnDateMM);
    date->addWidget(new QLabel(QStringLiteral("月"), pnPayDate));
    date->addWidget(edPrnDateDD);
    date->addWidget(new QLabel(QStringLiteral("日"), pnPayDate));
    date->addStretch();
    pnPrnMethod = new QWidget(this);
    pnPrnMethod->setObjectName(QStringLiteral("pnPrnMethod"));
    auto *method = new QHBoxLayout(pnPrnMethod);
    method->setContentsMargins(0, 0, 0, 0);
    rbNormal = new QRadioButton(QStringLiteral("通常"), pnPrnMethod);
    rbSyaKbn = new QRadioButton(QStringLiteral("社員区分別"), pnPrnMethod);
    rbBusyo = new QRadioButton(QStringLiteral("部署別"), pnPrnMethod);
    rbNormal->setObjectName(QStringLiteral("rbNormal"));
    rbSyaKbn->setObjectName(QStringLiteral("rbSyaKbn"));
    rbBusyo->setObjectName(QStringLiteral("rbBusyo"));
    rbNormal->setChecked(true);
    for (QRadioButton *rb : {rbNormal, rbSyaKbn, rbBusyo}) {
        method->addWidget(rb);
        // Any method change recounts, since the monthly list's sheets and targets depend on the
        // method.
        connect(rb, &QRadioButton::clicked, this, [this] { formShow(false); });
    }
    method->addStretch();
    grid->addWidget(pnPayDate, row, 1);
    grid->addWidget(pnPrnMethod, row++, 1);

    auto *memoBox = new QGroupBox(QStringLiteral("メモ（明細書に印刷されます）"), this);
    auto *memoLayout = new QGridLayout(memoBox);
    mmEditMemo = new QPlainTextEdit(memoBox);
    mmEditMemo->setObjectName(QStringLiteral("mmEditMemo"));
    mmEditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for exactly kMemoLines lines plus the frame.
    mmEditMemo->setFixedHeight(mmEditMemo->fontMetrics().lineSpacing() * kMemoLines + 14);
    btMemory = new QPushButton(QStringLiteral("記憶"), memoBox);
    lbMemoWarning = newSlipMemoWarning(memoBox);
    memoLayout->addWidget(mmEditMemo, 0, 0);
    memoLayout->addWidget(btMemory, 0, 1, Qt::AlignTop);
    memoLayout->addWidget(lbMemoWarning, 1, 0, 1, 2);
    memoLayout->setColumnStretch(0, 1);
    grid->addWidget(memoBox, row++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("印刷"), this);
    btPreView = new QPushButton(QStringLiteral("プレビュー"), this);
    btPdf = new QPushButton(QStringLiteral("PDFに保存"), this);
    btOutCSV = new QPushButton(QStringLiteral("表計算連携"), this);
    btCancel = new QPushButton(QStringLiteral("中止"), this);
    const std::pair<QPushButton *, const char *> names[] = {
        {btPrnSetup, "btPrnSetup"}, {btMemory, "btMemory"}, {btOk, "btOk"},
        {btPreView, "btPreView"},   {btPdf, "btPdf"},       {btOutCSV, "btOutCSV"},
        {btCancel, "btCancel"}};
    // No button is auto-default, so Enter in a field presses nothing; in the date fields
    // eventFilter turns it into a move to the next field.
    for (const auto &[b, name] : names) {
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    }
    buttons->addStretch();
    for (QPushButton *b : {btOk, btPreView, btPdf, btOutCSV, btCancel})
        buttons->addWidget(b);

    auto *top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);

    connect(btPrnSetup, &QPushButton::clicked, this, &TfmInji::btPrnSetupClick);
    connect(btMemory, &QPushButton::clicked, this, &TfmInji::btMemoryClick);
    connect(btOk, &QPushButton::clicked, this, &TfmInji::btOkClick);
    connect(btPreView, &QPushButton::clicked, this, &TfmInji::btPreViewClick);
    connect(btPdf, &QPushButton::clicked, this, &TfmInji::btPdfClick);
    connect(btOutCSV, &QPushButton::clicked, this, &TfmInji::btOutCSVClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mmEditMemo, &QPlainTextEdit::textChanged, this, &TfmInji::mmEditMemoChange);
    for (QLineEdit *e : {edPrnDateYY, edPrnDateMM, edPrnDateDD})
        e->installEventFilter(this);
}

void TfmInji::formShow(bool opening)
{
    // The tag's hundreds give the kind: tag 299 is kind 2, pay slips for every checked employee.
    const int kind = m_tag / 100;
    if (opening) {
        const SlipPayDate pd =
            defaultSlipPayDate(*m_session.img, m_session.fileEraCode(), m_session.fileEraYear());
        m_eraCode = pd.eraCode;
        lbNengappi1->setText(qs(eraName(pd.eraCode)));
        // The width argument pads with spaces on the left, so month 4 shows as " 4"; eventFilter
        // accepts a space as a typed character for the same reason.
        edPrnDateYY->setText(QStringLiteral("%1").arg(pd.eraYear, 2));
        edPrnDateMM->setText(QStringLiteral("%1").arg(pd.month, 2));
        edPrnDateDD->setText(QStringLiteral("%1").arg(pd.day, 2));
        QStringList lines;
        for (const std::string &l : readPrintMemo(m_session.corpIni))
            lines << qs(l);
        mmEditMemo->setPlainText(lines.join(QLatin1Char('\n')));

        // restorePageSetup replaces m_setup whole, so the orientation is forced after it: slips,
        // denomination and resident tax go portrait (1), the rest landscape (2), the values
        // setupPrinter maps.
        restorePageSetup();
        const bool portrait = kind == 2 || kind == 7 || kind == 8;
        m_setup.Orientation = portrait ? 1 : 2;
        if (kind == 2) {
            static const char *const forms[] = {" A4用紙(1名/枚)  [210mm×297mm]",
                                                " A4用紙(2名/枚)  [210mm×297mm]",
                                                " HISAGO GB1150   [210mm×297mm]"};
            // A FormType outside 0 to 2 leaves the paper panel blank.
            const int f = m_session.opt.FormType;
            pnLType->setText(f >= 0 && f <= 2 ? QString::fromUtf8(forms[f]) : QString());
        } else {
            pnLType->setText(portrait ? QStringLiteral(" Ａ４用紙・縦  [210mm×297mm]")
                                      : QStringLiteral(" Ａ４用紙・横  [297mm×210mm]"));
        }
        // The pay date, the memo and its 記憶 button apply to slips only and are disabled for other
        // kinds.
        for (QWidget *w : {static_cast<QWidget *>(pnPayDate), static_cast<QWidget *>(mmEditMemo),
                           static_cast<QWidget *>(btMemory)})
            w->setEnabled(kind == 2);
        // The monthly list shows the method radios in place of the pay date, under the renamed
        // label.
        pnPrnMethod->setVisible(kind == 5);
        pnPayDate->setVisible(kind != 5);
        lbNengappi0->setText(kind == 5 ? QStringLiteral("印刷方法") : QStringLiteral("支給日"));
        lbNengappi0->setEnabled(kind == 2 || kind == 5);
    }

    // Recounted on every call with the current method, so the info panel and the buttons follow
    // the radios.
    m_count = countReport(m_session, m_tag, m_checked, m_listOrder, listMethod());
    pnPrnInfo->setText(qs(m_count.info));

    // A list without a sheet to print (no active employee in any group) offers nothing to print.
    const bool layout = reportLayoutAvailable(kind) && m_count.pageCount > 0;
    // An empty device name means restorePageSetup found no printer at all; preview and PDF stay
    // available without one.
    const bool printer = !m_setup.DeviceName.empty();
    btOk->setEnabled(layout && printer);
    btPreView->setEnabled(layout);
    btPdf->setEnabled(layout);
    btPrnSetup->setEnabled(printer);
    // Disabled buttons explain themselves: the grand total is written through 表計算連携, a kind with a
    // layout but no sheets has nobody to print, and any other kind has no layout yet.
    for (QPushButton *b : {btOk, btPreView, btPdf})
        b->setToolTip(layout ? QString()
                      : kind == 6 ? QStringLiteral("総合計台帳は「表計算連携」でファイルに出力します。")
                      : reportLayoutAvailable(kind)
                          ? QStringLiteral("印刷する社員がいません。")
                          : QString::fromUtf8(kComesLater));
    if (layout && !printer)
        btOk->setToolTip(QStringLiteral("プリンタがインストールされていません。"
                                        "プレビューとPDFへの保存はできます。"));
    const bool tables = tableOutputAvailable(m_session, kind, listMethod());
    // 表計算連携 is shown only for kinds 4 to 6 and enabled only where tableOutputAvailable says files
    // can be written; the older monthly layout with the Normal method gets its own tooltip.
    btOutCSV->setVisible(kind == 4 || kind == 5 || kind == 6);
    btOutCSV->setEnabled(tables);
    btOutCSV->setToolTip(tables ? QString()
                         : kind == 5 && m_session.opt.OldIchiran && listMethod() == ListMethod::Normal
                             ? QStringLiteral("旧形式の一覧表はファイルに出力できません。")
                             : QString::fromUtf8(kComesLater));

    if (opening)
        (btOk->isEnabled() ? btOk : btCancel)->setFocus();
}

// Reads the radios each time; with none checked it gives Normal.
ListMethod TfmInji::listMethod() const
{
    if (rbSyaKbn->isChecked())
        return ListMethod::ByClass;
    if (rbBusyo->isChecked())
        return ListMethod::ByDepartment;
    return ListMethod::Normal;
}

void TfmInji::restorePageSetup()
{
    // A missing hook gives an empty list, so no saved printer matches and the fallback is taken.
    const QStringList installed = m_out.printers ? m_out.printers() : QStringList();
    const PrintInfo saved = readPrintInfo(m_session.corpIni);
    if (!saved.DeviceName.empty() && installed.contains(qs(saved.DeviceName))) {
        m_setup = saved;
    } else {
        // A saved printer that is not installed falls back to A4 portrait on the current one.
        m_setup = PrintInfo{};
        QString current = m_out.defaultPrinter ? m_out.defaultPrinter() : QString();
        // Without a default printer the first installed one is used; with none installed the name
        // stays empty and showPrinter says no printer is installed.
        if (current.isEmpty() && !installed.isEmpty())
            current = installed.front();
        m_setup.DeviceName = current.toStdString();
        m_setup.PaperSize = 9;
        m_setup.Orientation = 1;
    }
    showPrinter();
}

void TfmInji::showPrinter()
{
    pnPrinter->setText(m_setup.DeviceName.empty() ? QString::fromUtf8(kNoPrinter)
                                                  : QStringLiteral(" ") + qs(m_setup.DeviceName));
}

QString TfmInji::printerText() const
{
    return pnPrinter->text();
}
QString TfmInji::paperText() const
{
    return pnLType->text();
}
QString TfmInji::infoText() const
{
    return pnPrnInfo->text();
}
QString TfmInji::eraText() const
{
    return lbNengappi1->text();
}

QLineEdit *TfmInji::payDateField(int i) const
{
    QLineEdit *f[] = {edPrnDateYY, edPrnDateMM, edPrnDateDD};
    return i >= 0 && i < 3 ? f[i] : nullptr;
}

QPushButton *TfmInji::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

// ---- pay-date fields ----

bool TfmInji::eventFilter(QObject *watched, QEvent *event)
{
    // Only the three date fields have this filter installed, so any line edit here is one of them.
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    // Selected after 150 ms rather than at once, so a mouse press that gave the focus places its
    // cursor first; the check skips it if the focus moved on meanwhile.
    if (event->type() == QEvent::FocusIn && m_session.opt.AutoSelect) {
        QTimer::singleShot(150, field, [field] {
            if (field->hasFocus())
                field->selectAll();
        });
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter moves to the next field and is consumed.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    // Ctrl+Delete empties the field.
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
        field->clear();
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false; // navigation, Backspace and shortcuts as usual
    const QChar c = text.front();
    // Only a single space or ASCII digit may be typed; anything else, full-width digits included,
    // beeps and is swallowed.
    if (text.size() != 1 ||
        !(c == QLatin1Char(' ') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))) {
        QApplication::beep();
        return true;
    }
    // With no selection and the cursor before the end, a typed character replaces the one at the
    // cursor: " 4" with the cursor at 0 and "1" typed becomes "14" with the cursor at 1; at the
    // end, the field inserts as usual within its two-character limit.
    if (m_session.opt.InputOverN && !field->hasSelectedText() &&
        field->cursorPosition() < field->text().size()) {
        // Typing overwrites the character at the cursor.
        const int pos = field->cursorPosition();
        QString t = field->text();
        t[pos] = c;
        field->setText(t);
        field->setCursorPosition(pos + 1);
        return true;
    }
    return false;
}

bool TfmInji::payDateAccepted()
{
    // Other kinds print no pay date, so they pass unchecked and m_payDate keeps its last value.
    if (!isSlips())
        return true;
    Result<SlipPayDate> pd =
        checkPayDate(m_eraCode, edPrnDateYY->text().toStdString(),
                     edPrnDateMM->text().toStdString(), edPrnDateDD->text().toStdString(),
                     SeirekiNen(m_session.fileEraCode(), m_session.fileEraYear()));
    if (pd) {
        m_payDate = *pd;
        return true;
    }
    // A message starting with 支給日の月 puts the focus in the month field, and any other message puts
    // it in the day field.
    m_session.ask().error(pd.message());
    (pd.message().rfind("支給日の月", 0) == 0 ? edPrnDateMM : edPrnDateDD)->setFocus();
    return false;
}

SlipPrintTexts TfmInji::slipTexts() const
{
    SlipPrintTexts t;
    // An empty memo still gives one empty line here, whereas btMemoryClick stores no lines for it.
    for (const QString &l : mmEditMemo->toPlainText().split(QLatin1Char('\n')))
        t.memo.push_back(l.toStdString());
    t.payDate = m_payDate;
    return t;
}

// A null result means the error has been shown already, so callers just stop.
std::unique_ptr<ReportSource> TfmInji::source()
{
    std::unique_ptr<ReportSource> src =
        m_out.makeSource ? m_out.makeSource(m_session, m_count, slipTexts()) : nullptr;
    if (!src) {
        m_session.ask().error(kComesLater);
        return nullptr;
    }
    if (const Status st = src->status(); !st) {
        m_session.ask().error(st.message());
        return nullptr;
    }
    return src;
}

// ---- commands ----

void TfmInji::btPrnSetupClick()
{
    // The dialog works on a copy, so a cancelled setup leaves m_setup and the panel as they were.
    PrintInfo info = m_setup;
    if (m_out.setupPrinter && m_out.setupPrinter(this, info)) {
        m_setup = info;
        showPrinter();
    }
}

bool TfmInji::printJob()
{
    // Shared by 印刷 and the preview's print command, so it rechecks the button state and the pay
    // date itself.
    if (!btOk->isEnabled() || !payDateAccepted())
        return false;
    std::unique_ptr<ReportSource> src = source();
    if (!src)
        return false;
    // The window stays open (hiding a modal window would end it) but takes no input while the
    // job is made.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the disabled window and the wait cursor show before the job, which runs on this thread,
    // blocks.
    QApplication::processEvents();
    // The page setup of the job is what the next opening restores; a settings file that cannot
    // be written does not stop the job.
    (void)writePrintInfo(m_session.corpIni, m_setup);
    const Status st =
        m_out.print ? m_out.print(m_setup, src->all()) : Status::error("印刷できません。");
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    if (!st) {
        m_session.ask().error("印刷を開始できませんでした。\r" + st.message());
        return false;
    }
    // With PrnSikyubi on, the printed pay date is kept per period in the pay image: KikanNo is
    // clamped to 1..15, so period 4 writes index 3 of the month and day arrays.
    if (isSlips() && m_session.opt.PrnSikyubi && m_payDate.rememberable()) {
        PayImage &img = *m_session.img;
        const int k = std::clamp(img.KikanNo, 1, 15);
        img.Head.PrnSikyuM[k - 1] = static_cast<std::uint8_t>(m_payDate.month);
        img.Head.PrnSikyuD[k - 1] = static_cast<std::uint8_t>(m_payDate.day);
    }
    return true;
}

void TfmInji::btOkClick()
{
    // The window closes only when the job started; after an error it stays open for another try.
    if (printJob())
        accept();
}

void TfmInji::btPreViewClick()
{
    if (!btPreView->isEnabled() || !payDateAccepted())
        return;
    std::unique_ptr<ReportSource> src = source();
    if (!src || !m_out.preview)
        return;
    // Without a printer the preview offers no printing either.
    std::function<bool()> print;
    // An empty function tells the preview there is no printer.
    if (btOk->isEnabled())
        print = [this] { return printJob(); };
    // The preview reporting acceptance, for instance after printing from it, closes this window
    // too.
    if (m_out.preview(this, *src, m_session.previewBar, std::move(print)))
        accept();
}

// The run and the report as the file name ("令和8年 4月分給与 給与明細書.pdf"), in the user's
// documents folder.
QString TfmInji::suggestedPdfPath() const
{
    QString name = QString::fromStdString(runLabelOf(m_session).title()) + QLatin1Char(' ') +
                   windowTitle().remove(QStringLiteral("の印刷")) + QStringLiteral(".pdf");
    // A slash in the run or report name would split the path into folders, so it becomes a
    // full-width slash.
    name.replace(QLatin1Char('/'), QChar(0xFF0F));
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when there is no documents folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

void TfmInji::btPdfClick()
{
    if (!btPdf->isEnabled() || !payDateAccepted())
        return;
    std::unique_ptr<ReportSource> src = source();
    if (!src)
        return;
    QString path = m_out.askPdfPath ? m_out.askPdfPath(this, suggestedPdfPath()) : QString();
    if (path.isEmpty())
        return;
    // A name typed without the extension gets .pdf appended.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    reports::Document doc = src->all();
    // The PDF's metadata carries the report and run as title and the trimmed company name as
    // author.
    doc.title = windowTitle().remove(QStringLiteral("の印刷")).toStdString() + " " +
                runLabelOf(m_session).title();
    doc.author = trim(reports::validText(m_session.img->Kihon.Syamei.view()));
    const Status st = m_out.writePdf ? m_out.writePdf(path, doc)
                                     : Status::error("PDFファイルを作成できません。");
    if (!st) {
        m_session.ask().error(st.message());
        return;
    }
    m_session.ask().notice("PDFファイルに保存しました。");
}

// ---- spreadsheet output ----

QString TfmInji::suggestedTablePath() const
{
    // The last remembered output folder first, then the documents folder, then home.
    QString folder = qs(readOutputDir(m_session.corpIni));
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString name = qs(tableFileStem(m_session, m_count.kind));
    name.replace(QLatin1Char('/'), QChar(0xFF0F));
    // The proposal is always a workbook name; btOutCSVClick decides the format from the chosen
    // name.
    return QDir(folder).filePath(name + QStringLiteral(".xlsx"));
}

void TfmInji::btOutCSVClick()
{
    if (!btOutCSV->isEnabled() || !m_out.askTablePath)
        return;
    QString path = m_out.askTablePath(this, suggestedTablePath());
    if (path.isEmpty())
        return;
    // Any name not ending in .csv or .xlsx gets .csv appended: "list" becomes "list.csv" and
    // "a.txt" becomes "a.txt.csv".
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
        !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    const bool workbook = path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);

    // The notice deletes itself when closed; the event pass lets it paint before the blocking
    // write.
    auto *notice = new TfmNotice(this);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->showMessage(QStringLiteral("指定されたファイルに出力中です。"), 0);
    QApplication::processEvents();
    // Asked for each existing employee file; answering No makes the result report stopped.
    auto confirm = [this](const std::string &file) {
        return m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                                   "同名のファイルが存在します。上書きしますか？\n\n" + file) ==
               Prompter::Answer::Yes;
    };
    auto written = writeTableOutput(m_session, m_count, m_listOrder, listMethod(),
                                    path.toStdString(), confirm);
    notice->close();
    if (!written) {
        m_session.ask().error(written.message());
        return;
    }
    // A stop by the user shows no message, keeps the window open and does not remember the folder.
    if (written->stopped)
        return;
    // Remembered for the next output; a folder the settings file cannot hold is not.
    (void)writeOutputDir(m_session.corpIni, QFileInfo(path).absolutePath().toStdString());
    static const char *const done[] = {"社員別給与台帳をファイルに出力しました。",
                                       "月別給与/賞与一覧をファイルに出力しました。",
                                       "給与/賞与総合計台帳をファイルに出力しました。"};
    // Kinds 4, 5 and 6 pick messages 0, 1 and 2; the clamp keeps any other kind inside the array.
    m_session.ask().notice(done[std::clamp(m_count.kind - 4, 0, 2)]);
    // The window closes before the workbook is opened; CSV files are not opened at all.
    accept();
    // Said in a box that stays until read: the user waits for a workbook that will not come.
    if (workbook && !(m_out.openFile && m_out.openFile(path)))
        m_session.ask().warning("ファイルは書き込みましたが、表計算ソフトで開けませんでした。\r【" +
                                path.toStdString() +
                                "】\r表計算ソフト（LibreOffice Calc など）をインストールして、"
                                "このファイルを開いて下さい。");
}

// ---- memo ----

void TfmInji::mmEditMemoChange()
{
    // Runs on every edit, so the memo is checked against the slip's limits as it is typed.
    limitSlipMemo(mmEditMemo, lbMemoWarning);
}

void TfmInji::btMemoryClick()
{
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "メモの入力内容を記憶しますか？") != Prompter::Answer::Yes)
        return;
    // Empty text stores no lines at all instead of one empty line.
    std::vector<std::string> lines;
    const QString text = mmEditMemo->toPlainText();
    if (!text.isEmpty())
        for (const QString &l : text.split(QLatin1Char('\n')))
            lines.push_back(l.toStdString());
    if (const Status st = writePrintMemo(m_session.corpIni, lines); !st) {
        m_session.ask().error(st.message());
        return;
    }
    m_session.ask().notice("メモの入力内容を記憶しました。");
}

// ---- the program's printers, files and preview ----

namespace {

// The print engine property under which Qt's CUPS support keeps the options chosen in the print
// dialog, as alternating names and values.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

InjiOutput InjiOutput::system()
{
    InjiOutput o;
    // The names as the reports library lists them, used by restorePageSetup to check that the
    // saved printer still exists.
    o.printers = [] {
        QStringList names;
        for (const std::string &n : reports::installedPrinters())
            names << QString::fromStdString(n);
        return names;
    };
    o.defaultPrinter = [] { return QString::fromStdString(reports::defaultPrinter()); };
    // Seeds a printer from the saved setup, shows Qt's print dialog and, only when it is accepted,
    // writes the device, orientation, colour, paper and CUPS options back into info; a cancel
    // returns false with info unchanged.
    o.setupPrinter = [](QWidget *parent, PrintInfo &info) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QString::fromStdString(info.DeviceName));
        printer.setPageOrientation(info.Orientation == 2 ? QPageLayout::Landscape
                                                         : QPageLayout::Portrait);
        // The CUPS options of the last job are chosen again in the dialog.
        QStringList options;
        for (const std::string &w : reports::parseCupsOptions(info.CupsOptions))
            options << QString::fromStdString(w);
        if (QPrintEngine *engine = printer.printEngine())
            engine->setProperty(kCupsOptions, options);
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(QStringLiteral("プリンタの設定"));
        if (dlg.exec() != QDialog::Accepted)
            return false;
        info.DeviceName = printer.printerName().toStdString();
        info.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        info.PrintColor = printer.colorMode() == QPrinter::Color ? 2 : 1;
        // A page size without a Windows id gives 0 and keeps the old paper size.
        if (const int code = printer.pageLayout().pageSize().windowsId())
            info.PaperSize = code;
        if (QPrintEngine *engine = printer.printEngine()) {
            const QStringList chosen = engine->property(kCupsOptions).toStringList();
            QStringList pairs;
            // Names and values come in pairs; a trailing name without a value is dropped, and
            // values with spaces are quoted: media, A4, job-name, "a b" give "media=A4 job-name='a
            // b'".
            for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
                const QString &v = chosen[i + 1];
                pairs << chosen[i] + QLatin1Char('=') +
                             (v.contains(QLatin1Char(' '))
                                  ? QLatin1Char('\'') + v + QLatin1Char('\'')
                                  : v);
            }
            info.CupsOptions = pairs.join(QLatin1Char(' ')).toStdString();
        }
        return true;
    };
    o.print = [](const PrintInfo &info, const reports::Document &doc) {
        return reports::printDocument(doc, reports::printJobFrom(info));
    };
    o.askPdfPath = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("PDFに保存"), suggested,
                                            QStringLiteral("PDF ファイル (*.pdf)"));
    };
    o.writePdf = [](const QString &path, const reports::Document &doc) {
        return reports::writePdf(doc, path.toStdString());
    };
    o.askTablePath = [](QWidget *parent, const QString &suggested) {
        const QString csv = QStringLiteral("CSVﾌｧｲﾙ (*.csv)");
        const QString xlsx = QStringLiteral("Excelﾌｧｲﾙ (*.xlsx)");
        QFileDialog dlg(parent, QStringLiteral("ファイルの出力先を指定"));
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilters({csv, xlsx});
        // The workbook filter is preselected, and switching filters switches the default suffix,
        // so a name typed without an extension gets the chosen format's.
        dlg.selectNameFilter(xlsx);
        dlg.setDefaultSuffix(QStringLiteral("xlsx"));
        dlg.selectFile(suggested);
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, csv](const QString &f) {
            dlg.setDefaultSuffix(f == csv ? QStringLiteral("csv") : QStringLiteral("xlsx"));
        });
        // An empty string on cancel, which btOutCSVClick treats as no output.
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
                   ? dlg.selectedFiles().front()
                   : QString();
    };
    o.openFile = [](const QString &path) { return openDocument(path.toStdString()); };
    o.makeSource = makeReportSource;
    // The session's previewBar is passed by reference into TfmPreView.
    o.preview = [](QWidget *parent, const ReportSource &source, bool &buttonBar,
                   std::function<bool()> print) {
        // Read before print is moved into the preview.
        const bool printer = static_cast<bool>(print);
        TfmPreView dlg(source, std::move(print), buttonBar, parent);
        // PDF保存 as the report window's own command; 印刷実行 says why it is off.
        if (auto *inji = qobject_cast<TfmInji *>(parent))
            dlg.setPdfSaver([inji] { inji->btPdfClick(); });
        if (!printer)
            dlg.setPrintNote(QString::fromUtf8(kNoPrinterNote));
        return dlg.exec() == QDialog::Accepted;
    };
    return o;
}

} // namespace orv
