// 源泉徴収票のメール送信, opened from 年末調整一覧: each employee with the consent date, the
// address and why they cannot be sent to; the ticked ones get their own slip as a PDF (without
// 個人番号) handed to the mail program, or written into .eml files; the summary counts what was
// sent and what was not. The company is made with orvane2-cli as a user would.

#include "clirun.h"
#include "core/util/numtext.h"
#include "screens/help/helpdesk.h"
#include "screens/yearend/tfmtaxslipmail.h"
#include "screens/yearend/tfmyearendlist.h"
#include "scriptedprompter.h"
#include "screenshot.h"
#include "session/session.h"
#include "screentest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace orv;

namespace {

// Five employees, each built to end in a different state. Slot 1 is sendable. Slot 2 has no
// consent, since its payee entry below has no EDelivery. Slot 3 has no address. Slot 4 has two
// comma-separated addresses. Slot 5 has an address with spaces around it, which is shown and sent
// trimmed.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"電子商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0,"KoyRitu":0.55,"KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15},"Syain":[
 {"slot":1,"Simei":"住宅　一郎","UniqueKey":"k1","Keitai":1,"Chingin1":420000,"Kenkou":true,
  "KenhoRyo":20685,"NenHoken":true,"KoseiRyo":38430,"Koyou":true,"Tanjobi":19800101,
  "MailAdrs":"ichiro@example.jp"},
 {"slot":2,"Simei":"同意　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"MailAdrs":"jiro@example.jp"},
 {"slot":3,"Simei":"無宛　三子","UniqueKey":"k3","Keitai":1,"Chingin1":100000,"Zeigaku":1},
 {"slot":4,"Simei":"誤記　四郎","UniqueKey":"k4","Keitai":1,"Chingin1":280000,"MailAdrs":"a@x.jp,boss@y.jp"},
 {"slot":5,"Simei":"送信　五郎","UniqueKey":"k5","Keitai":1,"Chingin1":300000,"MailAdrs":" goro@example.jp "}]})";

// The individual number declared for slot 1. It must never appear in the mailed PDF.
const char *kMyNo = "801234567899";

struct Call {
    std::string to, subject, attachment;
};

// Records every hand-over instead of starting a mail program. mailProgram decides whether the
// mail-program choice is offered.
struct FakeMail {
    bool mailProgram = true;
    std::vector<Call> calls;
    QString runFolder, chosen;

    MailOutput output()
    {
        MailOutput o;
        o.mailProgram = mailProgram;
        // The lambdas capture this, so the FakeMail must outlive every MailOutput it returns.
        o.handOver = [this](const MailHandoff &m) {
            calls.push_back({m.to, m.subject, m.attachment});
            return Status::ok();
        };
        o.runFolder = [this]() -> Result<std::string> { return runFolder.toStdString(); };
        o.chooseFolder = [this](QWidget *, const QString &, const QString &) { return chosen; };
        // A fixed date string keeps the Date header of written messages the same on every run.
        o.date = [] { return std::string("Sun, 13 Dec 2026 09:30:00 +0900"); };
        return o;
    }
};

// Returns only the permission bits. A file that cannot be stat'ed gives 0, so a missing file also
// fails a 0600 comparison.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777u) : 0u;
}

// The PDF's text with the spaces and line breaks taken out.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    // Removing ASCII spaces, line breaks and U+3000 makes the search independent of layout. For
    // example, the full-width space in a name disappears, so the name is looked for without it.
    t.remove(QLatin1Char(' ')).remove(QLatin1Char('\n')).remove(QChar(0x3000));
    return t;
}

QString amount(const QJsonObject &slip, const char *key)
{
    return QString::fromStdString(FmtKingaku(0, slip.value(QLatin1String(key)).toDouble()));
}

} // namespace

class TaxSlipMailTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_base;
    QJsonObject m_slip1;
    ScriptedPrompter m_prompter;
    Session m_s;

    // mailOutput is set straight after construction, before any button of the list can be clicked.
    std::unique_ptr<TfmYearEndList> openList(FakeMail &out)
    {
        auto w = std::make_unique<TfmYearEndList>(m_s, 2026);
        w->mailOutput = out.output();
        return w;
    }

