/*
 * Runs the pay-slip mail window. It builds the form, then fills the subject, body, memo and pay
 * date from the session. On 送信 or 帳票内容保存 it checks the pay date, gathers a slip source, passes it
 * with the chosen way to runSlipMail, and reports each target's outcome. Every outside effect
 * (mail program, run folder, folder picker, Date header, preview) goes through the MailOutput
 * given at construction, which MailOutput::system fills for real use. The session's FormType is
 * set to 0 in the constructor and restored in done and the destructor, so every slip rendered
 * while the window is open takes that form.
 */
#include "screens/reports/tfmsendmail.h"

#include "core/records/payimage.h"
#include "core/report/paydate.h"
#include "core/report/yearsnapshot.h"
#include "core/util/dates.h"
#include "platform/mailcache.h"
#include "reports/files/emlfile.h"
#include "reports/layout/payslips.h"
#include "reports/qt/slipmail.h"
#include "screens/common/slipmemo.h"
#include "screens/common/tfmfolder.h"
#include "session/session.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmpreview.h"
#include "settings/options.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <ctime>
#include <map>

namespace orv
{

namespace
{

// The ways passed to run. kWaySave is passed only by btSaveClick; btOkClick chooses between the
// other two from the radio buttons.
constexpr int kWayMailer = 0, kWayEml = 1, kWaySave = 2;

// The body as last shown, per company settings file: a text typed and not stored is there again
// at the next opening (the stored one is read at the first).
std::map<std::string, QString> &lastBodies()
{
    // A function-local static, so the map is created on first use and lives for the whole process.
    // Its key is the session's corpIni, so each company settings file keeps its own body. done
    // writes the entry, and formShow prefers it over readMailText.
    static std::map<std::string, QString> bodies;
    return bodies;
}

QString qs(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

// Builds one two-character, right-aligned part of the pay date. The validator accepts only spaces
// and digits, so a value padded by formShow (for example " 5") stays valid. The width is that of
// three zeros plus a small margin.
QLineEdit *dateField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(2);
    e->setAlignment(Qt::AlignRight);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ 0-9]{0,2}")), e));
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 10);
    return e;
}

// Splits on '\n' only. An empty text gives no lines rather than one empty line, but a text ending
// in a newline gives a trailing empty line: "a\n" gives {"a", ""}.
std::vector<std::string> linesOf(const QString &text)
{
    std::vector<std::string> lines;
    if (!text.isEmpty())
        for (const QString &l : text.split(QLatin1Char('\n')))
            lines.push_back(l.toStdString());
    return lines;
}

// A slip source that shows the slips of the mail run in the preview.
class MailPreviewSource : public ReportSource
{
public:
    // Keeps its own copies of the source and the targets, one page per target.
    MailPreviewSource(reports::SlipSource src, std::vector<int> targets)
        : m_src(std::move(src)), m_targets(std::move(targets))
    {
    }
    int pageCount() const override { return static_cast<int>(m_targets.size()); }
    // Pages are numbered from 1 in the order of the targets, and each renders only that target's
    // slip. For example, with targets {4, 9}, page 2 renders slot 9. Page 0, or any page past the
    // count, gives an empty document.
    reports::Document page(int p) const override
    {
        if (p < 1 || p > pageCount())
            return {};
        return reports::paySlipDocument(m_src, {{m_targets[static_cast<std::size_t>(p - 1)], 0}});
    }

private:
    reports::SlipSource m_src;
    std::vector<int> m_targets;
};

} // namespace

// Wires the real platform. mailProgramFound decides whether handing to the mail program is
// offered. The handover is passed kHandOffWait and a callback that processes pending Qt events, so
// the window keeps responding during a handover. The Date header comes from the clock when a run
// asks for it, once per run, and the preview opens maximized and modal.
MailOutput MailOutput::system()
{
    MailOutput o;
    o.mailProgram = mailProgramFound();
    o.handOver = [](const MailHandoff &m) {
        return handToMailProgram(m, kHandOffWait, [] { QApplication::processEvents(); });
    };
    o.runFolder = newMailRunDir;
    o.chooseFolder = [](QWidget *parent, const QString &caption, const QString &start) {
        return TfmFolder::choose(parent, caption, start);
    };
    o.date = [] { return reports::rfc5322Date(std::time(nullptr)); };
    o.preview = [](QWidget *parent, const ReportSource &source, bool &buttonBar) {
        TfmPreView dlg(source, nullptr, buttonBar, parent);
        dlg.setWindowState(Qt::WindowMaximized);
        dlg.exec();
    };
    return o;
}

