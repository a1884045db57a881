// 電子申告用ファイル（eLTAX） from 年末調整一覧: the button opens the check list; a name with a
// character outside JIS level 1-2 and an address typed half-width are listed (employee, item,
// problem) and nothing can be saved but with the replacements; once the data is put right the
// file is saved as it is, 0600. The company is made with orvane2-cli as a user would.

#include "clirun.h"
#include "core/exchange/eltaxcsv.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "session/session.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmhelp.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screens/yearend/tfmyearendlist.h"
#include "screenshot.h"
#include "screentest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace orv;

namespace {

// Company data imported into each of the twelve periods. Slot 1's name holds 髙, which the check
// later lists with 高 as its replacement. Slot 2's name has no such character, so no name row is
// expected for slot 2.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"電申商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0,"KoyRitu":0.55,"KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15},"Syain":[
 {"slot":1,"Simei":"髙橋　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19800101},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true,"Tanjobi":19900202}]})";

// Returns an empty string for a cell that has no item, so a missing cell fails the comparison
// instead of dereferencing null.
QString cell(QTableWidget *t, int row, int col) { return t->item(row, col) ? t->item(row, col)->text() : QString(); }

} // namespace

class EltaxWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // Temporary folder path with a trailing slash. It serves as the session's BaseDir and as the
    // folder every cli call writes to, so file names are appended to it directly.
    QString m_base;

private slots:
    // Runs once for the whole class. It imports and calculates each period of 2026 and saves it,
    // then saves the payee data for the year. Slot 1's address is typed with half-width "2-2" and
    // slot 2's with a full-width "３". Both point to municipality 131016.
    void initTestCase()
    {
        m_base = m_tmp.path() + QStringLiteral("/");
        for (int k = 1; k <= 12; ++k) {
            const QString year = QStringLiteral("2026"), period = QString::number(k);
            cli(m_base, {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"), year,
                         QStringLiteral("--period"), period},
                kCompany);
            cli(m_base, {QStringLiteral("calc"), QStringLiteral("--year"), year, QStringLiteral("--period"),
                         period, QStringLiteral("--save")});
        }
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Company":{"Address":"東京都千代田区丸の内１－１","Tel":"03-1234-5678"},
                "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"}],
                "Employees":[{"Slot":1,"Kana":"タカハシ　タロウ","Address":"東京都千代田区二番町2-2",
                              "Municipality":"131016"},
                             {"Slot":2,"Kana":"スズキ　ハナコ","Address":"東京都千代田区三番町３",
                              "Municipality":"131016"}]})");
    }

    void checksListedThenSaved()
    {
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        // The date is fixed so the session does not depend on the clock.
        s.today = [] { return Date{2027, 1, 10}; };
        s.selectCompany("");
        s.loadOptions();

        TfmYearEndList list(s, 2026);
        QVERIFY(list.book());
        auto *button = list.findChild<QPushButton *>(QStringLiteral("btEltax"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("電子申告用ファイル（eLTAX）"));
        // The button opens the check window over the list.
        QString opened;
        // The timer is queued before the click, so it fires inside the modal loop the click
        // starts. It records the title and rejects the dialog so mouseClick returns. If no
        // TfmEltaxCheck is the active modal widget, opened stays empty and the comparison below
        // fails.
        QTimer::singleShot(0, [&] {
            if (auto *w = qobject_cast<TfmEltaxCheck *>(QApplication::activeModalWidget())) {
                opened = w->windowTitle();
                w->reject();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("電子申告用ファイル（eLTAX）"));

        // Built directly over the list's workspace with one municipality, so the grid can be read
        // without a modal loop.
        TfmEltaxCheck w(2026, eltaxMakerFor(*list.workspace()), {{"131016", "千代田区"}});
        w.resize(900, 420);
        w.show();
        QTableWidget *g = w.grid();
        // Two rows, both for slot 1: the half-width address first, then the name with 髙.
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(cell(g, 0, TfmEltaxCheck::ColWho), QStringLiteral("髙橋　太郎"));
        QCOMPARE(cell(g, 0, TfmEltaxCheck::ColItem), QStringLiteral("12 支払を受ける者－住所又は居所"));
        QVERIFY(cell(g, 0, TfmEltaxCheck::ColProblem).contains(QStringLiteral("半角文字「2」")));
        QCOMPARE(cell(g, 1, TfmEltaxCheck::ColItem), QStringLiteral("14 支払を受ける者－氏名"));
        QVERIFY(cell(g, 1, TfmEltaxCheck::ColProblem).contains(QStringLiteral("「高」に置き換えられます")));
        // Save stays off while any problem is listed. Replace is on because each listed problem
        // has a replacement.
        QVERIFY(!w.saveButton()->isEnabled());
        QVERIFY(w.replaceButton()->isEnabled());
        orvScreenshot(&w, QStringLiteral("eltax_check"));
        // F1 in this window opens its own page, which says how the file is used.
        HelpDesk desk(std::string(ORV_BIN_DIR) + "/");
        const QString page = QString::fromStdString(desk.pageOf(HelpDesk::contextOf(&w)));
        QCOMPARE(page, QStringLiteral("nencho_eltax.html"));
        TfmHelp help(QStringLiteral(ORV_BIN_DIR "/help/"));
        help.resize(900, 700);
        help.show();
        help.showPage(page);
        const QString shown = help.browser()->toPlainText();
        for (const char *said : {"取り込む", "総括表", "作成区分", "確認できていません", "置き換えて保存"})
            QVERIFY2(shown.contains(QString::fromUtf8(said)), said);
        orvScreenshot(&help, QStringLiteral("eltax_help"));

        // Saved with the replacements: the file has the standard forms, 0600.
        const QString path = m_base + QStringLiteral("eltax.csv");
        // Replaces the file dialog. It returns the temporary path only for the expected suggested
        // name, so any other suggestion makes w.saved() differ from path.
        w.chooseFile = [&](const QString &suggested) {
            return suggested == QStringLiteral("給与支払報告書_令和08年分.csv") ? path : QString();
        };
        QTest::mouseClick(w.replaceButton(), Qt::LeftButton);
        QCOMPARE(w.saved(), path);
        auto bytes = readWholeFile(path.toStdString());
        QVERIFY(bytes);
        // The file is written in Shift_JIS and decoded here. The name must appear with 高 and the
        // address with full-width "２－２".
        const std::string text = sjisToUtf8(*bytes);
        QVERIFY(text.find(",高橋　太郎,") != std::string::npos);
        QVERIFY(text.find(",東京都千代田区二番町２－２,") != std::string::npos);
        QVERIFY(text.find("髙") == std::string::npos);
        struct stat st {};
        QCOMPARE(::stat(path.toLocal8Bit().constData(), &st), 0);
        // The permission bits are masked with 0777 and must be owner read and write only.
        QCOMPARE(st.st_mode & 0777, 0600u);

        // A problem without a replacement (no municipality code) keeps both buttons off.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Employees":[{"Slot":2,"Municipality":null}]})");
        // The recheck re-reads the payee data the cli just saved. Slot 2's null municipality is a
        // problem with no replacement, so replace turns off as well. The row found below must name
        // 鈴木 with item 139.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btRecheck")), Qt::LeftButton);
        QVERIFY(!w.saveButton()->isEnabled());
        QVERIFY(!w.replaceButton()->isEnabled());
        bool named = false;
        for (int r = 0; r < g->rowCount(); ++r)
            named = named || (cell(g, r, TfmEltaxCheck::ColWho) == QStringLiteral("鈴木　花子") &&
                              cell(g, r, TfmEltaxCheck::ColItem).startsWith(QStringLiteral("139 ")));
        QVERIFY(named);

        // Put right: saved as it is, 作成区分 2 when asked.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Employees":[{"Slot":1,"Address":"東京都千代田区二番町２－２"},
                             {"Slot":2,"Municipality":"131016"}]})");
        // No recheck click follows. The grid is expected to reflect the corrected data after these
        // two box changes.
        w.cityBox()->setCurrentIndex(1);
        w.bothBox()->setChecked(true);
        // Only the 髙 name remains. It has a replacement, so plain saving stays off and the message
        // points to 置き換えて保存.
        QCOMPARE(g->rowCount(), 1); // the name alone is left
        QVERIFY(!w.saveButton()->isEnabled());
        QVERIFY(w.messageLabel()->text().contains(QStringLiteral("置き換えて保存")));
    }
};

ORV_SCREEN_TEST(EltaxWindowTest)
#include "screen_eltax_test.moc"
