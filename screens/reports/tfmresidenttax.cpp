/*
 * Lets the user enter each employee's resident-tax deductions for a year from June, then save,
 * print or export them. reload loads the year's book of lines, and fill puts one grid row per line
 * with the current and next amounts. cellEdited keeps the 年税額 column in step with the 6月分 and
 * 7月分以降 columns. Grid row r stands for m_book->lines[r], and saving, printing and export read the
 * typed amounts back through rowAmounts. m_filling and signal blockers keep programmatic writes
 * from counting as edits, while m_modified drives the unsaved-changes prompt before a year change
 * or close.
 */
#include "screens/reports/tfmresidenttax.h"

#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "reports/layout/residenttaxupdate.h"
#include "reports/qt/output.h"
#include "screens/reports/listoutput.h"
#include "session/session.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {
namespace {

// Treats the bytes as UTF-8, as QString::fromStdString does.
QString qs(const std::string &s) { return QString::fromStdString(s); }

// Formats with FmtKingaku and trims surrounding spaces.
QString amountText(std::int64_t v) { return qs(orv::trim(FmtKingaku(0, static_cast<double>(v)))); }

// A typed amount: blank is none; digits with optional commas; anything else is refused.
bool parseYen(const QString &text, std::optional<std::int64_t> &out)
{
    // Commas are removed wherever they stand, so "12,300" reads as 12300 and "1,2,3" as 123.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    // Blank is a valid "no amount", distinct from zero.
    if (t.isEmpty()) {
        out.reset();
        return true;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // Only 0 to 99,999,999 is taken; on refusal, out is left as it was.
    if (!ok || v < 0 || v > 99999999LL)
        return false;
    out = v;
    return true;
}

// The typed columns take digits and commas only.
class YenDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setAlignment(Qt::AlignRight);
        // Up to 11 digits or commas, which lets "99,999,999" through; larger values pass the
        // validator, but parseYen refuses them.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,]{0,11}")), e));
        return e;
    }
};

