// 「住民税の更新」: the employees of the saved runs with the amounts in force and the new ones;
// a 年税額 typed is split, letters are not taken; a notice CSV with one bad row names the line
// and takes nothing; 保存 stores what the command line reads; closing with unsaved changes asks
// (stay, then discard); the printed list carries the amounts, and its preview prints and saves
// through the window; F1 opens its page; the menu command opens it.

#include "core/util/fileio.h"
#include "platform/singleinstance.h"
#include "reports/draw/document.h"
#include "screen_masters_support.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmhelp.h"
#include "screens/main/tfmmain.h"
#include "screens/reports/tfmpreview.h"
#include "screens/reports/tfmresidenttax.h"
#include "settings/companydb/leavestore.h"
#include "screentest.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using namespace orv;

namespace {

// Types into a cell of the table as the user does: the cell's editor, the keys, Enter.
void typeCell(QTableWidget *grid, int row, int column, const QString &keys)
{
    grid->setFocus();
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != grid);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits the editor's text from the event loop.
    QCoreApplication::processEvents();
}

QString cell(QTableWidget *grid, int row, int column) { return grid->item(row, column)->text(); }

// Two employees in a saved April run; the first has last year's amounts and a municipality.
void saveCompany(MastersCompany &c, const SingleInstanceLock &lock)
{
    PayImage &img = *c.s.img;
    img.Kihon.Syamei.set(sjis("住民税商事"));
    const char *names[] = {"山田　太郎", "佐藤　花子"};
    const char *keys[] = {"260101_090001", "260101_090002"};
    for (int a = 1; a <= 2; ++a) {
        img.Syain[a].Simei.set(sjis(names[a - 1]));
        img.Syain[a].UniqueKey.set(keys[a - 1]);
        img.Syain[a].Keitai = 1;
        img.Syain[a].Kubun = 2;
    }
    QVERIFY(SavePeriod(c.file, img, nullPrompter(), c.s.run).isOk());
    auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
    QVERIFY(db);
    QVERIFY((*db)->putMunicipality({"131016", "千代田区", std::string("00012345")}));
    companydb::EmployeeYear y;
    y.UniqueKey = keys[0];
    y.Year = 2026;
    y.Municipality = "131016";
    QVERIFY((*db)->putEmployeeYear(y));
    QVERIFY(companydb::putResidentTax(**db, keys[0], 2025, {9000, 8000}));
}

std::map<std::string, residenttax::YearAmounts> stored(const Session &s, int year)
{
    auto db = companydb::Database::openForReading(s.dataDir);
    if (!db)
        qFatal("%s", db.message().c_str());
    auto y = companydb::residentTaxYear(**db, year);
    if (!y)
        qFatal("%s", y.message().c_str());
    return *y;
}

} // namespace

