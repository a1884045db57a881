// 「社会保険の届出」: the lists of the open file's year as the saved periods give them, and their files.
#include "screen_main_support.h"

#include "core/calc/premiums.h"
#include "core/syslog/syslog.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "platform/singleinstance.h"
#include "screens/masters/tfmmembedit.h"
#include "screens/reports/tfmgradeapply.h"
#include "screens/reports/tfmsyahotodoke.h"
#include "screentest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDate>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <sys/stat.h>

using namespace orv;

namespace {

// Runs the command-line program against the given base folder, with --base always put before the
// other arguments. Any non-zero exit calls qFatal, which stops the whole test run, not just the
// current test; the message carries the arguments and what the program wrote to stderr. On success
// the program's stdout is returned.
std::string cli(const std::string &base, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
            QStringList{QStringLiteral("--base"), QString::fromStdString(base)} + args);
    if (!p.waitForStarted())
        qFatal("orvane2-cli did not start");
    // The input goes to the program's stdin, and the write channel is closed at once so the
    // program sees the end of its input. With no input the program reads an empty stdin.
    p.write(input);
    p.closeWriteChannel();
    // Waits at most 60 seconds before the exit code is read.
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qFatal("orvane2-cli %s: %s", qPrintable(args.join(QLatin1Char(' '))),
               p.readAllStandardError().constData());
    return p.readAllStandardOutput().toStdString();
}

// Two monthly employees whose grades lag their pay: 山田 paid 300,000 at grade 20 (260,000),
// 鈴木 paid 250,000 at grade 18 (220,000); every month of 2026 saved, October closed.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"届出商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "KoyRitu":0.6,"KenRitu":4.955,"KaiRitu":0.81,"NenRitu":9.15},"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoTokyu":20,"NenHoken":true,"Koyou":true,"Tanjobi":19900101},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoTokyu":18,"NenHoken":true,"Koyou":true,"Tanjobi":19920101}]})";

// Office settings with an entry only for slot 1. Slot 2 has no kana name and no insured number,
// which is what makes the e-Gov file fail in egovRefusesATextAndWritesNothing.
const QByteArray kOffice = R"({"Office":{"Pref":"13","District":"01","Symbol":"アイウ","Number":"12345",
 "Zip":"106-0041","Address":"東京都港区麻布台１－１","Name":"届出商事株式会社","Owner":"代表 太郎",
 "Tel":"03-1234-5678"},
 "Employees":[{"Slot":1,"Kana":"ヤマダ　タロウ","InsuredNo":"1","PensionNo":"1234-567890"}]})";

// Builds the company the way a user would through the command line. The steps run in this order:
// every period is imported and saved, then period 10 is closed, then the office settings are
// stored.
void makeCompany(const std::string &base)
{
    for (int k = 1; k <= 12; ++k) {
        const QString period = QString::number(k);
        // Import comes before calc because calc works on the period that import just stored. With
        // --save, the computed premiums are written back to the year file.
        cli(base, {"period", "import", "--year", "2026", "--period", period}, kCompany);
        cli(base, {"calc", "--year", "2026", "--period", period, "--save"});
    }
    // Closing period 10 gives the apply tests one period that must be listed as skipped rather
    // than changed.
    cli(base, {"period", "close", "--year", "2026", "--period", "10"});
    cli(base, {"insurance", "settings", "--save"}, kOffice);
}

// A session on the company's 2026 file, dated today (the file's creation date is today's, as
// the command line writes it).
void openSession(const TestBase &base, Session &s, RulePrompter &p)
{
    // Today's date is passed to the session so that it agrees with the year file the command line
    // created.
    const QDate d = QDate::currentDate();
    base.startSession(s, p, Date{d.year(), d.month(), d.day()});
    s.selectCompany("");
    s.loadOptions();
    // The session points at the year file that the command line wrote inside the data folder, and
    // the grade tables are loaded from the build folder for that same year.
    s.curFile = s.dataDir + yearFileNameForYear(2026);
    s.tables = TableSet::load(ORV_BIN_DIR, 2026);
}