private slots:
    void initTestCase()
    {
        m_base = m_tmp.path() + QStringLiteral("/");
        // Each period is imported and then calculated with --save, in that order, as in a user's
        // run.
        for (int k = 1; k <= 12; ++k) {
            cli(m_base, {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"),
                         QStringLiteral("2026"), QStringLiteral("--period"), QString::number(k)},
                kCompany);
            cli(m_base, {QStringLiteral("calc"), QStringLiteral("--year"), QStringLiteral("2026"),
                         QStringLiteral("--period"), QString::number(k), QStringLiteral("--save")});
        }
        // The payee data gives each employee a municipality. It gives a consent date to every slot
        // except 2.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Company":{"Address":"東京都千代田区1-1","Tel":"03-1234-5678"},
                "Municipalities":[{"Code":"131016","Name":"千代田区","Designation":"00012345"}],
                "Employees":[{"Slot":1,"Municipality":"131016","EDelivery":"2026-11-01"},
                             {"Slot":2,"Municipality":"131016"},
                             {"Slot":3,"Municipality":"131016","EDelivery":"2026-11-02"},
                             {"Slot":4,"Municipality":"131016","EDelivery":"2026-11-03"},
                             {"Slot":5,"Municipality":"131016","EDelivery":"2026-11-04"}]})");
        // Adds slot 1's declaration, including the individual number, before the slip is read as
        // JSON.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("declare"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--key"), QStringLiteral("k1"),
                     QStringLiteral("--save")},
            QByteArray("{\"MyNo\":\"") + kMyNo + "\",\"Insurance\":{\"LifeNew\":80000}}");
        m_slip1 = QJsonDocument::fromJson(cli(m_base, {QStringLiteral("yearend"), QStringLiteral("slip"),
                                                       QStringLiteral("--year"), QStringLiteral("2026"),
                                                       QStringLiteral("--slot"), QStringLiteral("1"),
                                                       QStringLiteral("--json")}))
                      .object();
        // A positive Payment shows that the slip has pay to print before any test relies on it.
        QVERIFY(m_slip1.value(QStringLiteral("Payment")).toDouble() > 0);

        m_s.loc.ProgDir = ORV_BIN_DIR "/";
        m_s.loc.BaseDir = m_base.toStdString();
        m_s.loc.SysIni = m_s.loc.BaseDir + "Orvane.ini";
        // today is fixed in December of the slips' year.
        m_s.today = [] { return Date{2026, 12, 20}; };
        m_s.selectCompany("");
        m_s.loadOptions();
        m_s.prompter = &m_prompter;
    }

    // From the list's button: every employee listed with the reason they are not sent to; one
    // unticked; the one left gets their own slip as a PDF, 0600, without 個人番号.
    void listButtonSendsTheTickedSlipsToTheMailProgram()
    {
        FakeMail out;
        out.runFolder = m_tmp.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(out.runFolder));
        auto list = openList(out);
        list->show();
        m_prompter.answers = {Prompter::Answer::Yes};
        m_prompter.asked.clear();

        bool seen = false;
        std::vector<reports::SlipMailOutcome> outcomes;
        QString summary;
        // The button opens the dialog modally, so mouseClick does not return until the dialog
        // closes. The zero timer runs inside that modal loop, and seen proves it ran.
        QTimer::singleShot(0, this, [&] {
            auto *dlg = qobject_cast<TfmTaxSlipMail *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            seen = true;
            QCOMPARE(dlg->windowTitle(), QStringLiteral("源泉徴収票のメール送信（令和8年分）"));
            QTableWidget *g = dlg->grid();
            QCOMPARE(g->rowCount(), 5);
            const struct {
                const char *name, *consent, *address, *state;
                bool checkable;
            } rows[] = {
                {"住宅　一郎", "2026-11-01", "ichiro@example.jp", "送信します", true},
                {"同意　二郎", "", "jiro@example.jp", "電子交付の同意が登録されていません", false},
                {"無宛　三子", "2026-11-02", "", "メールアドレスが登録されていません", false},
                {"誤記　四郎", "2026-11-03", "a@x.jp,boss@y.jp", "メールアドレスが正しくありません", false},
                {"送信　五郎", "2026-11-04", "goro@example.jp", "送信します", true},
            };
            // The expected rows follow kCompany's slot order. Only the two sendable rows start
            // ticked.
            for (int r = 0; r < 5; ++r) {
                QCOMPARE(g->item(r, TfmTaxSlipMail::ColName)->text(), QString::fromUtf8(rows[r].name));
                QCOMPARE(g->item(r, TfmTaxSlipMail::ColConsent)->text(), QString::fromUtf8(rows[r].consent));
                QCOMPARE(g->item(r, TfmTaxSlipMail::ColAddress)->text(), QString::fromUtf8(rows[r].address));
                QCOMPARE(g->item(r, TfmTaxSlipMail::ColState)->text(), QString::fromUtf8(rows[r].state));
                QCOMPARE(g->item(r, TfmTaxSlipMail::ColSend)->checkState(),
                         rows[r].checkable ? Qt::Checked : Qt::Unchecked);
            }
            QCOMPARE(dlg->sendInfo(), QStringLiteral("送信件数：2件"));
            QCOMPARE(dlg->findChild<QLineEdit *>(QStringLiteral("edKenmei"))->text(),
                     QStringLiteral("令和8年分 給与所得の源泉徴収票"));
            orvScreenshot(dlg, QStringLiteral("yearend_taxslip_mail"));

            // A click on a row that cannot be sent to does not tick it; one on 五郎's box unticks.
            auto clickBox = [g](int row) {
                const QRect cell = g->visualItemRect(g->item(row, TfmTaxSlipMail::ColSend));
                // The click lands 10 pixels inside the cell's left edge, where the check box is
                // drawn.
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {},
                                  QPoint(cell.left() + 10, cell.center().y()));
            };
            clickBox(1);
            QCOMPARE(g->item(1, TfmTaxSlipMail::ColSend)->checkState(), Qt::Unchecked);
            clickBox(4);
            QCOMPARE(g->item(4, TfmTaxSlipMail::ColSend)->checkState(), Qt::Unchecked);
            QCOMPARE(dlg->sendInfo(), QStringLiteral("送信件数：1件"));

            // OK brings up the question answered Yes above. outcomes and summary are read before
            // the dialog is gone.
            QTest::mouseClick(dlg->button(QStringLiteral("btOk")), Qt::LeftButton);
            outcomes = dlg->outcomes();
            summary = dlg->summary();
        });
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("btMailTaxSlip")), Qt::LeftButton);
        QVERIFY(seen);
        // Only one employee remained ticked, so the question counts 1 person.
        QVERIFY(m_prompter.wasAsked("1人に源泉徴収票（受給者交付用）をメールで送信しますか？"));

        QCOMPARE(out.calls.size(), std::size_t(1));
        const Call &c = out.calls[0];
        QCOMPARE(c.to, std::string("ichiro@example.jp"));
        QCOMPARE(c.subject, std::string("令和8年分 給与所得の源泉徴収票"));
        const QString pdf = QString::fromStdString(c.attachment);
        QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("令和8年分源泉徴収票[住宅　一郎].pdf"));
        QCOMPARE(modeOf(pdf), 0600u);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(5), QByteArray("%PDF-"));
        // The summary: one sent, four not, each with its reason.
        using State = reports::SlipMailOutcome::State;
        QCOMPARE(outcomes.size(), std::size_t(5));
        QVERIFY(outcomes[0].state == State::Done);
        for (std::size_t i = 1; i < 5; ++i)
            QVERIFY(outcomes[i].state == State::Skipped);
        // Slot 5 could be sent to but was unticked, so its reason differs from the other three.
        QCOMPARE(outcomes[4].reason, std::string("送信する社員に選ばれていません"));
        QVERIFY(summary.startsWith(QStringLiteral("メールソフトに渡しました：1件")));
        QVERIFY(summary.contains(QStringLiteral("送信しなかった社員：4人")));
        QVERIFY(summary.contains(QStringLiteral("同意　二郎：電子交付の同意が登録されていません")));
        QVERIFY(summary.contains(QStringLiteral("無宛　三子：メールアドレスが登録されていません")));
        QVERIFY(summary.contains(QStringLiteral("誤記　四郎：メールアドレスが正しくありません")));
        QVERIFY(m_prompter.wasAsked("メールソフトに渡しました：1件"));

        // The text checks need pdftotext. Without it, the rest of the test is skipped and the
        // earlier checks still count.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed: the attachment's text is not read");
        const QString text = pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("住宅一郎")));
        QVERIFY2(text.contains(amount(m_slip1, "Payment")), qPrintable(amount(m_slip1, "Payment")));
        QVERIFY2(text.contains(amount(m_slip1, "Tax")), qPrintable(amount(m_slip1, "Tax")));
        QVERIFY2(text.contains(amount(m_slip1, "Social")), qPrintable(amount(m_slip1, "Social")));
        QVERIFY(!text.contains(QLatin1String(kMyNo)));
        // The attachment holds only its own employee's slip, not slot 5's.
        QVERIFY(!text.contains(QStringLiteral("五郎")));
    }

    // Without a mail program: .eml files in the chosen folder, one per ticked employee, 0600;
    // nothing ticked, nothing to send.
    void withoutAMailProgramTheMessagesAreFiles()
    {
        FakeMail out;
        out.mailProgram = false;
        out.chosen = m_tmp.path() + QStringLiteral("/eml");
        QVERIFY(QDir().mkpath(out.chosen));
        auto list = openList(out);
        // The window is built directly on the list's workspace with the fake output, instead of
        // through the list's button.
        TfmTaxSlipMail w(m_s, *list->workspace(), nullptr, out.output());
        w.show();
        QVERIFY(HelpDesk::contextOf(&w) != 0); // F1: the page of the list it opens from
        QCOMPARE(HelpDesk::contextOf(&w), HelpDesk::contextOf(list.get()));
        // mailProgram is false, so the mail-program choice is disabled and .eml files are
        // selected.
        QVERIFY(!w.toMailProgram()->isEnabled());
        QVERIFY(w.toEmlFiles()->isChecked());
        QTest::mouseClick(w.button(QStringLiteral("btNone")), Qt::LeftButton);
        QCOMPARE(w.sendInfo(), QStringLiteral("送信件数：0件"));
        QVERIFY(!w.button(QStringLiteral("btOk"))->isEnabled());
        // All ticks only the two employees that can be sent to.
        QTest::mouseClick(w.button(QStringLiteral("btAll")), Qt::LeftButton);
        QCOMPARE(w.sendInfo(), QStringLiteral("送信件数：2件"));

        // Said no to the question: nothing is written.
        m_prompter.answers = {Prompter::Answer::No};
        QTest::mouseClick(w.button(QStringLiteral("btOk")), Qt::LeftButton);
        QVERIFY(QDir(out.chosen).entryList(QDir::Files).isEmpty());

        m_prompter.answers = {Prompter::Answer::Yes};
        QTest::mouseClick(w.button(QStringLiteral("btOk")), Qt::LeftButton);
        QVERIFY(out.calls.empty());
        // Hidden files are listed too, so a stray temporary file left in the folder would fail the
        // exact comparison.
        const QStringList files = QDir(out.chosen).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(files, (QStringList{QStringLiteral("令和8年分源泉徴収票[住宅　一郎].eml"),
                                     QStringLiteral("令和8年分源泉徴収票[送信　五郎].eml")}));
        for (const QString &f : files)
            QCOMPARE(modeOf(out.chosen + QLatin1Char('/') + f), 0600u);
        // Sorted by name, files[1] is slot 5's message, and its To header must carry the trimmed
        // address.
        QFile eml(out.chosen + QLatin1Char('/') + files[1]);
        QVERIFY(eml.open(QIODevice::ReadOnly));
        const QByteArray text = eml.readAll();
        QVERIFY(text.contains("To: goro@example.jp"));
        QVERIFY(text.contains("Content-Type: application/pdf"));
        QVERIFY(w.summary().startsWith(QStringLiteral("メールファイルを作成しました：2件")));
        QVERIFY(w.summary().contains(QStringLiteral("送信しなかった社員：3人")));
    }

    // Stopped from the progress (中止 in the progress window): what was done stays done, the
    // rest is not run and nothing is written for it.
    void aStoppedRunLeavesTheRestNotRun()
    {
        FakeMail out;
        auto list = openList(out);
        TfmTaxSlipMail w(m_s, *list->workspace(), nullptr, out.output());
        const QString folder = m_tmp.path() + QStringLiteral("/stopped");
        QVERIFY(QDir().mkpath(folder));
        // The run is put together by hand with HandOver, so runTaxSlipMail is called without the
        // window.
        reports::TaxSlipMailRun run;
        run.way = reports::SlipMailWay::HandOver;
        run.folder = folder.toStdString();
        run.year = 2026;
        run.opt = m_s.opt;
        run.handOver = out.output().handOver;
        std::vector<std::string> names;
        run.progress = [&](int done, int, const std::string &name) {
            names.push_back(name);
            // Progress is called before each employee, with done counting those already handled.
            // For the first employee done is 0, so the run goes on; for the second it is 1, so the
            // run stops there.
            return done < 1;
        };
        const auto outcomes = reports::runTaxSlipMail(run, w.targets());
        QCOMPARE(names, (std::vector<std::string>{"住宅　一郎", "同意　二郎"}));
        using State = reports::SlipMailOutcome::State;
        QCOMPARE(outcomes.size(), std::size_t(5));
        QVERIFY(outcomes[0].state == State::Done);
        for (std::size_t i = 1; i < 5; ++i)
            QVERIFY(outcomes[i].state == State::NotRun);
        QCOMPARE(out.calls.size(), std::size_t(1));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("令和8年分源泉徴収票[住宅　一郎].pdf")});
    }

    // The address changed in December after a summer bonus paid in July (a run with a higher
    // number): the December address is the one mailed to.
    void theLatestRunsAddressIsMailedTo()
    {
        // Adds a later run, period 13, that still carries slot 1's old address. QtTest runs slots
        // in declaration order, so the earlier tests never see this period.
        QByteArray bonus = kCompany;
        bonus.replace("ichiro@example.jp", "ichiro.old@example.jp");
        bonus.replace(R"({"Kihon")", R"({"Head":{"SikyuM":[7,0,0],"SikyuD":[10,0,0]},"Kihon")");
        const QStringList summer = {QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--period"),
                                    QStringLiteral("13")};
        cli(m_base, QStringList{QStringLiteral("period"), QStringLiteral("import")} + summer, bonus);
        cli(m_base, QStringList{QStringLiteral("calc")} + summer + QStringList{QStringLiteral("--save")});

        FakeMail out;
        auto list = openList(out);
        TfmTaxSlipMail w(m_s, *list->workspace(), nullptr, out.output());
        QCOMPARE(w.grid()->item(0, TfmTaxSlipMail::ColAddress)->text(), QStringLiteral("ichiro@example.jp"));
        const QString folder = m_tmp.path() + QStringLiteral("/latest");
        QVERIFY(QDir().mkpath(folder));
        reports::TaxSlipMailRun run;
        run.way = reports::SlipMailWay::HandOver;
        run.folder = folder.toStdString();
        run.year = 2026;
        run.opt = m_s.opt;
        run.handOver = out.output().handOver;
        // Stops after the first employee, so only slot 1 is handed over.
        run.progress = [](int done, int, const std::string &) { return done < 1; };
        reports::runTaxSlipMail(run, w.targets());
        QCOMPARE(out.calls.size(), std::size_t(1));
        QCOMPARE(out.calls[0].to, std::string("ichiro@example.jp"));
    }
};

ORV_SCREEN_TEST(TaxSlipMailTest)
#include "screen_taxslipmail_test.moc"