QTableWidgetItem *fixedItem(const QString &t, bool right = false)
{
    auto *i = new QTableWidgetItem(t);
    // Clears only the editable flag, so the cell can still be selected.
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// Editable, so the column's YenDelegate editor applies.
QTableWidgetItem *typedItem(const QString &t)
{
    auto *i = new QTableWidgetItem(t);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

std::string cityText(const ResidentTaxLine &l)
{
    // No municipality code gives empty text; otherwise the code, then a space and the name when
    // there is one.
    if (!l.municipality)
        return "";
    return *l.municipality + (l.municipalityName.empty() ? "" : " " + l.municipalityName);
}

} // namespace

TfmResidentTax::TfmResidentTax(Session &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("fmResidentTax"));
    setWindowTitle(QStringLiteral("住民税の更新"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *yearLabel = new QLabel(QStringLiteral("年度(&Y)"), this);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("sbYear"));
    // Years outside 2000 to 2100 cannot be chosen.
    m_year->setRange(2000, 2100);
    m_year->setValue(defaultResidentTaxYear(m_session.today()));
    yearLabel->setBuddy(m_year);
    m_yearText = new QLabel(this);
    m_yearText->setObjectName(QStringLiteral("lbYear"));
    top->addWidget(yearLabel);
    top->addWidget(m_year);
    top->addWidget(m_yearText);
    top->addStretch(1);
    outer->addLayout(top);

    m_grid = new QTableWidget(0, ColCount, this);
    m_grid->setObjectName(QStringLiteral("sgEmployees"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("氏名"), QStringLiteral("市区町村"),
                                       QStringLiteral("現在の6月分"), QStringLiteral("現在の7月分以降"),
                                       QStringLiteral("年税額"), QStringLiteral("6月分"),
                                       QStringLiteral("7月分以降"), QStringLiteral("備考")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AllEditTriggers, typing on a selected cell starts editing; fixed cells stay read-only
    // through their flags.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto *delegate = new YenDelegate(m_grid);
    for (int c : {ColAnnual, ColJune, ColMonthly})
        m_grid->setItemDelegateForColumn(c, delegate);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_grid, 1);

    auto *hint = new QLabel(QStringLiteral("特別徴収税額の決定通知書の6月分と7月分以降を入力します（年税額を入力すると、"
                                           "7月分以降を年税額の12分の1の100円未満切捨て、6月分を残りとして分けます。"
                                           "通知書と違うときは通知書の金額に直してください）。"
                                           "新しい金額はその年の6月に支払う給与から翌年5月に支払う給与まで控除します。"),
                            this);
    hint->setObjectName(QStringLiteral("lbHint"));
    hint->setWordWrap(true);
    outer->addWidget(hint);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    auto *import = add("btImport", QStringLiteral("CSV取込(&I)..."));
    auto *save = add("btSave", QStringLiteral("保存(&S)"));
    auto *printButton = add("btPrint", QStringLiteral("印刷(&P)"));
    auto *previewButton = add("btPreview", QStringLiteral("プレビュー(&V)"));
    auto *pdf = add("btPdf", QStringLiteral("PDF"));
    auto *csv = add("btCsv", QStringLiteral("CSV"));
    buttons->addStretch(1);
    auto *close = add("btClose", QStringLiteral("閉じる(&C)"));
    outer->addLayout(buttons);
    connect(import, &QPushButton::clicked, this, &TfmResidentTax::btImportClick);
    connect(save, &QPushButton::clicked, this, &TfmResidentTax::btSaveClick);
    connect(printButton, &QPushButton::clicked, this, &TfmResidentTax::btPrintClick);
    connect(previewButton, &QPushButton::clicked, this, &TfmResidentTax::btPreviewClick);
    connect(pdf, &QPushButton::clicked, this, &TfmResidentTax::btPdfClick);
    connect(csv, &QPushButton::clicked, this, &TfmResidentTax::btCsvClick);
    connect(close, &QPushButton::clicked, this, &TfmResidentTax::reject);
    // Changing the year reloads, and reload may ask to save first and put the year back.
    connect(m_year, &QSpinBox::valueChanged, this, &TfmResidentTax::reload);
    // Every cell change arrives here unless grid signals are blocked.
    connect(m_grid, &QTableWidget::cellChanged, this, &TfmResidentTax::cellEdited);

    // Both file pickers start in the session's data directory.
    chooseOpenFile = [this](const QString &filter) {
        return QFileDialog::getOpenFileName(this, QStringLiteral("住民税のCSVファイル"), qs(m_session.dataDir), filter);
    };
    chooseFile = [this](const QString &filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存"), qs(m_session.dataDir), filter);
    };
    // A missing status from printThroughDialog counts as success, so only a returned failure is
    // reported.
    print = [this](const reports::Document &doc) { return printThroughDialog(this, doc).value_or(Status::ok()); };
    // The preview's PDF command saves through btPdfClick, which builds the document from the grid
    // again.
    preview = [this](const reports::Document &doc) {
        previewDocument(this, m_session, doc, print, [this] { btPdfClick(); });
    };
    resize(1000, 560);
    // Loads the spin box's default year.
    reload();
}

bool TfmResidentTax::leaveAllowed()
{
    // Unchanged work leaves without asking.
    if (!m_modified)
        return true;
    const auto a = m_session.ask().ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNoCancel,
                                       "住民税の金額が変更されています。保存しますか？");
    // Yes saves and leaves only if the save succeeded, No discards, and Cancel stays.
    if (a == Prompter::Answer::Yes)
        return btSaveClick();
    return a == Prompter::Answer::No;
}

void TfmResidentTax::reject()
{
    // Escape and 閉じる both pass here, so unsaved amounts are asked about first.
    if (leaveAllowed())
        QDialog::reject();
}

void TfmResidentTax::reload()
{
    const int year = m_year->value();
    // m_shownYear is zero before the first load, so the first call never asks.
    if (m_shownYear && year != m_shownYear && !leaveAllowed()) {
        // Stay on the year shown.
        const QSignalBlocker block(m_year);
        m_year->setValue(m_shownYear);
        return;
    }
    m_shownYear = year;
    // For 2024: "2024年6月〜2025年5月に支払う給与（現在の金額は2024年5月まで）".
    m_yearText->setText(qs(std::to_string(year) + "年6月〜" + std::to_string(year + 1) +
                           "年5月に支払う給与（現在の金額は" + std::to_string(year) + "年5月まで）"));
    // The old book is dropped before loading, so a failed load leaves no book, an empty grid and
    // the error shown.
    m_book.reset();
    m_message->clear();
    if (auto book = loadResidentTaxBook(m_session.dataDir, year); !book)
        m_message->setText(qs(book.message()));
    else
        m_book = std::move(*book);
    if (m_book && m_book->lines.empty())
        m_message->setText(QStringLiteral("保存された給与データに社員がいません。"));
    fill();
    // Cleared after fill, so loading never counts as a change.
    m_modified = false;
}

void TfmResidentTax::fill()
{
    // Both the blocker and m_filling keep cellEdited from treating the fill as edits.
    const QSignalBlocker block(m_grid);
    m_filling = true;
    m_grid->setRowCount(0);
    if (m_book) {
        m_grid->setRowCount(static_cast<int>(m_book->lines.size()));
        for (int r = 0; r < m_grid->rowCount(); ++r) {
            const ResidentTaxLine &l = m_book->lines[static_cast<std::size_t>(r)];
            // r indexes both the grid and m_book->lines; every later read depends on that pairing.
            m_grid->setItem(r, ColNo, fixedItem(QString::number(l.slot), true));
            m_grid->setItem(r, ColName, fixedItem(qs(l.name)));
            m_grid->setItem(r, ColCity, fixedItem(qs(cityText(l))));
            m_grid->setItem(r, ColCurJune, fixedItem(l.current ? amountText(l.current->june) : QString(), true));
            m_grid->setItem(r, ColCurMonthly, fixedItem(l.current ? amountText(l.current->monthly) : QString(), true));
            // Typed cells start empty because setAmounts writes into existing items.
            for (int c : {ColAnnual, ColJune, ColMonthly})
                m_grid->setItem(r, c, typedItem(QString()));
            m_grid->setItem(r, ColNote, fixedItem(l.retired ? QStringLiteral("退職") : QString()));
            // Shows the stored next amounts, or blanks when there are none.
            setAmounts(r, l.next);
        }
    }
    m_filling = false;
    m_grid->resizeColumnsToContents();
    // Minimum widths apply after fitting to contents: a name column fitted to 80 pixels is widened
    // to 120.
    m_grid->setColumnWidth(ColName, std::max(m_grid->columnWidth(ColName), 120));
    m_grid->setColumnWidth(ColCity, std::max(m_grid->columnWidth(ColCity), 140));
    for (int c : {ColAnnual, ColJune, ColMonthly})
        m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), 90));
}