// Reads period k straight from the file into a fresh image and returns the employee at that slot.
// Tests use it to tell what was written apart from what is only on screen. An unreadable period
// stops the run through qFatal.
TSyainRec savedMaster(const std::string &file, int k, int slot)
{
    PayImage img;
    if (!OpenPeriod(file, k, img))
        qFatal("period %d not readable", k);
    return img.Syain[slot];
}

} // namespace

class ScreenSyahoTodokeTest : public QObject {
    Q_OBJECT
private slots:
    void listsTheYearAndSavesTheShownList();
    void egovRefusesATextAndWritesNothing();
    void egovFileAsTheCommandLineWritesIt();
    void egovFileFromWhatTheEmployeeEditorStored();
    void applyKeepsClosedPeriodsAndWhatWasTyped();
    void applySavesThePeriodOnScreenWithoutChanges();
    void printedListGoesToPreviewAndPdf();
    void leaveEndListedWithTheChangesAndApplied();
};

// Builds the year file directly rather than through the command line, so the pay change and the
// grade are exact. Periods 1–3 pay 300,000 and periods 4–7 pay 340,000, all at grade 22.
void ScreenSyahoTodokeTest::listsTheYearAndSavesTheShownList()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    s.selectCompany("");
    s.loadOptions();
    const std::string data = s.loc.DataDir("");
    // The data folder may not exist yet for a fresh base, so it is created before the year file.
    std::filesystem::create_directories(data);
    const std::string file = data + yearFileNameForYear(2026);
    {
        // A monthly employee at grade 22 (300,000), raised to 340,000 from April's pay.
        PayImage img;
        YearFileRun run;
        QVERIFY(CreateYearFile(file, img, run).isOk());
        for (int k = 1; k <= 7; ++k) {
            // One image is reused for every period. It is cleared first and then given its period
            // number, and only after that is the employee added and saved.
            img.clearPeriod();
            img.KikanNo = k;
            TSyainRec r = employee("山田　太郎", "260101_090000", 1, k < 4 ? 300000 : 340000);
            r.KenhoTokyu = 22;
            addEmployee(img, r);
            // The figure in SyahoSantei for slot 1 follows the same 300,000 to 340,000 switch, so
            // each saved period carries the amount that was paid.
            img.Koujo[1].SyahoSantei = k < 4 ? 300000 : 340000;
            // The same YearFileRun is used for the creation and for every save.
            QVERIFY(SavePeriod(file, img, nullPrompter(), run).isOk());
        }
    }
    s.curFile = file;
    s.tables = TableSet::load(ORV_BIN_DIR, 2026);

    TfmSyahoTodoke dlg(s);
    dlg.show();
    orvScreenshot(&dlg, QStringLiteral("syahotodoke"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("社会保険の届出"));
    // Only the first part of column 9 is checked, so any reason text that follows it can change
    // without breaking the test.
    QCOMPARE(dlg.sgSantei()->rowCount(), 1);
    QCOMPARE(dlg.sgSantei()->item(0, 1)->text(), QStringLiteral("山田　太郎"));
    // Revised by the 月額変更 from July: listed, but not part of the 定時決定.
    QVERIFY(dlg.sgSantei()->item(0, 9)->text().startsWith(QStringLiteral("対象外")));
    QCOMPARE(dlg.sgGetsuhen()->rowCount(), 1);
    // Worked case: the pay first changes in April, so April to June are the three months looked
    // at, and the new amount of 340,000 applies from the fourth month, July.
    QCOMPARE(dlg.sgGetsuhen()->item(0, 2)->text(), QStringLiteral("2026-04"));
    QCOMPARE(dlg.sgGetsuhen()->item(0, 6)->text(), QStringLiteral("340,000"));
    QCOMPARE(dlg.sgGetsuhen()->item(0, 9)->text(), QStringLiteral("2026-07から"));
    QCOMPARE(dlg.sgSyoyo()->rowCount(), 0); // no bonus saved

    const std::string csv = base.base() + "getsuhen.csv";
    // Replacing chooseFile skips the file dialog. The CSV then goes to a fixed path in the test's
    // base folder.
    dlg.chooseFile = [&](const QString &) { return QString::fromStdString(csv); };
    // Tab 1 is the list of monthly changes, so the CSV button writes that list.
    dlg.pcLists()->setCurrentIndex(1);
    dlg.btCsvClick();
    auto bytes = readWholeFile(csv);
    QVERIFY(bytes.isOk());
    // The CSV is written in Shift_JIS, so it is converted before the header and rows are searched.
    const std::string text = sjisToUtf8(*bytes);
    QVERIFY(text.rfind("No,氏名,変動月,", 0) == 0);
    // Rows follow the header after a CRLF, and the first row is numbered 1.
    QVERIFY(text.find("\r\n1,山田　太郎,2026-04,") != std::string::npos);
}

