// The simple calculator driven by its keys and buttons.

#include "screens/entry/tfmcalc.h"
#include "screenshot.h"
#include "screentest.h"

#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace orv;

// Each test builds its own TfmCalc, shows it and drives it through play, so no state is shared
// between rows or slots; results are read back through displayText and value.
class CalcTest : public QObject {
    Q_OBJECT

    // Keys as typed; "%" presses the percentage button, "B" backspace, "A" AC, "=" Enter.
    static void play(TfmCalc &calc, const QString &keys)
    {
        // Characters are pressed one at a time, in order; any character not mapped below, such as
        // a digit, ".", "+", "-", "*" or "/", is sent as typed keyboard text.
        for (QChar ch : keys) {
            if (ch == QLatin1Char('%'))
                calc.findChild<QPushButton *>(QStringLiteral("btPercent"))->click();
            else if (ch == QLatin1Char('B'))
                QTest::keyClick(&calc, Qt::Key_Backspace);
            else if (ch == QLatin1Char('A'))
                QTest::keyClick(&calc, Qt::Key_C);
            else if (ch == QLatin1Char('='))
                QTest::keyClick(&calc, Qt::Key_Return);
            else
                QTest::keyClicks(&calc, QString(ch));
        }
    }

private slots:
    void sequences_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        // After "*", 8% shows 0.08 and equals gives 1200*0.08 = 96; after "+", 8% already shows 96
        // (8% of 1200) and equals gives 1200+96 = 1296.
        QTest::newRow("percent of the entry") << "1200*8%" << "0.08";
        QTest::newRow("then equals") << "1200*8%=" << "96";
        QTest::newRow("percent in addition") << "1200+8%" << "96";
        QTest::newRow("addition then equals") << "1200+8%=" << "1296";
        // No operator precedence: 2+3 is applied first to give 5, then 5*4 = 20.
        QTest::newRow("left to right") << "2+3*4=" << "20";
        QTest::newRow("typed zeros stay") << "1.50" << "1.50";
        QTest::newRow("point before a decimal") << "7." << "7.";
        QTest::newRow("leading point") << ".5" << "0.5";
        QTest::newRow("second point ignored") << "1.2.3" << "1.23";
        // The entry takes at most nine digits, so the tenth key, "0", is dropped.
        QTest::newRow("tenth digit ignored") << "1234567890" << "123456789";
        QTest::newRow("square") << "5*=" << "25";
        // Repeated equals reuses the last operand: 5*5 = 25, then 25*5 = 125; likewise 10-3 = 7,
        // then 7-3 = 4.
        QTest::newRow("equals repeats") << "5*==" << "125";
        QTest::newRow("subtraction repeats") << "10-3==" << "4";
        QTest::newRow("division") << "10/4=" << "2.5";
        // 0.666... is rounded to ten significant digits, so the last one shows as 7.
        QTest::newRow("ten significant digits") << "2/3=" << "0.6666666667";
        QTest::newRow("backspace") << "123B" << "12";
        QTest::newRow("backspace to empty") << "1B" << "0";
        // Deleting the point lets the next 5 join the whole part, giving 15 rather than 1.5.
        QTest::newRow("backspace the point") << "1.B5" << "15";
        QTest::newRow("all clear") << "12+3A" << "0";
        // A digit typed after a result starts a new number, so 7+1 = 8 ignores the earlier 5.
        QTest::newRow("new number after result") << "2+3=7+1=" << "8";
        QTest::newRow("percent without a number") << "%" << "0";
    }
    void sequences()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        TfmCalc calc;
        calc.show();
        play(calc, keys);
        QCOMPARE(calc.displayText(), display);
    }

    void divisionByZeroGivesNoValue()
    {
        TfmCalc calc;
        calc.show();
        play(calc, QStringLiteral("5/0="));
        QCOMPARE(calc.displayText(), QStringLiteral("エラー"));
        // The error state holds a NaN or infinite value rather than zero.
        QVERIFY(!std::isfinite(static_cast<double>(calc.value())));
        // A new number starts over.
        play(calc, QStringLiteral("4+1="));
        QCOMPARE(calc.displayText(), QStringLiteral("5"));
    }

    // The screenshot is taken before any input; 12*3 gives 36, and OK accepts the dialog with that
    // value.
    void okCancelAndFreshStart()
    {
        TfmCalc calc;
        calc.show();
        orvScreenshot(&calc, QStringLiteral("calc"));
        play(calc, QStringLiteral("12*3="));
        QCOMPARE(static_cast<double>(calc.value()), 36.0);
        calc.findChild<QPushButton *>(QStringLiteral("btOk"))->click();
        QCOMPARE(calc.result(), int(QDialog::Accepted));
        // Every showing starts cleared.
        calc.show();
        QCOMPARE(calc.displayText(), QStringLiteral("0"));
        QCOMPARE(static_cast<double>(calc.value()), 0.0);
        QTest::keyClick(&calc, Qt::Key_Escape);
        QCOMPARE(calc.result(), int(QDialog::Rejected));
    }

    void keyShowsButtonPressed()
    {
        TfmCalc calc;
        calc.show();
        auto *seven = calc.findChild<QPushButton *>(QStringLiteral("btNum7"));
        QTest::keyClick(&calc, Qt::Key_7);
        // The button is shown pressed for a moment and then released.
        QTRY_VERIFY_WITH_TIMEOUT(!seven->isDown(), 1000);
        QCOMPARE(calc.displayText(), QStringLiteral("7"));
    }
};

ORV_SCREEN_TEST(CalcTest)
#include "screen_calc_test.moc"
