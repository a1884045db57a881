/*
 * Shows one year's year-end adjustment list and makes its papers. reload() opens the year's
 * YearEndWorkspace, keeps it in m_ws with its book in m_book, and fills the grid and the totals
 * and message labels. Every paper and action checks m_book first; it stays null when opening
 * failed. The list, the 源泉徴収簿 and paper() build documents from the book and from the workspace's
 * slips, totals and payer, honour the grid's selected rows, and pass them to the replaceable
 * preview callback. The settlement, slip-mail and eLTAX check dialogs open from here, and an
 * accepted settlement reloads everything.
 */
#include "screens/yearend/tfmyearendlist.h"

#include "core/report/runlabel.h"
#include "core/util/numtext.h"
#include "core/yearend/rules.h"
#include "reports/layout/taxslip.h"
#include "reports/qt/taxslipmail.h"
#include "reports/layout/yearend.h"
#include "reports/model/municipal.h"
#include "reports/model/payslip.h"
#include "reports/model/yearend.h"
#include "reports/qt/output.h"
#include "session/session.h"
#include "session/yearend/workspace.h"
#include "core/util/sjis.h"
#include "screens/reports/listoutput.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmpreview.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screens/yearend/tfmtaxslipmail.h"
#include "screens/yearend/tfmyearendsettle.h"
#include "core/yearend/slipnotes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace orv {
namespace {

// A finished document as the preview reads it, page by page.
class DocumentSource : public ReportSource {
public:
    // Holds a copy of the whole document. page(p) is 1-based and returns a one-page document with
    // the same paper size, or no pages when p is out of range.
    explicit DocumentSource(reports::Document doc) : m_doc(std::move(doc)) {}
    // Reports at least one page, so the preview has a page to show even for a document without
    // pages.
    int pageCount() const override { return std::max<int>(1, static_cast<int>(m_doc.pages.size())); }
    reports::Document page(int p) const override
    {
        reports::Document one;
        one.paperWidthMm = m_doc.paperWidthMm;
        one.paperHeightMm = m_doc.paperHeightMm;
        if (p >= 1 && p <= static_cast<int>(m_doc.pages.size()))
            one.pages.push_back(m_doc.pages[static_cast<std::size_t>(p - 1)]);
        return one;
    }
    reports::Document all() const override { return m_doc; }

private:
    reports::Document m_doc;
};

// Makes a grid cell for a whole number formatted by FmtKingaku and right-aligned; reload() also
// uses it for the employee number.
QTableWidgetItem *amountItem(std::int64_t v)
{
    auto *i = new QTableWidgetItem(QString::fromStdString(FmtKingaku(0, static_cast<double>(v))));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

} // namespace

TfmYearEndList::TfmYearEndList(Session &session, int year, QWidget *parent)
    : QDialog(parent), m_session(session), m_year(year)
{
    setObjectName(QStringLiteral("fmYearEndList"));
    setWindowTitle(QStringLiteral("年末調整一覧（%1）").arg(QString::fromStdString(reports::yearTitle(year))));
    auto *outer = new QVBoxLayout(this);
    // The nine columns match the header labels and the setItem indexes 0 to 8 in reload().
    m_grid = new QTableWidget(0, 9, this);
    m_grid->setObjectName(QStringLiteral("grList"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("番号"), QStringLiteral("氏名"),
                                       QStringLiteral("給与等の総額"), QStringLiteral("徴収税額"),
                                       QStringLiteral("年調年税額"), QStringLiteral("過不足額"),
                                       QStringLiteral("精算"), QStringLiteral("状態"),
                                       QStringLiteral("備考")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several employees are chosen with Ctrl and Shift; the papers hold the chosen ones.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_grid, 1);
    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("lbTotals"));
    m_totals->setWordWrap(true);
    outer->addWidget(m_totals);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("lbMessage"));
    m_message->setWordWrap(true);
    outer->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    auto *settle = new QPushButton(QStringLiteral("過不足の精算(&A)"), this);
    settle->setObjectName(QStringLiteral("btSettle"));
    buttons->addWidget(settle);
    auto *list = new QPushButton(QStringLiteral("年末調整一覧のプレビュー(&L)"), this);
    list->setObjectName(QStringLiteral("btPreviewList"));
    auto *book = new QPushButton(QStringLiteral("源泉徴収簿のプレビュー(&B)"), this);
    book->setObjectName(QStringLiteral("btPreviewBook"));
    auto *slips = new QPushButton(QStringLiteral("源泉徴収票(&S)"), this);
    slips->setObjectName(QStringLiteral("btPreviewTaxSlip"));
    slips->setToolTip(QStringLiteral("選択した社員（選択がなければ全員）の給与所得の源泉徴収票（受給者交付用）"));
    auto *municipal = new QPushButton(QStringLiteral("給与支払報告書(&M)"), this);
    municipal->setObjectName(QStringLiteral("btPreviewMunicipal"));
    municipal->setToolTip(QStringLiteral("市区町村ごとの個人別明細書と総括表"));
    auto *totals = new QPushButton(QStringLiteral("合計表(&T)"), this);
    totals->setObjectName(QStringLiteral("btPreviewTaxTotals"));
    totals->setToolTip(QStringLiteral("給与所得の源泉徴収票合計表の記入額"));
    auto *mail = new QPushButton(QStringLiteral("源泉徴収票のメール送信"), this);
    mail->setObjectName(QStringLiteral("btMailTaxSlip"));
    mail->setToolTip(QStringLiteral("電子交付に同意した社員に源泉徴収票（受給者交付用）をPDFでメール送信"));
    auto *eltax = new QPushButton(QStringLiteral("電子申告用ファイル（eLTAX）"), this);
    eltax->setObjectName(QStringLiteral("btEltax"));
    eltax->setToolTip(QStringLiteral("給与支払報告書をeLTAXに取り込むファイル（統一CSV）を、確認してから保存"));
    auto *close = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    close->setObjectName(QStringLiteral("btClose"));
    buttons->addWidget(list);
    buttons->addWidget(book);
    buttons->addWidget(slips);
    buttons->addWidget(municipal);
    buttons->addWidget(totals);
    buttons->addWidget(mail);
    buttons->addWidget(eltax);
    buttons->addStretch(1);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(settle, &QPushButton::clicked, this, &TfmYearEndList::btSettleClick);
    connect(list, &QPushButton::clicked, this, &TfmYearEndList::mnPreviewListClick);
    connect(book, &QPushButton::clicked, this, &TfmYearEndList::mnPreviewBookClick);
    connect(slips, &QPushButton::clicked, this, &TfmYearEndList::mnPreviewTaxSlipClick);
    connect(municipal, &QPushButton::clicked, this, &TfmYearEndList::mnPreviewMunicipalClick);
    connect(totals, &QPushButton::clicked, this, &TfmYearEndList::mnPreviewTaxTotalsClick);
    connect(mail, &QPushButton::clicked, this, &TfmYearEndList::mnMailTaxSlipClick);
    connect(eltax, &QPushButton::clicked, this, &TfmYearEndList::btEltaxClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 560);

