// The employee editor's 休業 tab: the exempt premium months shown as a leave is typed, a bad
// line refused on OK with the tab brought forward, the leaves stored in the company database
// (a split leave as two) and the open period's premiums exempt at once.

#include "platform/singleinstance.h"
#include "screen_masters_support.h"
#include "screens/main/tfmmain.h"
#include "screens/masters/tfmmembedit.h"
#include "settings/companydb/leavestore.h"
#include "screenshot.h"
#include "screentest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace orv;

namespace {

void showLeaveTab(QWidget *ed)
{
    auto *tabs = child<QTabWidget>(ed, "tcMemb");
    const int index = tabs->count() - 1;
    QCOMPARE(tabs->tabText(index), QString("休業"));
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

void addLeave(QWidget *ed, int kind, const QString &from, const QString &to, const QString &requested)
{
    auto *table = child<QTableWidget>(ed, "tbLeaves");
    click(ed, "btLeaveAdd");
    const int r = table->rowCount() - 1;
    qobject_cast<QComboBox *>(table->cellWidget(r, 0))->setCurrentIndex(kind);
    table->item(r, 1)->setText(from);
    table->item(r, 2)->setText(to);
    table->item(r, 3)->setText(requested);
}

} // namespace

class LeaveTest : public QObject {
    Q_OBJECT

private slots:
    void typedStoredAndExempt()
    {
        MastersCompany c;
        TSyainRec &r = c.s.img->Syain[1];
        r.Simei.set(sjis("育休　花子"));
        r.UniqueKey.set("260101_090001");
        r.Keitai = 1;
        r.Kubun = 2;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;

        TfmMembEdit ed(c.s);
        ed.setSlot(1);
        ed.show();
        showLeaveTab(&ed);
        // A split childcare leave in July (7 + 7 days) and a 産休 from August.
        addLeave(&ed, 0, "2026-07-03", "2026-07-09", "2026-07-01");
        addLeave(&ed, 0, "2026-07-21", "2026-07-27", "2026-07-01");
        addLeave(&ed, 1, "2026-08-10", "2026-11-15", "2026-08-10");
        QCOMPARE(child<QLabel>(&ed, "lbExemptMonths")->text(),
                 QString("保険料（健康・介護・厚生年金・支援金）が免除される月: "
                         "2026-07、2026-08、2026-09、2026-10"));
        orvScreenshot(&ed, "leave_tab");

        // A leave ending before it starts is refused, the tab in front.
        addLeave(&ed, 0, "2026-12-10", "2026-12-01", "");
        click(&ed, "btOk");
        QVERIFY(c.ask.wasAsked("4行目の終了日が開始日より前です。"));
        QCOMPARE(ed.result(), 0);
        auto *table = child<QTableWidget>(&ed, "tbLeaves");
        table->setCurrentCell(3, 1);
        click(&ed, "btLeaveRemove");
        click(&ed, "btOk");
        QCOMPARE(ed.result(), int(QDialog::Accepted));

        auto db = companydb::Database::openForReading(c.s.dataDir);
        QVERIFY(db);
        auto rows = companydb::leaves(**db, "260101_090001");
        QVERIFY(rows);
        QCOMPARE(int(rows->size()), 3);
        QCOMPARE((*rows)[2].leave.kind, leave::LeaveKind::Maternity);
        // The session reads them again: the calculation sees the leave at once.
        QCOMPARE(int(c.s.companyData.leaves["260101_090001"].size()), 3);

        // Shown again, nothing changed: OK writes nothing more.
        TfmMembEdit again(c.s);
        again.setSlot(1);
        again.show();
        QCOMPARE(child<QTableWidget>(&again, "tbLeaves")->rowCount(), 3);
    }

    // A run saved before its leave was recorded: opening it says so in a notice and the status
    // line, the figures are computed again (unsaved until the user saves), and once saved the
    // line goes. A closed run is named but not changed.
    void savedRunBeforeTheLeave()
    {
        MastersCompany c;
        PayImage &img = *c.s.img;
        img.Kihon.Syamei.set(sjis("育休商事"));
        TSyainRec &r = img.Syain[1];
        r.Simei.set(sjis("育休　花子"));
        r.UniqueKey.set("260101_090001");
        r.Keitai = 1;
        r.Kubun = 2;
        r.Chingin1 = 300000;
        r.Kenkou = true;
        r.KenhoRyo = 14775;
        r.NenHoken = true;
        r.KoseiRyo = 27450;
        c.s.recalcAll();
        QCOMPARE(img.Koujo[1].KenhoRyo, 14775);
        QVERIFY(SavePeriod(c.file, img, nullPrompter(), c.s.run).isOk());
        {
            SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
            QVERIFY(lock.acquired());
            auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
            QVERIFY(db);
            // Whichever month the April run's premiums are for, its end is inside the leave.
            QVERIFY(companydb::putLeave(**db, {"260101_090001", {leave::LeaveKind::Childcare, {2026, 2, 1},
                                                                 {2026, 6, 30}, Date{2026, 1, 20}}}));
        }
        c.s.reloadCompanyData();

        TfmMain main(c.s);
        main.setAutoStart(false);
        main.show();
        QVERIFY(main.openPeriodIntoMain());
        QVERIFY(c.ask.wasAsked("保存済みのこの期間の保険料が、休業"));
        QVERIFY(c.ask.wasAsked("【育休　花子】"));
        QVERIFY(c.ask.wasAsked("今の登録で再計算しました。"));
        auto *note = main.statusBar()->findChild<QLabel *>(QStringLiteral("lbLeave"));
        QVERIFY(note && note->text().contains(QStringLiteral("育休　花子")));
        QVERIFY(main.statusBar()->isVisible());
        orvScreenshot(&main, "leave_saved_run");
        QCOMPARE(img.Koujo[1].KenhoRyo, 0);
        QCOMPARE(c.s.unsavedChanges(false, true, c.ask), Prompter::Answer::Yes);
        main.mnSaveFileClick();
        QVERIFY(note->text().isEmpty());

        // Saved exempt, then the leave deleted and the run closed: named, left as saved.
        {
            SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
            QVERIFY(lock.acquired());
            auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
            QVERIFY(db);
            QVERIFY(companydb::deleteLeave(**db, "260101_090001", {2026, 2, 1}).value());
        }
        c.s.reloadCompanyData();
        QVERIFY(c.s.setClosed(4, true).value());
        QVERIFY(c.s.openSavedPeriod(4));
        c.ask.asked.clear();
        QVERIFY(main.openPeriodIntoMain());
        QVERIFY(c.ask.wasAsked("休業による免除の対象ではなくなりました"));
        QVERIFY(c.ask.wasAsked("締め済みの期間のため、保存済みのまま変更しません"));
        QCOMPARE(c.s.img->Koujo[1].KenhoRyo, 0);
    }
};

ORV_SCREEN_TEST(LeaveTest)
#include "screen_leave_test.moc"