// The targets are taken once and never changed afterwards. Their count is shown in lbSendInfo and
// decides whether 送信 is enabled.
TfmSendMail::TfmSendMail(Session &session, std::vector<int> targets, const QString &caption,
                         QWidget *parent, MailOutput output)
    : QDialog(parent), m_session(session), m_targets(std::move(targets)), m_out(std::move(output))
{
    setObjectName(QStringLiteral("fmSendMail"));
    // The mailed slip is the ruled one-per-sheet form, in the preview too.
    m_savedFormType = m_session.opt.FormType;
    m_session.opt.FormType = 0;
    buildUi(caption);
    formShow();
}

// Writes the saved FormType again for the case where the window is destroyed without done. Writing
// the same saved value twice changes nothing.
TfmSendMail::~TfmSendMail()
{
    m_session.opt.FormType = m_savedFormType;
}

// accept and reject both end here, so the body typed is remembered even when it was never stored
// with 記憶. The next formShow for the same corpIni then shows this text instead of the stored one.
void TfmSendMail::done(int result)
{
    m_session.opt.FormType = m_savedFormType;
    lastBodies()[m_session.corpIni] = mmHonbun->toPlainText();
    QDialog::done(result);
}

void TfmSendMail::buildUi(const QString &caption)
{
    // An empty caption falls back to 給与明細書; for example, the caption 賞与明細書 gives the title
    // 賞与明細書のメール送信.
    setWindowTitle((caption.isEmpty() ? QStringLiteral("給与明細書") : caption) +
                   QStringLiteral("のメール送信"));
    auto *top = new QVBoxLayout(this);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("件　名"), this), 0, 0);
    edKenmei = new QLineEdit(this);
    edKenmei->setObjectName(QStringLiteral("edKenmei"));
    head->addWidget(edKenmei, 0, 1, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("メール本文"), this), 1, 0, Qt::AlignTop);
    mmHonbun = new QPlainTextEdit(this);
    mmHonbun->setObjectName(QStringLiteral("mmHonbun"));
    // Makes room for eight lines of body text plus a frame margin.
    mmHonbun->setMinimumSize(440, mmHonbun->fontMetrics().lineSpacing() * 8 + 14);
    head->addWidget(mmHonbun, 1, 1);
    btMemory2 = new QPushButton(QStringLiteral("記憶"), this);
    head->addWidget(btMemory2, 1, 2, Qt::AlignTop);
    top->addLayout(head);

    auto *slip = new QGroupBox(QStringLiteral("添付する帳票の設定"), this);
    auto *sg = new QGridLayout(slip);
    sg->addWidget(new QLabel(QStringLiteral("支給日"), slip), 0, 0);
    auto *date = new QHBoxLayout;
    lbNengappi1 = new QLabel(slip);
    lbNengappi1->setObjectName(QStringLiteral("lbNengappi1"));
    edPrnDateYY = dateField(slip, "edPrnDateYY");
    edPrnDateMM = dateField(slip, "edPrnDateMM");
    edPrnDateDD = dateField(slip, "edPrnDateDD");
    date->addWidget(lbNengappi1);
    date->addWidget(edPrnDateYY);
    date->addWidget(new QLabel(QStringLiteral("年"), slip));
    date->addWidget(edPrnDateMM);
    date->addWidget(new QLabel(QStringLiteral("月"), slip));
    date->addWidget(edPrnDateDD);
    date->addWidget(new QLabel(QStringLiteral("日"), slip));
    date->addStretch();
    sg->addLayout(date, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("メモ"), slip), 1, 0, Qt::AlignTop);
    mmEditMemo = new QPlainTextEdit(slip);
    mmEditMemo->setObjectName(QStringLiteral("mmEditMemo"));
    mmEditMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The height is fixed to kMemoLines lines to match the memo's line limit. No wrapping is used,
    // so each typed line stays one memo line.
    mmEditMemo->setFixedHeight(mmEditMemo->fontMetrics().lineSpacing() * kMemoLines + 14);
    sg->addWidget(mmEditMemo, 1, 1);
    btMemory = new QPushButton(QStringLiteral("記憶"), slip);
    sg->addWidget(btMemory, 1, 2, Qt::AlignTop);
    lbMemoWarning = newSlipMemoWarning(slip);
    sg->addWidget(lbMemoWarning, 2, 1, 1, 2);
    auto *slipButtons = new QHBoxLayout;
    btPreView = new QPushButton(QStringLiteral("帳票内容確認"), slip);
    btSave = new QPushButton(QStringLiteral("帳票内容保存"), slip);
    slipButtons->addStretch();
    slipButtons->addWidget(btPreView);
    slipButtons->addWidget(btSave);
    sg->addLayout(slipButtons, 3, 0, 1, 3);
    top->addWidget(slip);

    auto *way = new QGroupBox(QStringLiteral("送信方法"), this);
    auto *wl = new QVBoxLayout(way);
    rbMailer =
        new QRadioButton(QStringLiteral("メールソフトに渡す（1名ずつ新規メールを作成）"), way);
    rbEml = new QRadioButton(QStringLiteral("メールファイル（.eml）を指定フォルダに作成"), way);
    rbMailer->setObjectName(QStringLiteral("rbMailer"));
    rbEml->setObjectName(QStringLiteral("rbEml"));
    cbShowDialog = new QCheckBox(QStringLiteral("送信前に内容確認"), way);
    cbShowDialog->setObjectName(QStringLiteral("cbShowDialog"));
    wl->addWidget(rbMailer);
    wl->addWidget(cbShowDialog);
    wl->addWidget(rbEml);
    top->addWidget(way);

    auto *bottom = new QHBoxLayout;
    lbSendInfo = new QLabel(this);
    lbSendInfo->setObjectName(QStringLiteral("lbSendInfo"));
    bottom->addWidget(lbSendInfo);
    bottom->addStretch();
    btOk = new QPushButton(QStringLiteral("送 信"), this);
    btCancel = new QPushButton(QStringLiteral("中 止"), this);
    bottom->addWidget(btOk);
    bottom->addWidget(btCancel);
    top->addLayout(bottom);
    lbStatus = new QLabel(QStringLiteral("メールソフトにより正常に送信出来ない場合があります。"
                                         "(F1キーを押してヘルプを参照して下さい)"),
                          this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    top->addWidget(lbStatus);

    // The object names let tests and button() find the buttons.
    const std::pair<QPushButton *, const char *> names[] = {
        {btMemory2, "btMemory2"}, {btMemory, "btMemory"}, {btPreView, "btPreView"},
        {btSave, "btSave"},       {btOk, "btOk"},         {btCancel, "btCancel"}};
    for (const auto &[b, name] : names) {
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off on every button, pressing Enter in a field does not press any of
        // them, including 送 信.
        b->setAutoDefault(false);
    }
    connect(btMemory2, &QPushButton::clicked, this, &TfmSendMail::btMemory2Click);
    connect(btMemory, &QPushButton::clicked, this, &TfmSendMail::btMemoryClick);
    connect(btPreView, &QPushButton::clicked, this, &TfmSendMail::btPreViewClick);
    connect(btSave, &QPushButton::clicked, this, &TfmSendMail::btSaveClick);
    connect(btOk, &QPushButton::clicked, this, &TfmSendMail::btOkClick);
    // Cancelling goes through reject and therefore through done, which restores FormType and keeps
    // the body.
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every edit of the memo runs limitSlipMemo with the memo box and its warning label.
    connect(mmEditMemo, &QPlainTextEdit::textChanged, this, &TfmSendMail::mmEditMemoChange);
}