    // Both are members so they can be replaced. By default printing is offered only when some
    // printer is installed, and the preview opens TfmPreView.
    printerInstalled = [] { return !reports::installedPrinters().empty(); };
    preview = [this](const reports::Document &doc, const QString &title) { showPreview(doc, title); };
    reload();
}

void TfmYearEndList::showPreview(const reports::Document &shown, const QString &title)
{
    // Copies the document so its title and author can be set for printing and the PDF without
    // changing the caller's document.
    reports::Document doc = shown;
    const QString name = QString::fromStdString(reports::yearTitle(m_year)) + QLatin1Char(' ') + title;
    doc.title = name.toStdString();
    // The author is the trimmed company name when a company image is open, and empty otherwise.
    doc.author = m_session.img ? trim(reports::validText(m_session.img->Kihon.Syamei.view())) : std::string();
    DocumentSource src(doc);
    std::function<bool()> print;
    // Without a printer the print callback stays empty, and the preview shows the no-printer note
    // instead.
    if (printerInstalled && printerInstalled())
        print = [this, doc] { return printOnPrinter(doc); };
    TfmPreView dlg(src, print, m_session.previewBar, this);
    dlg.setWindowTitle(title);
    // The saver captures the dialog by reference, so it is valid only while exec() runs below.
    dlg.setPdfSaver([this, &dlg, doc, name] {
        savePdf(&dlg, pdfOutput, doc, suggestedPdfPath(name), m_session.ask());
    });
    if (!print)
        dlg.setPrintNote(QString::fromUtf8(kNoPrinterNote));
    dlg.exec();
}

