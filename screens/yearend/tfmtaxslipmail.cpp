/*
 * Builds and drives the slip-mail dialog in two modes: the year-end workspace's 給与 slips, read by
 * load(), or one year's saved 退職金 slips, read by loadRetirement(). Each loader fills m_rows, the
 * subject, the body and the shared run settings in m_run. It also sets m_send to a closure that
 * maps chosen row indexes back onto its own target list. fill() then turns m_rows into the ticked
 * list; btOkClick() confirms and picks the way and the folder. run() hands the chosen indexes to
 * m_send, merges the outcomes back by row and shows a summary, so the grid's row order must stay
 * the order of m_rows.
 */
#include "screens/yearend/tfmtaxslipmail.h"

#include "core/yearend/rules.h"
#include "platform/mailaddress.h"
#include "reports/model/yearend.h"
#include "reports/qt/retirementslipmail.h"
#include "session/retirementslips.h"
#include "session/session.h"
#include "session/yearend/workspace.h"
#include "session/yearend/mailtargets.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {
namespace {

// Converts a UTF-8 std::string to QString; every text that comes from the report and session
// layers passes through it before reaching a widget.
QString qs(const std::string &utf8) { return QString::fromStdString(utf8); }

// The reason given for a listed employee the user left unticked.
constexpr const char *kNotChosen = "送信する社員に選ばれていません";

} // namespace

// Keeps a pointer to the workspace so load() can read its slips, mail targets and payer;
// m_retirement stays false, which selects the 給与 wording everywhere.
TfmTaxSlipMail::TfmTaxSlipMail(Session &session, YearEndWorkspace &ws, QWidget *parent,
                               MailOutput output)
    : QDialog(parent), m_session(session), m_ws(&ws), m_year(ws.year()), m_out(std::move(output))
{
    setObjectName(QStringLiteral("fmTaxSlipMail"));
    buildUi();
    // buildUi() must run first, because load() and fill() write into the widgets it creates.
    load();
}

// Retirement mode keeps no workspace (m_ws stays null); the rows come from the company place's
// saved 退職金 slips for of.year.
TfmTaxSlipMail::TfmTaxSlipMail(Session &session, RetirementSlipsOf of, QWidget *parent,
                               MailOutput output)
    : QDialog(parent), m_session(session), m_year(of.year), m_retirement(true),
      m_out(std::move(output))
{
    setObjectName(QStringLiteral("fmRetirementSlipMail"));
    setProperty("helpContext", 291);
    buildUi();
    loadRetirement();
}

