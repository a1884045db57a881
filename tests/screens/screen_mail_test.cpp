// The pay-slip mail window: subject and count, the review option it cannot honour, handing each
// slip to the mail program with the failures listed, .eml files without a mail program, saving
// the images with every write checked, and the body saved whole.

#include "entryfixture.h"

#include "core/records/payimage.h"
#include "reports/draw/document.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmsendmail.h"
#include "screenshot.h"
#include "settings/options.h"
#include "screentest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace orv;

namespace
{

// One hand-over to the mail program, plus whether the attachment file existed at the moment it was
// handed over.
struct Call {
    std::string to, subject, body, attachment;
    bool attachmentPresent = false;
};

// Builds the MailOutput that the window uses in place of the system's mail program, folder
// chooser, clock and preview, and records every call made to it.
struct FakeMail {
    bool mailProgram = true;
    std::vector<Call> calls;
    QString runFolder;
    QString chosen;       // the folder the chooser answers
    QString askedCaption; // the chooser's caption
    QString askedStart;
    int previewed = 0;
    std::string previewFirst;

    MailOutput output()
    {
        MailOutput o;
        o.mailProgram = mailProgram;
        // Hand-overs to addresses starting with "jiro@" fail (rfind at 0 is a prefix test), so the
        // daily employee's slip produces the one error.
        o.handOver = [this](const MailHandoff &m) {
            calls.push_back({m.to, m.subject, m.body, m.attachment,
                             QFileInfo::exists(QString::fromStdString(m.attachment))});
            // Every other address succeeds.
            return m.to.rfind("jiro@", 0) == 0 ? Status::error("xdg-email: 終了コード 4")
                                               : Status::ok();
        };
        o.runFolder = [this]() -> Result<std::string> { return runFolder.toStdString(); };
        // The chooser records its caption and start folder and returns `chosen` without showing
        // anything.
        o.chooseFolder = [this](QWidget *, const QString &caption, const QString &start) {
            askedCaption = caption;
            askedStart = start;
            return chosen;
        };
        // A fixed date keeps the generated .eml content the same on every run.
        o.date = [] { return std::string("Sun, 13 Dec 2026 09:30:00 +0900"); };
        // The preview records only the page count and a dump of page 1.
        o.preview = [this](QWidget *, const ReportSource &src, bool &) {
            previewed = src.pageCount();
            previewFirst = reports::dump(src.page(1));
        };
        return o;
    }
};

struct MailCompany : EntryCompany {
    // The fourth slot, given two comma-separated addresses, which the window must refuse to send
    // to.
    static constexpr int kHostile = 4;
    MailCompany()
    {
        newPeriod(4);
        PayImage &img = *s.img;
        img.Syain[kMonthly].MailAdrs.set("ichiro@example.jp");
        img.Syain[kDaily].MailAdrs.set("jiro@example.jp");
        // The surrounding spaces must be trimmed; the hand-over expects the bare address.
        img.Syain[kHourly].MailAdrs.set(" hourly@example.jp ");
        employee(kHostile, "悪意　四郎", 1, 200000).MailAdrs.set("a@x.jp,boss@y.jp");
        s.recalcAll();
    }
    // The slots are passed in this order, and the hand-overs are expected in the same order.
    // show() makes the window visible without a modal loop, so the test keeps control.
    std::unique_ptr<TfmSendMail> open(FakeMail &out)
    {
        auto w =
            std::make_unique<TfmSendMail>(s, std::vector<int>{kMonthly, kDaily, kHourly, kHostile},
                                          QStringLiteral("給与明細書"), nullptr, out.output());
        w->show();
        return w;
    }
    // Creates the named folder under the fixture's temporary directory and returns its path.
    QString folder(const char *name) const
    {
        const QString f = tmp.path() + QLatin1Char('/') + QString::fromUtf8(name);
        QDir().mkpath(f);
        return f;
    }
};

// Returns only file names, sorted by name, so comparisons with fixed lists are stable.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

} // namespace

class MailTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWithSubjectCountAndTheRuledForm()
    {
        MailCompany c;
        // FormType 2 is set to check that the window switches it to 0 while open and restores it
        // on close.
        c.s.opt.FormType = 2;
        FakeMail out;
        {
            auto w = c.open(out);
            QCOMPARE(w->windowTitle(), QStringLiteral("給与明細書のメール送信"));
            QCOMPARE(w->subject()->text(), QStringLiteral("令和8年4月分 給与明細書"));
            QCOMPARE(w->sendInfo(), QStringLiteral("送信件数：4件"));
            // Field 0 holds the era year, padded to two characters.
            QCOMPARE(w->payDateField(0)->text(), QStringLiteral(" 8"));
            // Sending unseen cannot be asked of the mail program: shown checked, disabled, why.
            QVERIFY(w->showDialog()->isChecked());
            QVERIFY(!w->showDialog()->isEnabled());
            QVERIFY(!w->showDialog()->toolTip().isEmpty());
            QVERIFY(w->toMailProgram()->isChecked());
            // While the window is open, the slips use form 0.
            QCOMPARE(c.s.opt.FormType, 0); // the slips mailed and previewed are the ruled form
            w->body()->setPlainText(QStringLiteral("お疲れさまです。\n\n今月の明細を送ります。"));
            orvScreenshot(w.get(), QStringLiteral("tfmsendmail"));
            w->reject();
            QCOMPARE(c.s.opt.FormType, 2);
        }
        // The restored value survives after the window is destroyed.
        QCOMPARE(c.s.opt.FormType, 2);
    }

    void eachSlipHandedOverAndFailuresListed()
    {
        MailCompany c;
        FakeMail out;
        out.runFolder = c.folder("run");
        auto w = c.open(out);
        w->body()->setPlainText(QStringLiteral("各位\n\n  明細です。"));
        w->button(QStringLiteral("btOk"))->click();

        // Three handed over in order, the second failing; the hostile address never passed.
        QCOMPARE(out.calls.size(), std::size_t(3));
        QCOMPARE(out.calls[0].to, std::string("ichiro@example.jp"));
        QCOMPARE(out.calls[1].to, std::string("jiro@example.jp"));
        QCOMPARE(out.calls[2].to, std::string("hourly@example.jp"));
        for (const Call &call : out.calls) {
            QVERIFY(call.attachmentPresent);
            QCOMPARE(call.subject, std::string("令和8年4月分 給与明細書"));
            QCOMPARE(call.body, std::string("各位\n\n  明細です。"));
            QVERIFY(call.attachment.rfind(out.runFolder.toStdString() + "/", 0) == 0);
        }
        // One message at the end: two handed over, the failure and the skipped employee named.
        QCOMPARE(c.ask.asked.size(), std::size_t(1));
        // One summary dialog names the failed and the skipped employees, but not the ones that
        // succeeded.
        const std::string &msg = c.ask.asked.front();
        QVERIFY(msg.find("メールソフトに渡しました：2件") != std::string::npos);
        QVERIFY(msg.find("メール送信エラー発生 [jiro@example.jp] 日給　花子") != std::string::npos);
        QVERIFY(msg.find("メールアドレスが正しくないため送信しませんでした [悪意　四郎]") !=
                std::string::npos);
        QVERIFY(msg.find("ichiro@") == std::string::npos);
        // The images stay where the mail program reads them; none in the data folder.
        QCOMPARE(filesIn(out.runFolder).size(), 3);
        QVERIFY(QDir(QString::fromStdString(c.s.dataDir)).entryList({"*.jpg"}).isEmpty());
        // The window is accepted even though one hand-over failed.
        QCOMPARE(w->result(), int(QDialog::Accepted));

        // Writes the first slip image out only when the screenshot folder variable is set.
        if (!qEnvironmentVariable("ORVANE_SCREENSHOTS").isEmpty())
            QImage(QString::fromStdString(out.calls[0].attachment))
                .save(qEnvironmentVariable("ORVANE_SCREENSHOTS") +
                      QStringLiteral("/slipimage.png"));
    }

    void withoutAMailProgramEmlFiles()
    {
        MailCompany c;
        FakeMail out;
        out.mailProgram = false;
        out.chosen = c.folder("eml");
        auto w = c.open(out);
        // With no mail program, that choice is disabled and .eml output is preselected.
        QVERIFY(!w->toMailProgram()->isEnabled());
        QVERIFY(w->toEmlFiles()->isChecked());
        w->button(QStringLiteral("btOk"))->click();
        QVERIFY(out.calls.empty());
        // The skipped employee gets no file; the three names come back sorted by filesIn.
        QCOMPARE(filesIn(out.chosen), (QStringList{QStringLiteral("給与08-04[日給　花子].eml"),
                                                   QStringLiteral("給与08-04[時給　次郎].eml"),
                                                   QStringLiteral("給与08-04[月給　一郎].eml")}));
        QVERIFY(c.ask.wasAsked("メールファイルを作成しました：3件"));
        QVERIFY(c.ask.wasAsked("[悪意　四郎]"));
    }

    void savedImagesAndEveryWriteChecked()
    {
        MailCompany c;
        FakeMail out;
        out.chosen = c.folder("slips");
        // Two employees of one name, one with a "/" in it.
        c.s.img->Syain[MailCompany::kDaily].Simei.set(sjis("月給　一郎"));
        // The "/" in this name becomes "_" in the file name.
        c.s.img->Syain[MailCompany::kHourly].Simei.set(sjis("経理/次郎"));
        {
            auto w = c.open(out);
            w->button(QStringLiteral("btSave"))->click();
            QCOMPARE(out.askedCaption, QStringLiteral("帳票内容の保存場所を指定"));
            QCOMPARE(out.askedStart, QString::fromStdString(c.s.dataDir));
            QCOMPARE(filesIn(out.chosen),
                     (QStringList{QStringLiteral("給与08-04[悪意　四郎].jpg"),
                                  QStringLiteral("給与08-04[月給　一郎] (2).jpg"),
                                  QStringLiteral("給与08-04[月給　一郎].jpg"),
                                  QStringLiteral("給与08-04[経理_次郎].jpg")}));
            QImage image(out.chosen + QStringLiteral("/給与08-04[月給　一郎].jpg"));
            // Each saved image is 1050 × 740 pixels.
            QCOMPARE(image.size(), QSize(1050, 740));
            QCOMPARE(c.ask.asked.back(), std::string("指定された場所に保存しました。"));
            QCOMPARE(w->result(), int(QDialog::Accepted));
        }
        // A write that fails is named, and success is not claimed.
        out.chosen = c.folder("blocked");
        // A directory already sits at one image's target path, so that write fails while the other
        // three succeed.
        QDir().mkpath(out.chosen + QStringLiteral("/給与08-04[悪意　四郎].jpg/x"));
        auto w = c.open(out);
        w->button(QStringLiteral("btSave"))->click();
        const std::string &msg = c.ask.asked.back();
        QVERIFY(msg.find("指定された場所に保存しました。") == std::string::npos);
        QVERIFY(msg.find("保存できたファイル：3件") != std::string::npos);
        QVERIFY(msg.find("給与08-04[悪意　四郎].jpg") != std::string::npos);
    }

    void bodySavedWholeOrNotAtAll()
    {
        MailCompany c;
        FakeMail out;
        auto w = c.open(out);
        // Two Yes answers are queued for the confirmations the save button may ask.
        c.ask.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
        const QString body = QStringLiteral("各位\n\n  今月の明細を送ります。\n\n以上");
        w->body()->setPlainText(body);
        w->button(QStringLiteral("btMemory2"))->click();
        QCOMPARE(c.ask.notices.back(), std::string("メール本文の内容を記憶しました。"));
        // The body is stored line by line, keeping empty lines and leading spaces.
        QCOMPARE(readMailText(c.s.corpIni),
                 (std::vector<std::string>{"各位", "", "  今月の明細を送ります。", "", "以上"}));
        auto again = c.open(out);
        QCOMPARE(again->body()->toPlainText(), body);
        // Typed and not stored: still there at the next opening.
        again->body()->setPlainText(QStringLiteral("下書き"));
        again->reject();
        // A new window shows the unsaved draft that was typed before the last one was rejected.
        QCOMPARE(c.open(out)->body()->toPlainText(), QStringLiteral("下書き"));

        // A body the settings file cannot give back whole is reported, not claimed saved.
        const std::size_t notices = c.ask.notices.size();
        // The first window, w, is still open and is used again here.
        w->body()->setPlainText(QStringLiteral("各位\nNoData\n以上"));
        w->button(QStringLiteral("btMemory2"))->click();
        // No new notice appears, so success was not announced.
        QCOMPARE(c.ask.notices.size(), notices);
        QVERIFY(c.ask.wasAsked("メール本文を記憶できませんでした。"));
    }

    void previewAndABadPayDate()
    {
        MailCompany c;
        // FormType 1 is set before opening the window, which uses form 0 while open.
        c.s.opt.FormType = 1;
        FakeMail out;
        auto w = c.open(out);
        auto *warning = w->findChild<QLabel *>(QStringLiteral("lbMemoWarning"));
        QVERIFY(warning);
        w->memo()->setPlainText(QStringLiteral("賞与は7月10日です。冬期賞与の支給日は12月10日です。"));
        // A first memo line that is too long brings up the warning; a shorter one hides it.
        QCOMPARE(warning->text(),
                 QStringLiteral("1行目はメモ欄に収まらないため、小さい文字で印刷されます。"));
        QVERIFY(!warning->isHidden());
        w->memo()->setPlainText(QStringLiteral("賞与は7月10日です"));
        QVERIFY(warning->isHidden());
        w->button(QStringLiteral("btPreView"))->click();
        // Four pages, one per slot, including the slot that will not be sent.
        QCOMPARE(out.previewed, 4); // one slip a page, as mailed
        QVERIFY(out.previewFirst.find("賞与は7月10日です") != std::string::npos);
        QVERIFY(out.previewFirst.find("月給　一郎") != std::string::npos);

        // A day the month does not have: refused before anything is written or sent.
        w->payDateField(2)->setText(QStringLiteral("31"));
        w->button(QStringLiteral("btOk"))->click();
        QVERIFY(c.ask.wasAsked("支給日の日が正しくありません"));
        QVERIFY(out.calls.empty());
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }

    // Without an address the employee is named as having none, not as having a wrong one.
    void anEmployeeWithoutAnAddressIsNamedSo()
    {
        MailCompany c;
        c.s.img->Syain[MailCompany::kHostile].MailAdrs.set("");
        FakeMail out;
        out.runFolder = c.folder("run");
        auto w = c.open(out);
        w->button(QStringLiteral("btOk"))->click();
        QCOMPARE(c.ask.asked.size(), std::size_t(1));
        const std::string &msg = c.ask.asked.front();
        QVERIFY(msg.find("メールアドレスが登録されていないため送信しませんでした [悪意　四郎]") !=
                std::string::npos);
        // The wrong-address wording must not appear for an empty address.
        QVERIFY(msg.find("正しくない") == std::string::npos);
    }

    void detailEntryMailsItsEmployee()
    {
        MailCompany c;
        c.s.img->Syain[MailCompany::kDaily].MailAdrs.set("");
        TfmDataEdit dlg(c.s, nullptr);
        dlg.setSlot(MailCompany::kDaily);
        dlg.show();
        auto *btMail = dlg.findChild<QPushButton *>(QStringLiteral("btMail"));
        // The mail button is disabled for an employee with no address.
        QVERIFY(!btMail->isEnabled()); // no address

        dlg.setSlot(MailCompany::kHostile);
        // An address that is present but invalid enables the button; clicking it reports the bad
        // address instead of opening the mail window.
        QVERIFY(btMail->isEnabled());
        btMail->click();
        QCOMPARE(c.ask.asked.back(), std::string("メールアドレスが正しくありません。"));

        dlg.setSlot(MailCompany::kMonthly);
        QString title, info;
        // The click below opens the mail window modally and blocks. This zero-time timer runs
        // inside that modal loop, reads the window, and rejects it so that click() returns.
        QTimer::singleShot(0, [&] {
            if (auto *w = qobject_cast<TfmSendMail *>(QApplication::activeModalWidget())) {
                title = w->windowTitle();
                info = w->sendInfo();
                w->reject();
            }
        });
        btMail->click();
        QCOMPARE(title, QStringLiteral("給与明細書のメール送信"));
        // Opened from the detail screen, the window sends only the current employee.
        QCOMPARE(info, QStringLiteral("送信件数：1件"));
    }
};

// Registers MailTest as a screen test; the moc include provides its Q_OBJECT code.
ORV_SCREEN_TEST(MailTest)
#include "screen_mail_test.moc"
