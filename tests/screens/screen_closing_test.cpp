// Closing a paid period from the main window: 締め asks, marks the caption and stops every save;
// a closed period opens as it was saved, without calculation or questions; reopening asks and
// goes to the system log.

#include "screen_main_support.h"

#include "core/syslog/syslog.h"
#include "core/util/fileio.h"
#include "screens/main/tfmmain.h"
#include "screentest.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

#include <cstring>

using namespace orv;

class ScreenClosingTest : public QObject {
    Q_OBJECT
private slots:
    void closeReopenAndSaveRefused();
};

namespace {

bool anyLogLine(const Session &s, const std::string &part)
{
    auto log = readSysLog(s.dataDir);
    if (!log)
        return false;
    for (const std::string &line : *log)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

void ScreenClosingTest::closeReopenAndSaveRefused()
{
    TestBase base;
    {
        Session s;
        RulePrompter p;
        base.startSession(s, p);
        prepareCompany(s, 3);
        ModalDriver driver;
        driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
        TfmMain main(s);
        QVERIFY(runStartUp(main));
        QAction *sime = main.action(QStringLiteral("mnSime"));
        QVERIFY(sime->isEnabled());
        QVERIFY(!sime->isChecked());

        // Unsaved changes are not closed.
        s.img->Kintai[1].ZangyoJikan = 4;
        s.recalcAllAsk();
        sime->trigger();
        QVERIFY(p.wasAsked(kCloseChangedRefused));
        QVERIFY(!sime->isChecked());
        main.mnSaveFileClick();

        // No keeps it open; Yes closes it.
        p.rules = {{kCloseAsk, Prompter::Answer::No}};
        sime->trigger();
        QVERIFY(!isPeriodClosed(s.curFile, 3).value());
        p.rules = {{kCloseAsk, Prompter::Answer::Yes}};
        sime->trigger();
        QVERIFY(isPeriodClosed(s.curFile, 3).value());
        QVERIFY(sime->isChecked());
        QCOMPARE(main.windowTitle(),
                 QStringLiteral("カナリエ 【テスト商事 令和8年3月支給給与】（締め済み）"));
        QVERIFY(!main.action(QStringLiteral("mnSaveFile"))->isEnabled());
        QVERIFY(!main.button(QStringLiteral("btSaveFile"))->isEnabled());
        QVERIFY(anyLogLine(s, "給与/賞与データの締め（令和8年3月支給給与）"));
        orvScreenshot(&main, QStringLiteral("main_closed"));

        // A change made anyway is neither saved nor kept silently.
        const std::string closedBytes = *readWholeFile(s.curFile);
        s.img->Kintai[1].ZangyoJikan = 9;
        Result<bool> saved = s.save(p);
        QCOMPARE(saved.message(), std::string(kClosedPeriodRefused));
        QCOMPARE(*readWholeFile(s.curFile), closedBytes);
        p.rules = {{kClosedLeaveAsk, Prompter::Answer::No}};
        QVERIFY(!main.close());
        p.rules = {{kClosedLeaveAsk, Prompter::Answer::Yes},
                   {"カナリエを終了しますか？", Prompter::Answer::Yes}};
        QVERIFY(main.close());
        QCOMPARE(*readWholeFile(s.curFile), closedBytes);
    }
    {
        // Opened again: as saved, whatever the selection's days say, with nothing computed or
        // asked; the stored tax stays even where a calculation would give another.
        Session s;
        RulePrompter p;
        base.startSession(s, p);
        // A tax no calculation gives, put into the file behind the program's back.
        const std::string file = s.loc.DataDir("") + yearFileNameForYear(2026);
        auto stored = std::make_unique<PayImage>();
        QVERIFY(setPeriodClosed(file, 3, false).value());
        QVERIFY(OpenPeriod(file, 3, *stored).isOk());
        stored->Koujo[1].Syotoku += 1000;
        YearFileRun run;
        QVERIFY(SavePeriod(file, *stored, nullPrompter(), run).value());
        QVERIFY(setPeriodClosed(file, 3, true).value());
        ModalDriver driver;
        driver.handlers.push_back(choosePeriod(3, "18", "150:00"));
        TfmMain main(s);
        QVERIFY(runStartUp(main));
        QVERIFY(s.closed());
        QVERIFY(p.asked.empty());
        QCOMPARE(s.img->Kihon.Nissu, 21);
        QCOMPARE(std::memcmp(&s.img->Koujo, &stored->Koujo, sizeof stored->Koujo), 0);
        QCOMPARE(std::memcmp(&s.img->Sikyu, &stored->Sikyu, sizeof stored->Sikyu), 0);
        QVERIFY(main.windowTitle().endsWith(QStringLiteral("（締め済み）")));
        QVERIFY(!main.action(QStringLiteral("mnCsvRead"))->isEnabled());

        // Reopening asks; No leaves it closed, Yes opens it for saving and is logged.
        QAction *sime = main.action(QStringLiteral("mnSime"));
        p.rules = {{kReopenAsk, Prompter::Answer::No}};
        sime->trigger();
        QVERIFY(s.closed());
        QVERIFY(!anyLogLine(s, "締めを解除"));
        p.rules = {{kReopenAsk, Prompter::Answer::Yes}};
        sime->trigger();
        QVERIFY(!s.closed());
        QVERIFY(!isPeriodClosed(s.curFile, 3).value());
        QVERIFY(anyLogLine(s, "給与/賞与データの締めを解除（令和8年3月支給給与）"));
        QCOMPARE(main.windowTitle(), QStringLiteral("カナリエ 【テスト商事 令和8年3月支給給与】"));
        QVERIFY(main.action(QStringLiteral("mnSaveFile"))->isEnabled());
        p.rules = {{"カナリエを終了しますか？", Prompter::Answer::Yes}};
        QVERIFY(main.close());
    }
}

ORV_SCREEN_TEST(ScreenClosingTest)
#include "screen_closing_test.moc"