// Takes the default pay date from the open pay image and the file's era. The era code is kept for
// every later checkPayDate, and the era year is kept for the file-name part in run. Each part is
// padded to width 2, so a month of 5 shows as " 5".
void TfmSendMail::formShow()
{
    const PayImage &img = *m_session.img;
    const SlipPayDate pd =
        defaultSlipPayDate(img, m_session.fileEraCode(), m_session.fileEraYear());
    m_eraCode = pd.eraCode;
    m_payEraYear = pd.eraYear;
    lbNengappi1->setText(qs(eraName(pd.eraCode)));
    edPrnDateYY->setText(QStringLiteral("%1").arg(pd.eraYear, 2));
    edPrnDateMM->setText(QStringLiteral("%1").arg(pd.month, 2));
    edPrnDateDD->setText(QStringLiteral("%1").arg(pd.day, 2));

    const RunNames names{m_session.opt.SyoyoName, m_session.opt.TokuSyoyo};
    // The subject is built from the period number KikanNo, the default pay date and the run names,
    // not from the fields as later edited.
    edKenmei->setText(qs(reports::slipMailSubject(img.KikanNo, pd, names)));
    // A body remembered by done in this process wins over the one stored in the settings file.
    if (auto last = lastBodies().find(m_session.corpIni); last != lastBodies().end()) {
        mmHonbun->setPlainText(last->second);
    } else {
        QStringList body;
        for (const std::string &l : readMailText(m_session.corpIni))
            body << qs(l);
        mmHonbun->setPlainText(body.join(QLatin1Char('\n')));
    }
    // The memo always comes from the stored settings; unlike the body, a memo typed and not stored
    // is not kept between openings.
    QStringList memo;
    for (const std::string &l : readPrintMemo(m_session.corpIni))
        memo << qs(l);
    mmEditMemo->setPlainText(memo.join(QLatin1Char('\n')));
    lbSendInfo->setText(QStringLiteral("送信件数：%1件").arg(m_targets.size()));

    // xdg-email always opens the message for review; sending unseen cannot be asked of it.
    cbShowDialog->setChecked(true);
    cbShowDialog->setEnabled(false);
    cbShowDialog->setToolTip(
        QStringLiteral("メールソフトは内容を表示してから送信します。確認なしの送信はできません。"));
    // Without a mail program, the mailer choice is disabled with a tooltip saying so, and the .eml
    // way is checked instead.
    rbMailer->setEnabled(m_out.mailProgram);
    rbMailer->setToolTip(m_out.mailProgram
                             ? QString()
                             : QStringLiteral("メールソフト（xdg-email）が見つかりません。"));
    (m_out.mailProgram ? rbMailer : rbEml)->setChecked(true);
    // With no targets, sending is disabled; the slot handlers check the targets again as well.
    btOk->setEnabled(!m_targets.empty());
    btOk->setFocus();
}

