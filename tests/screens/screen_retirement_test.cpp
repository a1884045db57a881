// 退職金の計算: E5 (短期退職手当等 over 3,000,000) typed into the window shows the steps and the
// figures of the rules' worked example, and is saved as retirement list shows it. From the window
// the year's tax office file (record 316) is written as `retirement efile` writes it, never while
// a problem remains, and the employee's copy of the slip is mailed to the consenting payee only.
// The company is made with orvane2-cli as a user would.

#include "screens/help/helpdesk.h"
#include "screens/main/tfmmain.h"
#include "screens/masters/tfmmembedit.h"
#include "screens/yearend/tfmeltaxcheck.h"
#include "screens/yearend/tfmretirement.h"
#include "screens/yearend/tfmtaxslipmail.h"
#include "scriptedprompter.h"
#include "screenshot.h"
#include "session/session.h"
#include "clirun.h"
#include "screentest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace orv;

namespace
{

// The exit code of a command expected to fail.
int cliStatus(const QString &base, const QStringList &args)
{
    // Unlike cli(), this helper keeps the exit code rather than the output, so a run expected to
    // fail can be checked by its status; it waits at most 60 seconds.
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
            QStringList{QStringLiteral("--base"), base} + args);
    p.waitForFinished(60000);
    return p.exitCode();
}

// `periods` saved runs of 2026 of the company `json`, named as the payer.
void makeCompany(const QString &base, const QByteArray &json, int periods)
{
    // Periods 1 to `periods` are each imported and then calculated with --save, in that order, so
    // every period is a saved run before the next is added.
    for (int k = 1; k <= periods; ++k) {
        cli(base,
            {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"),
             QStringLiteral("2026"), QStringLiteral("--period"), QString::number(k)},
            json);
        cli(base, {QStringLiteral("calc"), QStringLiteral("--year"), QStringLiteral("2026"),
                   QStringLiteral("--period"), QString::number(k), QStringLiteral("--save")});
    }
    // The rename runs once, after every period has been saved.
    cli(base, {QStringLiteral("company"), QStringLiteral("rename"), QStringLiteral("-"),
               QStringLiteral("退職商事")});
}

