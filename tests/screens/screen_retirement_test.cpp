// 退職金の計算: E5 (短期退職手当等 over 3,000,000) typed into the window shows the steps and the
// figures of the rules' worked example, and is saved as retirement list shows it. The company is
// made with orvane2-cli as a user would.

#include "screens/masters/tfmmembedit.h"
#include "screens/yearend/tfmretirement.h"
#include "screenshot.h"
#include "session/session.h"

#include <QApplication>
#include <QCheckBox>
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

QByteArray cli(const QString &base, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
            QStringList{QStringLiteral("--base"), base} + args);
    if (!p.waitForStarted())
        qFatal("orvane2-cli did not start");
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qFatal("orvane2-cli %s: %s", qPrintable(args.join(QLatin1Char(' '))),
               p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

const QByteArray kCompany = R"({"Kihon":{"Syamei":"退職商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0},"Syain":[{"slot":1,"Simei":"短期　三郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000}]})";

} // namespace

class RetirementWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void shortTermOverThreeMillionShowsItsStepsAndIsSaved()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QLatin1Char('/');
        for (int k = 1; k <= 3; ++k) {
            cli(base,
                {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"),
                 QStringLiteral("2026"), QStringLiteral("--period"), QString::number(k)},
                kCompany);
            cli(base, {QStringLiteral("calc"), QStringLiteral("--year"), QStringLiteral("2026"),
                       QStringLiteral("--period"), QString::number(k), QStringLiteral("--save")});
        }
        cli(base, {QStringLiteral("company"), QStringLiteral("rename"), QStringLiteral("-"),
                   QStringLiteral("退職商事")});
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 4, 1}; };
        s.selectCompany("");
        s.loadOptions();

        TfmRetirement w(s, 2026, "k1");
        w.show();
        QCOMPARE(w.employeeBox()->currentText(), QStringLiteral("短期　三郎"));
        w.paidOnEdit()->setDate(QDate(2026, 3, 31));
        w.fromEdit()->setDate(QDate(2023, 4, 1));
        w.toEdit()->setDate(QDate(2026, 3, 31));
        w.amountEdit()->setText(QStringLiteral("6000000"));
        QVERIFY2(w.outcome(), qPrintable(w.messageLabel()->text()));
        QCOMPARE(w.outcome()->Years, 3);
        QCOMPARE(w.outcome()->Deduction, 1'200'000);
        QCOMPARE(w.outcome()->Taxable, 3'300'000);
        QCOMPARE(w.outcome()->IncomeTax, 237'382);
        QCOMPARE(w.outcome()->MunicipalTax, 198'000);
        QCOMPARE(w.outcome()->PrefecturalTax, 132'000);
        QCOMPARE(w.stepsGrid()->rowCount(), static_cast<int>(w.outcome()->steps.size()));
        QVERIFY(w.resultLabel()->text().contains(QStringLiteral("237,382円")));
        bool shortTerm = false;
        for (int r = 0; r < w.stepsGrid()->rowCount(); ++r)
            shortTerm |= w.stepsGrid()->item(r, 2)->text().contains(
                QStringLiteral("短期退職手当等、控除後3,000,000円超"));
        QVERIFY(shortTerm);
        w.resize(1100, 820);
        orvScreenshot(&w, QStringLiteral("retirement-e5"));

        // A bad amount is named and nothing can be saved.
        w.amountEdit()->setText(QStringLiteral("六百万"));
        QVERIFY(!w.outcome());
        QVERIFY(w.messageLabel()->text().startsWith(QStringLiteral("支払金額")));
        QVERIFY(!w.saveButton()->isEnabled());
        w.amountEdit()->setText(QStringLiteral("6000000"));
        QVERIFY(w.save());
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
        edit.setSlot(1);
        auto *button = edit.findChild<QPushButton *>(QStringLiteral("btRetirement"));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto *opened = qobject_cast<TfmRetirement *>(QApplication::activeModalWidget());
            if (!opened)
                return;
            shown = opened->employeeBox()->currentText() + QLatin1Char(' ') +
                    QString::number(opened->outcome() ? opened->outcome()->IncomeTax : -1);
            opened->accept();
        });
        button->click();
        QCOMPARE(shown, QStringLiteral("短期　三郎 237382"));
        edit.setNew();
        QVERIFY(!button->isEnabled());
    }
};

QTEST_MAIN(RetirementWindowTest)
#include "screen_retirement_test.moc"
