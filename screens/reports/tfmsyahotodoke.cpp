/*
 * Shows the social-insurance filing lists for the file's year in three tabs: 算定基礎, the 月額変更
 * candidates, and 賞与支払届 for a chosen bonus period. All three are built from one determination run
 * loaded by loadLists. The current tab decides which list print, preview, PDF, CSV and Excel
 * write, and what 標準報酬を反映 and e-Gov file creation work on. Applying grades goes through a plan, a
 * confirmation dialog and a writing lock, then reloads every list. chooseFile, chooseFolder,
 * confirmApply, print and preview are function members set in the constructor, so they can be
 * replaced.
 */
#include "screens/reports/tfmsyahotodoke.h"

#include "core/util/fileio.h"
#include "core/insurance/leaveend.h"
#include "core/util/numtext.h"
#include "platform/singleinstance.h"
#include "reports/files/xlsxfile.h"
#include "reports/qt/output.h"
#include "screens/reports/listoutput.h"
#include "screens/reports/tfmgradeapply.h"
#include "session/session.h"
#include "settings/insurance/egovrecords.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {
namespace {

// Sets the object name so the button can be found by name.
QPushButton *button(QWidget *parent, const QString &text, const char *name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Puts \r between lines, with none before the first or after the last, so {a, b} gives a\rb. The
// test is on the text built so far, so a leading empty line adds no separator.
std::string joined(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &l : lines)
        out += (out.empty() ? "" : "\r") + l;
    return out;
}

} // namespace

