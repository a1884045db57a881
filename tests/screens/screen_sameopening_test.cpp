// One way to open a period: the same saved month opened in the main window and by orvane2-cli
// gives the same image and the same notices. The desktop's questions are answered "No", as the
// command line answers them; the command line prints them on standard error.

#include "screen_main_support.h"

#include "app/cli/periodjson.h"
#include "session/noticeprompter.h"
#include "screentest.h"

#include <QProcess>
#include <QtTest>

#include <ctime>

using namespace orv;

class ScreenSameOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void desktopAndCommandLineOpenAlike();
};

namespace {

// Answers as the command line does and writes down, from the period's confirmation on, what it
// would print.
class RecordingPrompter : public Prompter {
public:
    bool recording = false;
    bool leaving = false; // the exit question at the end gets Yes
    std::string printed;

    Answer ask(Kind kind, Buttons buttons, const std::string &text) override
    {
        if (leaving && buttons == Buttons::YesNo)
            return Answer::Yes;
        if (recording)
            printed += noticeText("orvane2-cli: ", kind, buttons, text);
        return declinedAnswer(buttons);
    }
    void notice(const std::string &text) override
    {
        if (recording)
            printed += noticeText("orvane2-cli: ", Kind::Information, Buttons::Ok, text);
    }
};

Date systemDay()
{
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

} // namespace

void ScreenSameOpeningTest::desktopAndCommandLineOpenAlike()
{
    TestBase base;
    Session s;
    RecordingPrompter p;
    base.startSession(s, p, systemDay());
    // April saved with an employee past 40 who pays no care premium (the age check asks to start
    // it) and rates that are not the statutory ones (the rate check asks to take those).
    prepareCompany(s, 4, [](PayImage &img) {
        img.Syain[1].Tanjobi = 19800110;
        img.Syain[1].Kaigo = false;
        img.Kihon.KoyRitu = 0.3;
    });
    ModalDriver driver;
    driver.handlers.push_back([&p](QWidget *w) {
        auto *sel = qobject_cast<TfmSelData *>(w);
        if (!sel)
            return false;
        sel->selectPeriod(4);
        sel->edNissu()->setText(QStringLiteral("21"));
        sel->edJikan()->setText(QStringLiteral("168:00"));
        p.recording = true;
        sel->btOkClick();
        return true;
    });
    TfmMain main(s);
    QVERIFY(runStartUp(main));
    p.recording = false;
    QVERIFY(driver.unhandled.empty());
    QVERIFY2(p.printed.find("介護保険") != std::string::npos, p.printed.c_str());
    QVERIFY2(p.printed.find("法定の料率に変更しますか？") != std::string::npos, p.printed.c_str());
    QVERIFY(!s.img->Syain[1].Kaigo); // "No" changed nothing

    QProcess cli;
    cli.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
              {QStringLiteral("--base"), QString::fromStdString(base.base()),
               QStringLiteral("calc"), QStringLiteral("--year"), QStringLiteral("2026"),
               QStringLiteral("--period"), QStringLiteral("4"), QStringLiteral("--mynumber")});
    QVERIFY(cli.waitForFinished(60000));
    const std::string err = cli.readAllStandardError().toStdString();
    QCOMPARE(cli.exitCode(), 0);
    QCOMPARE(QString::fromStdString(err), QString::fromStdString(p.printed));

    auto printedImage = nlohmann::ordered_json::parse(cli.readAllStandardOutput().toStdString());
    for (const char *extra : {"NetPay", "Tables", "TaxExceptions"})
        printedImage.erase(extra);
    QCOMPARE(QString::fromStdString(printedImage.dump(1)),
             QString::fromStdString(cli::periodToJson(*s.img).dump(1)));

    p.leaving = true;
    QVERIFY(main.close());
}

ORV_SCREEN_TEST(ScreenSameOpeningTest)
#include "screen_sameopening_test.moc"