void ScreenSyahoTodokeTest::egovRefusesATextAndWritesNothing()
{
    TestBase base;
    makeCompany(base.base());
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    TfmSyahoTodoke dlg(s);
    const std::string out = base.base() + "out/";
    std::filesystem::create_directories(out);
    // chooseFolder is replaced so the click needs no folder dialog.
    dlg.chooseFolder = [&] { return QString::fromStdString(out); };
    // 鈴木 has neither a 被保険者整理番号 nor a kana name in the company database: the file
    // cannot be made (the number comes first in the record).
    QTest::mouseClick(dlg.btEgov(), Qt::LeftButton);
    // The check is that no file appears in the folder at all, not just that an error message is
    // shown.
    QVERIFY(!std::filesystem::exists(out + "SHFD0006.CSV"));
    QVERIFY(p.wasAsked("鈴木"));
    QVERIFY(p.wasAsked("被保険者整理番号"));
    QVERIFY(p.wasAsked("ファイルは作成していません。"));
}

void ScreenSyahoTodokeTest::egovFileAsTheCommandLineWritesIt()
{
    TestBase base;
    makeCompany(base.base());
    // Adds slot 2's kana name and insured number through the command line. The file is later
    // expected to hold two records, so this save must leave slot 1's entry and the office data in
    // place.
    cli(base.base(), {"insurance", "settings", "--save"},
        R"({"Employees":[{"Slot":2,"Kana":"スズキ　ハナコ","InsuredNo":"2"}]})");
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    TfmSyahoTodoke dlg(s);
    const std::string mine = base.base() + "window/", theirs = base.base() + "cli/";
    std::filesystem::create_directories(mine);
    std::filesystem::create_directories(theirs);
    dlg.chooseFolder = [&] { return QString::fromStdString(mine); };
    // A permissive umask is set around the click, so the 0600 checked below comes from how the
    // window writes the file and not from the umask. The old umask is restored right after.
    const mode_t old = umask(022);
    QTest::mouseClick(dlg.btEgov(), Qt::LeftButton);
    umask(old);
    // The command line writes the same list into its own folder, and the two files must be
    // identical byte for byte.
    cli(base.base(), {"insurance", "egov", "--year", "2026", "--santei", "--out", QString::fromStdString(theirs)});
    auto a = readWholeFile(mine + "SHFD0006.CSV");
    auto b = readWholeFile(theirs + "SHFD0006.CSV");
    // If the file is missing, the last prompt is shown as the failure message.
    QVERIFY2(a.isOk(), p.asked.empty() ? "" : p.asked.back().c_str());
    QVERIFY(b.isOk());
    QCOMPARE(QByteArray::fromStdString(*a), QByteArray::fromStdString(*b));
    // Slot 2's record carries the office's prefecture and district codes, the symbol turned into
    // half-width kana, the insured number, and the half-width kana name. The full-width space in
    // the name becomes an ordinary space.
    QVERIFY(sjisToUtf8(*a).find("\r\n2225700,13,01,ｱｲｳ,2,ｽｽﾞｷ ﾊﾅｺ,") != std::string::npos);
    struct stat st {};
    QCOMPARE(::stat((mine + "SHFD0006.CSV").c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    QVERIFY(p.wasAsked("SHFD0006.CSV を作成しました（2件）。"));

    // Again into the same folder: asked before the file is replaced; No keeps it.
    p.answers = {Prompter::Answer::No};
    // Cutting the file down to 10 bytes marks it. If the size is still 10 afterwards, the No
    // answer really kept the old file.
    std::filesystem::resize_file(mine + "SHFD0006.CSV", 10);
    QTest::mouseClick(dlg.btEgov(), Qt::LeftButton);
    QVERIFY(p.wasAsked("上書きしますか？"));
    QCOMPARE(std::filesystem::file_size(mine + "SHFD0006.CSV"), std::uintmax_t(10));
}

void ScreenSyahoTodokeTest::egovFileFromWhatTheEmployeeEditorStored()
{
    TestBase base;
    makeCompany(base.base());
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    // The employee editor works on the period that is open in the session, so period 11 is opened
    // first.
    QVERIFY(s.openPeriod(s.curFile, 11));
    SingleInstanceLock lock = SingleInstanceLock::acquire(s.loc.BaseDir);
    QVERIFY(lock.acquired());
    // The lock is a local variable of this test, so the session's writeLock pointer stays valid
    // until the test ends.
    s.writeLock = &lock;
    const std::string out = base.base() + "out/";
    std::filesystem::create_directories(out);
    {
        // 鈴木's kana name and numbers typed in the employee editor, as the clerk would after
        // the file was refused for want of them.
        TfmMembEdit ed(s);
        ed.setSlot(2);
        ed.show();
        // The tabs are switched before each field is filled, so that the fields being typed into
        // are on the current page.
        auto *tabs = ed.findChild<QTabWidget *>("tcMemb");
        tabs->setCurrentIndex(2);
        ed.findChild<QLineEdit *>("edKana")->setText(QStringLiteral("スズキ　ハナコ"));
        tabs->setCurrentIndex(3);
        QLineEdit *insured = ed.findChild<QLineEdit *>("edInsuredNo");
        insured->setFocus();
        QTest::keyClicks(insured, "2");
        QLineEdit *pension = ed.findChild<QLineEdit *>("edPensionNo");
        pension->setFocus();
        // The pension number is typed with its hyphen. In the e-Gov file it comes out as two
        // separate fields, 2345 and 678901.
        QTest::keyClicks(pension, "2345-678901");
        QTest::mouseClick(ed.findChild<QPushButton *>("btOk"), Qt::LeftButton);
        // If OK did not accept the dialog, the last prompt is shown as the failure message.
        QVERIFY2(ed.result() == int(QDialog::Accepted), p.asked.empty() ? "" : p.asked.back().c_str());
    }
    // The editor's scope has ended by this point, so the list dialog reads what the editor stored.
    TfmSyahoTodoke dlg(s);
    dlg.chooseFolder = [&] { return QString::fromStdString(out); };
    QTest::mouseClick(dlg.btEgov(), Qt::LeftButton);
    auto written = readWholeFile(out + "SHFD0006.CSV");
    QVERIFY2(written.isOk(), p.asked.empty() ? "" : p.asked.back().c_str());
    const std::string text = sjisToUtf8(*written);
    QVERIFY(text.find("\r\n2225700,13,01,ｱｲｳ,2,ｽｽﾞｷ ﾊﾅｺ,") != std::string::npos);
    QVERIFY(text.find(",2345,678901,") != std::string::npos);
    QVERIFY(p.wasAsked("SHFD0006.CSV を作成しました（2件）。"));
}

void ScreenSyahoTodokeTest::applyKeepsClosedPeriodsAndWhatWasTyped()
{
    TestBase base;
    makeCompany(base.base());
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    // November is on screen; the user typed overtime for 山田 and grade 19 for 鈴木, unsaved.
    QVERIFY(s.openSavedPeriod(11).isOk());
    s.img->Kintai[1].ZangyoJikan = 7;
    s.img->Syain[2].KenhoTokyu = 19;
    const std::string file = s.curFile;

    TfmSyahoTodoke dlg(s);
    dlg.show();
    orvScreenshot(&dlg, QStringLiteral("syahotodoke-actions"));
    QVERIFY(dlg.btApply()->isEnabled());
    ModalDriver driver;
    bool confirmed = false;
    // The handler returns false for any other modal window. That leaves such windows to other
    // handlers and lets driver.unhandled record them.
    driver.handlers.push_back([&](QWidget *w) {
        auto *c = qobject_cast<TfmGradeApply *>(w);
        if (!c)
            return false;
        orvScreenshot(c, QStringLiteral("gradeapply"));
        // Each employee from grade before to after, September's premiums in November's and
        // December's pay (October's is closed: listed, not changed).
        [&] {
            // The checks run inside a lambda of their own because QCOMPARE returns from the
            // enclosing function when it fails. If one fails, confirmed stays false, but OK is
            // still clicked so the modal window closes.
            QCOMPARE(c->grApply()->rowCount(), 2);
            QCOMPARE(c->grApply()->item(0, 1)->text(), QStringLiteral("山田　太郎"));
            // Slot 1 pays 300,000 at grade 20, so it moves to 22. Slot 2 pays 250,000 at grade 18,
            // so it moves to 20.
            QCOMPARE(c->grApply()->item(0, 2)->text(), QStringLiteral("20 → 22"));
            QCOMPARE(c->grApply()->item(0, 4)->text(), QStringLiteral("2026年9月"));
            QCOMPARE(c->grApply()->item(0, 5)->text(),
                     QStringLiteral("2026年11月支給（表示中）、2026年12月支給"));
            QCOMPARE(c->grApply()->item(1, 2)->text(), QStringLiteral("18 → 20"));
            // There is one skipped row per employee, both for the closed period 10.
            QCOMPARE(c->grSkipped()->rowCount(), 2);
            QCOMPARE(c->grSkipped()->item(0, 2)->text(), QStringLiteral("2026年10月支給"));
            QCOMPARE(c->grSkipped()->item(0, 3)->text(), QStringLiteral("締め済みの期間は変更できません。"));
            QVERIFY(c->lbNote()->text().contains(QStringLiteral("保存はされません")));
            confirmed = true;
        }();
        QTest::mouseClick(c->btOk(), Qt::LeftButton);
        return true;
    });
    // Tab 0, the 定時決定 list, is current when Apply is clicked.
    dlg.pcLists()->setCurrentIndex(0);
    QTest::mouseClick(dlg.btApply(), Qt::LeftButton);
    QVERIFY(confirmed);
    QVERIFY(driver.unhandled.empty());

    const GradeTable &grades = *s.tables.grades();
    // Recomputes the expected premiums for a grade row and month from period 12's saved rates,
    // using TokyuSettei with the same grade table.
    auto premiumsOf = [&](int row, int month) {
        PayImage img;
        (void)OpenPeriod(file, 12, img);
        return TokyuSettei(grades, row, ratesOf(img.Kihon), false, YearMonth{2026, month});
    };
    // December written with the new grades and their premiums.
    const TSyainRec dec1 = savedMaster(file, 12, 1), dec2 = savedMaster(file, 12, 2);
    QCOMPARE(int(dec1.KenhoTokyu), 22);
    QCOMPARE(int(dec2.KenhoTokyu), 20);
    // December's pay is compared with the figures for month 11, and November's screen with month
    // 10, because each pay collects the previous month's premium.
    QCOMPARE(dec1.KenhoRyo, premiumsOf(22, 11)->KenhoRyo);
    QCOMPARE(dec1.KoseiRyo, premiumsOf(22, 11)->KoseiRyo);
    // October is closed: unchanged.
    QCOMPARE(int(savedMaster(file, 10, 1).KenhoTokyu), 20);
    // November: the file as it was, the screen with the new grade beside what was typed.
    QCOMPARE(int(savedMaster(file, 11, 1).KenhoTokyu), 20);
    QCOMPARE(int(s.img->Syain[1].KenhoTokyu), 22);
    QCOMPARE(s.img->Syain[1].KenhoRyo, premiumsOf(22, 10)->KenhoRyo);
    // The typed overtime is still there next to the new grade. Slot 2 keeps the typed grade 19
    // instead of the planned 20.
    QCOMPARE(s.img->Kintai[1].ZangyoJikan, 7.0);
    QCOMPARE(int(s.img->Syain[2].KenhoTokyu), 19);
    QVERIFY(dlg.openPeriodChanged());
    QVERIFY(p.wasAsked("標準報酬月額を反映しました（1期間を保存）。"));
    QVERIFY(p.wasAsked("画面で入力中の等級（19）を残しました"));
    QVERIFY(p.wasAsked("保存してください"));
    // The apply step must leave an entry in the system log kept in the data folder.
    auto log = readSysLog(s.dataDir);
    QVERIFY(log.isOk());
    QVERIFY(std::any_of(log->begin(), log->end(), [](const std::string &l) {
        return l.find("標準報酬月額の改定を反映") != std::string::npos;
    }));
    // The lists were read again: the determination's grade before is now the new one.
    QCOMPARE(dlg.sgSantei()->rowCount(), 2);
}

void ScreenSyahoTodokeTest::applySavesThePeriodOnScreenWithoutChanges()
{
    TestBase base;
    makeCompany(base.base());
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    QVERIFY(s.openSavedPeriod(12).isOk());
    TfmSyahoTodoke dlg(s);
    // confirmApply stands in for the confirmation window. It accepts only when the plan has at
    // least one period to change.
    dlg.confirmApply = [](const GradePlan &plan) { return plan.anyPeriod(); };
    QTest::mouseClick(dlg.btApply(), Qt::LeftButton);
    // November from the file, December through the screen's image: both written.
    QVERIFY(p.wasAsked("標準報酬月額を反映しました（2期間を保存）。"));
    QVERIFY(!p.wasAsked("保存してください"));
    QCOMPARE(int(savedMaster(s.curFile, 11, 2).KenhoTokyu), 20);
    QCOMPARE(int(savedMaster(s.curFile, 12, 2).KenhoTokyu), 20);
    QCOMPARE(int(s.img->Syain[2].KenhoTokyu), 20);
    // After the screen's image is written, the session's unsaved-changes check answers No.
    QCOMPARE(s.unsavedChanges(false, true, p), Prompter::Answer::No);
}

void ScreenSyahoTodokeTest::printedListGoesToPreviewAndPdf()
{
    TestBase base;
    makeCompany(base.base());
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    TfmSyahoTodoke dlg(s);
    std::vector<reports::Document> shown;
    // Preview and print are replaced by recorders. The print recorder fails with an error status,
    // and that error's text must reach the prompter.
    dlg.preview = [&](const reports::Document &d) { shown.push_back(d); };
    dlg.print = [&](const reports::Document &d) {
        shown.push_back(d);
        return Status::error("プリンタがありません");
    };
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btPreview")), Qt::LeftButton);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btPrint")), Qt::LeftButton);
    // Both buttons produced a document even though printing failed.
    QCOMPARE(shown.size(), std::size_t(2));
    QCOMPARE(shown[0].title, std::string("2026年 算定基礎一覧（2026年9月から）"));
    QCOMPARE(shown[0].pages.size(), std::size_t(1));
    QVERIFY(p.wasAsked("プリンタがありません"));
    // The path is given without an extension, and the file is expected at the same path with .pdf
    // added.
    const std::string pdf = base.base() + "list";
    dlg.chooseFile = [&](const QString &) { return QString::fromStdString(pdf); };
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btPdf")), Qt::LeftButton);
    auto bytes = readWholeFile(pdf + ".pdf");
    QVERIFY(bytes.isOk());
    // Only the PDF signature is checked, not the content.
    QCOMPARE(bytes->substr(0, 4), std::string("%PDF"));
    // Nothing to show: said, nothing drawn.
    dlg.pcLists()->setCurrentIndex(2);
    QTest::mouseClick(dlg.findChild<QPushButton *>(QStringLiteral("btPreview")), Qt::LeftButton);
    QCOMPARE(shown.size(), std::size_t(2));
    QVERIFY(p.wasAsked("出力するデータがありません。"));
    QVERIFY(!dlg.btApply()->isEnabled());
}