bool TfmYearEndList::printOnPrinter(const reports::Document &doc)
{
    // Both an empty optional and an error status give false; only an error status is reported to
    // the user.
    const std::optional<Status> st = printThroughDialog(this, doc);
    if (st && !*st)
        m_session.ask().error(st->message());
    return st && st->isOk();
}

TfmYearEndList::~TfmYearEndList() = default;

// Clears the book and the workspace before reopening, so a failed open leaves m_book null and
// every paper and action refuses.
void TfmYearEndList::reload()
{
    m_book = nullptr;
    m_ws.reset();
    m_grid->setRowCount(0);
    m_message->clear();
    auto ws = YearEndWorkspace::open(CompanyPlace::of(m_session), m_year);
    // A failed open is carried into the book's status, so a single check covers both failures and
    // shows the message.
    auto book = ws ? (*ws)->book() : Result<const yearend::YearEndBook *>(ws.status());
    if (!book) {
        m_message->setText(QString::fromStdString(book.message()));
        return;
    }
    m_ws = std::move(*ws);
    m_book = *book;
    const reports::YearEndList l = reports::buildYearEndList(*m_book);
    for (const reports::YearEndListRow &r : l.rows) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, amountItem(r.slot));
        m_grid->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(r.name)));
        m_grid->setItem(row, 2, amountItem(r.pay));
        m_grid->setItem(row, 3, amountItem(r.taxWithheld));
        // The annual tax and difference cells stay blank for employees who are not eligible for
        // the adjustment.
        m_grid->setItem(row, 4, r.eligible ? amountItem(r.annualTax) : new QTableWidgetItem);
        m_grid->setItem(row, 5, r.eligible ? amountItem(r.difference) : new QTableWidgetItem);
        m_grid->setItem(row, 6, new QTableWidgetItem(QString::fromStdString(r.settledIn)));
        m_grid->setItem(row, 7, new QTableWidgetItem(r.stale ? QStringLiteral("再精算が必要") : QString()));
        m_grid->setItem(row, 8, new QTableWidgetItem(QString::fromStdString(r.note)));
    }
    m_grid->resizeColumnsToContents();
    QString months;
    // One line per settlement month. When the withheld tax does not cover the refunds, the negated
    // remaining() is shown as the amount still to be refunded in later months.
    for (const reports::SettlementMonth &m : l.months)
        months += QStringLiteral("\n%1年%2月: 徴収税額 %3円、還付 %4円%5")
                      .arg(m.year)
                      .arg(m.month)
                      .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(m.withheld))))
                      .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(m.refunds))))
                      .arg(m.covered() ? QString()
                                       : QStringLiteral("（%1円は翌月以降に還付）")
                                             .arg(QString::fromStdString(FmtKingaku(
                                                 0, static_cast<double>(-m.remaining())))));
    m_totals->setText(QStringLiteral("合計 %1人: 給与等 %2円、徴収税額 %3円、年調年税額 %4円、還付 %5円、徴収 %6円")
                          .arg(l.totals.employees)
                          .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(l.totals.pay))))
                          .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(l.totals.taxWithheld))))
                          .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(l.totals.annualTax))))
                          .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(l.totals.refunds))))
                          .arg(QString::fromStdString(FmtKingaku(0, static_cast<double>(l.totals.shortfalls)))) +
                      months);
    // The stale-settlement message replaces the message line; the e-filing notice that follows is
    // appended after it on a new line.
    if (l.totals.stale)
        m_message->setText(QStringLiteral("精算の後に支払または申告内容が変わった社員がいます（%1人）。再度精算してください。")
                               .arg(l.totals.stale));
    // With as many slips as the e-filing duty counts, the list says so and names the file.
    if (auto slips = m_ws->slips())
        if (auto t = m_ws->totals(*slips))
            if (const std::string notice = yearend::eFilingNotice(*t, m_ws->rules()); !notice.empty())
                m_message->setText(m_message->text() + (m_message->text().isEmpty() ? "" : "\n") +
                                   QString::fromStdString(notice));
}