void TfmResidentTax::setAmounts(int row, const std::optional<residenttax::YearAmounts> &a)
{
    // Signals are blocked so these writes do not re-enter cellEdited.
    const QSignalBlocker block(m_grid);
    m_grid->item(row, ColJune)->setText(a ? amountText(a->june) : QString());
    m_grid->item(row, ColMonthly)->setText(a ? amountText(a->monthly) : QString());
    // The total comes from the two parts, not from anything typed in 年税額.
    m_grid->item(row, ColAnnual)->setText(a ? amountText(a->annual()) : QString());
}

bool TfmResidentTax::rowAmounts(int row, std::optional<residenttax::YearAmounts> &out) const
{
    // Only 6月分 and 7月分以降 are read; the annual column is derived from them.
    std::optional<std::int64_t> june, monthly;
    if (!parseYen(m_grid->item(row, ColJune)->text(), june) ||
        !parseYen(m_grid->item(row, ColMonthly)->text(), monthly))
        return false;
    // Both blank means no amounts, and one blank counts as 0: "12,300" with a blank gives {12300,
    // 0}.
    if (!june && !monthly)
        out.reset();
    else
        out = residenttax::YearAmounts{june.value_or(0), monthly.value_or(0)};
    return true;
}

void TfmResidentTax::cellEdited(int row, int column)
{
    // Ignores edits made while filling or when no book is loaded.
    if (m_filling || !m_book)
        return;
    // Any edit marks the page changed, even one that restores the old value or fails to parse.
    m_modified = true;
    if (column == ColAnnual) {
        // A 年税額 typed: split as the municipalities normally do.
        std::optional<std::int64_t> annual;
        // An unparsable total leaves every cell as typed; a blank total clears both parts.
        if (parseYen(m_grid->item(row, ColAnnual)->text(), annual))
            setAmounts(row, annual ? std::optional(residenttax::splitAnnual(*annual)) : std::nullopt);
        return;
    }
    if (column == ColJune || column == ColMonthly) {
        std::optional<residenttax::YearAmounts> a;
        // Blocked so reformatting the typed cell does not re-enter this method.
        const QSignalBlocker block(m_grid);
        std::optional<std::int64_t> typed;
        // A parsable value is rewritten in amountText's form; unparsable text is left for
        // btSaveClick to refuse.
        if (parseYen(m_grid->item(row, column)->text(), typed))
            m_grid->item(row, column)->setText(typed ? amountText(*typed) : QString());
        // The total is updated only when both parts parse.
        if (rowAmounts(row, a))
            m_grid->item(row, ColAnnual)->setText(a ? amountText(a->annual()) : QString());
    }
}