TfmSyahoTodoke::TfmSyahoTodoke(Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_tabs(new QTabWidget(this)),
      m_santei(new QTableWidget(this)), m_getsuhen(new QTableWidget(this)),
      m_syoyo(new QTableWidget(this)), m_bonusPeriod(new QComboBox(this)), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("fmSyahoTodoke"));
    setWindowTitle(QStringLiteral("社会保険の届出"));
    m_tabs->setObjectName(QStringLiteral("pcLists"));
    m_santei->setObjectName(QStringLiteral("sgSantei"));
    m_getsuhen->setObjectName(QStringLiteral("sgGetsuhen"));
    m_syoyo->setObjectName(QStringLiteral("sgSyoyo"));
    m_bonusPeriod->setObjectName(QStringLiteral("cbSyoyo"));
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    // All three grids are read-only lists that select whole rows and show no row numbers.
    for (QTableWidget *g : {m_santei, m_getsuhen, m_syoyo}) {
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->verticalHeader()->setVisible(false);
    }
    // The 月額変更 to apply or report are the rows chosen.
    m_getsuhen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tabs->addTab(m_santei, QStringLiteral("算定基礎（定時決定）"));
    m_tabs->addTab(m_getsuhen, QStringLiteral("月額変更の候補"));
    auto *bonusPage = new QWidget(this);
    auto *bonusLay = new QVBoxLayout(bonusPage);
    // Offers bonus periods 13 to 15. Each item's data holds its period number, read by
    // cbSyoyoChange and btEgovClick.
    for (int k = 13; k <= 15; ++k)
        m_bonusPeriod->addItem(QStringLiteral("賞与 期間%1").arg(k), k);
    bonusLay->addWidget(m_bonusPeriod);
    bonusLay->addWidget(m_syoyo);
    m_tabs->addTab(bonusPage, QStringLiteral("賞与支払届"));

    m_apply = button(this, QStringLiteral("標準報酬を反映(&A)..."), "btApply");
    m_egov = button(this, QStringLiteral("e-Gov ファイル作成(&G)..."), "btEgov");
    auto *printButton = button(this, QStringLiteral("印刷(&P)..."), "btPrint");
    auto *previewButton = button(this, QStringLiteral("プレビュー(&V)"), "btPreview");
    auto *pdf = button(this, QStringLiteral("PDF(&D)..."), "btPdf");
    auto *csv = button(this, QStringLiteral("CSV(&C)..."), "btCsv");
    auto *xlsx = button(this, QStringLiteral("Excel(&E)..."), "btXlsx");
    auto *close = button(this, QStringLiteral("閉じる"), "btClose");
    auto *actions = new QHBoxLayout;
    actions->addWidget(m_apply);
    actions->addWidget(m_egov);
    actions->addStretch();
    auto *outputs = new QHBoxLayout;
    for (QPushButton *b : {printButton, previewButton, pdf, csv, xlsx})
        outputs->addWidget(b);
    outputs->addStretch();
    outputs->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_message);
    lay->addWidget(m_tabs);
    lay->addLayout(actions);
    lay->addLayout(outputs);
    connect(m_apply, &QPushButton::clicked, this, &TfmSyahoTodoke::btApplyClick);
    connect(m_egov, &QPushButton::clicked, this, &TfmSyahoTodoke::btEgovClick);
    connect(printButton, &QPushButton::clicked, this, &TfmSyahoTodoke::btPrintClick);
    connect(previewButton, &QPushButton::clicked, this, &TfmSyahoTodoke::btPreviewClick);
    connect(pdf, &QPushButton::clicked, this, &TfmSyahoTodoke::btPdfClick);
    connect(csv, &QPushButton::clicked, this, &TfmSyahoTodoke::btCsvClick);
    connect(xlsx, &QPushButton::clicked, this, &TfmSyahoTodoke::btXlsxClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A new bonus period rebuilds only the bonus list, while a new tab only updates which buttons
    // are enabled.
    connect(m_bonusPeriod, &QComboBox::currentIndexChanged, this, &TfmSyahoTodoke::cbSyoyoChange);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TfmSyahoTodoke::pcListsChange);

    chooseFile = [this](const QString &filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存"),
                                            QString::fromStdString(m_session.dataDir), filter);
    };
    chooseFolder = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("e-Gov ファイルの作成先"),
                                                 QString::fromStdString(m_session.dataDir));
    };
    // The dialog gets the open year and period only when a period is open with an image; otherwise
    // it gets 0 for both. The last flag is whether unsavedChanges answered Yes. It is asked only
    // when a period is open, because && stops before the question otherwise.
    confirmApply = [this](const GradePlan &plan) {
        const bool open = m_session.periodOpen && m_session.img;
        TfmGradeApply dlg(plan, open ? m_session.fileYear() : 0, open ? m_session.img->KikanNo : 0,
                          open && m_session.unsavedChanges(false, true, m_session.ask()) ==
                                      Prompter::Answer::Yes,
                          this);
        return dlg.exec() == QDialog::Accepted;
    };
    // An empty result from printThroughDialog is treated as Status::ok, so btPrintClick shows no
    // error for it.
    print = [this](const reports::Document &doc) { return printThroughDialog(this, doc).value_or(Status::ok()); };
    preview = [this](const reports::Document &doc) {
        // The preview can print through the same print member and can save a PDF through
        // btPdfClick.
        previewDocument(this, m_session, doc, print, [this] { btPdfClick(); });
    };
    resize(960, 560);
    // Called last, after every connection and function member is in place, because loadLists ends
    // by running both change handlers.
    loadLists();
}

