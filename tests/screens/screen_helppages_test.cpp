// The manual has a page for every window, and a page names only what its window has: every
// caption a page quotes as a control (<b class="ui">…</b>) is a caption of a button, label,
// menu command, box, list heading or choice of that window.

#include "entryfixture.h"

#include "core/tables/tableset.h"
#include "reports/draw/document.h"
#include "screens/common/tfmfolder.h"
#include "screens/entry/tfmcalc.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/entry/tfmlistinp.h"
#include "screens/entry/tfmutiwake.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmabout.h"
#include "screens/help/tfmhelp.h"
#include "screens/main/tfminppass.h"
#include "screens/main/tfmmain.h"
#include "screens/main/tfmrefdata.h"
#include "screens/main/tfmselcorp.h"
#include "screens/main/tfmseldata.h"
#include "screens/main/tfmsetpass.h"
#include "screens/main/tfmshowlog.h"
#include "screens/common/tfminpdlg.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmkenhohyo.h"
#include "screens/masters/tfmkenritu.h"
#include "screens/masters/tfmmembedit.h"
#include "screens/masters/tfmmembeditl.h"
#include "screens/masters/tfmoption.h"
#include "screens/masters/tfmprnforms.h"
#include "screens/masters/tfmprnitem.h"
#include "screens/masters/tfmselfont.h"
#include "screens/masters/tfmseqno.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfminji.h"
#include "screens/reports/tfmpreview.h"
#include "screens/reports/tfmsendmail.h"
#include "screens/reports/tfmlabourinsurance.h"
#include "screens/reports/tfmsyahotodoke.h"
#include "screens/reports/tfmtransfer.h"
#include "screens/yearend/tfmdeclaration.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screentest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace orv;

