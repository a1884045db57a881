/*
 * Runs one electronic-filing form's checks and saves its file. The file is described by an
 * EfileForm (texts, item layout, byte encoder) and built by an EltaxMaker closure. The dialog
 * calls that maker on every recheck and again on save, each time with a fresh EltaxRequest from
 * its current choices. Rechecks always pass replace=false, so problems are listed rather than
 * applied. Save calls the maker again with the chosen flag, encodes the file through the form's
 * bytes function, asks for a path through chooseFile and writes it. The save buttons are enabled
 * only from the last recheck's result.
 */
#include "screens/yearend/tfmeltaxcheck.h"

#include "core/util/fileio.h"
#include "core/yearend/rules.h"
#include "reports/qt/taxslipmail.h"
#include "core/exchange/retirementefile.h"
#include "reports/model/yearend.h"
#include "session/retirementslips.h"
#include "session/session.h"
#include "session/yearend/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {
namespace {

// Converts a std::string through QString::fromStdString; used for every text from the core code.
QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

EltaxMaker eltaxMakerFor(YearEndWorkspace &ws)
{
    // Captures the workspace by reference, so the workspace must outlive the maker and any dialog
    // holding it. The slips are read again on each call, so edits made while the window is open
    // are picked up by the next recheck.
    return [&ws](const EltaxRequest &request) -> Result<EltaxOutput> {
        auto slips = ws.slips();
        // A failure to read the slips is returned as that status, and the dialog shows its
        // message.
        if (!slips)
            return slips.status();
        return eltaxOutput(ws, *slips, request);
    };
}

// The year is not used. fileName stays empty, so the dialog constructor fills it with
// eltaxFileName(year).
EfileForm eltaxForm(int)
{
    EfileForm f;
    f.title = QStringLiteral("電子申告用ファイル（eLTAX）");
    f.intro = QStringLiteral("給与支払報告書（個人別明細書）を、eLTAX（PCdesk）に取り込むファイル（統一CSV）にします。"
                             "総括表と合計表は、印刷した金額・人数を見ながらPCdeskに入力してください。");
    f.fileFilter = QStringLiteral("CSV (*.csv);;すべてのファイル (*)");
    f.emptyText = QStringLiteral("給与支払報告書を作成する社員がいません。");
    f.fixText = QStringLiteral("社員情報・会社情報・申告内容");
    f.savedHint = QStringLiteral("PCdeskの「取込」で読み込んでください。");
    // recheck turns a problem's 1-based item number into an index into this list to show the
    // item's name.
    f.layout = &exchange::eltaxLayout();
    f.bytes = [](const exchange::EltaxFile &file) { return exchange::eltaxBytes(file); };
    // Shows the 提出先 and 作成区分 choices; retirementEfileForm leaves this false and hides them.
    f.municipalities = true;
    return f;
}

EfileForm retirementEfileForm(int year)
{
    EfileForm f;
    f.title = QStringLiteral("退職所得の源泉徴収票の提出用ファイル（%1）").arg(qs(reports::yearTitle(year)));
    f.intro = QStringLiteral("その年に支払った退職金の退職所得の源泉徴収票（税務署提出用）を、"
                             "法定調書の提出用ファイル（退職所得の源泉徴収票 316）にします。"
                             "未確認の退職金もファイルに入ります（下に名前を表示します）。");
    // Setting fileName here stops the constructor from substituting the eLTAX file name.
    f.fileName = retirementEfileName(year);
    f.fileFilter = QStringLiteral("CSV (*.csv);;すべてのファイル (*)");
    f.who = QStringLiteral("受給者");
    f.emptyText = QStringLiteral("退職所得の源泉徴収票を作成する受給者がいません。");
    f.fixText = QStringLiteral("退職金の計算・社員情報・会社情報");
    f.savedHint = QStringLiteral("e-Taxなどで税務署に提出してください。");
    f.layout = &exchange::retirementEfileLayout();
    f.bytes = [](const exchange::EltaxFile &file) { return exchange::retirementEfileBytes(file); };
    // A nonzero value is set as the dialog's helpContext property; 0 leaves the property unset.
    f.helpContext = 289;
    return f;
}

EltaxMaker retirementEfileMakerFor(Session &session, int year)
{
    // Captures the session by reference. CompanyPlace is recomputed on each call. Only
    // request.replace is used; the city and both choices are ignored.
    return [&session, year](const EltaxRequest &request) -> Result<EltaxOutput> {
        const CompanyPlace at = CompanyPlace::of(session);
        auto made = retirementEfile(at, year, request.replace);
        if (!made)
            return Status::error(made.error.message);
        EltaxOutput out;
        out.file = std::move(made.value->file);
        // Each name with unconfirmed retirement pay becomes a note that recheck appends under its
        // message.
        for (const std::string &name : made.value->pending)
            out.notes.push_back(name + "：未確認の退職金があります。");
        return out;
    };
}

// Delegates to the general constructor with the eLTAX form for the year.
TfmEltaxCheck::TfmEltaxCheck(int year, EltaxMaker make,
                             std::vector<std::pair<std::string, std::string>> cities,
                             QWidget *parent)
    : TfmEltaxCheck(year, std::move(make), eltaxForm(year), std::move(cities), parent)
{
}

TfmEltaxCheck::TfmEltaxCheck(int year, EltaxMaker make, EfileForm form,
                             std::vector<std::pair<std::string, std::string>> cities,
                             QWidget *parent)
    : QDialog(parent), m_year(year), m_make(std::move(make)), m_form(std::move(form))
{
    // An empty fileName falls back to the eLTAX name for the year.
    if (m_form.fileName.empty())
        m_form.fileName = eltaxFileName(year);
    // Gives the two uses different object names, so each can be found by name.
    setObjectName(m_form.municipalities ? QStringLiteral("fmEltaxCheck") : QStringLiteral("fmEfileCheck"));
    if (m_form.helpContext)
        setProperty("helpContext", m_form.helpContext);
    setWindowTitle(m_form.title);
    auto *outer = new QVBoxLayout(this);
    auto *intro = new QLabel(m_form.intro, this);
    intro->setWordWrap(true);
    outer->addWidget(intro);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("提出先:"), this));
    cbCity = new QComboBox(this);
    cbCity->setObjectName(QStringLiteral("cbCity"));
    // The first entry carries empty data; request() reads that as no city filter.
    cbCity->addItem(QStringLiteral("すべての市区町村"), QString());
    for (const auto &[code, name] : cities)
        cbCity->addItem(qs(code + " " + name), qs(code));
    choices->addWidget(cbCity);
    ckBoth = new QCheckBox(QStringLiteral("税務署にも提出する（作成区分 2）"), this);
    ckBoth->setObjectName(QStringLiteral("ckBoth"));
    ckBoth->setToolTip(QStringLiteral(
        "2027年1月からは給与支払報告書の提出で源泉徴収票も提出したことになるため、ふだんは作成区分 1（市区町村のみ）です。"));
    choices->addWidget(ckBoth);
    choices->addStretch(1);
    outer->addLayout(choices);
    // Hides every widget in the choices row (label, combo box, checkbox) when the form has no
    // municipality choices. The stretch item is not a widget and is skipped.
    for (int i = 0; i < choices->count(); ++i)
        if (QWidget *w = choices->itemAt(i)->widget())
            w->setVisible(m_form.municipalities);

    // The column count and indexes come from the Column enum: who, item, problem.
    grProblems = new QTableWidget(0, ColCount, this);
    grProblems->setObjectName(QStringLiteral("grProblems"));
    grProblems->setHorizontalHeaderLabels(
        {m_form.who, QStringLiteral("項目"), QStringLiteral("内容")});
    grProblems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grProblems->setSelectionBehavior(QAbstractItemView::SelectRows);
    grProblems->verticalHeader()->hide();
    grProblems->horizontalHeader()->setStretchLastSection(true);
    grProblems->setWordWrap(true);
    outer->addWidget(grProblems, 1);
    lbMessage = new QLabel(this);
    lbMessage->setObjectName(QStringLiteral("lbMessage"));
    lbMessage->setWordWrap(true);
    outer->addWidget(lbMessage);

    auto *buttons = new QHBoxLayout;
    auto *again = new QPushButton(QStringLiteral("再確認(&K)"), this);
    again->setObjectName(QStringLiteral("btRecheck"));
    btSave = new QPushButton(QStringLiteral("保存(&S)..."), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btReplace = new QPushButton(QStringLiteral("置き換えて保存(&R)..."), this);
    btReplace->setObjectName(QStringLiteral("btReplace"));
    btReplace->setToolTip(QStringLiteral("使えない文字を一覧の置き換え先にして保存します"));
    btClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(again);
    buttons->addStretch(1);
    buttons->addWidget(btSave);
    buttons->addWidget(btReplace);
    buttons->addWidget(btClose);
    outer->addLayout(buttons);

    connect(again, &QPushButton::clicked, this, &TfmEltaxCheck::recheck);
    connect(btSave, &QPushButton::clicked, this, &TfmEltaxCheck::btSaveClick);
    connect(btReplace, &QPushButton::clicked, this, &TfmEltaxCheck::btReplaceClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // These connections are made only after the combo box is filled and every widget exists.
    // Filling the combo box therefore does not run recheck before the grid and labels are created.
    connect(cbCity, &QComboBox::currentIndexChanged, this, &TfmEltaxCheck::recheck);
    connect(ckBoth, &QCheckBox::toggled, this, &TfmEltaxCheck::recheck);

    // By default the save dialog opens on the suggested name in the home directory. Tests can
    // replace chooseFile to return a path without any dialog.
    chooseFile = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("提出用ファイルの保存"),
                                            QDir::home().filePath(suggested), m_form.fileFilter);
    };
    resize(820, 460);
    // The first check runs once all widgets exist, so the window opens with the problem list
    // already filled.
    recheck();
}