// Rebuilds the grid from the list's headings and rows. Amount cells are formatted with FmtKingaku
// and right-aligned. Cells a row does not have stay without an item.
void TfmSyahoTodoke::fill(QTableWidget *grid, const reports::InsuranceList &list)
{
    grid->clear();
    grid->setColumnCount(static_cast<int>(list.headings.size()));
    QStringList heads;
    for (const std::string &h : list.headings)
        heads << QString::fromStdString(h);
    grid->setHorizontalHeaderLabels(heads);
    grid->setRowCount(static_cast<int>(list.rows.size()));
    for (std::size_t r = 0; r < list.rows.size(); ++r)
        for (std::size_t c = 0; c < list.rows[r].size(); ++c) {
            const reports::LedgerCell &cell = list.rows[r][c];
            auto *item = new QTableWidgetItem(cell.kind == reports::CellKind::Amount
                                                  ? QString::fromStdString(FmtKingaku(0, static_cast<double>(cell.amount)))
                                                  : QString::fromStdString(cell.text));
            if (cell.kind == reports::CellKind::Amount)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    grid->resizeColumnsToContents();
}

// Resets the run, the candidates and all three lists first, so on any failure every grid is
// emptied and the message says why. It needs a positive file year and a grade table.
void TfmSyahoTodoke::loadLists()
{
    const int year = m_session.fileYear();
    const GradeTable *grades = m_session.tables.grades();
    m_run.reset();
    m_candidates.clear();
    m_santeiList = m_getsuhenList = m_syoyoList = {};
    if (year <= 0 || !grades) {
        m_message->setText(QStringLiteral("給与データの年または健康保険料額表がないため表示できません。"));
    } else if (auto run = loadDeterminationRun(m_session.dataDir, year, *grades); !run) {
        m_message->setText(QString::fromStdString(run.message()));
    } else {
        m_run = std::move(*run);
        // The statutory tables are attached to the run; bonusReport in cbSyoyoChange takes them as
        // m_run->law.
        m_run->law = m_session.tables.statutory();
        // A closing day of 31 or more counts as month-end closing. For example, a closing day of
        // 20 gives 支払基礎日数: 20日締めの期間の暦日数.
        const std::string rule =
            m_run->data.office.closing >= 31
                ? "支払基礎日数: 支払の対象となる月の暦日数（末日締め）"
                : "支払基礎日数: " + std::to_string(m_run->data.office.closing) + "日締めの期間の暦日数";
        m_candidates = getsuhenCandidates(*m_run->input, year);
        // The revisions when a 産前産後休業 or 育児休業等 ends, listed after the 随時改定 ones.
        m_leaveEndFrom = m_candidates.size();
        for (GetsuhenEntry &e : leaveEndCandidates(*m_run->input, m_session.companyData.leaves, year))
            m_candidates.push_back(std::move(e));
        m_santeiList = reports::santeiList(santeiDetermination(*m_run->input, year), year, rule);
        m_getsuhenList = reports::getsuhenList(m_candidates, year, rule);
        m_message->setText(QString::fromStdString(std::to_string(year) + "年　" + rule));
    }
    fill(m_santei, m_santeiList);
    fill(m_getsuhen, m_getsuhenList);
    // Run last, so that the bonus grid and the button states follow the run just loaded.
    cbSyoyoChange();
    pcListsChange();
}

void TfmSyahoTodoke::cbSyoyoChange()
{
    // A failed bonusReport, or having no run, leaves the bonus grid empty without a message.
    m_syoyoList = {};
    if (m_run) {
        const int k = m_bonusPeriod->currentData().toInt();
        auto list = bonusReport(m_run->path, m_session.fileYear(), k, m_run->law);
        if (list)
            m_syoyoList = reports::bonusList(*list, m_session.fileYear(), k, "");
    }
    fill(m_syoyo, m_syoyoList);
}

void TfmSyahoTodoke::pcListsChange()
{
    // A bonus sets no grade.
    m_apply->setEnabled(m_run && m_tabs->currentIndex() < 2);
    // e-Gov files can be made from any tab as long as a run is loaded.
    m_egov->setEnabled(bool(m_run));
}

const reports::InsuranceList *TfmSyahoTodoke::currentList() const
{
    // Any index other than 0 or 1 means the bonus list.
    switch (m_tabs->currentIndex()) {
    case 0:
        return &m_santeiList;
    case 1:
        return &m_getsuhenList;
    default:
        return &m_syoyoList;
    }
}

// Used by print, preview and PDF. CSV and Excel do not call it and write whatever the current list
// holds.
bool TfmSyahoTodoke::listShown() const
{
    if (!currentList()->rows.empty())
        return true;
    m_session.ask().error("出力するデータがありません。");
    return false;
}

reports::Document TfmSyahoTodoke::listDocument() const
{
    reports::Document doc = reports::insuranceListDocument(*currentList(), m_session.opt.FontName,
                                                           m_session.today());
    doc.title = currentList()->title;
    return doc;
}

void TfmSyahoTodoke::btPrintClick()
{
    if (!listShown())
        return;
    if (const Status st = print(listDocument()); !st)
        m_session.ask().error(st.message());
}

void TfmSyahoTodoke::btPreviewClick()
{
    if (listShown())
        preview(listDocument());
}

void TfmSyahoTodoke::btPdfClick()
{
    if (!listShown())
        return;
    // The saved notice is shown only when saveToChosenFile returns true.
    if (saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("PDF ファイル (*.pdf)"), QStringLiteral(".pdf"),
                         [this](const std::string &path) { return reports::writePdf(listDocument(), path); }))
        m_session.ask().notice("PDFファイルに保存しました。");
}

