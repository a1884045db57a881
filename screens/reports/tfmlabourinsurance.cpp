/*
 * Loads the labour-insurance book for the year in the spin box and shows its settings, each
 * employee's category and wages, the monthly wage summary and the return's figures, then saves
 * edits or outputs the return. reload is the hub: a change of year and each successful save reload
 * the book through loadLabourBook and refill all four areas from m_book. When loading fails,
 * m_book stays empty, the message label shows why, and every fill and command returns early.
 * btSaveClick copies the loaded book's settings and year, so values the dialog does not show keep
 * their stored contents. Output goes through document() or labourReportOf and reaches the outside
 * only through chooseFile, print and preview, which the constructor sets and tests may replace.
 */
#include "screens/reports/tfmlabourinsurance.h"

#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "reports/files/safename.h"
#include "reports/files/xlsxfile.h"
#include "reports/layout/labourinsurance.h"
#include "reports/qt/output.h"
#include "screens/reports/listoutput.h"
#include "session/labourreport.h"
#include "core/report/runlabel.h"
#include "session/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace orv {
namespace {

using namespace orv::labour;

QString qs(const std::string &s) { return QString::fromStdString(s); }

// A read-only, right-aligned cell; clearing ItemIsEditable keeps computed wages out of the user's
// reach in the employee table, whose single editable column is set up separately.
QTableWidgetItem *amountItem(std::int64_t v)
{
    auto *i = new QTableWidgetItem(qs(FmtKingaku(0, static_cast<double>(v))));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

QTableWidgetItem *textItem(const QString &t)
{
    auto *i = new QTableWidgetItem(t);
    i->setFlags(i->flags() & ~Qt::ItemIsEditable);
    return i;
}

// No value gives empty text, so the edit shows its placeholder; the text is trimmed for the edit
// fields, while the table cells from amountItem keep FmtKingaku's text as it comes.
QString amountText(const std::optional<std::int64_t> &v)
{
    return v ? qs(trim(FmtKingaku(0, static_cast<double>(*v)))) : QString();
}

// A typed amount: blank is none; digits with optional commas; anything else is refused.
bool parseAmount(const QString &text, std::optional<std::int64_t> &out)
{
    // Both the ASCII comma and the full-width comma (U+FF0C) are dropped, so "1,234,000" and
    // "1，234，000" both give 1234000; a blank field resets `out` and counts as valid.
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    t.remove(QChar(0xFF0C));
    if (t.isEmpty()) {
        out.reset();
        return true;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // "-5" parses but is refused by the sign check, "100000000000" (twelve digits) passes the
    // eleven-digit ceiling, and "12a" fails toLongLong; on each refusal `out` is left as it was.
    if (!ok || v < 0 || v > 99999999999LL)
        return false;
    out = v;
    return true;
}

// Combo boxes take their items in this order, and fillEmployees selects an item by casting the
// enum to int while btSaveClick maps the index back through this array, so the order here must
// match the enum's values; the same holds for kKinds and the kind combo.
const Category kCategories[] = {Category::Regular, Category::OfficerWorker, Category::Casual,
                                Category::Excluded};
const KoyouKind kKinds[] = {KoyouKind::General, KoyouKind::AgriSake, KoyouKind::Construction};

} // namespace

TfmLabourInsurance::TfmLabourInsurance(Session &session, QWidget *parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("fmLabourInsurance"));
    setWindowTitle(QStringLiteral("労働保険 年度更新"));
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *yearLabel = new QLabel(QStringLiteral("保険年度（4月〜翌年3月）"), this);
    m_fiscal = new QSpinBox(this);
    m_fiscal->setObjectName(QStringLiteral("sbFiscal"));
    m_fiscal->setRange(2004, 2037);
    // The value is set before valueChanged is connected below, so construction triggers no reload
    // until the explicit call at the end.
    m_fiscal->setValue(currentLabourFiscal(m_session.today()));
    m_fiscalText = new QLabel(this);
    m_fiscalText->setObjectName(QStringLiteral("lbFiscal"));
    top->addWidget(yearLabel);
    top->addWidget(m_fiscal);
    top->addWidget(m_fiscalText);
    top->addStretch(1);
    outer->addLayout(top);

    auto *settings = new QGroupBox(QStringLiteral("申告の設定"), this);
    auto *form = new QGridLayout(settings);
    m_number = new QLineEdit(settings);
    m_number->setObjectName(QStringLiteral("edNumber"));
    // The length cap only limits typing; the digits rule is checked by btSaveClick, which refuses
    // a non-empty number that fails isLabourNumber.
    m_number->setMaxLength(14);
    m_number->setPlaceholderText(QStringLiteral("14桁の数字"));
    m_business = new QComboBox(settings);
    m_business->setObjectName(QStringLiteral("cbBusiness"));
    m_kind = new QComboBox(settings);
    m_kind->setObjectName(QStringLiteral("cbKind"));
    for (KoyouKind k : kKinds)
        m_kind->addItem(QString::fromUtf8(koyouKindCaption(k)));
    m_declared = new QLineEdit(settings);
    m_declared->setObjectName(QStringLiteral("edDeclared"));
    m_expectedRosai = new QLineEdit(settings);
    m_expectedRosai->setObjectName(QStringLiteral("edExpectedRosai"));
    m_expectedKoyou = new QLineEdit(settings);
    m_expectedKoyou->setObjectName(QStringLiteral("edExpectedKoyou"));
    for (QLineEdit *e : {m_declared, m_expectedRosai, m_expectedKoyou})
        e->setAlignment(Qt::AlignRight);
    // A blank expected-wage field is saved as no value by parseAmount, which the placeholder
    // shows.
    m_expectedRosai->setPlaceholderText(QStringLiteral("確定と同じ"));
    m_expectedKoyou->setPlaceholderText(QStringLiteral("確定と同じ"));
    m_instalments = new QCheckBox(QStringLiteral("延納（3回の分割納付）を希望する"), settings);
    m_instalments->setObjectName(QStringLiteral("chInstalments"));
    form->addWidget(new QLabel(QStringLiteral("労働保険番号"), settings), 0, 0);
    form->addWidget(m_number, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("事業の種類"), settings), 0, 2);
    form->addWidget(m_business, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("雇用保険の事業"), settings), 1, 0);
    form->addWidget(m_kind, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("申告済概算保険料"), settings), 1, 2);
    form->addWidget(m_declared, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("翌年度の見込み賃金 労災"), settings), 2, 0);
    form->addWidget(m_expectedRosai, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("雇用"), settings), 2, 2);
    form->addWidget(m_expectedKoyou, 2, 3);
    form->addWidget(m_instalments, 3, 0, 1, 4);
    form->setColumnStretch(3, 1);
    outer->addWidget(settings);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pcPages"));
    // Only column 3 of this table takes typing: every other cell comes from textItem or
    // amountItem, column 2 holds a combo box, and the other two tables turn editing off entirely.
    m_employees = new QTableWidget(0, 7, this);
    m_employees->setObjectName(QStringLiteral("sgEmployees"));
    m_employees->setHorizontalHeaderLabels(
        {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("区分"),
         QStringLiteral("労働者分の月額"), QStringLiteral("労災の賃金"), QStringLiteral("雇用の賃金"),
         QStringLiteral("算入しない額")});
    m_summary = new QTableWidget(0, 8, this);
    m_summary->setObjectName(QStringLiteral("sgSummary"));
    m_summary->setHorizontalHeaderLabels(
        {QStringLiteral("月"), QStringLiteral("常用労働者"), QStringLiteral("役員で労働者扱い"),
         QStringLiteral("臨時労働者"), QStringLiteral("労災 合計"), QStringLiteral("被保険者"),
         QStringLiteral("雇用 役員"), QStringLiteral("雇用 合計")});
    m_return = new QTableWidget(0, 4, this);
    m_return->setObjectName(QStringLiteral("sgReturn"));
    m_return->setHorizontalHeaderLabels({QStringLiteral("区分"), QStringLiteral("算定基礎額"),
                                         QStringLiteral("保険料率"), QStringLiteral("金額")});
    for (QTableWidget *g : {m_employees, m_summary, m_return}) {
        g->verticalHeader()->hide();
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    m_summary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_return->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabs->addTab(m_employees, QStringLiteral("区分（社員ごと）"));
    m_tabs->addTab(m_summary, QStringLiteral("賃金集計表"));
    m_tabs->addTab(m_return, QStringLiteral("申告書の金額"));
    outer->addWidget(m_tabs, 1);
    auto *hint = new QLabel(QStringLiteral("区分（常用・役員で労働者扱い・臨時・対象外）と労働者分の月額は「保存」で保存されます。"
                                           "対象外の社員は集計しません。"),
                            this);
    hint->setObjectName(QStringLiteral("lbHint"));
    hint->setWordWrap(true);
    outer->addWidget(hint);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    auto *save = add("btSave", QStringLiteral("保存(&S)"));
    auto *printButton = add("btPrint", QStringLiteral("印刷(&P)"));
    auto *previewButton = add("btPreview", QStringLiteral("プレビュー(&V)"));
    auto *pdf = add("btPdf", QStringLiteral("PDF"));
    auto *csv = add("btCsv", QStringLiteral("CSV"));
    auto *xlsx = add("btXlsx", QStringLiteral("Excel"));
    buttons->addStretch(1);
    auto *close = add("btClose", QStringLiteral("閉じる(&C)"));
    outer->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TfmLabourInsurance::btSaveClick);
    connect(printButton, &QPushButton::clicked, this, &TfmLabourInsurance::btPrintClick);
    connect(previewButton, &QPushButton::clicked, this, &TfmLabourInsurance::btPreviewClick);
    connect(pdf, &QPushButton::clicked, this, &TfmLabourInsurance::btPdfClick);
    connect(csv, &QPushButton::clicked, this, &TfmLabourInsurance::btCsvClick);
    connect(xlsx, &QPushButton::clicked, this, &TfmLabourInsurance::btXlsxClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_fiscal, &QSpinBox::valueChanged, this, &TfmLabourInsurance::reload);

    // QFileDialog returns an empty string on cancel, which is how saveToChosenFile is told nothing
    // was chosen.
    chooseFile = [this](const QString &filter) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("保存"), qs(m_session.dataDir), filter);
    };
    // An empty result from printThroughDialog is turned into success, so btPrintClick shows no
    // error for it.
    print = [this](const reports::Document &doc) { return printThroughDialog(this, doc).value_or(Status::ok()); };
    // `print` is read through `this` when the preview runs, so a print replaced after construction
    // is also what the preview's print command uses.
    preview = [this](const reports::Document &doc) {
        previewDocument(this, m_session, doc, print);
    };
    resize(1040, 680);
    reload();
}