// Returns the selected rows as grid indexes; bookDocument() and paper() use these indexes directly
// on the book's employees and on the slips.
std::set<int> TfmYearEndList::chosenRows() const
{
    std::set<int> rows;
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        rows.insert(i.row());
    return rows;
}

reports::Document TfmYearEndList::listDocument() const
{
    if (!m_book)
        return {};
    // The list heading carries the year in brackets, the company name when one is open, and
    // today's print date.
    const reports::ListHeading h{"[" + reports::yearTitle(m_year) + "]",
                                 m_session.img ? reports::validText(m_session.img->Kihon.Syamei.view())
                                               : std::string(),
                                 printDateText(m_session.today())};
    return reports::yearEndListDocument(m_session.opt, h, reports::buildYearEndList(*m_book));
}

reports::Document TfmYearEndList::bookDocument() const
{
    if (!m_book)
        return {};
    const reports::ListHeading h{"", m_session.img ? reports::validText(m_session.img->Kihon.Syamei.view())
                                                   : std::string(),
                                 printDateText(m_session.today())};
    // With no row selected, every employee gets a book.
    const std::set<int> rows = chosenRows();
    std::vector<reports::WithholdingBook> books;
    for (std::size_t i = 0; i < m_book->employees.size(); ++i)
        if (rows.empty() || rows.count(static_cast<int>(i)))
            books.push_back(reports::buildWithholdingBook(*m_book, m_book->employees[i]));
    return reports::withholdingBookDocument(m_session.opt, h, books);
}

void TfmYearEndList::mnPreviewListClick()
{
    if (m_book)
        preview(listDocument(), QStringLiteral("年末調整一覧"));
}