EltaxRequest TfmEltaxCheck::request(bool replace) const
{
    EltaxRequest r;
    r.year = m_year;
    // The combo box's data is the code alone, or empty for the all-municipalities entry.
    const QString city = cbCity->currentData().toString();
    if (!city.isEmpty())
        r.city = city.toStdString();
    r.both = ckBoth->isChecked();
    r.replace = replace;
    return r;
}

void TfmEltaxCheck::recheck()
{
    // The list is cleared and both save buttons disabled before the make, so a failed make leaves
    // nothing savable.
    grProblems->setRowCount(0);
    btSave->setEnabled(false);
    btReplace->setEnabled(false);
    // Always asks without replacement, so replaceable characters are listed as problems instead of
    // being applied.
    auto out = m_make(request(false));
    if (!out) {
        lbMessage->setText(qs(out.message()));
        return;
    }
    const std::vector<exchange::EltaxProblem> &problems = out->file.problems;
    const std::vector<exchange::EltaxItem> &layout = *m_form.layout;
    for (const exchange::EltaxProblem &p : problems) {
        const int row = grProblems->rowCount();
        grProblems->insertRow(row);
        grProblems->setItem(row, ColWho, new QTableWidgetItem(qs(p.who)));
        // p.item is 1-based. For example, item 3 shows as "3 " followed by layout[2].name. Item 0,
        // or a number past the end of the layout, leaves the cell empty.
        const QString item =
            p.item > 0 && static_cast<std::size_t>(p.item) <= layout.size() ? QStringLiteral("%1 %2").arg(p.item).arg(qs(layout[static_cast<std::size_t>(p.item - 1)].name))
                       : QString();
        grProblems->setItem(row, ColItem, new QTableWidgetItem(item));
        grProblems->setItem(row, ColProblem, new QTableWidgetItem(qs(p.problem)));
    }
    grProblems->resizeColumnToContents(ColWho);
    grProblems->resizeColumnToContents(ColItem);
    grProblems->resizeRowsToContents();
    // std::all_of is true on an empty range, so the empty check keeps 置き換えて保存 disabled when there
    // are no problems at all.
    const bool allReplaceable =
        !problems.empty() && std::all_of(problems.begin(), problems.end(),
                                         [](const exchange::EltaxProblem &p) { return p.replaceable; });
    // Plain save needs no problems and at least one line to write.
    btSave->setEnabled(problems.empty() && !out->file.lines.empty());
    btReplace->setEnabled(allReplaceable);
    QString text;
    // An empty file takes precedence, so emptyText is shown even when problems were also reported.
    if (out->file.lines.empty())
        text = m_form.emptyText;
    else if (problems.empty())
        text = QStringLiteral("確認しました。問題はありません（%1件）。").arg(out->file.lines.size());
    else if (allReplaceable)
        text = QStringLiteral("%1件の問題があります。どれも置き換えられる文字です。"
                              "「置き換えて保存」で置き換え先の文字にして保存できます。")
                   .arg(problems.size());
    else
        text = QStringLiteral("%1件の問題があります。%2を直してから"
                              "「再確認」を押してください。直すまでファイルは保存できません。")
                   .arg(problems.size())
                   .arg(m_form.fixText);
    // Each note from the maker, such as pending retirement pay, is added on its own line after the
    // summary.
    for (const std::string &note : out->notes)
        text += QLatin1Char('\n') + qs(note);
    lbMessage->setText(text);
}

