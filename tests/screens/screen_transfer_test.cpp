// 振込データ作成 from the main window's menu: the list of the open run with who is left out and
// why, the pay date, the 全銀 file through the save dialog (byte for byte what orvane2-cli
// transfer writes), a bad date refused, and the list's preview saved as PDF. The company is made
// with orvane2-cli as a user would.

// Qt first: moc cannot parse the C++20 library headers core pulls in before a Qt header.
#include <QObject>

#include "clirun.h"
#include "screentest.h"
#include "scriptedprompter.h"
#include "screenshot.h"

#include "core/util/numtext.h"
#include "core/yearfile/yearfile.h"
#include "screens/main/tfmmain.h"
#include "screens/reports/tfmpreview.h"
#include "screens/reports/tfmtransfer.h"
#include "session/session.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace orv;

namespace {

const QByteArray kCompany = R"({"Kihon":{"Syamei":"振込商事","Nissu":21,"Jikan":168,"Sikyubi":25},
 "Syain":[{"slot":1,"Simei":"現金　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":250000,"Genkin":true},
          {"slot":2,"Simei":"振込　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":300000,"Juumin":12000},
          {"slot":3,"Simei":"振込　三子","UniqueKey":"k3","Keitai":1,"Chingin1":180000,"Juumin":8000},
          {"slot":4,"Simei":"口座　五郎","UniqueKey":"k5","Keitai":1,"Chingin1":150000}]})";

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TransferWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_base;

