// The period selection, its creation dialog and reference chooser, the company chooser, the
// log viewer, the notice popup and the employee list commands of the main window.

#include "screen_main_support.h"

#include "core/syslog/syslog.h"
#include "core/util/fileio.h"
#include "screens/common/tfminpdlg.h"
#include "screens/main/tfmmain.h"
#include "screens/common/tfmnotice.h"
#include "screens/main/tfmrefdata.h"
#include "screens/main/tfmselcorp.h"
#include "screens/main/tfmseldata.h"
#include "screens/main/tfmshowlog.h"
#include "core/exchange/employeecsv.h"
#include "settings/datasets/backup.h"
#include "settings/datasets/corpsets.h"
#include "settings/inifile.h"
#include "platform/singleinstance.h"
#include "screentest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <fstream>

using namespace orv;

namespace {

// A session with the company of screen_main_support opened on March, as after the start-up.
struct OpenCompany {
    // Each test that needs a prepared company builds this object, so the company, options and
    // current year file are set up in one place.
    TestBase base;
    Session s;
    // Tests answer questions by setting p.rules, and read p.asked, wasAsked or count to see which
    // messages were shown.
    RulePrompter p;
    // The month is handed to prepareCompany. Two tests pass 4 to get a company where April already
    // exists, and the others keep the default of 3.
    explicit OpenCompany(int month = 3)
    {
        base.startSession(s, p);
        prepareCompany(s, month);
        s.selectCompany("");
        s.loadOptions();
        // Opening the current year's file here is why the dialogs below start on that year, and
        // why deletesACreatedPeriod can read the header of c.s.curFile.
        s.curFile = s.currentYearFile();
    }
};

} // namespace

// QtTest runs each private slot as its own test function with fresh local objects, so no state
// carries from one slot to the next.
class ScreenSelDataTest : public QObject {
    Q_OBJECT
private slots:
    void refusesMissingDaysAndBadPayDates();
    void createsYearFilesWithinTheListRange();
    void deletesACreatedPeriod();
    void referenceChooserOffersEarlierMonths();
    void cancelAsksOnlyBeforeAPeriodWasOpened();
    void companyChooserReturnsTheSuffix();
    void companyChooserRenamesDeletesAndWritesTheListBack();
    void dataCommandsBackUpRestoreAndAddSets();
    void mainReadsWorkReportsAndEmployeeCsv();
    void listSortsKeepChecksAndDeleteLogs();
    void logViewerExportsAndClears();
    void noticeClosesItself();
    void secondCopyIsRefusedAndRaisesTheFirst();
};

// The period dialog is driven through its accessors and btOkClick. Each refused case must leave
// c.s.periodOpen false and the result not Accepted.
void ScreenSelDataTest::refusesMissingDaysAndBadPayDates()
{
    OpenCompany c;
    TfmSelData sel(c.s);
    sel.show();
    // The 15 rows are the twelve months followed by three bonuses. Period numbers are one above
    // the row, so 3 is row 2 and 14 is row 13.
    QCOMPARE(sel.selectedPeriod(), 4); // today's month at the first showing
    QCOMPARE(sel.lbKikan()->count(), 15);
    QCOMPARE(sel.lbKikan()->item(0)->text(), QStringLiteral("１月支給給与"));
    QCOMPARE(sel.lbKikan()->item(11)->text(), QStringLiteral("12月支給給与"));
    QCOMPARE(sel.lbKikan()->item(12)->text(), QStringLiteral("夏期賞与"));
    QCOMPARE(sel.lbKikan()->item(14)->text(), QStringLiteral("特別賞与"));
    orvScreenshot(&sel, QStringLiteral("seldata"));

    // March is created: its stored days and hours are shown.
    sel.selectPeriod(3);
    // A created month shows its stored days and hours and keeps the days field editable. The pay
    // month field stays disabled for a monthly period.
    QCOMPARE(sel.edNissu()->text(), QStringLiteral("21"));
    QCOMPARE(sel.edJikan()->text(), QStringLiteral("168:00"));
    QVERIFY(sel.edNissu()->isEnabled());
    QVERIFY(!sel.edSikyuM()->isEnabled());

    // December with zero hours.
    sel.selectPeriod(12);
    sel.edNissu()->setText(QStringLiteral("20"));
    sel.edJikan()->setText(QStringLiteral("0:00"));
    // Days alone are not enough: zero hours refuses the whole entry, and nothing is opened.
    sel.btOkClick();
    QVERIFY(c.p.wasAsked("所定労働日数と時間を入力して下さい。"));
    QVERIFY(sel.result() != QDialog::Accepted);
    QVERIFY(!c.s.periodOpen);

    // A bonus never paid this year shows today's date; month and day are checked.
    sel.selectPeriod(14);
    // The month is right-aligned in two characters, so 4 shows as " 4". The day 15 already fills
    // both places.
    QCOMPARE(sel.edSikyuM()->text(), QStringLiteral(" 4"));
    QCOMPARE(sel.edSikyuD()->text(), QStringLiteral("15"));
    struct Case {
        const char *month;
        const char *day;
        const char *message;
    } cases[] = {
        {"13", "10", "支給月は1から12までの数字で入力して下さい。"},
        {"0", "10", "支給月は1から12までの数字で入力して下さい。"},
        {"12", "32", "支給日は1から31までの数字で入力して下さい。"},
        {"12", "0", "支給日は1から31までの数字で入力して下さい。"},
    };
    // asked is cleared before each case, so wasAsked sees only that case's message. Both bounds
    // are probed (0 and 13 for the month, 0 and 32 for the day), and the day cases use the valid
    // month 12 so only the day can fail.
    for (const Case &cs : cases) {
        c.p.asked.clear();
        sel.edSikyuM()->setText(QString::fromUtf8(cs.month));
        sel.edSikyuD()->setText(QString::fromUtf8(cs.day));
        sel.btOkClick();
        QVERIFY2(c.p.wasAsked(cs.message), cs.message);
        QVERIFY(!c.s.periodOpen);
    }
    // A valid date opens the bonus with it.
    sel.edSikyuM()->setText(QStringLiteral("12"));
    sel.edSikyuD()->setText(QStringLiteral("10"));
    sel.btOkClick();
    QCOMPARE(sel.result(), int(QDialog::Accepted));
    QVERIFY(c.s.periodOpen);
    // Period 14 is the second bonus row, and its typed pay date is stored at index 1 of the
    // Head.SikyuM and Head.SikyuD arrays.
    QCOMPARE(c.s.img->KikanNo, 14);
    QCOMPARE(c.s.img->Head.SikyuM[1], 12);
    QCOMPARE(c.s.img->Head.SikyuD[1], 10);
    // Carried over from March, the highest created month.
    QCOMPARE(c.s.img->Syain[1].Simei.view(), sjis("山田　太郎"));
}