bool TfmResidentTax::btSaveClick()
{
    if (!m_book)
        return false;
    // Shows the reason in the dialog and as an error, and returns false to leaveAllowed.
    auto refuse = [this](const std::string &why) {
        m_message->setText(qs(why));
        m_session.ask().error(why);
        return false;
    };
    // Saving needs the session's write lock.
    if (!m_session.writeLock)
        return refuse("ほかのカナリエが使用中のため保存できません。");
    std::vector<ResidentTaxChange> changes;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const ResidentTaxLine &l = m_book->lines[static_cast<std::size_t>(r)];
        std::optional<residenttax::YearAmounts> a;
        // One unparsable row stops the whole save before anything is written.
        if (!rowAmounts(r, a))
            return refuse(l.name + "さんの6月分・7月分以降は0以上の金額（円）で入力してください。");
        // Only rows whose parts differ from the stored next amounts are saved; clearing both cells
        // of a stored row is a change to no amounts.
        const bool same = a.has_value() == l.next.has_value() &&
                          (!a || (a->june == l.next->june && a->monthly == l.next->monthly));
        if (!same)
            changes.push_back({l.key, m_book->year, a});
    }
    if (Status st = saveResidentTaxChanges(m_session.dataDir, *m_session.writeLock, changes); !st)
        return refuse(st.message());
    // The period in memory deducts what is now recorded when it is computed again.
    m_session.reloadCompanyData();
    // m_saved stays true once any save has written a change.
    m_saved = m_saved || !changes.empty();
    m_modified = false;
    reload();
    // Set after reload, which clears the message.
    m_message->setText(qs(std::to_string(changes.size()) + "名の金額を保存しました。"));
    return true;
}