private slots:
    void initTestCase()
    {
        m_base = m_tmp.path() + QStringLiteral("/");
        const QStringList april = {QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--period"),
                                   QStringLiteral("4")};
        cli(m_base, QStringList{QStringLiteral("period"), QStringLiteral("import")} + april, kCompany);
        cli(m_base, QStringList{QStringLiteral("calc")} + april + QStringList{QStringLiteral("--save")});
        // May's run is paid on the 6th, a holiday after three more and a weekend.
        const QStringList may = {QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--period"),
                                 QStringLiteral("5")};
        QByteArray sixth = kCompany;
        sixth.replace("\"Sikyubi\":25", "\"Sikyubi\":6");
        cli(m_base, QStringList{QStringLiteral("period"), QStringLiteral("import")} + may, sixth);
        cli(m_base, QStringList{QStringLiteral("calc")} + may + QStringList{QStringLiteral("--save")});
        cli(m_base, {QStringLiteral("transfer"), QStringLiteral("settings"), QStringLiteral("--save")},
            R"({"Code":"1234567890","Name":"フリコミシヨウジ","Bank":"0001","Branch":"004","Type":1,"Number":"0012345"})");
        QFile csv(m_base + QStringLiteral("acc.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // UTF-8 with its mark, as the import reads it.
        csv.write(QByteArray("\xEF\xBB\xBF") +
                  QStringLiteral("UniqueKey,氏名,順位,銀行コード,支店コード,預金種目,口座番号,名義カナ,固定額\r\n"
                                 "k2,振込　二郎,1,0001,004,1,1234567,フリコミ　ジロウ,100000\r\n"
                                 "k2,振込　二郎,2,0005,001,1,7654321,フリコミ　ジロウ,\r\n"
                                 "k3,振込　三子,1,0001,004,1,0000001,フリコミ　ミツコ,\r\n")
                      .toUtf8());
        csv.close();
        cli(m_base, {QStringLiteral("accounts"), QStringLiteral("import"), csv.fileName(), QStringLiteral("--save")});
    }

    void fileAndListOfTheOpenRun()
    {
        Session s;
        ScriptedPrompter ask;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 4, 20}; };
        s.prompter = &ask;
        s.selectCompany("");
        s.loadOptions();
        s.curFile = s.dataDir + yearFileNameForYear(2026);
        QVERIFY(s.openSavedPeriod(4));
        s.periodOpen = true;

        // The main window's menu opens it.
        TfmMain main(s);
        main.setAutoStart(false);
        QAction *menu = main.action(QStringLiteral("mnTransfer"));
        QVERIFY(menu);
        main.updateButtons();
        QVERIFY(menu->isEnabled());
        bool opened = false;
        QTimer::singleShot(0, &main, [&] {
            auto *w = qobject_cast<TfmTransfer *>(QApplication::activeModalWidget());
            opened = w != nullptr;
            if (w)
                w->reject();
        });
        menu->trigger();
        QVERIFY(opened);

        TfmTransfer w(s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("振込データ作成"));
        // 二郎 in two accounts, 三子 in one: bank lines, bank totals, the total.
        QTableWidget *g = w.grid();
        QStringList names;
        for (int r = 0; r < g->rowCount(); ++r)
            names << g->item(r, 0)->text();
        QCOMPARE(names.count(QStringLiteral("振込　二郎")), 2);
        QCOMPARE(names.count(QStringLiteral("振込　三子")), 1);
        QCOMPARE(names.last(), QStringLiteral("合計"));
        QCOMPARE(w.table().rows.size(), std::size_t(3));
        QCOMPARE(g->item(g->rowCount() - 1, 6)->text(),
                 QString::fromStdString(FmtKingaku(0, static_cast<double>(w.table().total))));
        QVERIFY(w.skippedLabel()->text().contains(QStringLiteral("現金　一郎: 現金支給")));
        QVERIFY(w.skippedLabel()->text().contains(QStringLiteral("口座　五郎: 口座未登録")));
        // Paid on Saturday the 25th: the transfer is dated the Friday before, and says why.
        QCOMPARE(w.dateField()->text(), QStringLiteral("2026-04-24"));
        QCOMPARE(w.dateNoteLabel()->text(),
                 QStringLiteral("振込指定日 2026-04-24（支給日 2026-04-25 は土曜日のため前の銀行営業日）"));
        orvScreenshot(&w, QStringLiteral("transfer_window"));

        // A date that is none: said, nothing asked, nothing written.
        int asked = 0;
        w.askFilePath = [&](QWidget *, const QString &) {
            ++asked;
            return QString();
        };
        w.dateField()->setText(QStringLiteral("2026-04-31"));
        QTest::mouseClick(w.button("btWrite"), Qt::LeftButton);
        QCOMPARE(asked, 0);
        QVERIFY(ask.wasAsked("振込指定日「2026-04-31」は日付ではありません。"));

        // A day banks are closed, or one that has passed: said as it is typed, and refused.
        const struct {
            const char *typed, *said;
        } refused[] = {
            {"2026-04-25", "振込指定日 2026-04-25 は土曜日で、銀行の営業日ではありません。"},
            {"2026-04-29", "振込指定日 2026-04-29 は昭和の日で、銀行の営業日ではありません。"},
            {"2026-04-17", "振込指定日 2026-04-17 は過ぎています（今日は 2026-04-20）。"},
        };
        for (const auto &r : refused) {
            w.dateField()->setText(QString::fromUtf8(r.typed));
            QCOMPARE(w.dateNoteLabel()->text(), QString::fromUtf8(r.said));
            if (QByteArray(r.typed) == "2026-04-29")
                orvScreenshot(&w, QStringLiteral("transfer_window_holiday_typed"));
            ask.asked.clear();
            QTest::mouseClick(w.button("btWrite"), Qt::LeftButton);
            QCOMPARE(asked, 0);
            QVERIFY2(ask.wasAsked(r.said), r.typed);
        }

        // The file through the save dialog: what the command line writes for the same run.
        w.dateField()->setText(QStringLiteral("2026/4/24"));
        const QString path = m_tmp.path() + QStringLiteral("/zengin.txt");
        QString suggested;
        w.askFilePath = [&](QWidget *, const QString &proposed) {
            suggested = proposed;
            return path;
        };
        QTest::mouseClick(w.button("btWrite"), Qt::LeftButton);
        QCOMPARE(w.dateField()->text(), QStringLiteral("2026-04-24"));
        QVERIFY(suggested.endsWith(QStringLiteral("振込データ.txt")));
        QVERIFY2(w.messageLabel()->text().startsWith(QStringLiteral("振込データを作成しました（3件")),
                 qPrintable(w.messageLabel()->text()));
        const QString byCli = m_tmp.path() + QStringLiteral("/cli.txt");
        cli(m_base, {QStringLiteral("transfer"), QStringLiteral("--year"), QStringLiteral("2026"),
                     QStringLiteral("--period"), QStringLiteral("4"), QStringLiteral("--out"),
                     byCli}); // the date by default: the bank day on or before the pay date
        const QByteArray written = readAll(path);
        QCOMPARE(written.size(), 120 * 6);
        QVERIFY(written == readAll(byCli));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777u, 0600u);

        // The list's preview: no printer here, PDF保存 offered.
        w.printerInstalled = [] { return false; };
        const QString pdf = m_tmp.path() + QStringLiteral("/list.pdf");
        w.pdfOutput.askPath = [&](QWidget *, const QString &) { return pdf; };
        QString note;
        QTimer::singleShot(0, &w, [&] {
            auto *p = qobject_cast<TfmPreView *>(QApplication::activeModalWidget());
            QVERIFY(p);
            note = p->printNote();
            p->resize(1100, 1400);
            QCoreApplication::processEvents();
            orvScreenshot(p, QStringLiteral("transfer_list_preview"));
            QTest::mouseClick(p->button(QStringLiteral("sbPdf")), Qt::LeftButton);
            p->reject();
        });
        QTest::mouseClick(w.button("btPreview"), Qt::LeftButton);
        QVERIFY(note.contains(QStringLiteral("PDF保存")));
        QVERIFY(readAll(pdf).startsWith("%PDF-"));
    }

    // Paid on a holiday (6 May, after two holidays, a Sunday holiday and a Saturday): the
    // Friday before is proposed with the holiday named; the file written with it is the command
    // line's for the same run.
    void payDateOnAHoliday()
    {
        Session s;
        ScriptedPrompter ask;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 4, 20}; };
        s.prompter = &ask;
        s.selectCompany("");
        s.loadOptions();
        s.curFile = s.dataDir + yearFileNameForYear(2026);
        QVERIFY(s.openSavedPeriod(5));
        s.periodOpen = true;

        TfmTransfer w(s);
        w.show();
        QCOMPARE(w.dateField()->text(), QStringLiteral("2026-05-01"));
        QCOMPARE(w.dateNoteLabel()->text(),
                 QStringLiteral("振込指定日 2026-05-01（支給日 2026-05-06 は休日のため前の銀行営業日）"));
        orvScreenshot(&w, QStringLiteral("transfer_window_holiday"));
        const QString path = m_tmp.path() + QStringLiteral("/may.txt");
        w.askFilePath = [&](QWidget *, const QString &) { return path; };
        w.dateField()->setText(QStringLiteral("2026-05-04"));
        QTest::mouseClick(w.button("btWrite"), Qt::LeftButton);
        QVERIFY(ask.wasAsked("振込指定日 2026-05-04 はみどりの日で、銀行の営業日ではありません。"));
        QVERIFY(!QFile::exists(path));

        w.dateField()->setText(QStringLiteral("2026-05-01"));
        QTest::mouseClick(w.button("btWrite"), Qt::LeftButton);
        QVERIFY2(w.messageLabel()->text().contains(QStringLiteral("振込指定日 2026-05-01")),
                 qPrintable(w.messageLabel()->text()));
        const QString byCli = m_tmp.path() + QStringLiteral("/may-cli.txt");
        cli(m_base, {QStringLiteral("transfer"), QStringLiteral("--year"), QStringLiteral("2026"),
                     QStringLiteral("--period"), QStringLiteral("5"), QStringLiteral("--out"), byCli});
        const QByteArray written = readAll(path);
        QVERIFY(!written.isEmpty());
        QVERIFY(written == readAll(byCli));
        QCOMPARE(written.mid(54, 4), QByteArray("0501")); // the header's 振込指定日 (MMDD)
    }
};

ORV_SCREEN_TEST(TransferWindowTest)
#include "screen_transfer_test.moc"