ORV_SCREEN_TEST(ScreenSyahoTodokeTest)
// A childcare leave ending on 31 March; April to June paid 210,000, 205,000 and 215,000 against
// grade 22: the 終了時改定 is listed under the 随時改定 candidates and applied as they are.
void ScreenSyahoTodokeTest::leaveEndListedWithTheChangesAndApplied()
{
    TestBase base;
    // The array is indexed by period number. Periods 3 to 8 are imported, and March (period 3)
    // pays 0 while the leave runs.
    const int pay[] = {0, 0, 0, 0, 210000, 205000, 215000, 210000, 210000};
    for (int k = 3; k <= 8; ++k) {
        // %1 is filled with that period's pay for Chingin1, and each period gets 21 working days.
        const QByteArray json =
            QStringLiteral(R"({"Kihon":{"Syamei":"復帰商事","Nissu":21,"Jikan":168,"KoyRitu":0.55,
 "KenRitu":4.925,"NenRitu":9.15},"Syain":[{"slot":1,"Simei":"復帰　一","UniqueKey":"k1","Keitai":1,
 "Chingin1":%1,"KenhoTokyu":22,"Kenkou":true,"NenHoken":true,"Koyou":true}],
 "Kintai":[{"slot":1,"SyukkinNissu":21}]})")
                .arg(pay[k])
                .toUtf8();
        cli(base.base(), {"period", "import", "--year", "2026", "--period", QString::number(k)}, json);
        cli(base.base(), {"calc", "--year", "2026", "--period", QString::number(k), "--save"});
    }
    // The leave record is matched to the employee through the key k1, which is the UniqueKey in
    // the imported data.
    cli(base.base(), {"leave", "save"},
        R"({"Key":"k1","Kind":"Childcare","From":"2025-04-01","To":"2026-03-31","Requested":"2025-04-01"})");
    Session s;
    RulePrompter p;
    openSession(base, s, p);
    // Period 3, the last month of the leave, is the one open on screen.
    QVERIFY(s.openSavedPeriod(3).isOk());

    TfmSyahoTodoke dlg(s);
    dlg.show();
    dlg.pcLists()->setCurrentIndex(1);
    orvScreenshot(&dlg, QStringLiteral("syahotodoke-leave-end"));
    QTableWidget *g = dlg.sgGetsuhen();
    // The last column holds the reason. If several rows match, the last one found is used.
    int row = -1;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, g->columnCount() - 1)->text().contains(QStringLiteral("育児休業等終了時改定")))
            row = r;
    QVERIFY2(row >= 0, "the 終了時改定 is not listed");
    QCOMPARE(g->item(row, 1)->text(), QStringLiteral("復帰　一"));
    QCOMPARE(g->item(row, 2)->text(), QStringLiteral("2026-04"));
    QCOMPARE(g->item(row, 9)->text(), QStringLiteral("2026-07から"));

    // The found row is selected before Apply is clicked.
    g->selectRow(row);
    dlg.confirmApply = [](const GradePlan &plan) { return plan.anyPeriod(); };
    QTest::mouseClick(dlg.btApply(), Qt::LeftButton);
    QVERIFY(p.wasAsked("標準報酬月額を反映しました"));
    // The July premium, collected in August's pay, at grade 18; July's pay keeps 22.
    QCOMPARE(int(savedMaster(s.curFile, 8, 1).KenhoTokyu), 18);
    QCOMPARE(int(savedMaster(s.curFile, 7, 1).KenhoTokyu), 22);
}

#include "screen_syahotodoke_test.moc"