void TfmYearEndList::btSettleClick()
{
    // Only an accepted settlement sets m_settled and reloads; a cancelled one leaves the list as
    // it is.
    TfmYearEndSettle dlg(m_session, m_year, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_settled = true;
    reload();
}

void TfmYearEndList::mnPreviewBookClick()
{
    if (m_book)
        preview(bookDocument(), QStringLiteral("源泉徴収簿"));
}

// Shared by the three papers. `say` stores a failure in *problem and returns an empty document,
// which previewPaper() treats as nothing to show. On success, *problem receives the notes instead:
// the payer's number warning, the totals' warnings and the e-filing notice, one per line.
reports::Document TfmYearEndList::paper(Paper which, QString *problem) const
{
    auto say = [&](const std::string &text) {
        if (problem)
            *problem = QString::fromStdString(text);
        return reports::Document{};
    };
    if (!m_book)
        return say("年末調整の計算ができないため作成できません。");
    auto slips = m_ws->slips();
    if (!slips)
        return say(slips.message());
    auto totals = m_ws->totals(*slips);
    if (!totals)
        return say(totals.message());
    // The payer as the mailed slips, the files and orvane2-cli give it: the year's latest run.
    auto found = m_ws->payer();
    if (!found)
        return say(found.message());
    const reports::SlipPayer &payer = *found;
    const std::string efile = yearend::eFilingNotice(*totals, m_ws->rules());
    std::string notes = payer.houNoWarning;
    for (const std::string &w : totals->warnings)
        notes += (notes.empty() ? "" : "\n") + w;
    if (!efile.empty())
        notes += (notes.empty() ? "" : "\n") + efile;
    if (problem)
        *problem = QString::fromStdString(notes);

    switch (which) {
    case Paper::Slips: {
        // Uses the same selection rule as the books: when nothing is selected, every slip is
        // printed.
        const std::set<int> rows = chosenRows();
        std::vector<yearend::Slip> chosen;
        for (std::size_t i = 0; i < slips->size(); ++i)
            if (rows.empty() || rows.count(static_cast<int>(i)))
                chosen.push_back((*slips)[i]);
        return reports::taxSlipDocument(m_session.opt, m_year, chosen, payer,
                                        reports::SlipCopy::Employee);
    }
    case Paper::Municipal: {
        // The municipal papers are refused, with its message, when checkMyNumbersAgree() fails for
        // the slips.
        if (Status agree = yearend::checkMyNumbersAgree(*slips); !agree)
            return say(agree.message());
        // With employees chosen, the statements of those (each city's 総括表 keeps its totals).
        const reports::MunicipalPapers papers =
            reports::groupMunicipal(*slips, *totals, chosenRows(), {}, efile);
        return reports::municipalDocument(m_session.opt, m_year, papers.byCity, papers.sheets, payer);
    }
    case Paper::Totals: {
        return reports::taxTotalsDocument(m_session.opt, m_year, reports::totalsSheet(*totals, efile),
                                          payer);
    }
    }
    // Reached only for a Paper value outside the three cases.
    return {};
}

// Public wrappers, so callers and tests can get each paper without opening the preview.
reports::Document TfmYearEndList::taxSlipDocument(QString *problem) const { return paper(Paper::Slips, problem); }
reports::Document TfmYearEndList::municipalDocument(QString *problem) const { return paper(Paper::Municipal, problem); }
reports::Document TfmYearEndList::taxTotalsDocument(QString *problem) const { return paper(Paper::Totals, problem); }

// The notes always replace the message line. An empty document with no notes shows 印刷対象者がいません,
// while an empty one with notes keeps them as the explanation.
void TfmYearEndList::previewPaper(Paper which, const QString &title)
{
    QString notes;
    const reports::Document doc = paper(which, &notes);
    m_message->setText(notes);
    if (doc.pages.empty()) {
        if (notes.isEmpty())
            m_message->setText(QStringLiteral("印刷対象者がいません。"));
        return;
    }
    preview(doc, title);
}

void TfmYearEndList::mnPreviewTaxSlipClick()
{
    previewPaper(Paper::Slips, QStringLiteral("給与所得の源泉徴収票"));
}

void TfmYearEndList::mnPreviewMunicipalClick()
{
    previewPaper(Paper::Municipal, QStringLiteral("給与支払報告書"));
}

void TfmYearEndList::mnPreviewTaxTotalsClick()
{
    previewPaper(Paper::Totals, QStringLiteral("給与所得の源泉徴収票合計表"));
}

// The mail dialog reads the same workspace, so it works on the slips this list shows; mailOutput
// decides how the mails go out.
void TfmYearEndList::mnMailTaxSlipClick()
{
    if (!m_book) {
        m_message->setText(QStringLiteral("年末調整の計算ができないため作成できません。"));
        return;
    }
    TfmTaxSlipMail dlg(m_session, *m_ws, this, mailOutput);
    dlg.exec();
}

// The cities and the file maker both come from the open workspace; a non-null m_book means
// reload() has set m_ws.
void TfmYearEndList::btEltaxClick()
{
    if (!m_book)
        return;
    std::vector<std::pair<std::string, std::string>> cities;
    if (m_ws)
        cities = eltaxCities(*m_ws);
    TfmEltaxCheck dlg(m_year, eltaxMakerFor(*m_ws), cities, this);
    dlg.exec();
}

} // namespace orv