LabourPaths TfmLabourInsurance::paths() const
{
    return {m_session.dataDir, m_session.loc.ProgDir, m_session.corpIni};
}

void TfmLabourInsurance::reload()
{
    const int fiscal = m_fiscal->value();
    // For 2024 the label reads fiscalText(2024) followed by "（2024年4月〜2025年3月）".
    m_fiscalText->setText(qs(fiscalText(fiscal) + "（" + std::to_string(fiscal) + "年4月〜" +
                             std::to_string(fiscal + 1) + "年3月）"));
    auto book = loadLabourBook(paths(), fiscal);
    // Resetting first means a failed load leaves no book from the previous year behind, and each
    // fill then clears its table.
    m_book.reset();
    if (!book) {
        m_message->setText(qs(book.message()));
    } else {
        m_book = std::move(*book);
        QStringList lines;
        for (const std::string &w : m_book->summary.warnings)
            lines << QStringLiteral("※") + qs(w);
        // Message lines: each summary warning marked ※, then either why the return could not be
        // computed or the note that the estimate is provisional.
        if (!m_book->ret)
            lines << QStringLiteral("申告書の金額は計算できません: ") + qs(m_book->returnError);
        else if (m_book->ret->provisional)
            lines << QStringLiteral("※翌年度の料率が公表されていないため、概算保険料は暫定です。");
        m_message->setText(lines.join(QLatin1Char('\n')));
    }
    fillSettings();
    fillEmployees();
    fillSummary();
    fillReturn();
}