void TfmSyahoTodoke::btCsvClick()
{
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("CSVファイル (*.csv)"), {}, [this](const std::string &path) {
        auto bytes = reports::insuranceListCsv(*currentList());
        // A CSV that cannot be built returns its status without writing anything; otherwise the
        // bytes go through writeFileAtomic.
        return bytes ? writeFileAtomic(path, *bytes) : bytes.status();
    });
}

void TfmSyahoTodoke::btXlsxClick()
{
    static const char *const sheets[] = {"算定基礎", "月額変更", "賞与支払届"};
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("Excelファイル (*.xlsx)"), {}, [this](const std::string &path) {
        return reports::writeWorkbook(
            path, {reports::insuranceListSheet(*currentList(), sheets[std::clamp(m_tabs->currentIndex(), 0, 2)])},
            m_session.opt.TimeStyle);
    });
}

// Collects the keys of the selected 月額変更 rows in row order, from one part only. With leaveEnd
// false it takes rows before m_leaveEndFrom; with true, those at or after it. Rows whose candidate
// does not revise are dropped, and a key is taken only once. For example, with m_leaveEndFrom 3
// and rows 1 and 4 selected and revising, false gives row 1's key and true gives row 4's.
std::vector<std::string> TfmSyahoTodoke::chosenCandidates(bool leaveEnd) const
{
    std::set<int> rows;
    for (const QModelIndex &i : m_getsuhen->selectionModel()->selectedRows())
        rows.insert(i.row());
    std::vector<std::string> keys;
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_candidates.size()) &&
            (static_cast<std::size_t>(r) >= m_leaveEndFrom) == leaveEnd &&
            m_candidates[static_cast<std::size_t>(r)].revise() &&
            std::find(keys.begin(), keys.end(), m_candidates[static_cast<std::size_t>(r)].key) == keys.end())
            keys.push_back(m_candidates[static_cast<std::size_t>(r)].key);
    return keys;
}

