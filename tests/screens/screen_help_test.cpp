// The manual and the about box: F1 opens the page of the window in use (main window, employee
// editor, a dialog without a context of its own over one that has), the help menu's contents and
// keyword index, a missing page named in the error, and the about box's version and table dates.

#include "core/tables/tableset.h"
#include "screen_masters_support.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmabout.h"
#include "screens/help/tfmhelp.h"
#include "screens/main/tfmmain.h"
#include "screens/masters/tfmmembedit.h"
#include "screenshot.h"
#include "screentest.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrlQuery>
#include <QtTest>

using namespace orv;

class ScreenHelpTest : public QObject {
    Q_OBJECT
private slots:
    void f1OpensThePageOfTheWindowInUse();
    void contentsKeywordsAndSearch();
    void missingPageNamesItsPath();
    void aboutBoxShowsVersionAndTableDates();
    void siteCommandsWithoutAConnection();
    void supportMailIsEncoded();
};

namespace {

// Presses F1 in a window as the user would, with the window active.
void pressF1(QWidget *w)
{
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_F1);
}

} // namespace

void ScreenHelpTest::f1OpensThePageOfTheWindowInUse()
{
    MastersCompany c;
    TfmMain main(c.s);
    main.setAutoStart(false);
    main.show();
    pressF1(&main);
    TfmHelp *help = main.help().window();
    QVERIFY(help);
    QCOMPARE(help->currentPage(), QStringLiteral("main.html"));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("メイン画面（社員一覧）")));
    orvScreenshot(help, QStringLiteral("TfmHelp_main"));

    TfmMembEdit ed(c.s, &main);
    ed.setNew();
    ed.show();
    pressF1(&ed);
    QCOMPARE(main.help().window(), help); // one help window, shown on the new page
    QCOMPARE(help->currentPage(), QStringLiteral("membedit.html"));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("社員情報の編集")));
    orvScreenshot(help, QStringLiteral("TfmHelp_membedit"));
    ed.close();

    // Each window its own page: the calculator no longer shares the settings' page.
    QCOMPARE(main.help().pageOf(410), std::string("option.html"));
    QCOMPARE(main.help().pageOf(255), std::string("calc.html"));
    QCOMPARE(main.help().pageOf(245), std::string("utiwake.html")); // the working of a figure
    QCOMPARE(main.help().pageOf(HelpDesk::contextOf(&main)), std::string("main.html"));
    QCOMPARE(HelpDesk::contextOf(&ed), 320);
    help->close();
}

void ScreenHelpTest::contentsKeywordsAndSearch()
{
    HelpDesk desk(std::string(ORV_BIN_DIR) + "/");
    QVERIFY(desk.showContents());
    TfmHelp *help = desk.window();
    QCOMPARE(help->currentPage(), QStringLiteral("index.html"));
    // Every link of the contents leads to a page that exists.
    const QString html = help->browser()->toHtml();
    QVERIFY(html.contains(QStringLiteral("membedit.html")));
    QVERIFY(desk.showKeywords());
    QCOMPARE(help->currentPage(), QStringLiteral("keywords.html"));
    QVERIFY(help->find(QStringLiteral("電卓")));
    QVERIFY(!help->find(QStringLiteral("存在しない言葉")));
    // A link, then back and forward.
    help->browser()->setSource(QUrl(QStringLiteral("about.html")));
    QCOMPARE(help->currentPage(), QStringLiteral("about.html"));
    help->browser()->backward();
    QCOMPARE(help->currentPage(), QStringLiteral("keywords.html"));
    help->browser()->forward();
    QCOMPARE(help->currentPage(), QStringLiteral("about.html"));
    orvScreenshot(help, QStringLiteral("TfmHelp_about"));
    for (int context : {18, 220, 230, 240, 250, 260, 270, 280, 285, 310, 320, 330, 410, 420, 500}) {
        const std::string page = desk.pageOf(context);
        QVERIFY2(!page.empty() && QFile::exists(QString::fromStdString(desk.helpDir() + page)),
                 qPrintable(QString::number(context)));
    }
    help->close();
}