void TfmTaxSlipMail::buildUi()
{
    // `what` names the slip in the title, the group box, the progress text and the status line, so
    // one builder serves both modes.
    const QString what = m_retirement ? QStringLiteral("退職所得の源泉徴収票") : QStringLiteral("源泉徴収票");
    setWindowTitle(QStringLiteral("%1のメール送信（%2）").arg(what, qs(reports::yearTitle(m_year))));
    auto *top = new QVBoxLayout(this);

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("件　名"), this), 0, 0);
    edKenmei = new QLineEdit(this);
    edKenmei->setObjectName(QStringLiteral("edKenmei"));
    edKenmei->setReadOnly(true);
    head->addWidget(edKenmei, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("メール本文"), this), 1, 0, Qt::AlignTop);
    mmHonbun = new QPlainTextEdit(this);
    mmHonbun->setObjectName(QStringLiteral("mmHonbun"));
    mmHonbun->setReadOnly(true);
    // Fixes the body box at six text lines plus a small margin, so the target list below takes the
    // stretch when the window grows.
    mmHonbun->setFixedHeight(mmHonbun->fontMetrics().lineSpacing() * 6 + 14);
    mmHonbun->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    head->addWidget(mmHonbun, 1, 1);
    top->addLayout(head);

    auto *list = new QGroupBox(
        QStringLiteral("送信する%1（受給者交付用の%2をPDFで添付します）")
            .arg(m_retirement ? QStringLiteral("受給者") : QStringLiteral("社員"), what),
        this);
    auto *ll = new QVBoxLayout(list);
    // The column count comes from the Column enum, and the header labels below follow the same
    // order as ColSend through ColState.
    grTargets = new QTableWidget(0, ColCount, list);
    grTargets->setObjectName(QStringLiteral("grTargets"));
    grTargets->setHorizontalHeaderLabels({QStringLiteral("送信"), QStringLiteral("番号"),
                                          QStringLiteral("氏名"), QStringLiteral("電子交付の同意日"),
                                          QStringLiteral("メールアドレス"), QStringLiteral("送信の可否")});
    grTargets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTargets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grTargets->setSelectionMode(QAbstractItemView::SingleSelection);
    grTargets->verticalHeader()->hide();
    grTargets->horizontalHeader()->setStretchLastSection(true);
    ll->addWidget(grTargets);
    auto *pick = new QHBoxLayout;
    btAll = new QPushButton(QStringLiteral("全員を選択"), list);
    btNone = new QPushButton(QStringLiteral("選択を解除"), list);
    pick->addWidget(btAll);
    pick->addWidget(btNone);
    pick->addStretch();
    ll->addLayout(pick);
    top->addWidget(list, 1);

    auto *way = new QGroupBox(QStringLiteral("送信方法"), this);
    auto *wl = new QVBoxLayout(way);
    rbMailer = new QRadioButton(QStringLiteral("メールソフトに渡す（1名ずつ新規メールを作成）"), way);
    rbEml = new QRadioButton(QStringLiteral("メールファイル（.eml）を指定フォルダに作成"), way);
    rbMailer->setObjectName(QStringLiteral("rbMailer"));
    rbEml->setObjectName(QStringLiteral("rbEml"));
    wl->addWidget(rbMailer);
    wl->addWidget(rbEml);
    top->addWidget(way);

    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    top->addWidget(lbMessage);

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
    lbStatus = new QLabel(QStringLiteral("添付する%1に個人番号は記載されません。"
                                         "メールソフトにより正常に送信出来ない場合があります。")
                              .arg(what),
                          this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    top->addWidget(lbStatus);

    // Object names let button() and tests find each button. Turning autoDefault off keeps a
    // focused button from becoming the dialog's default, so Enter does not press it.
    const std::pair<QPushButton *, const char *> names[] = {
        {btAll, "btAll"}, {btNone, "btNone"}, {btOk, "btOk"}, {btCancel, "btCancel"}};
    for (const auto &[b, name] : names) {
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    }
    connect(btAll, &QPushButton::clicked, this, &TfmTaxSlipMail::btAllClick);
    connect(btNone, &QPushButton::clicked, this, &TfmTaxSlipMail::btNoneClick);
    connect(btOk, &QPushButton::clicked, this, &TfmTaxSlipMail::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change to a tick recounts. fill() blocks this signal while it inserts rows, so the count
    // is computed once at its end.
    connect(grTargets, &QTableWidget::itemChanged, this, [this] { updateCount(); });
    resize(860, 560);
}

void TfmTaxSlipMail::load()
{
    // Each of the three reads can fail. The first failure's message goes to fill(), which leaves
    // the list empty, shows the message and disables sending.
    auto slips = m_ws->slips();
    if (!slips)
        return fill(slips.message());
    auto targets = taxSlipMailTargets(*m_ws, *slips);
    if (!targets)
        return fill(targets.message());
    auto payer = m_ws->payer();
    if (!payer)
        return fill(payer.message());
    // m_targets is kept whole because m_send indexes into it by row number. Its order is the order
    // of m_rows built just below.
    m_targets = std::move(*targets);
    m_run.year = m_year;
    m_run.opt = m_session.opt;
    m_run.payer = std::move(*payer);
    edKenmei->setText(qs(reports::taxSlipMailSubject(m_year)));
    mmHonbun->setPlainText(qs(reports::taxSlipMailBody(m_year, m_run.payer.name)));
    for (const reports::TaxSlipMailTarget &t : m_targets)
        m_rows.push_back({t.slip.slot, t.slip.Simei, t.address, t.consent});
    // The closure captures this, so it reads m_targets when the send happens. `chosen` holds
    // indexes into m_rows, which match m_targets one for one.
    m_send = [this](const reports::TaxSlipMailRun &run, const std::vector<std::size_t> &chosen) {
        std::vector<reports::TaxSlipMailTarget> picked;
        for (std::size_t i : chosen)
            picked.push_back(m_targets[i]);
        return reports::runTaxSlipMail(run, picked);
    };
    fill({});
}

void TfmTaxSlipMail::loadRetirement()
{
    // The slips and the targets as `mail retirementslip` makes them.
    const CompanyPlace at = CompanyPlace::of(m_session);
    // A non-empty message from the load counts as failure; otherwise the slips, their payer and
    // the targets built from them are used as loaded.
    RetirementSlips slips = loadRetirementSlips(at, m_year, "");
    if (!slips.message.empty())
        return fill(slips.message);
    auto targets = retirementSlipMailTargets(at, m_year, slips.slips);
    if (!targets)
        return fill(targets.message());
    m_run.year = m_year;
    m_run.opt = m_session.opt;
    m_run.payer = slips.payer;
    edKenmei->setText(qs(reports::retirementSlipMailSubject(m_year)));
    mmHonbun->setPlainText(qs(reports::retirementSlipMailBody(m_year, m_run.payer.name)));
    for (const reports::RetirementSlipMailTarget &t : *targets)
        m_rows.push_back({t.slot, t.slip.Name, t.address, t.consent});
    // Unlike load(), the targets move into the closure itself, so m_targets stays empty in this
    // mode, as the header's targets() states.
    m_send = [all = std::move(*targets)](const reports::TaxSlipMailRun &run,
                                         const std::vector<std::size_t> &chosen) {
        std::vector<reports::RetirementSlipMailTarget> picked;
        for (std::size_t i : chosen)
            picked.push_back(all[i]);
        return reports::runRetirementSlipMail(run, picked);
    };
    fill({});
}

void TfmTaxSlipMail::fill(const std::string &failure)
{
    // The way buttons are set even when loading failed. The mail-program choice is enabled and
    // preselected only when m_out reports a mail program; otherwise the .eml choice is checked.
    rbMailer->setEnabled(m_out.mailProgram);
    rbMailer->setToolTip(m_out.mailProgram ? QString()
                                           : QStringLiteral("メールソフト（xdg-email）が見つかりません。"));
    (m_out.mailProgram ? rbMailer : rbEml)->setChecked(true);
    // On failure the rows are cleared, so ticked() and run() see nothing, and the count shows 0件
    // with 送信 disabled.
    if (!failure.empty()) {
        m_rows.clear();
        lbMessage->setText(qs(failure));
        updateCount();
        return;
    }

    // Blocks itemChanged while the rows are built, so updateCount() does not run for every
    // inserted cell; it runs once at the end.
    const QSignalBlocker quiet(grTargets);
    for (const Row &t : m_rows) {
        const int row = grTargets->rowCount();
        grTargets->insertRow(row);
        // An empty reason means the person can be sent to. A missing consent or address yields a
        // reason from the report layer instead.
        const std::string reason = reports::slipMailSkipReason(t.consent, t.address);
        auto *send = new QTableWidgetItem;
        if (reason.empty()) {
            send->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            send->setCheckState(Qt::Checked);
        } else {
            // Unsendable rows are neither enabled nor checkable, so the user cannot tick them,
            // btAllClick() skips them and they start unticked.
            send->setFlags(Qt::ItemIsSelectable);
            send->setCheckState(Qt::Unchecked);
        }
        grTargets->setItem(row, ColSend, send);
        // A slot of zero shows as a blank cell rather than 0.
        auto *slot = new QTableWidgetItem(t.slot ? QString::number(t.slot) : QString());
        slot->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grTargets->setItem(row, ColSlot, slot);
        grTargets->setItem(row, ColName, new QTableWidgetItem(qs(t.name)));
        grTargets->setItem(row, ColConsent, new QTableWidgetItem(qs(t.consent.value_or(""))));
        grTargets->setItem(row, ColAddress,
                           new QTableWidgetItem(qs(std::string(trimmedMailAddress(t.address)))));
        auto *state = new QTableWidgetItem(reason.empty() ? QStringLiteral("送信します") : qs(reason));
        if (!reason.empty())
            state->setForeground(QColor(0xB0, 0x30, 0x20));
        grTargets->setItem(row, ColState, state);
    }
    grTargets->resizeColumnsToContents();
    // An empty list after a successful load gets a message that depends on the mode; a load
    // failure already returned earlier with its own message.
    if (m_rows.empty())
        lbMessage->setText(m_retirement ? QStringLiteral("%1年に退職金を支払った受給者がいません。").arg(m_year)
                                        : QStringLiteral("源泉徴収票を作成する社員がいません。"));
    updateCount();
}

// One flag per grid row, in row order, which is also the order of m_rows; run() indexes m_rows
// with these positions.
std::vector<bool> TfmTaxSlipMail::ticked() const
{
    std::vector<bool> on;
    for (int r = 0; r < grTargets->rowCount(); ++r)
        on.push_back(grTargets->item(r, ColSend)->checkState() == Qt::Checked);
    return on;
}

void TfmTaxSlipMail::updateCount()
{
    int n = 0;
    for (bool b : ticked())
        n += b;
    lbSendInfo->setText(QStringLiteral("送信件数：%1件").arg(n));
    // 送信 is enabled only when at least one row is ticked. For example, three sendable rows that
    // are all unticked give 送信件数：0件 and a disabled button.
    btOk->setEnabled(n > 0);
}

QString TfmTaxSlipMail::sendInfo() const { return lbSendInfo->text(); }

QPushButton *TfmTaxSlipMail::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void TfmTaxSlipMail::btAllClick()
{
    // Only checkable items change, so rows with a skip reason stay unticked. Each setCheckState
    // fires itemChanged, which recounts.
    for (int r = 0; r < grTargets->rowCount(); ++r)
        if (QTableWidgetItem *i = grTargets->item(r, ColSend); i->flags() & Qt::ItemIsUserCheckable)
            i->setCheckState(Qt::Checked);
}

void TfmTaxSlipMail::btNoneClick()
{
    for (int r = 0; r < grTargets->rowCount(); ++r)
        if (QTableWidgetItem *i = grTargets->item(r, ColSend); i->flags() & Qt::ItemIsUserCheckable)
            i->setCheckState(Qt::Unchecked);
}

// rowOf collects the indexes handed to m_send: the ticked rows plus every row with a skip reason.
// This means ran[k] belongs to m_rows[rowOf[k]]. For example, rows 0 to 3 with row 1 unticked and
// row 2 lacking an address give rowOf = {0, 2, 3}.
bool TfmTaxSlipMail::run(bool mailer, const std::string &folder)
{
    // The employees who cannot be sent to go through the run too: it skips them with its own
    // reasons, as the command line reports them.
    const std::vector<bool> on = ticked();
    std::vector<std::size_t> rowOf;
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (on[i] || !reports::slipMailSkipReason(m_rows[i].consent, m_rows[i].address).empty())
            rowOf.push_back(i);
    // Starts from the settings the loader stored and adds what this run chose; the date comes from
    // m_out.date when it is set, otherwise it stays empty.
    reports::TaxSlipMailRun r = m_run;
    r.way = mailer ? reports::SlipMailWay::HandOver : reports::SlipMailWay::WriteEml;
    r.folder = folder;
    r.date = m_out.date ? m_out.date() : std::string();
    r.handOver = m_out.handOver;

    QProgressDialog progress(QStringLiteral("%1のメールを作成しています...")
                                 .arg(m_retirement ? QStringLiteral("退職所得の源泉徴収票")
                                                   : QStringLiteral("源泉徴収票")),
                             QStringLiteral("中止"), 0, static_cast<int>(rowOf.size()), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // The sender calls this for each person. `done` counts the finished ones, so the label shows
    // done + 1 as the one in progress. processEvents lets a 中止 click register, and returning false
    // then asks the run to stop.
    r.progress = [&progress](int done, int all, const std::string &name) {
        progress.setValue(done);
        if (!name.empty())
            progress.setLabelText(QStringLiteral("%1 / %2  %3").arg(done + 1).arg(all).arg(qs(name)));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::vector<reports::SlipMailOutcome> ran = m_send(r, rowOf);
    QApplication::restoreOverrideCursor();
    progress.close();

    // Every listed employee's outcome in the list's order.
    m_outcomes.assign(m_rows.size(), {});
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        reports::SlipMailOutcome &o = m_outcomes[i];
        o.slot = m_rows[i].slot;
        o.name = m_rows[i].name;
        o.address = std::string(trimmedMailAddress(m_rows[i].address));
        o.state = reports::SlipMailOutcome::State::Skipped;
        o.reason = kNotChosen;
    }
    // The loop is bounded by both sizes, so a sender that returns fewer outcomes than the rows it
    // was given leaves the rest as not chosen. The slot is reset from the row, so each outcome
    // carries the list's number.
    for (std::size_t k = 0; k < ran.size() && k < rowOf.size(); ++k) {
        m_outcomes[rowOf[k]] = ran[k];
        m_outcomes[rowOf[k]].slot = m_rows[rowOf[k]].slot;
    }

    using State = reports::SlipMailOutcome::State;
    int done = 0, skipped = 0;
    std::string skips, problems;
    // Skipped rows are counted and listed with their reasons. NotRun and Failed rows go into
    // `problems`, and only `problems` decides whether an error box is shown.
    for (const reports::SlipMailOutcome &o : m_outcomes) {
        switch (o.state) {
        case State::Done:
            ++done;
            break;
        case State::Skipped:
            ++skipped;
            skips += "\r  " + o.name + "：" + o.reason;
            break;
        case State::NotRun:
            problems += "\r中止しました [" + o.name + "]";
            break;
        case State::Failed:
            problems += "\rメール送信エラー発生 [" + o.address + "] " + o.name + "\r  " + o.reason;
            break;
        }
    }
    // The first line depends on the way: handed-over mails still have to be sent by the mail
    // program, while .eml files are reported with their folder.
    std::string summary = mailer ? "メールソフトに渡しました：" + std::to_string(done) + "件" +
                                       (done ? "\r(送信はメールソフトで行われます)" : "")
                                 : "メールファイルを作成しました：" + std::to_string(done) + "件\r" + folder;
    if (skipped)
        summary += "\r送信しなかった社員：" + std::to_string(skipped) + "人" + skips;
    // The stored summary always includes the problems; the box shown adds them only on the error
    // path.
    m_summary = qs(summary + problems);
    if (problems.empty())
        m_session.ask().information(summary);
    else
        m_session.ask().error(summary + "\r" + problems);
    // Always returns true, so the dialog is accepted after any run, including one stopped with 中止.
    return true;
}

void TfmTaxSlipMail::btOkClick()
{
    // Recounts instead of relying on the button state, because this public slot can also be called
    // directly.
    int n = 0;
    for (bool b : ticked())
        n += b;
    if (n == 0)
        return;
    if (m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            std::to_string(n) + "人に" +
                                (m_retirement ? "退職所得の源泉徴収票" : "源泉徴収票") +
                                "（受給者交付用）をメールで送信しますか？") !=
        Prompter::Answer::Yes)
        return;
    // Re-checks m_out.mailProgram, so a checked but unavailable mail-program choice falls back to
    // writing .eml files.
    const bool mailer = rbMailer->isChecked() && m_out.mailProgram;
    std::string folder;
    if (mailer) {
        // Handing over needs a working folder from m_out. When there is no runFolder, or it fails,
        // an error is shown and nothing is sent.
        auto dir = m_out.runFolder ? m_out.runFolder()
                                   : Result<std::string>(Status::error("作業フォルダがありません。"));
        if (!dir) {
            m_session.ask().error(dir.message());
            return;
        }
        folder = *dir;
    } else {
        // The first .eml run opens the folder picker in Documents, or in the home folder when
        // Documents is missing; later runs start at the last picked folder.
        if (m_emlFolder.isEmpty()) {
            m_emlFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            if (m_emlFolder.isEmpty() || !QDir(m_emlFolder).exists())
                m_emlFolder = QDir::homePath();
        }
        const QString picked =
            m_out.chooseFolder
                ? m_out.chooseFolder(this, QStringLiteral("メールファイルの保存場所を指定"), m_emlFolder)
                : QString();
        // A cancelled picker, or an m_out without chooseFolder, ends without sending and leaves
        // the dialog open.
        if (picked.isEmpty())
            return;
        m_emlFolder = picked;
        folder = picked.toStdString();
    }
    if (run(mailer, folder))
        accept();
}

} // namespace orv
