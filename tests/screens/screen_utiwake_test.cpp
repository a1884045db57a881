// The working of an employee's calculation, opened from the detail entry screen.

#include "core/calc/calc.h"
#include "entryfixture.h"
#include "screens/common/numedit.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/entry/tfmutiwake.h"
#include "screenshot.h"
#include "screentest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace orv;

// Sets up an hourly employee with overtime and commuting pay through EntryCompany, opens the
// calculation window from the detail entry screen, and checks the groups, amounts, wording and tax
// detail it lists, then that it follows an edit on the detail screen and a change of employee.
class UtiwakeTest : public QObject {
    Q_OBJECT

    // The line of a step, found by its field name; null when it is not listed.
    static QTreeWidgetItem *line(TfmUtiwake &w, const QString &item)
    {
        // Searches two levels only: top-level items are the groups and their children the steps,
        // so a group's own row, or anything nested deeper, is never matched; the first child whose
        // column 0 FieldRole equals the name wins.
        QTreeWidget *list = w.list();
        for (int g = 0; g < list->topLevelItemCount(); ++g)
            for (int i = 0; i < list->topLevelItem(g)->childCount(); ++i) {
                QTreeWidgetItem *l = list->topLevelItem(g)->child(i);
                if (l->data(0, TfmUtiwake::FieldRole).toString() == item)
                    return l;
            }
        return nullptr;
    }
    // Returns the group titles from top to bottom, so comparing the result with a list checks
    // their order as well as their names.
    static QStringList groups(TfmUtiwake &w)
    {
        QStringList out;
        for (int g = 0; g < w.list()->topLevelItemCount(); ++g)
            out << w.list()->topLevelItem(g)->text(0);
        return out;
    }

private slots:
    void hourlyEmployeeWithOvertimeAndCommuting()
    {
        EntryCompany c;
        c.newPeriod(4);
        // The hourly form with overtime hours and pay.
        for (auto &e : c.s.items.KintaiItems)
            if (e.Name == "V普通残業時間")
                e.Use[2] = true;
        for (auto &e : c.s.items.SikyuItems)
            if (e.Name == "F普通残業手当")
                e.Use[2] = true;
        // Called once, after both Use loops and before recalc, so the recalculation below works
        // from the changed item set.
        c.s.items.derive();
        c.s.opt.FixTeate1 = "住宅手当"; // the company's own name of an item
        c.s.img->Kihon.KoyRitu = 0.55;
        TSyainRec &m = c.s.img->Syain[EntryCompany::kHourly];
        m.Chingin2 = 1300;
        m.SikUnit = 2; // every month
        m.Koutuhi0 = 8000;
        m.Koyou = true;
        m.Sinzoku = 1;
        TKintaiRec &t = c.s.img->Kintai[EntryCompany::kHourly];
        t.JitudoJikan = 160;
        t.ZangyoJikan = 12.5;
        // Fills Sikyu for the slot before the screen opens, so p.Zangyo can later be compared with
        // what the window shows.
        c.s.recalc(EntryCompany::kHourly);

        TfmDataEdit dlg(c.s, nullptr);
        dlg.setSlot(EntryCompany::kHourly);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        // The F9 below is sent to the window handle, which hands it to the focused widget, so the
        // dialog has to be active first.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto *button = dlg.findChild<QPushButton *>(QStringLiteral("btUtiwake"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("計算の内訳"));

        // F9 from the focused field opens the window.
        QVERIFY(!dlg.utiwake());
        QTest::keyClick(dlg.windowHandle(), Qt::Key_F9);
        QTRY_VERIFY(dlg.utiwake()); // a shortcut clicks its button after a moment
        TfmUtiwake *w = dlg.utiwake();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), QStringLiteral("計算の内訳"));
        // Compared as a whole list, so an extra, a missing or a reordered group fails the test.
        QCOMPARE(groups(*w), (QStringList{QStringLiteral("支給"), QStringLiteral("勤怠控除"),
                                          QStringLiteral("社会保険"), QStringLiteral("所得税"),
                                          QStringLiteral("住民税"), QStringLiteral("その他の控除"),
                                          QStringLiteral("差引支給額")}));

        const TSikyuRec &p = c.s.img->Sikyu[EntryCompany::kHourly];
        QTreeWidgetItem *base = line(*w, QStringLiteral("Kihonkyu"));
        QVERIFY(base);
        QCOMPARE(base->text(1), QStringLiteral("164,640円")); // 1,029 x 160 h
        QVERIFY(base->text(2).startsWith(QStringLiteral("時給 × 実働時間")));
        QVERIFY2(base->text(3).contains(QStringLiteral("実働時間 160")), qPrintable(base->text(3)));
        QTreeWidgetItem *overtime = line(*w, QStringLiteral("Zangyo"));
        QVERIFY(overtime);
        QCOMPARE(overtime->text(1), QStringLiteral("16,250円")); // 1,300 x 12.5 h
        // Checked against the stored result as well, so the window's text and the calculation
        // agree on the same 16,250.
        QCOMPARE(p.Zangyo, 16250);
        QCOMPARE(line(*w, QStringLiteral("Koutuhi0"))->text(1), QStringLiteral("8,000円"));
        // Column 0 shows the company's own name set in FixTeate1, not a built-in label.
        QCOMPARE(line(*w, QStringLiteral("Teate1"))->text(0), QStringLiteral("住宅手当"));
        QCOMPARE(base->text(0), QStringLiteral("基本給"));
        // Commuting pay names its unit as the employee editor does.
        QVERIFY2(line(*w, QStringLiteral("Koutuhi0"))->text(3).contains(QStringLiteral("支給単位 毎月")),
                 qPrintable(line(*w, QStringLiteral("Koutuhi0"))->text(3)));
        // No record field name is shown, and no text is cut short.
        const QRegularExpression fieldName(QStringLiteral("\\b[A-Z][a-z]+[A-Za-z0-9]*\\b"));
        // Columns 0 and 3 of every step (the name and the inputs) must hold no capitalised ASCII
        // word of the kind record fields are named with, such as Kihonkyu; the amount column and
        // column 2 are not scanned.
        for (int g = 0; g < w->list()->topLevelItemCount(); ++g)
            for (int i = 0; i < w->list()->topLevelItem(g)->childCount(); ++i) {
                QTreeWidgetItem *l = w->list()->topLevelItem(g)->child(i);
                for (int col : {0, 3})
                    QVERIFY2(!fieldName.match(l->text(col)).hasMatch(), qPrintable(l->text(col)));
            }
        QCOMPARE(w->list()->textElideMode(), Qt::ElideNone);
        // The total here is 164,640 + 16,250 + 8,000 = 188,890, the base the premium line further
        // down is worked from.
        QTreeWidgetItem *sum = line(*w, QStringLiteral("SikyuTotal"));
        QVERIFY(sum);
        // A total row taller than the one-line overtime row shows its long list of inputs wraps
        // instead of being cut.
        const QRect sumRect = w->list()->visualItemRect(sum);
        QVERIFY2(sumRect.height() > w->list()->visualItemRect(overtime).height(),
                 "the long list of inputs of the total takes more than one line");
        // 188,890 x 0.55 % = 1,038.895: over 50 sen, up.
        QCOMPARE(line(*w, QStringLiteral("KoyouRyo"))->text(1), QStringLiteral("1,039円"));
        // The expected text comes from SasihikiSikyu on the same image and items, so the window's
        // net pay must be the core's figure.
        QCOMPARE(line(*w, QStringLiteral("SasihikiSikyu"))->text(1),
                 QString::fromStdString(
                     yenText(SasihikiSikyu(*c.s.img, EntryCompany::kHourly, c.s.items))));

        // Selecting the tax line shows its row of the monthly table.
        QTreeWidgetItem *tax = line(*w, QStringLiteral("Syotoku"));
        QVERIFY(tax);
        // Making the tax line current is what fills detailText; Sinzoku 1, set above, shows up
        // there as 扶養1人.
        w->list()->setCurrentItem(tax);
        QVERIFY2(w->detailText().contains(QStringLiteral("税額表(給与).dat（2026年）")),
                 qPrintable(w->detailText()));
        QVERIFY(w->detailText().contains(QStringLiteral("甲欄 扶養1人")));
        QVERIFY(w->detailText().contains(QStringLiteral("行の税額: 扶養0人")));
        orvScreenshot(w, QStringLiteral("utiwake_hourly"));

        // A change on the detail screen is followed: 10 more overtime hours.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Found by its Japanese label, which the hourly form offers only because V普通残業時間 was
        // switched on above.
        NumEdit *hours = dlg.field(QStringLiteral("普通残業時間"));
        QVERIFY(hours);
        // Return commits the hours, and the checks follow with no wait, so the recalculation and
        // the window's update happen on the key itself: 1,300 × 22.5 = 29,250.
        typeInto(hours, QStringLiteral("22.5"));
        QTest::keyClick(hours, Qt::Key_Return);
        QCOMPARE(c.s.img->Sikyu[EntryCompany::kHourly].Zangyo, 29250);
        QCOMPARE(line(*w, QStringLiteral("Zangyo"))->text(1), QStringLiteral("29,250円"));

        // And so is the employee shown.
        dlg.setSlot(EntryCompany::kMonthly);
        // Only the detail screen's slot is changed; the window follows it, and its base line
        // switches to the monthly wording.
        QCOMPARE(w->slot(), EntryCompany::kMonthly);
        QVERIFY(line(*w, QStringLiteral("Kihonkyu"))->text(2).contains(QStringLiteral("月給")));
    }
};

ORV_SCREEN_TEST(UtiwakeTest)
#include "screen_utiwake_test.moc"