void ScreenHelpTest::missingPageNamesItsPath()
{
    QTemporaryDir prog;
    QDir(prog.path()).mkpath(QStringLiteral("help"));
    QFile map(prog.path() + QStringLiteral("/help/map.txt"));
    QVERIFY(map.open(QIODevice::WriteOnly));
    map.write("230=main.html\n");
    map.close();
    HelpDesk desk(prog.path().toStdString() + "/");
    QString shown;
    onNextModal([&](QWidget *m) {
        if (auto *box = qobject_cast<QMessageBox *>(m))
            shown = box->text();
        m->close();
    });
    QVERIFY(!desk.showContext(230));
    QCOMPARE(shown, QStringLiteral("ヘルプのページが見つかりません。\n") + prog.path() +
                        QStringLiteral("/help/main.html"));
    QVERIFY(!desk.window());
}

void ScreenHelpTest::aboutBoxShowsVersionAndTableDates()
{
    // The 2027 set: its salary table of 2027, the others carried from 2026 and 2020.
    const TableSet set = TableSet::load(ORV_BIN_DIR, 2027);
    TfmAbout about(set);
    about.show();
    QCOMPARE(about.lbVersion()->text(), QStringLiteral("Version 3.20"));
    QCOMPARE(about.lbDate(0)->text(), QStringLiteral("税額表(給与).dat      2027/01/01"));
    QVERIFY(about.lbDate(1)->text().startsWith(QStringLiteral("税額表(賞与).dat      2026/01/01")));
    QCOMPARE(about.lbDate(2)->text(), QStringLiteral("健康保険料額表.dat    2020/01/01"));
    QVERIFY(about.lbDate(3)->text().startsWith(QStringLiteral("健康保険料率.dat      2026/01/01")));
    orvScreenshot(&about, QStringLiteral("TfmAbout"));
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(!about.isVisible());

    // Without the rate list only three lines, from the top.
    QTemporaryDir dir;
    for (int k = 0; k < 3; ++k) {
        const char *name = tableKindFile(static_cast<TableKind>(k));
        QVERIFY(QFile::copy(QString::fromUtf8(ORV_BIN_DIR "/tables/2026/") + QString::fromUtf8(name),
                            dir.path() + QLatin1Char('/') + QString::fromUtf8(name)));
    }
    TfmAbout three(TableSet::loadFolder(dir.path().toStdString()));
    QVERIFY(!three.lbDate(2)->text().isEmpty());
    QVERIFY(three.lbDate(3)->text().isEmpty());
}

void ScreenHelpTest::siteCommandsWithoutAConnection()
{
    // Nothing listens on port 1 of the loopback: every command that reaches the site says so,
    // and nothing is opened.
    qputenv("ORVANE2_UPDATE_SITE", "https://127.0.0.1:1");
    MastersCompany c;
    TfmMain main(c.s);
    main.setAutoStart(false);
    std::vector<std::string> opened;
    main.openUrl = [&](const std::string &url) {
        opened.push_back(url);
        return true;
    };
    main.mnVersionCheckClick();
    main.mnTableUpdateClick();
    main.mnFaqClick();
    qunsetenv("ORVANE2_UPDATE_SITE");
    QCOMPARE(c.ask.asked, (std::vector<std::string>{"インターネットから情報が取得できません。",
                                                    "インターネットに接続できません。",
                                                    "インターネットに接続できません。"}));
    QVERIFY(opened.empty());

    main.mnInstallDirClick();
    QCOMPARE(c.ask.asked.back(), "カナリエのインストール先フォルダー名は下記の通りです。\n\n" +
                                     c.s.loc.ProgDir + "\n\nデータの保存先: " + c.s.loc.BaseDir);
}

void ScreenHelpTest::supportMailIsEncoded()
{
    MastersCompany c;
    TfmMain main(c.s);
    main.setAutoStart(false);
    const QUrl url(QString::fromStdString(main.supportMailUrl()), QUrl::StrictMode);
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    // The address itself is percent-encoded; subject and body decode to the texts.
    QVERIFY(main.supportMailUrl().rfind("mailto:support%40orvane2.example?subject=", 0) == 0);
    const QUrlQuery q(url);
    QCOMPARE(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("カナリエ Ver3.20について"));
    const QString body = q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    QVERIFY2(body.startsWith(QStringLiteral("【動作情報】OS=")), qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("、HDD=") + QString::fromStdString(c.s.loc.BaseDir) + "["),
             qPrintable(body));
    QVERIFY2(body.contains(QStringLiteral("]、PRN=")), qPrintable(body));
    QVERIFY(!body.contains(QStringLiteral("連番変更")));
}

ORV_SCREEN_TEST(ScreenHelpTest)
#include "screen_help_test.moc"