// Index 0 is the year, 1 the month and 2 the day; any other index gives nullptr.
QLineEdit *TfmSendMail::payDateField(int i) const
{
    QLineEdit *f[] = {edPrnDateYY, edPrnDateMM, edPrnDateDD};
    return i >= 0 && i < 3 ? f[i] : nullptr;
}

QString TfmSendMail::sendInfo() const
{
    return lbSendInfo->text();
}

QPushButton *TfmSendMail::button(const QString &objectName) const
{
    // Finds a button by the object name set in buildUi, for example "btOk"; an unknown name gives
    // nullptr.
    return findChild<QPushButton *>(objectName);
}

std::vector<std::string> TfmSendMail::memoLines() const
{
    return linesOf(mmEditMemo->toPlainText());
}

void TfmSendMail::mmEditMemoChange()
{
    limitSlipMemo(mmEditMemo, lbMemoWarning);
}

// Checks the typed year, month and day against the era shown and the file's Western year. On
// failure it shows the message and moves focus to the month field when the message starts with
// 支給日の月, and to the day field otherwise. The year field is never given focus here.
bool TfmSendMail::payDateAccepted()
{
    Result<SlipPayDate> pd =
        checkPayDate(m_eraCode, edPrnDateYY->text().toStdString(),
                     edPrnDateMM->text().toStdString(), edPrnDateDD->text().toStdString(),
                     SeirekiNen(m_session.fileEraCode(), m_session.fileEraYear()));
    if (pd)
        return true;
    m_session.ask().error(pd.message());
    (pd.message().rfind("支給日の月", 0) == 0 ? edPrnDateMM : edPrnDateDD)->setFocus();
    return false;
}

// ---- body and memo ----

void TfmSendMail::btMemory2Click()
{
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "メール本文の入力内容を記憶しますか？") != Prompter::Answer::Yes)
        return;
    // The lines are kept so that the read-back check below compares against exactly what was
    // written.
    const std::vector<std::string> lines = linesOf(mmHonbun->toPlainText());
    Status st = writeMailText(m_session.corpIni, lines);
    // What the settings file gives back is what the next opening shows: all of it, or an error.
    if (st && readMailText(m_session.corpIni) != lines)
        st = Status::error(m_session.corpIni +
                           ": メール本文の一部を記憶できません（長すぎる行、または"
                           "「NoData」だけの行があります）。");
    if (!st) {
        // \r puts the reason on its own line under the heading, as in the other messages of this
        // window.
        m_session.ask().error("メール本文を記憶できませんでした。\r" + st.message());
        return;
    }
    m_session.ask().notice("メール本文の内容を記憶しました。");
}