// The year creation dialog first has to refuse bad or existing years. Then it creates a file and
// makes it the session's current file, which the year list of a new period dialog reflects.
void ScreenSelDataTest::createsYearFilesWithinTheListRange()
{
    OpenCompany c;
    TfmInpDlg dlg(c.s);
    dlg.show();
    QCOMPARE(dlg.cbGengo()->itemText(0), QStringLiteral("令和"));
    QCOMPARE(dlg.cbGengo()->itemText(1), QStringLiteral("平成"));
    orvScreenshot(&dlg, QStringLiteral("inpdlg"));

    // Only digits reach the year field.
    dlg.edNen()->setFocus();
    // keyClicks sends 'a', '1' and 'x' one at a time, and only '1' stays. Non-digits are filtered
    // while typing, before OK is ever pressed.
    QTest::keyClicks(dlg.edNen(), QStringLiteral("a1x"));
    QCOMPARE(dlg.edNen()->text(), QStringLiteral("1"));

    // Year 1 and an empty field share one message. The era bounds differ: Reiwa accepts up to 20
    // and Heisei starts at 16. Reiwa 8 is refused as existing because OpenCompany already opened
    // that year's file.
    struct Case {
        int era; // index in the era list
        const char *year;
        const char *message;
    } cases[] = {
        {0, "1", "年の入力エラー(0以下または元年は不可)"},
        {0, "", "年の入力エラー(0以下または元年は不可)"},
        {0, "21", "令和の年は2年から20年までの範囲で入力して下さい。"},
        {1, "15", "平成の年は16年から31年までの範囲で入力して下さい。"},
        {0, "8", "入力された年のデータは存在します。"},
    };
    for (const Case &cs : cases) {
        c.p.asked.clear();
        dlg.cbGengo()->setCurrentIndex(cs.era);
        dlg.edNen()->setText(QString::fromUtf8(cs.year));
        dlg.btOkClick();
        QVERIFY2(c.p.wasAsked(cs.message), cs.message);
        QVERIFY(dlg.result() != QDialog::Accepted);
    }
    // Heisei 30 lies inside 16 to 31 and has no file yet. Its file is written under dataDir, and
    // curFile is switched to it.
    dlg.cbGengo()->setCurrentIndex(1);
    dlg.edNen()->setText(QStringLiteral("30"));
    dlg.btOkClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(fileExists(c.s.dataDir + "平成30年給与･賞与.dat"));
    QCOMPARE(c.s.curFile, c.s.dataDir + "平成30年給与･賞与.dat");

    // The year list lists Heisei before Reiwa, with the open file selected.
    TfmSelData sel(c.s);
    // The new dialog lists both year files, Heisei first, with the Reiwa year padded to two
    // digits. Row 0 is current because curFile now names the Heisei file.
    QCOMPARE(sel.cbYear()->count(), 2);
    QCOMPARE(sel.cbYear()->itemText(0), QStringLiteral("平成30年"));
    QCOMPARE(sel.cbYear()->itemText(1), QStringLiteral("令和08年"));
    QCOMPARE(sel.cbYear()->currentIndex(), 0);
}