// Builds a session on the test folder as the desktop would.
void openSession(Session &s, const QString &base)
{
    // ProgDir ends in '/', and base already ends in '/', so SysIni names Orvane.ini inside the
    // test folder.
    s.loc.ProgDir = ORV_BIN_DIR "/";
    s.loc.BaseDir = base.toStdString();
    s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
    // Today is fixed at 2026-04-01, so anything dated by the session gives the same result on
    // every run.
    s.today = [] { return Date{2026, 4, 1}; };
    s.selectCompany("");
    s.loadOptions();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a comparison against it fails instead
    // of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One employee, k1, for the calculation test.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"退職商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0},"Syain":[{"slot":1,"Simei":"短期　三郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000}]})";

// Two leavers: k1 consents to electronic delivery, k2 does not (both have an address).
const QByteArray kLeavers = R"({"Kihon":{"Syamei":"退職商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0},"Syain":[
 {"slot":1,"Simei":"短期　三郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"MailAdrs":"saburo@example.jp"},
 {"slot":2,"Simei":"未同　二郎","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"MailAdrs":"jiro@example.jp"}]})";

// k1's 個人番号, checked below: present in the tax office file, absent from the mailed slip.
const char *kMyNo1 = "123456789018";

} // namespace

class RetirementWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // Worked example: service runs from 2023-04-01 to 2026-03-31, which is 3 years. The deduction
    // is 400,000 × 3 = 1,200,000. Of 6,000,000 − 1,200,000 = 4,800,000, the first 3,000,000 is
    // halved and the rest counted whole: 1,500,000 + 1,800,000 = 3,300,000. Income tax is
    // (3,300,000 × 20% − 427,500) × 1.021 = 237,382.5, cut to 237,382. Municipal tax is 6% =
    // 198,000 and prefectural tax is 4% = 132,000.
    void shortTermOverThreeMillionShowsItsStepsAndIsSaved()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        makeCompany(base, kCompany, 3);
        Session s;
        openSession(s, base);

        // The window opens on employee k1 of 2026.
        TfmRetirement w(s, 2026, "k1");
        w.show();
        QCOMPARE(w.employeeBox()->currentText(), QStringLiteral("短期　三郎"));
        w.paidOnEdit()->setDate(QDate(2026, 3, 31));
        w.fromEdit()->setDate(QDate(2023, 4, 1));
        w.toEdit()->setDate(QDate(2026, 3, 31));
        w.amountEdit()->setText(QStringLiteral("6000000"));
        // No calculate call is made: outcome() already follows the typed fields, and when it is
        // empty the message label says why.
        QVERIFY2(w.outcome(), qPrintable(w.messageLabel()->text()));
        QCOMPARE(w.outcome()->Years, 3);
        QCOMPARE(w.outcome()->Deduction, 1'200'000);
        QCOMPARE(w.outcome()->Taxable, 3'300'000);
        QCOMPARE(w.outcome()->IncomeTax, 237'382);
        QCOMPARE(w.outcome()->MunicipalTax, 198'000);
        QCOMPARE(w.outcome()->PrefecturalTax, 132'000);
        // The steps grid shows one row per calculation step.
        QCOMPARE(w.stepsGrid()->rowCount(), static_cast<int>(w.outcome()->steps.size()));
        QVERIFY(w.resultLabel()->text().contains(QStringLiteral("237,382円")));
        // Column 2 holds each step's text; at least one row must name the short-term rule for
        // amounts past 3,000,000 after the deduction.
        bool shortTerm = false;
        for (int r = 0; r < w.stepsGrid()->rowCount(); ++r)
            shortTerm |= w.stepsGrid()->item(r, 2)->text().contains(
                QStringLiteral("短期退職手当等、控除後3,000,000円超"));
        QVERIFY(shortTerm);
        // The size is fixed so the screenshot is the same on every run.
        w.resize(1100, 820);
        orvScreenshot(&w, QStringLiteral("retirement-e5"));

        // A bad amount is named and nothing can be saved.
        w.amountEdit()->setText(QStringLiteral("六百万"));
        // As soon as the amount's text is not a number, the outcome is cleared.
        QVERIFY(!w.outcome());
        QVERIFY(w.messageLabel()->text().startsWith(QStringLiteral("支払金額")));
        QVERIFY(!w.saveButton()->isEnabled());
        // Restoring a valid amount brings the outcome back, so save() can succeed.
        w.amountEdit()->setText(QStringLiteral("6000000"));
        QVERIFY(w.save());
        // The saved record is read back through the command line, so the window and `retirement
        // list` must agree.
        const QJsonArray list =
            QJsonDocument::fromJson(cli(base, {QStringLiteral("retirement"), QStringLiteral("list"),
                                               QStringLiteral("--year"), QStringLiteral("2026")}))
                .array();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].toObject()[QStringLiteral("IncomeTax")].toInt(), 237382);
        QCOMPARE(list[0].toObject()[QStringLiteral("Category")].toString(),
                 QStringLiteral("ShortTerm"));
        // Opened again, the window shows what was saved.
        TfmRetirement again(s, 2026, "k1");
        QCOMPARE(again.amountEdit()->text(), QStringLiteral("6000000"));
        QVERIFY(again.outcome());
        QCOMPARE(again.outcome()->IncomeTax, 237'382);

        // The employee editor opens the window on its employee; a new employee has none yet.
        s.curFile = s.dataDir + yearFileNameForYear(2026);
        QVERIFY(s.openSavedPeriod(3));
        TfmMembEdit edit(s);
        // Slot 1 holds k1, the employee saved above.
        edit.setSlot(1);
        auto *button = edit.findChild<QPushButton *>(QStringLiteral("btRetirement"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QString shown;
        // button->click() blocks in the modal's event loop. This zero-delay timer runs inside that
        // loop, when the opened window is the active modal. If it is some other window, shown
        // stays empty and the comparison fails.
        QTimer::singleShot(0, [&shown] {
            auto *opened = qobject_cast<TfmRetirement *>(QApplication::activeModalWidget());
            if (!opened)
                return;
            shown = opened->employeeBox()->currentText() + QLatin1Char(' ') +
                    QString::number(opened->outcome() ? opened->outcome()->IncomeTax : -1);
            // accept() ends the modal, so click() returns.
            opened->accept();
        });
        button->click();
        QCOMPARE(shown, QStringLiteral("短期　三郎 237382"));
        edit.setNew();
        QVERIFY(!button->isEnabled());
    }

    // 提出用ファイル from the window: the problems listed and nothing written while one remains
    // (no 個人番号 yet); then the file saved is byte for byte what `retirement efile` writes.
    // メール送信: the consenting payee's .eml only, its PDF the slip without 個人番号.
    void yearsFileAndSlipMailFromTheWindow()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        makeCompany(base, kLeavers, 3);
        // Company and payee details for the file. k1 has an EDelivery date and k2 has none, which
        // decides who is mailed below.
        cli(base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                   QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Company":{"Address":"東京都千代田区１－１","Tel":"03-1234-5678","HouNo":"1234567890123"},
                "Employees":[{"UniqueKey":"k1","Address":"東京都千代田区２－２","EDelivery":"2026-04-01"},
                             {"UniqueKey":"k2","Address":"東京都港区３－３"}]})");
        // k1 worked example: service is 2016-04-01 to 2026-03-31, 10 years, so the deduction is
        // 4,000,000. (6,000,000 − 4,000,000) / 2 = 1,000,000, and 1,000,000 × 5% × 1.021 = 51,050,
        // the tax the mailed PDF must show.
        cli(base, {QStringLiteral("retirement"), QStringLiteral("save")},
            R"({"Key":"k1","PaidOn":"2026-03-31","Amount":6000000,
                "Declaration":{"Kind":"General","From":"2016-04-01","To":"2026-03-31"}})");
        // k2 has no declaration; only the service dates are given.
        cli(base, {QStringLiteral("retirement"), QStringLiteral("save")},
            R"({"Key":"k2","PaidOn":"2026-03-31","Amount":1000000,"Declaration":null,
                "Service":{"From":"2020-04-01","To":"2026-03-31"}})");
        // ScriptedPrompter hands out ask.answers in turn and records each question for wasAsked().
        ScriptedPrompter ask;
        Session s;
        openSession(s, base);
        s.prompter = &ask;
        // HelpDesk maps a dialog's help context to the page F1 would open.
        HelpDesk desk(ORV_BIN_DIR "/");

        TfmRetirement w(s, 2026, "k1");
        w.show();
        const QString deskFile = base + QStringLiteral("desk316.csv");
        const QString cliFile = base + QStringLiteral("cli316.csv");
        // Seen is filled from inside the dialog. offered is only set when chooseFile is called,
        // and nothing clears it, so it stays empty after the first run.
        struct Seen {
            QString title, items, message, offered, page;
            bool saveEnabled = true;
        } seen;
        // One press of the window's file button. The timer inspects the check dialog, tries to
        // save, and closes it.
        auto saveFromWindow = [&] {
            QTimer::singleShot(0, [&] {
                auto *dlg = qobject_cast<TfmEltaxCheck *>(QApplication::activeModalWidget());
                if (!dlg)
                    return;
                seen.title = dlg->windowTitle();
                seen.items.clear();
                for (int r = 0; r < dlg->grid()->rowCount(); ++r)
                    seen.items += dlg->grid()->item(r, TfmEltaxCheck::ColWho)->text() + QLatin1Char(' ') +
                                  dlg->grid()->item(r, TfmEltaxCheck::ColItem)->text() + QLatin1Char(';');
                seen.saveEnabled = dlg->saveButton()->isEnabled();
                seen.page = QString::fromStdString(desk.pageOf(HelpDesk::contextOf(dlg)));
                dlg->resize(900, 420);
                orvScreenshot(dlg, seen.saveEnabled ? QStringLiteral("retirement-efile")
                                                    : QStringLiteral("retirement-efile-problems"));
                // chooseFile stands in for the file dialog: it records the suggested name and
                // returns deskFile.
                dlg->chooseFile = [&](const QString &suggested) {
                    seen.offered = suggested;
                    return deskFile;
                };
                dlg->btSaveClick(); // refused inside while a problem remains
                seen.message = dlg->messageLabel()->text();
                dlg->accept();
            });
            w.efileButton()->click();
        };

        // First run: neither payee has a 個人番号 yet, so both are listed and the save is refused.
        saveFromWindow();
        QCOMPARE(seen.title, QStringLiteral("退職所得の源泉徴収票の提出用ファイル（令和8年分）"));
        QCOMPARE(seen.page, QStringLiteral("taishoku.html#efile"));
        QVERIFY2(seen.items.contains(QStringLiteral("短期　三郎 38 受給者の個人番号")), qPrintable(seen.items));
        QVERIFY2(seen.items.contains(QStringLiteral("未同　二郎 38 受給者の個人番号")), qPrintable(seen.items));
        QVERIFY(!seen.saveEnabled);
        QVERIFY(seen.offered.isEmpty());
        QVERIFY(!QFileInfo::exists(deskFile));
        QVERIFY(seen.message.contains(QStringLiteral("直すまでファイルは保存できません")));
        // The command line refuses the same state; the test expects exit code 2.
        QCOMPARE(cliStatus(base, {QStringLiteral("retirement"), QStringLiteral("efile"), QStringLiteral("--year"),
                                  QStringLiteral("2026"), QStringLiteral("--out"), cliFile}),
                 2);

        // Both 個人番号 are declared, which clears every listed problem.
        cli(base, {QStringLiteral("yearend"), QStringLiteral("declare"), QStringLiteral("--year"),
                   QStringLiteral("2026"), QStringLiteral("--key"), QStringLiteral("k1"), QStringLiteral("--save")},
            QByteArray("{\"MyNo\":\"") + kMyNo1 + "\"}");
        cli(base, {QStringLiteral("yearend"), QStringLiteral("declare"), QStringLiteral("--year"),
                   QStringLiteral("2026"), QStringLiteral("--key"), QStringLiteral("k2"), QStringLiteral("--save")},
            R"({"MyNo":"234567890121"})");
        saveFromWindow();
        QVERIFY2(seen.items.isEmpty(), qPrintable(seen.items));
        QVERIFY(seen.saveEnabled);
        QCOMPARE(seen.offered, QStringLiteral("退職所得の源泉徴収票_令和08年分.csv"));
        // 2件 counts both leavers.
        QVERIFY2(seen.message.startsWith(deskFile + QStringLiteral(" に保存しました（2件）")), qPrintable(seen.message));
        cli(base, {QStringLiteral("retirement"), QStringLiteral("efile"), QStringLiteral("--year"),
                   QStringLiteral("2026"), QStringLiteral("--out"), cliFile});
        const QByteArray written = fileBytes(deskFile);
        // The written file holds record 316 and k1's 個人番号.
        QVERIFY(written.contains(QByteArray("316,")));
        QVERIFY(written.contains(QByteArray(kMyNo1)));
        QCOMPARE(written, fileBytes(cliFile));
        // Qt permission flags take one hex digit per class (owner, user, group, other). Masking
        // with 0x7777 keeps them all, and the check requires read and write for owner and user
        // only, with nothing for group or other.
        QCOMPARE(QFileInfo(deskFile).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadUser | QFileDevice::WriteUser);

        // Both are in the 年末調整 menu too, for the year of the data; F1 opens their sections.
        TfmMain main(s);
        main.setAutoStart(false);
        QStringList titles;
        // Each action opens a modal dialog. The timer, scheduled again on every pass with main as
        // its context, records the dialog's title and rejects it so trigger() returns.
        for (const char *name : {"mnRetirementEfile", "mnRetirementMail"}) {
            QAction *menu = main.action(QString::fromLatin1(name));
            QVERIFY2(menu && menu->isEnabled(), name);
            QTimer::singleShot(0, &main, [&] {
                if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    titles << dlg->windowTitle();
                    dlg->reject();
                }
            });
            menu->trigger();
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("退職所得の源泉徴収票の提出用ファイル（令和8年分）"),
                                      QStringLiteral("退職所得の源泉徴収票のメール送信（令和8年分）")}));
        // The help file must hold both anchors the dialogs point to.
        const QByteArray page = fileBytes(QStringLiteral(ORV_BIN_DIR "/help/taishoku.html"));
        QVERIFY(page.contains("id=\"efile\"") && page.contains("id=\"mail\""));

        // The mail: the window from the 退職金 window's button, then sent as .eml files.
        const QString emlDir = base + QStringLiteral("eml");
        QVERIFY(QDir().mkpath(emlDir));
        // With mailProgram off, the slips are written as .eml files into the folder chooseFolder
        // returns. The fixed date keeps each message's date the same on every run.
        w.mailOutput.mailProgram = false;
        w.mailOutput.chooseFolder = [&](QWidget *, const QString &, const QString &) { return emlDir; };
        w.mailOutput.date = [] { return std::string("Wed, 01 Apr 2026 09:30:00 +0900"); };
        QStringList rows;
        QString mailPage, info, summary;
        // The single confirmation question before sending is answered Yes.
        ask.answers = {Prompter::Answer::Yes};
        QTimer::singleShot(0, [&] {
            auto *dlg = qobject_cast<TfmTaxSlipMail *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            QTableWidget *g = dlg->grid();
            // Each row is recorded as "slot name state", with " ✓" added when its send box is
            // checked.
            for (int r = 0; r < g->rowCount(); ++r)
                rows << g->item(r, TfmTaxSlipMail::ColSlot)->text() + QLatin1Char(' ') +
                            g->item(r, TfmTaxSlipMail::ColName)->text() + QLatin1Char(' ') +
                            g->item(r, TfmTaxSlipMail::ColState)->text() +
                            (g->item(r, TfmTaxSlipMail::ColSend)->checkState() == Qt::Checked
                                 ? QStringLiteral(" ✓")
                                 : QString());
            info = dlg->sendInfo();
            mailPage = QString::fromStdString(desk.pageOf(HelpDesk::contextOf(dlg)));
            orvScreenshot(dlg, QStringLiteral("retirement-mail"));
            // A real click on btOk sends the mail; summary() is read afterwards.
            QTest::mouseClick(dlg->button(QStringLiteral("btOk")), Qt::LeftButton);
            summary = dlg->summary();
        });
        w.mailButton()->click();
        // Sorting keeps the comparison independent of the grid's row order.
        rows.sort();
        QCOMPARE(rows, (QStringList{QStringLiteral("1 短期　三郎 送信します ✓"),
                                    QStringLiteral("2 未同　二郎 電子交付の同意が登録されていません")}));
        QCOMPARE(info, QStringLiteral("送信件数：1件"));
        QCOMPARE(mailPage, QStringLiteral("taishoku.html#mail"));
        QVERIFY(ask.wasAsked("1人に退職所得の源泉徴収票（受給者交付用）をメールで送信しますか？"));
        QVERIFY2(summary.contains(QStringLiteral("未同　二郎：電子交付の同意が登録されていません")), qPrintable(summary));
        // Hidden files are listed too, so any extra file written would show.
        const QStringList files = QDir(emlDir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files, QStringList{QStringLiteral("令和8年分退職所得の源泉徴収票[短期　三郎].eml")});
        const QByteArray eml = fileBytes(emlDir + QLatin1Char('/') + files[0]);
        QVERIFY(eml.contains("To: saburo@example.jp"));
        // The attachment's base64 starts after the blank line following its Content-Type header
        // and ends before the next boundary line. The CRLF breaks are removed before decoding.
        const qsizetype part = eml.indexOf("Content-Type: application/pdf");
        QVERIFY(part > 0);
        const qsizetype body = eml.indexOf("\r\n\r\n", part) + 4;
        QByteArray b64 = eml.mid(body, eml.indexOf("\r\n--", body) - body);
        b64.replace("\r\n", "");
        const QByteArray pdf = QByteArray::fromBase64(b64);
        QVERIFY(pdf.startsWith("%PDF-"));
        // Without pdftotext, the test stops here as skipped, not failed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed: the attachment's text is not read");
        QFile out(base + QStringLiteral("mailed.pdf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
        out.close();
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {out.fileName(), QStringLiteral("-")});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Spaces and newlines are removed, so figures split by the PDF layout still match.
        text.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        QVERIFY2(text.contains(QStringLiteral("6,000,000")), qPrintable(text));
        // 51,050 is k1's tax, traced at the k1 save above.
        QVERIFY2(text.contains(QStringLiteral("51,050")), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String(kMyNo1)));
        // k2's name is absent, so the PDF is k1's slip alone.
        QVERIFY(!text.contains(QStringLiteral("二郎")));
    }
};

ORV_SCREEN_TEST(RetirementWindowTest)
#include "screen_retirement_test.moc"