class ScreenResidentTaxTest : public QObject {
    Q_OBJECT
private slots:
    void typedImportedSavedAndPrinted()
    {
        MastersCompany c;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        saveCompany(c, lock);

        TfmResidentTax w(c.s);
        w.resize(1000, 420);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTableWidget *grid = w.sgEmployees();
        // In May the clerk works on the year from June.
        QCOMPARE(w.sbYear()->value(), 2026);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColName), QStringLiteral("山田　太郎"));
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColCity), QStringLiteral("131016 千代田区"));
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColCurJune), QStringLiteral("9,000"));
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColCurMonthly), QStringLiteral("8,000"));
        QVERIFY(cell(grid, 1, TfmResidentTax::ColCurJune).isEmpty());

        // A 年税額 is split: 100,000 → 8,300 a month and 8,700 in June. Letters are not taken.
        typeCell(grid, 0, TfmResidentTax::ColAnnual, QStringLiteral("100x000"));
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColJune), QStringLiteral("8,700"));
        QCOMPARE(cell(grid, 0, TfmResidentTax::ColMonthly), QStringLiteral("8,300"));
        typeCell(grid, 1, TfmResidentTax::ColJune, QStringLiteral("5600"));
        typeCell(grid, 1, TfmResidentTax::ColMonthly, QStringLiteral("4700"));
        QCOMPARE(cell(grid, 1, TfmResidentTax::ColAnnual), QStringLiteral("57,300"));
        QVERIFY(w.modified());
        orvScreenshot(&w, QStringLiteral("TfmResidentTax"));

        // A CSV whose third line does not add up: named, nothing taken, nothing stored.
        const std::string csv = c.tmp.path().toStdString() + "/notice.csv";
        QVERIFY(writeFileAtomic(csv, "年度,キー,6月分,7月分以降,年税額\n"
                                     "2026,260101_090002,6000,5000,61000\n"
                                     "2026,260101_090001,8700,8300,99999\n"));
        w.chooseOpenFile = [&](const QString &) { return QString::fromStdString(csv); };
        click(&w, "btImport");
        QVERIFY(c.ask.wasAsked("notice.csv: 3行目: "));
        QVERIFY(w.lbMessage()->text().contains(QStringLiteral("3行目")));
        QCOMPARE(cell(grid, 1, TfmResidentTax::ColJune), QStringLiteral("5,600"));
        QVERIFY(stored(c.s, 2026).empty());

        click(&w, "btSave");
        QVERIFY(!w.modified());
        auto now = stored(c.s, 2026);
        QCOMPARE(int(now.size()), 2);
        QCOMPARE(now["260101_090001"].june, 8700);
        QCOMPARE(now["260101_090001"].monthly, 8300);
        QCOMPARE(now["260101_090002"].june, 5600);
        QCOMPARE(now["260101_090002"].monthly, 4700);
        QCOMPARE(stored(c.s, 2025)["260101_090001"].june, 9000); // last year's as it was

        // The same file mended: taken into the table, saved only by 保存.
        QVERIFY(writeFileAtomic(csv, "年度,キー,6月分,7月分以降,年税額\n"
                                     "2026,260101_090002,6000,5000,61000\n"));
        click(&w, "btImport");
        QCOMPARE(cell(grid, 1, TfmResidentTax::ColJune), QStringLiteral("6,000"));
        QCOMPARE(cell(grid, 1, TfmResidentTax::ColAnnual), QStringLiteral("61,000"));
        QVERIFY(w.modified());

        // The list for checking against the notices, with the amounts on screen.
        const reports::InsuranceList list = w.list();
        QCOMPARE(int(list.rows.size()), 3);
        QCOMPARE(list.rows[1][6].amount, 5000);
        QCOMPARE(list.rows[2][7].amount, 100000 + 61000); // the total of the 年税額
        QVERIFY(!w.document().pages.empty());
        const std::string pdf = c.tmp.path().toStdString() + "/list.pdf";
        w.chooseFile = [&](const QString &) { return QString::fromStdString(pdf); };
        click(&w, "btPdf");
        QVERIFY(fileExists(pdf));
        if (const QString shots = qEnvironmentVariable("ORVANE_SCREENSHOTS"); !shots.isEmpty())
            QFile::copy(QString::fromStdString(pdf), shots + QStringLiteral("/TfmResidentTax_list.pdf"));

        // The preview shows the list under its title; PDF保存 there saves through the window's
        // file choice (".pdf" added), 印刷実行 through the window's printing, whose failure is said.
        std::vector<std::string> printed;
        w.print = [&](const reports::Document &d) {
            printed.push_back(d.title);
            return Status::error("プリンタ「窓口」に送れませんでした。");
        };
        const std::string fromPreview = c.tmp.path().toStdString() + "/from-preview";
        w.chooseFile = [&](const QString &) { return QString::fromStdString(fromPreview); };
        QString previewTitle;
        onNextModal([&](QWidget *m) {
            auto *preview = qobject_cast<TfmPreView *>(m);
            if (!preview) {
                m->close();
                return;
            }
            previewTitle = preview->windowTitle();
            preview->action(QStringLiteral("mnPdf"))->trigger();
            preview->action(QStringLiteral("mnPrint"))->trigger();
        });
        click(&w, "btPreview");
        QCOMPARE(previewTitle, QString::fromStdString(w.document().title));
        QVERIFY(fileExists(fromPreview + ".pdf"));
        QCOMPARE(printed, std::vector<std::string>{w.document().title});
        QVERIFY(c.ask.wasAsked("プリンタ「窓口」に送れませんでした。"));
        // A file that cannot be written is said, and nothing is left behind.
        const std::string underAFile = csv + "/list.pdf";
        w.chooseFile = [&](const QString &) { return QString::fromStdString(underAFile); };
        click(&w, "btPdf");
        QVERIFY(c.ask.wasAsked(underAFile));
        QVERIFY(!fileExists(underAFile));

        // Closing asks: Cancel stays, No discards.
        c.ask.answers = {Prompter::Answer::Cancel};
        click(&w, "btClose");
        QVERIFY(c.ask.wasAsked("保存しますか"));
        QVERIFY(w.isVisible());
        c.ask.answers = {Prompter::Answer::No};
        click(&w, "btClose");
        QVERIFY(!w.isVisible());
        QCOMPARE(stored(c.s, 2026)["260101_090002"].june, 5600);
    }

    void menuAndHelp()
    {
        MastersCompany c;
        TfmMain main(c.s);
        main.setAutoStart(false);
        main.show();
        QAction *command = main.action(QStringLiteral("mnResidentTax"));
        QVERIFY(command && command->isEnabled());
        bool opened = false;
        onNextModal([&](QWidget *m) {
            auto *w = qobject_cast<TfmResidentTax *>(m);
            opened = w != nullptr;
            if (!w)
                return m->close();
            // F1 shows the window's page of the manual.
            QTest::keyClick(w->sbYear(), Qt::Key_F1);
            TfmHelp *help = main.help().window();
            opened = help && help->currentPage() == QStringLiteral("juminzei.html");
            if (help)
                help->close();
            w->reject();
            return true;
        });
        command->trigger();
        QVERIFY(opened);
    }
};

ORV_SCREEN_TEST(ScreenResidentTaxTest)
#include "screen_residenttax_test.moc"