void TfmResidentTax::btImportClick()
{
    if (!m_book)
        return;
    const QString path = chooseOpenFile(QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*)"));
    if (path.isEmpty())
        return;
    const std::string file = QFileInfo(path).fileName().toStdString();
    auto fail = [&](const std::string &why) {
        m_message->setText(qs(file + ": " + why));
        m_session.ask().error(file + ": " + why + "\r取り込みませんでした。");
    };
    // Passes 1 << 20 (1,048,576) as readInputFile's limit argument.
    auto bytes = readInputFile(path.toStdString(), 1 << 20);
    if (!bytes)
        return fail(bytes.message());
    // Any read or parse error stops here, before the table is touched.
    auto rows = readNoticeCsv(m_session.dataDir, *bytes, m_book->year);
    if (!rows)
        return fail(rows.message());
    // Every row checked: the amounts go into the table, saved with 保存.
    int taken = 0;
    // Loaded only when a row names someone not in the book, and then only once.
    std::optional<std::map<std::string, KnownEmployee>> known;
    for (const residenttax::NoticeRow &n : *rows) {
        auto it = std::find_if(m_book->lines.begin(), m_book->lines.end(),
                               [&](const ResidentTaxLine &l) { return l.key == n.key; });
        if (it == m_book->lines.end()) {
            // Someone who left and had no amounts yet: shown from now on.
            ResidentTaxLine l;
            l.key = n.key;
            // Added as retired; slot and name are filled when knownEmployees has the key and
            // otherwise stay at their defaults.
            l.retired = true;
            if (!known)
                known = knownEmployees(m_session.dataDir);
            if (auto k = known->find(n.key); k != known->end()) {
                l.slot = k->second.slot;
                l.name = k->second.name;
            }
            m_book->lines.push_back(l);
            // fill rebuilds the grid so the new line gets a row at the end.
            fill();
            // push_back may move the vector, so the iterator is taken again as the last line.
            it = m_book->lines.end() - 1;
        }
        // The iterator's offset is the grid row, by the row–line pairing.
        setAmounts(static_cast<int>(it - m_book->lines.begin()), n.amounts);
        ++taken;
    }
    // Import only puts amounts in the grid; they are written by 保存.
    m_modified = m_modified || taken > 0;
    m_message->setText(qs(file + ": " + std::to_string(taken) + "名の金額を取り込みました（保存で確定します）。"));
}

reports::InsuranceList TfmResidentTax::list() const
{
    std::vector<reports::ResidentTaxUpdateRow> rows;
    // No book gives an empty list.
    if (!m_book)
        return {};
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const ResidentTaxLine &l = m_book->lines[static_cast<std::size_t>(r)];
        reports::ResidentTaxUpdateRow row{l.slot, l.name, cityText(l), l.retired, l.current, std::nullopt};
        std::optional<residenttax::YearAmounts> a;
        // A row whose cells do not parse is listed with its stored next amounts instead.
        row.next = rowAmounts(r, a) ? a : l.next;
        rows.push_back(std::move(row));
    }
    // Built from the grid as shown, so unsaved typed amounts are included.
    return reports::residentTaxUpdateList(rows, m_book->year, m_book->company);
}

reports::Document TfmResidentTax::document() const
{
    const reports::InsuranceList l = list();
    reports::Document doc = reports::insuranceListDocument(l, m_session.opt.FontName, m_session.today());
    // The document takes the list's title.
    doc.title = l.title;
    return doc;
}

void TfmResidentTax::btPrintClick()
{
    if (!m_book)
        return;
    // print is the member set in the constructor; a failed status is shown as an error.
    if (const Status st = print(document()); !st)
        m_session.ask().error(st.message());
}

void TfmResidentTax::btPreviewClick()
{
    if (m_book)
        preview(document());
}

void TfmResidentTax::btPdfClick()
{
    if (!m_book)
        return;
    // Passes ".pdf" as the extension argument; the document is built again from the grid when
    // written.
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("PDF ファイル (*.pdf)"), QStringLiteral(".pdf"),
                     [this](const std::string &path) { return reports::writePdf(document(), path); });
}

void TfmResidentTax::btCsvClick()
{
    if (!m_book)
        return;
    // CSV passes no extension; the bytes go through writeFileAtomic, and a CSV build error is
    // returned as its status.
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("CSVファイル (*.csv)"), {}, [this](const std::string &path) {
        auto bytes = reports::insuranceListCsv(list());
        return bytes ? writeFileAtomic(path, *bytes) : bytes.status();
    });
}

} // namespace orv
