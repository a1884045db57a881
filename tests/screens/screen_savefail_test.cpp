// A save the file refuses, through the main window: the message is shown, the period in memory
// keeps every change, the file stays as it was, and once the cause is gone the same data saves.
// A yearly file of the wrong size can be opened read-only: shown, never written.

#include "screen_main_support.h"

#include "core/util/fileio.h"
#include "platform/singleinstance.h"
#include "screens/reports/reportsource.h"
#include "screens/main/tfmmain.h"
#include "screentest.h"

#include <QLabel>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv;

namespace {

// Another copy of the desktop program holding the settings folder, until destroyed.
struct OtherCopy {
    // -1 means no lock is held, and the destructor then does nothing.
    pid_t pid = -1;
    // The child takes the folder lock as the desktop holder, writes "y" or "n" through the pipe,
    // and pauses until it is killed. The parent blocks on that byte, so the lock is already held
    // when the constructor returns.
    explicit OtherCopy(const std::string &base)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            LockOptions o;
            o.holder = kDesktopHolder;
            SingleInstanceLock lock = SingleInstanceLock::acquire(base, o);
            (void)!::write(fds[1], lock.acquired() ? "y" : "n", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char c = 0;
        // A failed read or an "n" leaves pid at -1.
        if (::read(fds[0], &c, 1) != 1 || c != 'y')
            pid = -1;
        ::close(fds[0]);
    }
    // Killing the child releases its lock; waitpid reaps it so no zombie remains.
    ~OtherCopy()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

} // namespace

class ScreenSaveFailTest : public QObject {
    Q_OBJECT
private slots:
    void refusedSaveKeepsTheDataForAnotherTry();
    void closingAfterARefusedSaveAsksAgain();
    void wrongSizeFileOpensReadOnlyAndIsNeverWritten();
    void wrongSizeFileDeclinedOpensNothing();
    void periodCutShortOpensWhatIsLeft();
};

// Three ways a save can fail, each undone in turn to show the same data then saves.
void ScreenSaveFailTest::refusedSaveKeepsTheDataForAnotherTry()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    prepareCompany(s, 3);
    ModalDriver driver;
    driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
    TfmMain main(s);
    QVERIFY(runStartUp(main));
    const std::string file = s.curFile;

    // damage breaks the file and returns the step that undoes it; message is the text the error
    // must contain.
    struct Case {
        const char *what;
        std::function<std::function<void()>()> damage; // returns what undoes it
        const char *message;                            // a part of the error shown
    } cases[] = {
        {"read-only file",
         [&] {
             ::chmod(file.c_str(), 0444);
             // Write access is given back.
             return std::function<void()>([&] { ::chmod(file.c_str(), 0600); });
         },
         "ファイルに書き込めません。"},
        {"file cut short",
         [&] {
             // The whole file is copied before it is cut, so the undo can write it back unchanged.
             auto whole = std::make_shared<std::string>(*readWholeFile(file));
             std::filesystem::resize_file(file, kYearFileSize - 100);
             return std::function<void()>([&, whole] { writeFileAtomic(file, *whole); });
         },
         "データファイルの大きさが正しくありません"},
        {"another copy writing",
         [&] {
             // The undo drops the only reference, and the destructor kills the other copy.
             auto other = std::make_shared<OtherCopy>(s.loc.BaseDir);
             return std::function<void()>([other]() mutable { other.reset(); });
         },
         kFolderBusyMessage},
    };
    // hours goes to 5, 6 and 7 across the cases, so each save attempt has a change the file does
    // not yet hold.
    double hours = 4;
    for (const Case &c : cases) {
        qInfo() << c.what;
        hours += 1;
        s.img->Kintai[1].ZangyoJikan = hours;
        s.recalcAllAsk();
        // The calculated pay is kept to show that the failed save leaves it untouched.
        const TSikyuRec computed = s.img->Sikyu[1];
        std::function<void()> undo = c.damage();
        // Reading up to one byte past kYearFileSize means a file that grew would also compare
        // unequal.
        const std::string before = *readFileUpTo(file, kYearFileSize + 1);

        p.asked.clear();
        p.notices.clear();
        main.mnSaveFileClick();
        // Exactly one question, the error, is asked, and no success notice appears.
        QCOMPARE(p.asked.size(), std::size_t(1));
        QVERIFY2(p.asked[0].find(c.message) != std::string::npos, p.asked[0].c_str());
        QVERIFY(p.notices.empty());
        QCOMPARE(s.img->Kintai[1].ZangyoJikan, hours);
        QCOMPARE(s.img->Sikyu[1].Zangyo, computed.Zangyo);
        QCOMPARE(*readFileUpTo(file, kYearFileSize + 1), before);
        QVERIFY(main.isVisible());

        // Once the cause is removed, the same data saves with the success notice, and the file
        // then matches memory.
        undo();
        p.asked.clear();
        main.mnSaveFileClick();
        QVERIFY(p.asked.empty());
        QCOMPARE(p.notices, std::vector<std::string>{"データファイルに保存しました。"});
        QCOMPARE(periodChanged(file, *s.img), Change::None);
    }
    // The exit question is answered Yes so the window can close.
    p.rules = {{"カナリエを終了しますか？", Prompter::Answer::Yes}};
    QVERIFY(main.close());
}