void TfmLabourInsurance::fillSettings()
{
    m_business->clear();
    // Item data 0 stands for unset, which btSaveClick turns into no business; the combo is
    // refilled on every reload, even without a book.
    m_business->addItem(QStringLiteral("（未設定）"), 0);
    if (!m_book)
        return;
    const companydb::LabourSettings &s = m_book->settings;
    for (const LabourRate &r : m_book->rates.businesses(m_book->fiscal))
        m_business->addItem(QStringLiteral("%1 %2（%3‰）").arg(r.key).arg(qs(r.name), qs(permilleText(r.milli))), r.key);
    // A stored business key not among this year's rates gives findData -1, clamped to item 0
    // (未設定), and a save then stores no business.
    m_business->setCurrentIndex(std::max(0, m_business->findData(s.Business.value_or(0))));
    m_number->setText(qs(s.Number.value_or("")));
    m_kind->setCurrentIndex(static_cast<int>(m_book->kind));
    m_declared->setText(amountText(m_book->year.DeclaredEstimate));
    m_expectedRosai->setText(amountText(m_book->year.ExpectedRosai));
    m_expectedKoyou->setText(amountText(m_book->year.ExpectedKoyou));
    m_instalments->setChecked(s.Instalments);
}

void TfmLabourInsurance::fillEmployees()
{
    // Shrinking to zero rows deletes the previous items and the per-row combo boxes before the new
    // list is laid out.
    m_employees->setRowCount(0);
    if (!m_book)
        return;
    const auto &list = m_book->summary.employees;
    m_employees->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const EmployeeLine &e = list[static_cast<std::size_t>(r)];
        m_employees->setItem(r, 0, textItem(QString::number(e.slot)));
        m_employees->setItem(r, 1, textItem(qs(e.name)));
        auto *cb = new QComboBox(m_employees);
        for (Category c : kCategories)
            cb->addItem(QString::fromUtf8(categoryCaption(c)));
        // The tooltip tells a category entered by the user apart from one derived from the
        // employee's class and unemployment-insurance membership.
        cb->setCurrentIndex(static_cast<int>(e.category));
        cb->setToolTip(e.stored ? QStringLiteral("入力した区分") : QStringLiteral("社員区分と雇用保険の加入から決めた区分"));
        m_employees->setCellWidget(r, 2, cb);
        // A plain item stays editable, and btSaveClick reads this text back as the worker part.
        m_employees->setItem(r, 3, new QTableWidgetItem(amountText(e.workerPart)));
        m_employees->item(r, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Column 4 adds the three rosai buckets and column 5 the two koyou buckets of the same
        // employee.
        m_employees->setItem(r, 4, amountItem(e.wages[RosaiRegular] + e.wages[RosaiOfficer] + e.wages[RosaiCasual]));
        m_employees->setItem(r, 5, amountItem(e.wages[KoyouInsured] + e.wages[KoyouOfficer]));
        m_employees->setItem(r, 6, amountItem(e.excluded));
    }
    m_employees->resizeColumnsToContents();
}