// Deletion is checked in the file on disk by re-reading the year header. Sakusei[2] is the flag
// for period 3.
void ScreenSelDataTest::deletesACreatedPeriod()
{
    OpenCompany c;
    TfmSelData sel(c.s);
    sel.selectPeriod(3);
    // The answer No must leave the created flag set. Only the later Yes clears it and resets the
    // days field to " 0".
    c.p.rules = {{"選択されている給与/賞与のデータを削除しますか？", Prompter::Answer::No}};
    sel.mnDeleteClick();
    THeadRec head;
    QVERIFY(readYearHead(c.s.curFile, head).isOk());
    QVERIFY(head.Sakusei[2]);
    c.p.rules = {{"選択されている給与/賞与のデータを削除しますか？", Prompter::Answer::Yes}};
    sel.mnDeleteClick();
    QVERIFY(readYearHead(c.s.curFile, head).isOk());
    QVERIFY(!head.Sakusei[2]);
    QCOMPARE(sel.edNissu()->text(), QStringLiteral(" 0"));
}

// Here March is created in a company that already has April. The reference chooser must appear and
// explain itself, and it supplies the data that March starts from.
void ScreenSelDataTest::referenceChooserOffersEarlierMonths()
{
    // A set-up company creating March while April exists: the carried data is discarded and
    // the chooser offers the created months.
    OpenCompany c(4);
    ModalDriver driver;
    bool chooserShown = false;
    QString hint;
    // The driver offers every modal window to this handler. Returning false leaves non-chooser
    // windows to others. The hint and screenshot are taken while the chooser is still open.
    driver.handlers.push_back([&](QWidget *w) {
        auto *ref = qobject_cast<TfmRefData *>(w);
        if (!ref)
            return false;
        chooserShown = true;
        hint = ref->lbHint()->text();
        orvScreenshot(ref, QStringLiteral("refdata"));
        // The handler accepts only when the single entry offered is April of the open year.
        // Anything else is rejected.
        if (ref->lbData()->count() != 1 ||
            ref->lbData()->item(0)->text() != QStringLiteral("令和08年 4月支給給与")) {
            ref->reject();
            return true;
        }
        ref->btOkClick();
        return true;
    });
    TfmSelData sel(c.s);
    sel.selectPeriod(3);
    sel.edNissu()->setText(QStringLiteral("20"));
    sel.edJikan()->setText(QStringLiteral("160:00"));
    sel.btOkClick();
    QVERIFY(chooserShown);
    // The chooser says why it is shown; no box of its own comes before it.
    QVERIFY2(hint.contains(QStringLiteral("前月データより新しい")), qPrintable(hint));
    // The reason is given in the chooser's hint, not in a prompt before it. The warning about
    // rates differing from the referenced data still follows.
    QVERIFY(!c.p.wasAsked("選択された月の前月のデータと、前月データより新しい"));
    QVERIFY(c.p.wasAsked("参照したデータと保険料率等が違う可能性があるので"));
    QCOMPARE(sel.result(), int(QDialog::Accepted));
    // The opened period is March. Company and employee data come from the chosen reference, and
    // the day count is the one typed into the dialog.
    QCOMPARE(c.s.img->KikanNo, 3);
    QCOMPARE(c.s.img->Kihon.Syamei.view(), sjis("テスト商事"));
    QCOMPARE(c.s.img->Syain[3].Simei.view(), sjis("鈴木　一郎"));
    QCOMPARE(c.s.img->Kihon.Nissu, 20);
}

// Cancelling asks a different question depending on the company's state, and asks nothing once a
// period has been opened in this session.
void ScreenSelDataTest::cancelAsksOnlyBeforeAPeriodWasOpened()
{
    {
        // A company never set up gets the set-up question; No keeps the window.
        TestBase base;
        Session s;
        RulePrompter p;
        base.startSession(s, p);
        s.selectCompany("");
        s.curFile = s.currentYearFile();
        TfmSelData sel(s);
        sel.show();
        // This session never called prepareCompany or loadOptions, so reject asks the set-up quit
        // question. No keeps the dialog shown, and Yes closes it.
        p.rules = {{"初期設定を中止し、カナリエを終了して宜しいですか？", Prompter::Answer::No}};
        sel.reject();
        QVERIFY(sel.isVisible());
        p.rules = {{"初期設定を中止し、カナリエを終了して宜しいですか？", Prompter::Answer::Yes}};
        sel.reject();
        QVERIFY(!sel.isVisible());
    }
    // A prepared company gets the period selection quit question instead. After No, a period is
    // opened so the following dialog sees an open period.
    OpenCompany c;
    {
        TfmSelData sel(c.s);
        sel.show();
        c.p.rules = {{"処理をする給与対象月/賞与時期の選択を中止し", Prompter::Answer::No}};
        sel.reject();
        QVERIFY(sel.isVisible());
        sel.selectPeriod(3);
        sel.btOkClick();
        QCOMPARE(sel.result(), int(QDialog::Accepted));
    }
    // After a period was opened, cancelling asks nothing.
    c.p.asked.clear();
    TfmSelData again(c.s);
    again.show();
    // A dialog shown after a period was opened preselects that period, not the month chosen at the
    // first showing.
    QCOMPARE(again.selectedPeriod(), 3);
    again.reject();
    QVERIFY(!again.isVisible());
    QVERIFY(c.p.asked.empty());
}

