// 「社会保険の届出」: the lists of the open file's year as the saved periods give them, and their files.
#include "screen_main_support.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "screens/reports/tfmsyahotodoke.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using namespace orv;

class ScreenSyahoTodokeTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheYearAndSavesTheShownList();
};

void ScreenSyahoTodokeTest::listsTheYearAndSavesTheShownList()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    s.selectCompany("");
    s.loadOptions();
    const std::string data = s.loc.DataDir("");
    std::filesystem::create_directories(data);
    const std::string file = data + yearFileNameForYear(2026);
    {
        // A monthly employee at grade 22 (300,000), raised to 340,000 from April's pay.
        PayImage img;
        YearFileRun run;
        QVERIFY(CreateYearFile(file, img, run).isOk());
        for (int k = 1; k <= 7; ++k) {
            img.clearPeriod();
            img.KikanNo = k;
            TSyainRec r = employee("山田　太郎", "260101_090000", 1, k < 4 ? 300000 : 340000);
            r.KenhoTokyu = 22;
            addEmployee(img, r);
            img.Koujo[1].SyahoSantei = k < 4 ? 300000 : 340000;
            QVERIFY(SavePeriod(file, img, nullPrompter(), run).isOk());
        }
    }
    s.curFile = file;
    s.tables = TableSet::load(ORV_BIN_DIR, 2026);

    TfmSyahoTodoke dlg(s);
    dlg.show();
    orvScreenshot(&dlg, QStringLiteral("syahotodoke"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("社会保険の届出"));
    QCOMPARE(dlg.sgSantei()->rowCount(), 1);
    QCOMPARE(dlg.sgSantei()->item(0, 1)->text(), QStringLiteral("山田　太郎"));
    // Revised by the 月額変更 from July: listed, but not part of the 定時決定.
    QVERIFY(dlg.sgSantei()->item(0, 9)->text().startsWith(QStringLiteral("対象外")));
    QCOMPARE(dlg.sgGetsuhen()->rowCount(), 1);
    QCOMPARE(dlg.sgGetsuhen()->item(0, 2)->text(), QStringLiteral("2026-04"));
    QCOMPARE(dlg.sgGetsuhen()->item(0, 6)->text(), QStringLiteral("340000"));
    QCOMPARE(dlg.sgGetsuhen()->item(0, 9)->text(), QStringLiteral("2026-07から"));
    QCOMPARE(dlg.sgSyoyo()->rowCount(), 0); // no bonus saved

    const std::string csv = base.base() + "getsuhen.csv";
    dlg.chooseFile = [&](const QString &) { return QString::fromStdString(csv); };
    dlg.pcLists()->setCurrentIndex(1);
    dlg.btCsvClick();
    auto bytes = readWholeFile(csv);
    QVERIFY(bytes.isOk());
    const std::string text = sjisToUtf8(*bytes);
    QVERIFY(text.rfind("No,氏名,変動月,", 0) == 0);
    QVERIFY(text.find("\r\n1,山田　太郎,2026-04,") != std::string::npos);
}

QTEST_MAIN(ScreenSyahoTodokeTest)
#include "screen_syahotodoke_test.moc"