void TfmSyahoTodoke::btApplyClick()
{
    if (!m_run || m_tabs->currentIndex() > 1)
        return;
    const int year = m_session.fileYear();
    GradePlan plan;
    // Tab 0 plans every 算定 grade. Tab 1 plans only the selected candidates, which must be all 随時改定
    // or all leave-end, never a mix.
    if (m_tabs->currentIndex() == 0) {
        plan = planSanteiGrades(*m_run, year);
    } else {
        const std::vector<std::string> keys = chosenCandidates();
        const std::vector<std::string> ends = chosenCandidates(true);
        if (keys.empty() && ends.empty()) {
            m_session.ask().error("反映する月額変更の候補（改定するもの）を選択してください。");
            return;
        }
        if (!keys.empty() && !ends.empty()) {
            m_session.ask().error("随時改定と休業の終了時改定は別々に選択して反映してください。");
            return;
        }
        auto chosen = ends.empty()
                          ? planGetsuhenGrades(*m_run, year, keys)
                          : planLeaveEndGrades(*m_run, year, ends, m_session.companyData.leaves);
        if (!chosen) {
            m_session.ask().error(chosen.message());
            return;
        }
        plan = std::move(*chosen);
    }
    // A plan with neither changes nor skips is reported as nobody to apply, without opening the
    // dialog.
    if (plan.changes.empty() && plan.skipped.empty()) {
        m_session.ask().information("反映する社員がいません。");
        return;
    }
    // Stops when the user declines, or when the plan touches no period.
    if (!confirmApply(plan) || !plan.anyPeriod())
        return;

    // The lock is kept in a local for the rest of the method, covering the writes and the reload.
    SingleInstanceLock lock = SingleInstanceLock::forWriting(m_session.loc.BaseDir);
    if (!lock.acquired()) {
        m_session.ask().error(lock.message());
        return;
    }
    // The period on screen is changed in memory, so that nothing the user typed is lost.
    const bool onScreen = m_session.periodOpen && m_session.img && m_session.img->KikanNo <= 12;
    auto done = applyGradePlan(plan, m_session, onScreen ? &m_session : nullptr);
    // m_openChanged stays true once set, through later applies in this window.
    if (done && done->openChanged)
        m_openChanged = true;
    // The lists are reloaded before the result is checked, so they show the data as read again
    // whether or not the apply succeeded.
    loadLists();
    if (!done) {
        m_session.ask().error(done.message());
        return;
    }
    // For example, 3 written periods give 標準報酬月額を反映しました（3期間を保存）。, followed by one line for each
    // skipped employee.
    std::vector<std::string> lines{"標準報酬月額を反映しました（" + std::to_string(done->written.size()) +
                                   "期間を保存）。"};
    if (done->openPending)
        lines.push_back("表示中の期間は画面のデータに反映しました。保存してください。");
    for (const GradeSkip &k : done->skipped)
        lines.push_back("【" + k.simei + "】 " + k.reason);
    m_session.ask().information(joined(lines));
}

void TfmSyahoTodoke::btEgovClick()
{
    if (!m_run)
        return;
    EgovRequest request;
    switch (m_tabs->currentIndex()) {
    case 0:
        request.kind = EgovRequest::Kind::Santei;
        break;
    case 1:
        request.kind = EgovRequest::Kind::Getsuhen;
        // Only the 随時改定 part of the selection is used; rows selected in the leave-end part are
        // left out.
        request.keys = chosenCandidates();
        if (request.keys.empty()) {
            m_session.ask().error("届け出る月額変更の候補（改定するもの）を選択してください。");
            return;
        }
        break;
    default:
        request.kind = EgovRequest::Kind::Bonus;
        request.bonusPeriod = m_bonusPeriod->currentData().toInt();
        break;
    }
    const EgovRecords records = egovRecords(*m_run, m_session.fileYear(), request);
    // Any fault stops before a folder is asked for.
    if (records.fault != EgovRecords::Fault::None) {
        m_session.ask().error(records.message + "\rファイルは作成していません。");
        return;
    }
    if (records.lines.empty()) {
        m_session.ask().error("届け出る社員がいません。ファイルは作成していません。");
        return;
    }
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    // egovTarget gives the full path in the chosen folder, and an existing file needs a Yes before
    // it is overwritten. An error from exists counts as no file.
    const std::string target = egovTarget(folder.toStdString());
    std::error_code ec;
    if (std::filesystem::exists(target, ec) &&
        m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                            "同名のファイルが存在します。上書きしますか？\r\r" + target) != Prompter::Answer::Yes)
        return;
    // On success, written holds the path shown in the final message, together with the number of
    // records.
    auto written = writeEgovRecords(m_run->data.egov, records.lines, m_session.today(), target);
    if (!written) {
        m_session.ask().error(written.message());
        return;
    }
    m_session.ask().information(std::string(kEgovFileName) + " を作成しました（" +
                                std::to_string(records.lines.size()) + "件）。\r" + *written);
}

} // namespace orv