void TfmSendMail::btMemoryClick()
{
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "メモの入力内容を記憶しますか？") != Prompter::Answer::Yes)
        return;
    // Stores the memo as memoLines splits it. An error keeps the message given by writePrintMemo.
    if (const Status st = writePrintMemo(m_session.corpIni, memoLines()); !st) {
        m_session.ask().error(st.message());
        return;
    }
    m_session.ask().notice("メモの入力内容を記憶しました。");
}

// ---- slips ----

void TfmSendMail::btPreViewClick()
{
    // Does nothing without a valid date, a preview function or any targets. The year snapshot is
    // required only when PrnRuikei is set; otherwise a failed load is ignored and the slips render
    // with a null snapshot.
    if (!payDateAccepted() || !m_out.preview || m_targets.empty())
        return;
    auto year = YearSnapshot::load(m_session.curFile);
    if (m_session.opt.PrnRuikei && !year) {
        m_session.ask().error(year.message());
        return;
    }
    // Repeats the call that payDateAccepted just accepted, with the same inputs, so the result
    // holds a value to dereference.
    const SlipPayDate pd =
        *checkPayDate(m_eraCode, edPrnDateYY->text().toStdString(),
                      edPrnDateMM->text().toStdString(), edPrnDateDD->text().toStdString(),
                      SeirekiNen(m_session.fileEraCode(), m_session.fileEraYear()));
    // keep owns the snapshot until preview returns, because the source carries only the raw
    // pointer.
    std::shared_ptr<const YearSnapshot> keep = year ? *year : nullptr;
    MailPreviewSource src({*m_session.img, m_session.items, m_session.opt, keep.get(),
                           runLabelOf(m_session), pd, memoLines()},
                          m_targets);
    // The preview may change m_session.previewBar through its reference.
    m_out.preview(this, src, m_session.previewBar);
}