void TfmEltaxCheck::btSaveClick() { save(false); }
void TfmEltaxCheck::btReplaceClick() { save(true); }

void TfmEltaxCheck::save(bool replace)
{
    // The file is made again rather than reused from the last recheck, so data changed since the
    // list was shown is what gets written.
    auto out = m_make(request(replace));
    if (!out) {
        lbMessage->setText(qs(out.message()));
        return;
    }
    auto bytes = m_form.bytes(out->file);
    // A bytes failure here means the new file has problems. recheck redraws the list and buttons
    // to match, and nothing is written.
    if (!bytes) { // a problem arrived since the list was made
        recheck();
        return;
    }
    const QString path = chooseFile(qs(m_form.fileName));
    // An empty path means the save dialog was cancelled; nothing is written and the message stays
    // as it was.
    if (path.isEmpty())
        return;
    if (Status s = writeOutputFile(path.toStdString(), *bytes); !s) {
        lbMessage->setText(qs(s.message()));
        return;
    }
    // saved() reports this path only after the write has succeeded.
    m_saved = path;
    // For example, a replacing save of 12 lines with 2 replacements shows "（12件、2か所を置き換え）" before
    // the form's hint.
    lbMessage->setText(QStringLiteral("%1 に保存しました（%2件%3）。%4")
                           .arg(path)
                           .arg(out->file.lines.size())
                           .arg(replace ? QStringLiteral("、%1か所を置き換え").arg(out->file.replaced.size())
                                        : QString())
                           .arg(m_form.savedHint));
}

} // namespace orv