// The company chooser starts on the first row. suffix() returns the suffix of the row taken with
// btSelectClick, and that row's dialog result is Accepted.
void ScreenSelDataTest::companyChooserReturnsTheSuffix()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    // Each pair is a display name and its data-set suffix, written to the list in SysIni.
    QVERIFY(writeCorpData(s.loc.SysIni, {{"オリジナルデータ", ""}, {"二号店", "_a"}}).isOk());
    TfmSelCorp corp(s);
    corp.show();
    orvScreenshot(&corp, QStringLiteral("selcorp"));
    QCOMPARE(corp.lbCorp()->count(), 2);
    QCOMPARE(corp.lbCorp()->currentRow(), 0);
    QCOMPARE(corp.suffix(), std::string());
    corp.lbCorp()->setCurrentRow(1);
    corp.btSelectClick();
    QCOMPARE(corp.result(), int(QDialog::Accepted));
    QCOMPARE(corp.suffix(), std::string("_a"));
}

// Renames and deletions are made in the dialog, and the list in SysIni is re-read after the dialog
// closes to see what was kept.
void ScreenSelDataTest::companyChooserRenamesDeletesAndWritesTheListBack()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    QVERIFY(writeCorpData(s.loc.SysIni, {{"オリジナルデータ", ""}, {"二号店", "_a"}, {"三号店", "_b"}})
                .isOk());
    // A hand-added entry without a suffix: shown, but neither opened nor deleted.
    QVERIFY(IniFile::writeString(s.loc.SysIni, "CorpData", "Data4", "手書きの会社").isOk());
    QVERIFY(IniFile::writeInt(s.loc.SysIni, "CorpData", "Count", 4).isOk());
    // The _a data folder gets a file so it can be confirmed that renaming _a and deleting _b leave
    // it on disk.
    std::filesystem::create_directories(s.loc.BaseDir + "Data2_a");
    { std::ofstream(s.loc.BaseDir + "Data2_a/令和08年給与･賞与.dat") << "x"; }

    TfmSelCorp corp(s);
    corp.show();
    QCOMPARE(corp.lbCorp()->count(), 4);
    corp.lbCorp()->setCurrentRow(3);
    orvScreenshot(&corp, QStringLiteral("selcorp_invalid"));
    // On the invalid row, Delete is disabled, and Select shows the invalid-entry message once and
    // keeps the dialog open.
    QVERIFY(!corp.btDelete()->isEnabled());
    corp.btSelectClick();
    QVERIFY(corp.isVisible());
    QVERIFY(p.count(datasets::kInvalidEntryMessage) == 1);
    corp.lbCorp()->setCurrentRow(0);
    QVERIFY(!corp.btDelete()->isEnabled()); // the default set stays

    corp.lbCorp()->setCurrentRow(1);
    QString shownText;
    // inputName stands in for the name input box. It returns only an ideographic space, which
    // counts as no name. shownText proves that the current name is offered as the starting text.
    corp.inputName = [&](const QString &, const QString &text) {
        shownText = text;
        return std::optional<QString>(QStringLiteral("　"));
    };
    corp.btRenameClick();
    QCOMPARE(shownText, QStringLiteral("二号店"));
    QVERIFY(p.count("名称が入力されていません。") == 1);
    corp.inputName = [&](const QString &, const QString &) {
        return std::optional<QString>(QStringLiteral("本店"));
    };
    corp.btRenameClick();
    QCOMPARE(corp.lbCorp()->item(1)->text(), QStringLiteral("本店"));

    // Deleting row 2 (suffix _b) leaves three rows. The current row stays at index 2, which now
    // holds the hand-added entry.
    p.rules = {{"選択した会社の給与/賞与や源泉徴収データを削除しますか？", Prompter::Answer::Yes}};
    corp.lbCorp()->setCurrentRow(2);
    corp.btDeleteClick();
    QCOMPARE(corp.lbCorp()->count(), 3);
    QCOMPARE(corp.lbCorp()->currentRow(), 2); // the entry now at that position
    // Even though the dialog is closed with reject, the edited list is written back: the renamed
    // entry keeps suffix _a, and the hand-added one is still invalid.
    corp.reject();
    auto list = readCorpData(s.loc.SysIni);
    QCOMPARE(list.size(), std::size_t(3));
    QCOMPARE(list[1].name, std::string("本店"));
    QCOMPARE(list[1].suffix, std::string("_a"));
    QVERIFY(!list[2].valid);
    QVERIFY(fileExists(s.loc.BaseDir + "Data2_a/令和08年給与･賞与.dat"));
}