void TfmLabourInsurance::fillSummary()
{
    m_summary->setRowCount(0);
    if (!m_book)
        return;
    const Summary &s = m_book->summary;
    // Fills columns 1–7 from one Amounts: three rosai buckets and their total, then two koyou
    // buckets and their total; e.g. 300000, 50000 and 20000 give a rosai total of 370000.
    auto row = [&](const QString &label, const Amounts &a) {
        const int r = m_summary->rowCount();
        m_summary->insertRow(r);
        m_summary->setItem(r, 0, textItem(label));
        const std::int64_t v[] = {a[RosaiRegular], a[RosaiOfficer], a[RosaiCasual],
                                  a[RosaiRegular] + a[RosaiOfficer] + a[RosaiCasual],
                                  a[KoyouInsured], a[KoyouOfficer], a[KoyouInsured] + a[KoyouOfficer]};
        for (int c = 0; c < 7; ++c)
            m_summary->setItem(r, c + 1, amountItem(v[c]));
    };
    for (const SummaryRow &r : s.rows)
        row(qs(r.label) + (r.saved ? QString() : QStringLiteral("（未保存）")), r.wages);
    row(QStringLiteral("合計"), s.totals);
    // The basis row puts the rosai basis in the regular-worker column and the koyou basis in the
    // insured column with the others zero, so its two total columns equal the bases.
    Amounts base{};
    base[RosaiRegular] = s.rosaiBase;
    base[KoyouInsured] = s.koyouBase;
    row(QStringLiteral("算定基礎額（千円未満切捨て）"), base);
    m_summary->resizeColumnsToContents();
}