void ScreenSaveFailTest::closingAfterARefusedSaveAsksAgain()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    prepareCompany(s, 3);
    ModalDriver driver;
    driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
    TfmMain main(s);
    QVERIFY(runStartUp(main));
    s.img->Kintai[1].ZangyoJikan = 7;
    s.recalcAllAsk();
    ::chmod(s.curFile.c_str(), 0444);

    // Yes to saving: the save fails and the question comes again; Cancel stays in the program.
    p.asked.clear();
    // Three prompts follow: the save question answered Yes, the write error, then the save
    // question again, which Cancel answers so the program stays open.
    p.answers = {Prompter::Answer::Yes, Prompter::Answer::Cancel};
    QVERIFY(!main.close());
    QVERIFY(main.isVisible());
    QCOMPARE(p.asked.size(), std::size_t(3));
    QVERIFY(p.asked[1].find("ファイルに書き込めません。") != std::string::npos);
    QVERIFY(p.asked[2].find("データが変更されています。保存しますか？") != std::string::npos);
    QCOMPARE(s.img->Kintai[1].ZangyoJikan, 7.0);

    ::chmod(s.curFile.c_str(), 0600);
    p.answers = {Prompter::Answer::Yes};
    p.rules = {{"カナリエを終了しますか？", Prompter::Answer::Yes}};
    QVERIFY(main.close());
    auto saved = std::make_unique<PayImage>();
    QVERIFY(OpenPeriod(s.curFile, 3, *saved).isOk());
    QCOMPARE(saved->Kintai[1].ZangyoJikan, 7.0);
}

namespace {

// Month 3 of the company's 2026 file saved, then the file cut short (inside period 15 unless
// told otherwise).
std::string prepareCutFile(const Session &s, std::size_t size = kYearFileSize - 1000)
{
    // By default the file ends 1000 bytes short.
    prepareCompany(s, 3);
    const std::string file = s.loc.DataDir("") + yearFileNameForYear(2026);
    std::filesystem::resize_file(file, size);
    return file;
}

std::size_t indexOf(const std::vector<std::string> &texts, const std::string &part)
{
    // When no text contains part, texts.size() is returned, so a check on index + 1 also fails.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].find(part) != std::string::npos)
            return i;
    return texts.size();
}

} // namespace