// Backup, restore and new-company commands run through injected folder pickers. Each command that
// replaces data sets endWithoutQuestions.
void ScreenSelDataTest::dataCommandsBackUpRestoreAndAddSets()
{
    OpenCompany c;
    QTemporaryDir elsewhere;
    const std::string target = elsewhere.path().toStdString() + "/backup";
    {
        TfmSelData sel(c.s);
        QVERIFY(sel.mnBackup()->isEnabled());
        QVERIFY(sel.mnCorpData()->isEnabled());
        sel.show();
        // The data menu is the parent of the action. It is popped up only for a screenshot and
        // hidden right after.
        if (auto *menu = qobject_cast<QMenu *>(sel.mnCorpData()->parent())) {
            menu->popup(sel.mapToGlobal(QPoint(0, 20)));
            orvScreenshot(menu, QStringLiteral("seldata_datamenu"));
            menu->hide();
        }
        QString caption, start;
        // chooseFolder replaces the folder dialog and records the caption and starting folder it
        // was called with. Its third argument, canMake, is used by the restore stub below.
        sel.chooseFolder = [&](const QString &cap, const QString &st, bool) {
            caption = cap;
            start = st;
            return QString::fromStdString(target);
        };
        sel.mnBackupClick();
        QCOMPARE(caption, QStringLiteral("データファイルのバックアップ場所を指定"));
        // With no backup folder stored yet, the picker starts at the home folder.
        QCOMPARE(start, QDir::homePath()); // nothing stored yet
        QVERIFY(c.p.wasAsked(datasets::kBackupDoneMessage));
        QVERIFY(fileExists(target + "/Orvane.ini"));

        // Onto the live data: refused.
        sel.chooseFolder = [&](const QString &, const QString &st, bool) {
            start = st;
            return QString::fromStdString(c.s.dataDir);
        };
        sel.mnBackupClick();
        // The second picker starts at the first backup's folder, which shows that the first backup
        // stored it. Picking dataDir itself is refused.
        QCOMPARE(start.toStdString(), target); // the stored backup folder
        QVERIFY(c.p.wasAsked(datasets::kLiveDataMessage));

        c.p.rules = {{datasets::kRestoreConfirmMessage, Prompter::Answer::Yes}};
        // Any pick that allows creating a folder is cancelled with an empty string. The pick that
        // does not allow it gets the backup folder, which is where restore reads from.
        sel.chooseFolder = [&](const QString &, const QString &, bool canMake) {
            return canMake ? QString() : QString::fromStdString(target);
        };
        sel.show();
        sel.mnRestoreClick();
        // A completed restore ends the session without further questions and rejects the dialog.
        QVERIFY(c.s.endWithoutQuestions);
        QCOMPARE(sel.result(), int(QDialog::Rejected));
        // What was replaced is kept as a backup of its own, named in the message.
        const std::string kept = c.p.asked.back().substr(c.p.asked.back().find("【") + 3);
        const std::string keptDir = kept.substr(0, kept.find("】"));
        // rfind with position 0 is a starts-with test. The kept folder must sit in BaseDir, named
        // kBeforeRestoreFolder followed by "_".
        QVERIFY(keptDir.rfind(c.s.loc.BaseDir + datasets::kBeforeRestoreFolder + "_", 0) == 0);
        QVERIFY(std::filesystem::is_regular_file(keptDir + "/Orvane2-backup.txt"));
    }
    // The flag is reset so that the next block's check proves mnNewCorpClick set it again.
    c.s.endWithoutQuestions = false;
    {
        TfmSelData sel(c.s);
        sel.show();
        sel.mnNewCorpClick();
        QVERIFY(c.s.endWithoutQuestions);
        QVERIFY(c.p.wasAsked("新しい会社データを作成しました。"));
        // The company list now holds two entries: the original and the one just created.
        QCOMPARE(readCorpData(c.s.loc.SysIni).size(), std::size_t(2));
    }
    // In another data set backup and restore are not offered.
    c.s.selectCompany("_a");
    // Switched to the _a data set, the dialog offers neither backup nor restore.
    TfmSelData other(c.s);
    QVERIFY(!other.mnBackup()->isEnabled());
    QVERIFY(!other.mnRestore()->isEnabled());
}