void TfmLabourInsurance::fillReturn()
{
    m_return->setRowCount(0);
    if (!m_book)
        return;
    const reports::LabourReport rep = labourReportOf(*m_book);
    for (const reports::ReturnLine &l : reports::returnLines(rep)) {
        const int r = m_return->rowCount();
        m_return->insertRow(r);
        m_return->setItem(r, 0, textItem(qs(l.caption)));
        m_return->setItem(r, 1, l.wages ? amountItem(*l.wages) : textItem(QString()));
        m_return->setItem(r, 2, textItem(qs(l.rate)));
        m_return->setItem(r, 3, l.amount ? amountItem(*l.amount) : textItem(QString()));
    }
    // Notes of the return come first, then the summary's notes, each on one row spanning all four
    // columns.
    std::vector<std::string> notes;
    if (m_book->ret)
        notes = m_book->ret->notes;
    notes.insert(notes.end(), m_book->summary.notes.begin(), m_book->summary.notes.end());
    for (const std::string &n : notes) {
        const int r = m_return->rowCount();
        m_return->insertRow(r);
        m_return->setItem(r, 0, textItem(QStringLiteral("注: ") + qs(n)));
        m_return->setSpan(r, 0, 1, 4);
    }
    m_return->resizeColumnsToContents();
}

bool TfmLabourInsurance::btSaveClick()
{
    // Without a book, saving does nothing and shows no message.
    if (!m_book)
        return false;
    // Shows the error through the session's prompt and returns false, so each check can end the
    // save in one line.
    auto refuse = [this](const QString &why) {
        m_session.ask().error(why.toStdString());
        return false;
    };
    // Saving needs the write lock, which saveLabourChanges receives below.
    if (!m_session.writeLock)
        return refuse(QStringLiteral("ほかのカナリエが使用中のため保存できません。"));
    LabourChanges c;
    c.settings = m_book->settings;
    c.year = m_book->year;
    const QString number = m_number->text().trimmed();
    if (!number.isEmpty() && !companydb::isLabourNumber(number.toStdString()))
        return refuse(QStringLiteral("労働保険番号は14桁の数字で入力してください。"));
    c.settings.Number = number.isEmpty() ? std::nullopt : std::optional<std::string>(number.toStdString());
    const int business = m_business->currentData().toInt();
    c.settings.Business = business ? std::optional<int>(business) : std::nullopt;
    // The clamp maps an empty combo (index -1) to the first kind; a kind that was derived and left
    // unchanged is not written, so the loaded setting stays as it was.
    const KoyouKind kind = kKinds[std::clamp(m_kind->currentIndex(), 0, 2)];
    if (!m_book->kindDerived || kind != m_book->kind)
        c.settings.Kind = kind;
    c.settings.Instalments = m_instalments->isChecked();
    // Each entry binds a reference to a field of c.year, so parseAmount writes straight into the
    // change set; the first invalid field ends the save with its caption.
    const struct {
        QLineEdit *edit;
        std::optional<std::int64_t> &field;
        const char *caption;
    } amounts[] = {{m_declared, c.year.DeclaredEstimate, "申告済概算保険料"},
                   {m_expectedRosai, c.year.ExpectedRosai, "見込み賃金（労災）"},
                   {m_expectedKoyou, c.year.ExpectedKoyou, "見込み賃金（雇用）"}};
    for (const auto &a : amounts)
        if (!parseAmount(a.edit->text(), a.field))
            return refuse(QString::fromUtf8(a.caption) + QStringLiteral("は0以上の金額で入力してください。"));
    const auto &list = m_book->summary.employees;
    // Table rows follow the list's order as fillEmployees wrote them; stopping at the shorter of
    // the two keeps the index inside both.
    for (int r = 0; r < m_employees->rowCount() && r < static_cast<int>(list.size()); ++r) {
        const EmployeeLine &e = list[static_cast<std::size_t>(r)];
        auto *cb = qobject_cast<QComboBox *>(m_employees->cellWidget(r, 2));
        // A missing combo box counts as index 0, the first category.
        const Category cat = kCategories[std::clamp(cb ? cb->currentIndex() : 0, 0, 3)];
        std::optional<std::int64_t> part;
        // The worker part is checked before the category is looked at, so a bad amount blocks
        // saving even when the category then discards it.
        if (!parseAmount(m_employees->item(r, 3) ? m_employees->item(r, 3)->text() : QString(), part))
            return refuse(qs(e.name) + QStringLiteral("さんの労働者分の月額は0以上の金額で入力してください。"));
        // A worker part is kept only for officers treated as workers.
        if (cat != Category::OfficerWorker)
            part.reset();
        // A row whose category equals the default from its officer and insured flags, with no
        // worker part, has nothing to store unless an entry was stored before; that entry is then
        // sent with an empty choice, any other row with its category and part.
        const bool derived = cat == defaultCategory(e.officer, e.insured) && !part;
        if (derived && !e.stored)
            continue;
        c.choices.emplace_back(e.key, derived ? std::nullopt : std::optional<EmployeeChoice>(EmployeeChoice{cat, part}));
    }
    if (const Status st = saveLabourChanges(m_session.dataDir, *m_session.writeLock, c); !st)
        return refuse(qs(st.message()));
    // Reloading after a successful save shows the stored values, tooltips and totals as read back.
    reload();
    return true;
}