void ScreenSaveFailTest::wrongSizeFileOpensReadOnlyAndIsNeverWritten()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    const std::string file = prepareCutFile(s);
    const std::string before = *readFileUpTo(file, kYearFileSize + 1);
    p.rules = {{"読み取り専用で開きますか？", Prompter::Answer::Yes}};
    ModalDriver driver;
    driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
    TfmMain main(s);
    QVERIFY(runStartUp(main));

    // The size message, then the question naming the file.
    const std::size_t sizeMsg = indexOf(p.asked, "データファイルの大きさが正しくありません");
    // The read-only question must come right after the size message.
    QVERIFY(sizeMsg + 1 < p.asked.size());
    QVERIFY(p.asked[sizeMsg + 1].find("読み取り専用で開きますか？") != std::string::npos);
    QVERIFY(p.asked[sizeMsg + 1].find(file) != std::string::npos);

    // What the file holds, as it holds it.
    QVERIFY(s.readOnly());
    QCOMPARE(s.img->KikanNo, 3);
    QCOMPARE(main.model().rowCount(), 3);
    QVERIFY(s.img->Syain[1].Simei.view() == sjis("山田　太郎"));
    QCOMPARE(s.img->Syain[1].Chingin1, 250000);
    QVERIFY(main.windowTitle().contains(QStringLiteral("読み取り専用")));
    QVERIFY(main.findChild<QLabel *>(QStringLiteral("lbTables"))
                ->text()
                .contains(QStringLiteral("読み取り専用")));

    // Pay slips print, the year-to-date totals read from what the file still holds.
    s.opt.PrnRuikei = true;
    // The year-to-date figures, taken from the cut file, must still yield pages.
    const ReportCount count = countReport(s, 299, {1, 2, 3}, {1, 2, 3});
    auto slips = makeReportSource(s, count, SlipPrintTexts{});
    QVERIFY(slips);
    QVERIFY2(slips->status().isOk(), slips->status().message().c_str());
    QVERIFY(slips->pageCount() > 0);
    QVERIFY(!slips->all().pages.empty());

    // Every write is refused by name, a changed period or not.
    p.notices.clear();
    // 0 leaves the period unchanged and 6 changes it; the save and the delete are refused either
    // way.
    for (double hours : {0.0, 6.0}) {
        if (hours > 0) {
            s.img->Kintai[1].ZangyoJikan = hours;
            s.recalcAllAsk();
        }
        p.asked.clear();
        main.mnSaveFileClick();
        QCOMPARE(p.asked.size(), std::size_t(1));
        QVERIFY2(p.asked[0].find(kReadOnlySaveRefused) != std::string::npos, p.asked[0].c_str());
        QVERIFY(p.asked[0].find(file) != std::string::npos);
        QVERIFY(p.notices.empty());
        // Deleting period 3 is refused by name as well.
        Result<bool> deleted = s.deletePeriod(3);
        QVERIFY(!deleted);
        QVERIFY(deleted.message().find(kReadOnlyDeleteRefused) != std::string::npos);
        QCOMPARE(*readFileUpTo(file, kYearFileSize + 1), before);
    }

    // Leaving the changed period: No stays, Yes discards; nothing is offered for saving.
    p.asked.clear();
    p.rules = {{"変更を破棄しますか？", Prompter::Answer::No}};
    QVERIFY(!main.close());
    QCOMPARE(s.img->Kintai[1].ZangyoJikan, 6.0);
    p.rules = {{"変更を破棄しますか？", Prompter::Answer::Yes},
               {"カナリエを終了しますか？", Prompter::Answer::Yes}};
    QVERIFY(main.close());
    // Because a read-only period cannot be saved, the save question never appears.
    QCOMPARE(p.count("データが変更されています。保存しますか？"), 0);
    QCOMPARE(*readFileUpTo(file, kYearFileSize + 1), before);
}

void ScreenSaveFailTest::wrongSizeFileDeclinedOpensNothing()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    const std::string file = prepareCutFile(s);
    const std::string before = *readFileUpTo(file, kYearFileSize + 1);
    p.rules = {{"読み取り専用で開きますか？", Prompter::Answer::No}};
    ModalDriver driver;
    driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
    TfmMain main(s);
    // No period opens, and the file is left as it was.
    QVERIFY(!runStartUp(main)); // the selection stays open; the test's driver ends it
    QCOMPARE(p.count("読み取り専用で開きますか？"), 1);
    QVERIFY(!s.readOnly());
    QVERIFY(!s.periodOpen);
    QCOMPARE(*readFileUpTo(file, kYearFileSize + 1), before);
}

void ScreenSaveFailTest::periodCutShortOpensWhatIsLeft()
{
    TestBase base;
    Session s;
    RulePrompter p;
    base.startSession(s, p);
    // The company block and the employees survive, the attendance onwards is gone.
    const std::string file = prepareCutFile(s, blockOffset(3) + 46384 + 100);
    p.rules = {{"読み取り専用で開きますか？", Prompter::Answer::Yes}};
    ModalDriver driver;
    driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
    TfmMain main(s);
    QVERIFY(runStartUp(main));
    QVERIFY(s.readOnly());
    // 46484 is 46384 + 100, the bytes that remain of the period.
    QCOMPARE(p.count("一部しか残っていません（46484 / 89944 バイト）"), 1);
    QVERIFY(s.img->Kihon.Syamei.view() == sjis("テスト商事"));
    QCOMPARE(main.model().rowCount(), 3);
    p.rules = {{"カナリエを終了しますか？", Prompter::Answer::Yes}};
    QVERIFY(main.close());
    // Closing writes nothing, so the cut length is unchanged.
    QCOMPARE(std::filesystem::file_size(file), std::uintmax_t(blockOffset(3) + 46384 + 100));
}

ORV_SCREEN_TEST(ScreenSaveFailTest)
#include "screen_savefail_test.moc"