// Work reports and the employee CSV are read through TfmMain with injected file pickers, after
// period 4 of an April company has been opened.
void ScreenSelDataTest::mainReadsWorkReportsAndEmployeeCsv()
{
    OpenCompany c(4);
    c.s.starting = false;
    TfmSelData sel(c.s);
    sel.selectPeriod(4);
    sel.btOkClick();
    QVERIFY(c.s.periodOpen);
    TfmMain main(c.s);
    main.setAutoStart(false);
    main.show();
    QVERIFY(main.openPeriodIntoMain());
    QVERIFY(main.action(QStringLiteral("mnReadKinmu"))->isEnabled());
    QVERIFY(main.action(QStringLiteral("mnCsvRead"))->isEnabled());

    QTemporaryDir dir;
    const QString folder = dir.path();
    // A line is built from the item name converted to Shift-JIS and space-padded to 12 bytes, then
    // two spaces, the value right-aligned in 6 characters, and CRLF. For example, "17" becomes
    // four spaces then 17. v[8] has room for the 6 characters and the terminator.
    auto line = [](const char *item, const char *value) {
        std::string name = sjis(item);
        name.resize(12, ' ');
        char v[8];
        std::snprintf(v, sizeof v, "%6s", value);
        return name + "  " + v + "\r\n";
    };
    // The file name carries the employee name in brackets. The second file's name matches nobody,
    // and it is still read despite its upper-case extension, since its name is reported as having
    // no data.
    const QString yamada = folder + QStringLiteral("/[佐藤花子]04.knm"); // paid by the day
    const QString nobody = folder + QStringLiteral("/[田中].KNM");
    { std::ofstream(yamada.toStdString(), std::ios::binary) << line("出勤日数", "17") << line("欠勤日数", "4"); }
    { std::ofstream(nobody.toStdString(), std::ios::binary) << line("出勤日数", "17"); }
    QString start;
    main.chooseOpenFiles = [&](const QString &, const QString &st, const QString &) {
        start = st;
        return QStringList{yamada, nobody};
    };
    main.mnReadKinmuClick();
    QCOMPARE(start, QDir::homePath());
    QCOMPARE(c.p.count("別ソフト｢ツユクサ｣で作成された勤務報告データを読み込みます。"), 1);
    QCOMPARE(c.p.count("該当者のデータ無し [田中]"), 1);
    // Slot 2 is the employee named in the first file. Both day counts are taken from it, and the
    // base pay is recomputed from the attendance days.
    QCOMPARE(c.s.img->Kintai[2].SyukkinNissu, 17.0);
    QCOMPARE(c.s.img->Kintai[2].KekkinNissu, 4.0);
    QCOMPARE(c.s.img->Sikyu[2].Kihonkyu, 170000); // recomputed: 17 days of 10,000 yen
    // The second run starts in the folder of the first run. That folder is also stored in corpIni
    // under Option/KinmuDir.
    main.mnReadKinmuClick();
    QCOMPARE(start, folder); // the folder used last, kept for the next run too
    QCOMPARE(IniFile::load(c.s.corpIni).readString("Option", "KinmuDir"), folder.toStdString());
    QCOMPARE(c.p.count("別ソフト｢ツユクサ｣"), 1); // once a run

    // Employee CSV: out and back in, every employee updated, nobody added.
    const QString csv = folder + QStringLiteral("/社員.csv");
    // Both the export and the import confirmations are answered Yes in advance.
    c.p.rules = {{kCsvExportConfirm, Prompter::Answer::Yes}, {kCsvImportConfirm, Prompter::Answer::Yes}};
    main.chooseSaveFile = [&](const QString &, const QString &, const QString &) { return csv; };
    main.mnCsvWriteClick();
    QVERIFY(c.p.wasAsked("指定ファイルに出力しました。"));
    main.chooseOpenFile = [&](const QString &, const QString &st, const QString &) {
        start = st;
        return csv;
    };
    main.mnCsvReadClick();
    QCOMPARE(start, folder);
    // The import updates all three employees, and the number of named slots stays 3, so no
    // employee was added.
    QVERIFY(c.p.wasAsked("3件のデータで社員情報を更新しました。"));
    QCOMPARE(c.s.namedSlots(), 3);
}