// Called only after payDateAccepted has passed, so *pd below holds a value. It returns false only
// when the year snapshot that PrnRuikei needs cannot be loaded. A run with failures, or one
// cancelled part way, still returns true, so the caller closes the window after the report.
bool TfmSendMail::run(int way, const std::string &folder)
{
    const Result<SlipPayDate> pd =
        checkPayDate(m_eraCode, edPrnDateYY->text().toStdString(),
                     edPrnDateMM->text().toStdString(), edPrnDateDD->text().toStdString(),
                     SeirekiNen(m_session.fileEraCode(), m_session.fileEraYear()));
    std::shared_ptr<const YearSnapshot> year;
    if (m_session.opt.PrnRuikei) {
        // When the session is read-only on its readOnlyFile, the snapshot is read with loadRescued
        // instead of load.
        auto y = m_session.readOnly() && m_session.curFile == m_session.readOnlyFile
                     ? YearSnapshot::loadRescued(m_session.curFile)
                     : YearSnapshot::load(m_session.curFile);
        if (!y) {
            m_session.ask().error(y.message());
            return false;
        }
        year = *y;
    }
    const reports::SlipSource src{*m_session.img, m_session.items,       m_session.opt,
                                  year.get(),     runLabelOf(m_session), *pd,
                                  memoLines()};
    reports::SlipMailRun r;
    // Maps the local way numbers onto the run's enum; any way other than mailer or .eml means
    // saving images.
    r.way = way == kWayMailer ? reports::SlipMailWay::HandOver
            : way == kWayEml  ? reports::SlipMailWay::WriteEml
                              : reports::SlipMailWay::SaveImages;
    r.folder = folder;
    // The file-name part uses the era year kept by formShow, together with KikanNo and the run
    // names.
    r.runPart = reports::slipFileRunPart(m_session.img->KikanNo, m_payEraYear,
                                         {m_session.opt.SyoyoName, m_session.opt.TokuSyoyo});
    r.subject = edKenmei->text().toStdString();
    r.body = mmHonbun->toPlainText().toStdString();
    // Without a date function, the Date header is left empty.
    r.date = m_out.date ? m_out.date() : std::string();
    r.handOver = m_out.handOver;

    const int total = static_cast<int>(m_targets.size());
    QProgressDialog progress(way == kWaySave ? QStringLiteral("帳票内容を保存しています...")
                                             : QStringLiteral("メールを作成しています..."),
                             QStringLiteral("中止"), 0, total, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    // A minimum duration of 0 shows the dialog at once, and window modality blocks this window
    // while the run lasts.
    progress.setMinimumDuration(0);
    // Reports the number done so far, the total and a name. The label counts from one: done 2 of 5
    // with name X shows "3 / 5  X". Events are processed so that 中止 can be pressed, and the return
    // turns false once it has been.
    r.progress = [&progress](int done, int all, const std::string &name) {
        progress.setValue(done);
        if (!name.empty())
            progress.setLabelText(
                QStringLiteral("%1 / %2  %3").arg(done + 1).arg(all).arg(qs(name)));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is kept only for the call to runSlipMail.
    const std::vector<reports::SlipMailOutcome> outcomes = reports::runSlipMail(src, r, m_targets);
    QApplication::restoreOverrideCursor();
    progress.close();

    int done = 0;
    std::string problems;
    // Only Done outcomes are counted. Skipped means no address or an address not accepted, told
    // apart by whether the address is empty. NotRun follows a cancel, and any other state is
    // listed as a save or send error with its reason.
    for (const reports::SlipMailOutcome &o : outcomes) {
        using State = reports::SlipMailOutcome::State;
        if (o.state == State::Done) {
            ++done;
            continue;
        }
        std::string line;
        if (o.state == State::Skipped)
            line = std::string(o.address.empty() ? "メールアドレスが登録されていないため"
                                                 : "メールアドレスが正しくないため") +
                   "送信しませんでした [" + o.name + "]";
        else if (o.state == State::NotRun)
            line = "中止しました [" + o.name + "]";
        else if (way == kWaySave)
            line = "保存できませんでした [" + o.file + "]\r  " + o.reason;
        else
            line = "メール送信エラー発生 [" + o.address + "] " + o.name + "\r  " + o.reason;
        problems += "\r" + line;
    }
    std::string summary;
    // For example, a mailer run with 3 done gives 3件 plus the note that sending happens in the
    // mail program; with 0 done the note is left out.
    if (way == kWayMailer)
        summary = "メールソフトに渡しました：" + std::to_string(done) + "件" +
                  (done ? "\r(送信はメールソフトで行われます)" : "");
    else if (way == kWayEml)
        summary = "メールファイルを作成しました：" + std::to_string(done) + "件\r" + folder;
    else
        summary = problems.empty() ? "指定された場所に保存しました。"
                                   : "保存できたファイル：" + std::to_string(done) + "件";
    // Any problem line turns the whole report into an error, with the problem lines after the
    // summary.
    if (problems.empty())
        m_session.ask().information(summary);
    else
        m_session.ask().error(summary + "\r" + problems);
    return true;
}

void TfmSendMail::btSaveClick()
{
    // Saving writes slip images only. The folder picker starts at dataDir, and cancelling it
    // leaves the window open.
    if (!payDateAccepted() || m_targets.empty() || !m_out.chooseFolder)
        return;
    const QString folder =
        m_out.chooseFolder(this, QStringLiteral("帳票内容の保存場所を指定"), qs(m_session.dataDir));
    if (folder.isEmpty())
        return;
    if (run(kWaySave, folder.toStdString()))
        accept();
}

// The mailer way is used only when its radio button is checked and a mail program exists;
// otherwise .eml files are written.
void TfmSendMail::btOkClick()
{
    if (!payDateAccepted() || m_targets.empty())
        return;
    std::string folder;
    int way = rbMailer->isChecked() && m_out.mailProgram ? kWayMailer : kWayEml;
    if (way == kWayMailer) {
        // The images of a mailer run go to a fresh run folder. A missing runFolder function is
        // reported like a failed one.
        auto dir = m_out.runFolder
                       ? m_out.runFolder()
                       : Result<std::string>(Status::error("作業フォルダがありません。"));
        if (!dir) {
            m_session.ask().error(dir.message());
            return;
        }
        folder = *dir;
    } else {
        // The first .eml choice starts in Documents, or in the home folder when that is
        // unavailable. Later choices start from the folder last chosen in this window.
        if (m_emlFolder.isEmpty()) {
            m_emlFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            if (m_emlFolder.isEmpty() || !QDir(m_emlFolder).exists())
                m_emlFolder = QDir::homePath();
        }
        const QString chosen =
            m_out.chooseFolder
                ? m_out.chooseFolder(this, QStringLiteral("メールファイルの保存場所を指定"),
                                     m_emlFolder)
                : QString();
        if (chosen.isEmpty())
            return;
        m_emlFolder = chosen;
        folder = chosen.toStdString();
    }
    if (run(way, folder))
        accept();
}

} // namespace orv