reports::Document TfmLabourInsurance::document() const
{
    // Without a book the document is empty.
    if (!m_book)
        return {};
    const reports::ListHeading heading{"[" + fiscalText(m_book->fiscal) + "]", m_book->company,
                                       printDateText(m_session.today())};
    reports::Document doc = reports::labourInsuranceDocument(m_session.opt, heading, labourReportOf(*m_book));
    doc.title = "労働保険 年度更新 " + fiscalText(m_book->fiscal);
    doc.author = m_book->company;
    return doc;
}

void TfmLabourInsurance::btPrintClick()
{
    if (!m_book)
        return;
    // Failures of the print call are shown as an error; a success closes nothing and leaves the
    // dialog open.
    if (const Status st = print(document()); !st)
        m_session.ask().error(st.message());
}

void TfmLabourInsurance::btPreviewClick()
{
    if (m_book)
        preview(document());
}

void TfmLabourInsurance::btPdfClick()
{
    if (!m_book)
        return;
    // The document is built inside the writer, at the moment the chosen path is written.
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("PDF ファイル (*.pdf)"), QStringLiteral(".pdf"),
                     [this](const std::string &path) { return reports::writePdf(document(), path); });
}

void TfmLabourInsurance::btCsvClick()
{
    if (!m_book)
        return;
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("CSVファイル (*.csv)"), {}, [this](const std::string &path) {
        auto bytes = reports::labourInsuranceCsv(labourReportOf(*m_book));
        // When the CSV bytes cannot be built, their status is returned and no file is written.
        return bytes ? writeFileAtomic(path, *bytes) : bytes.status();
    });
}

void TfmLabourInsurance::btXlsxClick()
{
    if (!m_book)
        return;
    saveToChosenFile(m_session.ask(), chooseFile, QStringLiteral("Excelファイル (*.xlsx)"), {}, [this](const std::string &path) {
        // One sheet named 労働保険年度更新, written with the session's time-style option.
        return reports::writeWorkbook(path, {reports::labourInsuranceSheet(labourReportOf(*m_book), "労働保険年度更新")},
                                      m_session.opt.TimeStyle);
    });
}

} // namespace orv