// Sorting, check marks, mail targets and employee deletion in the main list are checked, with the
// model read by slot number.
void ScreenSelDataTest::listSortsKeepChecksAndDeleteLogs()
{
    OpenCompany c;
    c.s.starting = false;
    TfmSelData sel(c.s);
    sel.selectPeriod(3);
    sel.btOkClick();
    QVERIFY(c.s.periodOpen);
    // A long name must not change which slot a line stands for.
    c.s.img->Syain[2].Simei.set(sjis("あいうえおかきくけこ")); // 20 bytes
    TfmMain main(c.s);
    main.setAutoStart(false);
    main.show();
    QVERIFY(main.openPeriodIntoMain());
    EmployeeListModel &m = main.model();
    QCOMPARE(m.rowCount(), 3);
    // Column 0 stores the slot number under Qt::UserRole. Before any sort, rows 0 to 2 are slots 1
    // to 3.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(m.index(r, 0).data(Qt::UserRole).toInt(), r + 1);

    // Uncheck slot 1, sort by name: the marks stay with the employees.
    m.setChecked(0, false);
    main.sortBy(EmployeeListModel::Simei);
    QCOMPARE(main.listOrder(), ListOrder::Name);
    std::vector<int> order;
    for (int r = 0; r < 3; ++r)
        order.push_back(m.slotAt(r));
    // The name sort places the kana name first. The unchecked mark follows slot 1 to its new row.
    QCOMPARE(order, (std::vector<int>{2, 1, 3})); // あ…, 山田 (0x8e), 鈴木 (0x97)
    QCOMPARE(m.checkedSlots(), (std::vector<int>{2, 3}));
    QVERIFY(!m.isChecked(m.rowOfSlot(1)));
    orvScreenshot(&main, QStringLiteral("main_list_sorted"));

    // The check-all toggle and its labels.
    main.mnSelectAllClick(); // armed again after an uncheck? no: it was fired on opening
    QCOMPARE(m.checkedCount(), 0);
    QCOMPARE(main.action(QStringLiteral("mnSelectAll"))->text(), QStringLiteral("全ての社員をチェック"));
    main.mnSelectAllClick();
    QCOMPARE(m.checkedCount(), 3);
    QCOMPARE(main.action(QStringLiteral("mnSelectAll"))->text(), QStringLiteral("全てのチェックを解除"));

    // Mail targets: only a usable address.
    c.s.img->Syain[1].MailAdrs.set("yamada@example.jp");
    c.s.img->Syain[3].MailAdrs.set("@memo");
    // The toggle was armed to clear, so this click leaves no box checked. mnMailSelectClick then
    // checks by address by itself, refusing the address that starts with @.
    main.mnSelectAllClick();
    main.mnMailSelectClick();
    QCOMPARE(m.checkedSlots(), std::vector<int>{1});
    // Before the mail window the same strict check as the sending: a query adding a recipient
    // is no address.
    c.s.img->Syain[2].MailAdrs.set("a@x.jp?bcc=boss@y.jp");
    m.setAllChecked(true);
    // mailTargetsChecked still returns true, but it unchecks the slot whose address carries a
    // query and reports the removal.
    QVERIFY(main.mailTargetsChecked());
    QCOMPARE(m.checkedSlots(), std::vector<int>{1});
    QVERIFY(c.p.wasAsked("不正なメールアドレス(メモ書き)と退職者の選択は外しました。"));

    // Delete the selected employee (slot 3, the last line): question, then the log.
    main.selectRow(2);
    QCOMPARE(main.selectedSlot(), 3);
    c.p.rules = {{"下記社員の登録情報を削除しますか？", Prompter::Answer::No}};
    main.mnDelMembClick();
    // The question holds two \r, then the department and name in brackets. No leaves slot 3 in
    // use.
    QVERIFY(c.p.wasAsked("下記社員の登録情報を削除しますか？\r\r【 営業部  鈴木　一郎 】"));
    QVERIFY(SlotInUse(*c.s.img, 3));
    c.p.rules = {{"下記社員の登録情報を削除しますか？", Prompter::Answer::Yes}};
    main.mnDelMembClick();
    QVERIFY(!SlotInUse(*c.s.img, 3));
    QCOMPARE(m.rowCount(), 2);
    // After the last row is deleted, the selection moves to the row that is now last, which is
    // slot 1 in name order.
    QCOMPARE(main.selectedSlot(), 1); // the new last line (name order: slot 2, slot 1)
    auto log = readSysLog(c.s.dataDir);
    QVERIFY(log.isOk());
    // The deletion appends a log line with the date and time to the minute, two spaces, then the
    // entry text.
    QCOMPARE(QString::fromStdString(log->back()),
             QStringLiteral("2026/04/15 09:30  従業員情報の削除"));

    // With a withholding file of this year, a warning comes first; No stops.
    QVERIFY(writeFileAtomic(c.s.dataDir + "源泉徴収(令和08年).dat", "x").isOk());
    // Only the existence of this year's withholding file matters, not its content. Its warning
    // comes before the delete question, and No stops there.
    c.p.asked.clear();
    c.p.rules = {{"今年の源泉徴収データが作成されているため", Prompter::Answer::No}};
    main.mnDelMembClick();
    QVERIFY(c.p.wasAsked("今年の源泉徴収データが作成されているため"));
    QVERIFY(!c.p.wasAsked("下記社員の登録情報を削除しますか？"));
    QCOMPARE(m.rowCount(), 2);

    // Ledger warning about unsaved changes.
    c.p.rules = {{"変更内容を保存しないと社員別給与台帳に反映されません。", Prompter::Answer::Cancel}};
    // Cancel on the ledger warning makes ledgerUnsavedCheck return false.
    QVERIFY(!main.ledgerUnsavedCheck(false));
}