namespace {

// A report of one empty page, for the preview.
class OnePage : public ReportSource {
public:
    int pageCount() const override { return 1; }
    // Whatever page is asked for, the answer is a document holding one default-constructed, empty
    // page, which is enough for the preview window to open with a sheet to show.
    reports::Document page(int) const override
    {
        reports::Document d;
        d.pages.emplace_back();
        return d;
    }
};

// A caption as the user reads it: no accelerator ("(&S)", "&"), no "..." of a menu command,
// plain text of a rich label, blanks (half- and full-width) collapsed.
QString plain(QString s)
{
    // A '<' marks rich text: QTextDocument renders the markup and entities away, so a label like
    // "<b>合計</b>" compares as "合計". Text without '<' skips this step.
    if (s.contains(QLatin1Char('<'))) {
        QTextDocument d;
        d.setHtml(s);
        s = d.toPlainText();
    }
    // The bracketed accelerator is removed first and whole, so "保存(&S)" becomes "保存"; removing the
    // lone '&' first would leave "保存(S)", and the bracket pattern would no longer match it.
    s.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    s.remove(QLatin1Char('&'));
    // Only three ASCII dots are cut, so the menu command "印刷..." reads "印刷"; a single ellipsis
    // character stays as it is.
    if (s.endsWith(QLatin1String("...")))
        s.chop(3);
    s.replace(QChar(0x3000), QLatin1Char(' '));
    return s.simplified();
}

// Every caption a window shows or can show.
QStringList captionsOf(QWidget *w)
{
    // Captions come from every descendant that findChildren finds, not only direct children. Each
    // one goes through plain(), so it compares in the same form as the quotes of a page.
    QStringList out{plain(w->windowTitle())};
    // A button counts by its tooltip as well as its text, so a page may name a button by either.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << plain(b->text()) << plain(b->toolTip());
    for (QLabel *l : w->findChildren<QLabel *>())
        out << plain(l->text());
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        out << plain(g->title());
    // An action gives both its text and its icon text; a quote that matches either one is enough.
    for (QAction *a : w->findChildren<QAction *>())
        out << plain(a->text()) << plain(a->iconText());
    for (QMenu *m : w->findChildren<QMenu *>())
        out << plain(m->title());
    for (QTabBar *t : w->findChildren<QTabBar *>())
        for (int i = 0; i < t->count(); ++i)
            out << plain(t->tabText(i));
    for (QComboBox *c : w->findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            out << plain(c->itemText(i));
    // Item views contribute their column headings. For at most the first 200 top-level rows they
    // also give the row heading and the first column's text, which bounds the work on large
    // models; later rows and nested rows are never read.
    for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
        QAbstractItemModel *m = v->model();
        if (!m)
            continue;
        for (int c = 0; c < m->columnCount(); ++c)
            out << plain(m->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < m->rowCount() && r < 200; ++r) {
            out << plain(m->headerData(r, Qt::Vertical).toString());
            out << plain(m->index(r, 0).data().toString());
        }
    }
    // Controls without text give empty strings, which are dropped, and repeated captions are
    // merged, so the dump lists each caption once.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

// The captions a page quotes as controls.
QStringList quotedIn(const QString &html)
{
    QStringList out;
    // The capture stops at the first '<', so a quote that contains markup, such as <b
    // class="ui">a<br>b</b>, is not collected. The pattern is static and compiled once.
    static const QRegularExpression ui(QStringLiteral("<b class=\"ui\">([^<]+)</b>"));
    for (auto it = ui.globalMatch(html); it.hasNext();)
        out << plain(it.next().captured(1));
    return out;
}

// One row of the window table. The name appears in failure messages and in the dump, and make
// builds the window from the fresh company and temporary folder of its turn; factories that need
// neither ignore them.
struct Window {
    const char *name;
    std::function<std::unique_ptr<QWidget>(EntryCompany &, QTemporaryDir &)> make;
};

// Builds a T from the forwarded arguments and hands it back as a unique_ptr<QWidget>, so every
// factory in the table returns the same type whatever window it makes.
template <typename T, typename... A>
std::unique_ptr<QWidget> made(A &&...a)
{
    return std::make_unique<T>(std::forward<A>(a)...);
}

} // namespace

class ScreenHelpPagesTest : public QObject {
    Q_OBJECT
private slots:
    void everyWindowHasItsPageNamingOnlyItsControls();
};

void ScreenHelpPagesTest::everyWindowHasItsPageNamingOnlyItsControls()
{
    // These are static because the factories are lambdas without captures: a static local can
    // still be named inside them, and it outlives every window built from it.
    static bool bar = true;
    static OnePage onePage;
    // The tables of 2026 are loaded once from the build folder, for the about window.
    static const TableSet tables = TableSet::load(ORV_BIN_DIR, 2026);
    // Every window of the program but the self-closing notice, which takes no input.
    const Window windows[] = {
        {"TfmMain", [](EntryCompany &c, QTemporaryDir &) { return made<TfmMain>(c.s); }},
        {"TfmSelData", [](EntryCompany &c, QTemporaryDir &) { return made<TfmSelData>(c.s); }},
        {"TfmInpDlg", [](EntryCompany &c, QTemporaryDir &) { return made<TfmInpDlg>(c.s); }},
        {"TfmRefData", [](EntryCompany &c, QTemporaryDir &) { return made<TfmRefData>(c.s); }},
        {"TfmSelCorp", [](EntryCompany &c, QTemporaryDir &) { return made<TfmSelCorp>(c.s); }},
        {"TfmShowLog", [](EntryCompany &c, QTemporaryDir &) { return made<TfmShowLog>(c.s); }},
        {"TfmSetPass", [](EntryCompany &c, QTemporaryDir &) { return made<TfmSetPass>(c.s); }},
        {"TfmInpPass", [](EntryCompany &c, QTemporaryDir &) { return made<TfmInpPass>(c.s); }},
        {"TfmDataEdit",
         [](EntryCompany &c, QTemporaryDir &) {
             // The detail window is given the fixture's monthly employee before it is handed over,
             // so its captions are read with that employee set.
             auto d = std::make_unique<TfmDataEdit>(c.s);
             d->setSlot(EntryCompany::kMonthly);
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TfmUtiwake", [](EntryCompany &c, QTemporaryDir &) { return made<TfmUtiwake>(c.s); }},
        {"TfmListInp", [](EntryCompany &c, QTemporaryDir &) { return made<TfmListInp>(c.s); }},
        {"TfmCalc", [](EntryCompany &, QTemporaryDir &) { return made<TfmCalc>(); }},
        {"TfmCorpInfo", [](EntryCompany &c, QTemporaryDir &) { return made<TfmCorpInfo>(c.s); }},
        {"TfmKenRitu", [](EntryCompany &c, QTemporaryDir &) { return made<TfmKenRitu>(c.s); }},
        {"TfmMembEdit",
         [](EntryCompany &c, QTemporaryDir &) {
             auto d = std::make_unique<TfmMembEdit>(c.s);
             d->setSlot(EntryCompany::kMonthly);
             return std::unique_ptr<QWidget>(std::move(d));
         }},
        {"TfmKenhoHyo", [](EntryCompany &c, QTemporaryDir &) { return made<TfmKenhoHyo>(c.s); }},
        {"TfmMembEditL", [](EntryCompany &c, QTemporaryDir &) { return made<TfmMembEditL>(c.s); }},
        {"TfmSeqNo", [](EntryCompany &c, QTemporaryDir &) { return made<TfmSeqNo>(c.s); }},
        {"TfmOption", [](EntryCompany &c, QTemporaryDir &) { return made<TfmOption>(c.s); }},
        {"TfmSelFont",
         [](EntryCompany &c, QTemporaryDir &) {
             return made<TfmSelFont>(c.s, 0, QStringLiteral("IPAMincho"));
         }},
        {"TfmPrnFormK", [](EntryCompany &c, QTemporaryDir &) { return made<TfmPrnFormK>(c.s); }},
        {"TfmPrnFormS", [](EntryCompany &c, QTemporaryDir &) { return made<TfmPrnFormS>(c.s); }},
        {"TfmPrnItem", [](EntryCompany &c, QTemporaryDir &) { return made<TfmPrnItem>(c.s); }},
        {"TfmInji",
         [](EntryCompany &c, QTemporaryDir &) {
             // Opened as the monthly list, with its caption and two empty employee lists.
             return made<TfmInji>(c.s, 504, QStringLiteral("月別給与/賞与一覧"),
                                  std::vector<int>{}, std::vector<int>{});
         }},
        {"TfmPreView",
         [](EntryCompany &, QTemporaryDir &) {
             // An empty std::function is given for printing, so the preview opens without a print
             // command; bar is the static flag it reads and writes.
             return made<TfmPreView>(onePage, std::function<bool()>(), bar);
         }},
        {"TfmSendMail",
         [](EntryCompany &c, QTemporaryDir &) {
             return made<TfmSendMail>(c.s, std::vector<int>{EntryCompany::kMonthly},
                                      QStringLiteral("給与明細書"));
         }},
        {"TfmSyahoTodoke", [](EntryCompany &c, QTemporaryDir &) { return made<TfmSyahoTodoke>(c.s); }},
        {"TfmLabourInsurance", [](EntryCompany &c, QTemporaryDir &) { return made<TfmLabourInsurance>(c.s); }},
        {"TfmTransfer", [](EntryCompany &c, QTemporaryDir &) { return made<TfmTransfer>(c.s); }},
        {"TfmDeclaration",
         [](EntryCompany &, QTemporaryDir &dir) {
             // The declaration window gets a data folder and a base folder inside this turn's
             // temporary folder.
             const std::string base = dir.path().toStdString() + "/";
             return made<TfmDeclaration>(base + "Data1/", base, 2026);
         }},
        {"TfmEltaxCheck",
         [](EntryCompany &, QTemporaryDir &) {
             // A maker that answers any request with an empty output, which is enough to build the
             // check window.
             EltaxMaker none = [](const EltaxRequest &) {
                 return Result<EltaxOutput>(EltaxOutput{});
             };
             return made<TfmEltaxCheck>(2026, none,
                                        std::vector<std::pair<std::string, std::string>>{
                                            {"131016", "千代田区"}});
         }},
        {"TfmFolder",
         [](EntryCompany &, QTemporaryDir &dir) {
             return made<TfmFolder>(nullptr, QStringLiteral("バックアップ先の選択"), dir.path());
         }},
        {"TfmHelp",
         [](EntryCompany &, QTemporaryDir &) {
             return made<TfmHelp>(QStringLiteral(ORV_BIN_DIR "/help/"));
         }},
        {"TfmAbout", [](EntryCompany &, QTemporaryDir &) { return made<TfmAbout>(tables); }},
    };

    // What one window left behind once it was gone: its name, the help context HelpDesk found for
    // it, and its captions.
    struct Seen {
        QString name;
        int context = 0;
        QStringList captions;
    };
    std::vector<Seen> seen;
    // Each window gets its own company, opened at period 4, and its own temporary folder. Declared
    // in this order, they are destroyed in reverse: the window first, then the folder, then the
    // company, so no window outlives what it was built on.
    for (const Window &win : windows) {
        EntryCompany c;
        c.newPeriod(4);
        QTemporaryDir dir;
        std::unique_ptr<QWidget> w = win.make(c, dir);
        // The context and captions are taken while the window still exists; only these copies
        // survive the turn.
        seen.push_back({QString::fromLatin1(win.name), HelpDesk::contextOf(w.get()),
                        captionsOf(w.get())});
    }
    // With ORVANE_HELP_CAPTIONS=FILE the captions of every window are written there.
    if (const QString out = qEnvironmentVariable("ORVANE_HELP_CAPTIONS"); !out.isEmpty()) {
        QFile dump(out);
        QVERIFY(dump.open(QIODevice::WriteOnly));
        for (const Seen &s : seen)
            dump.write(QStringLiteral("== %1\n%2\n")
                           .arg(s.name, s.captions.join(QLatin1Char('\n')))
                           .toUtf8());
    }

    HelpDesk desk(std::string(ORV_BIN_DIR) + "/");
    QSet<QString> pages;
    QStringList strays; // quoted captions the window does not have
    for (const Seen &s : seen) {
        // A context of 0 means HelpDesk found none for the window.
        QVERIFY2(s.context != 0, qPrintable(s.name + QStringLiteral(": no help context")));
        const QString page = QString::fromStdString(desk.pageOf(s.context));
        QVERIFY2(!page.isEmpty(), qPrintable(s.name + QStringLiteral(": no page in map.txt")));
        QVERIFY2(!pages.contains(page),
                 qPrintable(s.name + QStringLiteral(": page shared: ") + page));
        pages.insert(page);
        QFile file(QString::fromStdString(desk.helpDir()) + page);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(s.name + QStringLiteral(": ") + page));
        const QStringList quoted = quotedIn(QString::fromUtf8(file.readAll()));
        // A page that quotes no control fails here, so a page cannot pass merely by quoting
        // nothing.
        QVERIFY2(!quoted.isEmpty(), qPrintable(page + QStringLiteral(" names no control")));
        for (const QString &q : quoted) {
            bool found = false;
            for (const QString &cap : s.captions)
                found = found || cap == q || (q.size() >= 2 && cap.contains(q));
            if (!found)
                strays << page + QStringLiteral(": 「") + q + QStringLiteral("」 is no caption of ") +
                              s.name;
        }
    }
    // Mismatches from every window are reported together, one per line, instead of stopping at the
    // first.
    QVERIFY2(strays.isEmpty(), qPrintable(strays.join(QLatin1Char('\n'))));

    // The contents lead to every page.
    QFile index(QString::fromStdString(desk.helpDir()) + QStringLiteral("index.html"));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    // Each page must be linked from index.html; the check looks only for href=" followed by the
    // page name.
    for (const QString &page : pages)
        QVERIFY2(contents.contains(QStringLiteral("href=\"") + page), qPrintable(page));
}

ORV_SCREEN_TEST(ScreenHelpPagesTest)
#include "screen_helppages_test.moc"