// The log viewer lists entries written with fixed times, exports them as Shift-JIS CSV, clears
// them, and reports a read error once.
void ScreenSelDataTest::logViewerExportsAndClears()
{
    OpenCompany c;
    std::filesystem::create_directories(c.s.dataDir);
    // An explicit LogTime gives each entry a known timestamp, so the CSV content can be compared
    // exactly.
    QVERIFY(SysLog(c.s.dataDir, kLogStart, LogTime{2026, 4, 1, 8, 0}).isOk());
    QVERIFY(SysLog(c.s.dataDir, kLogEmployeeAdded, LogTime{2026, 4, 1, 8, 5}).isOk());
    TfmShowLog view(c.s);
    view.show();
    QCOMPARE(view.lbLog()->count(), 2);
    orvScreenshot(&view, QStringLiteral("showlog"));

    const std::string csv = c.base.base() + "log.csv";
    view.chooseCsvFile = [&] { return QString::fromStdString(csv); };
    c.p.rules = {{"システムログをCSVファイルに出力します。", Prompter::Answer::Yes},
                 {"システムログを全クリアしますか？", Prompter::Answer::Yes}};
    view.mnCsvClick();
    QVERIFY(c.p.wasAsked("指定ファイルに出力しました。"));
    auto bytes = readWholeFile(csv);
    QVERIFY(bytes.isOk());
    // The export has a header row, then each line with both fields quoted and separated by a comma
    // and a space, ending in CRLF.
    QCOMPARE(sjisToUtf8(*bytes), std::string("日時, 内容\r\n"
                                             "\"2026/04/01 08:00\", \"給与計算ソフト ｢カナリエ｣を起動\"\r\n"
                                             "\"2026/04/01 08:05\", \"従業員情報の登録\"\r\n"));

    // Clearing empties the list and deletes the log file itself.
    view.mnClearClick();
    QCOMPARE(view.lbLog()->count(), 0);
    QVERIFY(!fileExists(sysLogPath(c.s.dataDir)));
    // Loading again without a log: an empty list and no message.
    c.p.asked.clear();
    view.loadLog();
    QCOMPARE(view.lbLog()->count(), 0);
    QVERIFY(c.p.asked.empty());
    // A log that is there but cannot be read is reported, once while the error stays.
    std::filesystem::create_directory(sysLogPath(c.s.dataDir));
    // A directory at the log path exists but cannot be read as a log. Two loads give one message,
    // so the viewer remembers the error until it changes.
    view.loadLog();
    view.loadLog();
    QCOMPARE(view.lbLog()->count(), 0);
    QCOMPARE(c.p.asked.size(), std::size_t(1));
}

void ScreenSelDataTest::noticeClosesItself()
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    TfmNotice *n = TfmNotice::popup(&owner, QStringLiteral("データファイルに保存しました。"));
    // QPointer turns null when the notice is deleted. Nothing here deletes it, so QTRY waits up to
    // 4 seconds for the popup to delete itself.
    QPointer<TfmNotice> guard(n);
    QVERIFY(n->isVisible());
    // The notice has a fixed size of 250 by 28.
    QCOMPARE(n->size(), QSize(250, 28));
    QCOMPARE(n->message(), QStringLiteral("データファイルに保存しました。"));
    orvScreenshot(n, QStringLiteral("notice"));
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 4000);
}

// The instance lock is held per settings folder. A second acquire in the same folder can only
// notify the first, which then raises its window.
void ScreenSelDataTest::secondCopyIsRefusedAndRaisesTheFirst()
{
    TestBase base;
    // The first acquire in a folder holds the lock. Another acquire there reports AlreadyRunning,
    // while a different folder gets its own lock.
    SingleInstanceLock first = SingleInstanceLock::acquire(base.base());
    QVERIFY(first.acquired());
    SingleInstanceLock second = SingleInstanceLock::acquire(base.base());
    QCOMPARE(second.state(), SingleInstanceLock::State::AlreadyRunning);
    QCOMPARE(std::string(kDoubleStartMessage), std::string("このプログラムは二重起動できません。"));
    // Another settings folder is another program copy.
    TestBase other;
    SingleInstanceLock third = SingleInstanceLock::acquire(other.base());
    QVERIFY(third.acquired());

    // The running copy honours the second copy's request by coming to the front.
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    TfmMain main(s);
    main.setAutoStart(false);
    main.show();
    int raised = 0;
    // Main polls this source. Each request taken from the first lock is counted, and QTRY waits up
    // to 3 seconds for exactly one.
    main.setRaiseRequestSource([&] {
        bool r = first.takeRaiseRequest();
        raised += r;
        return r;
    });
    QVERIFY(second.notifyRunningInstance().isOk());
    QTRY_COMPARE_WITH_TIMEOUT(raised, 1, 3000);
    QVERIFY(main.isVisible());
    // A request is consumed when taken, so a second take returns false.
    QVERIFY(!first.takeRaiseRequest()); // taken once
}

ORV_SCREEN_TEST(ScreenSelDataTest)
#include "screen_seldata_test.moc"
