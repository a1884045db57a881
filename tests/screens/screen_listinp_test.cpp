// The list input grid driven through its real cell editors.

#include "core/calc/calc.h"
#include "core/util/numtext.h"
#include "entryfixture.h"
#include "screens/entry/listinpmodel.h"
#include "screens/common/numedit.h"
#include "screens/entry/tfmlistinp.h"
#include "screenshot.h"
#include "settings/options.h"
#include "screentest.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace orv;

// Each slot below opens a real TfmListInp on a fresh EntryCompany and checks two things: what the
// grid shows and what the dialog writes into the session's PayImage when it is closed with
// reject().
class ListInpTest : public QObject {
    Q_OBJECT

    static void open(TfmListInp &dlg)
    {
        // The window must be exposed and active before the test types, or the key clicks sent to
        // the cell editor may never arrive.
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
    }
    // Maps an employee slot to its grid column by asking the model for each column's slot in turn.
    // It returns -1 when the slot has no column, for example a retired employee.
    static int column(TfmListInp &dlg, int slot)
    {
        for (int c = 0; c < dlg.model().columnCount(); ++c)
            if (dlg.model().slotOfColumn(c) == slot)
                return c;
        return -1;
    }
    // Selects the cell (the editor opens at once), types and presses Enter.
    static void type(TfmListInp &dlg, const QString &row, int slot, const QString &text,
                     bool enter = true)
    {
        // Both lookups give -1 when the row label or the employee is missing. QVERIFY2 only
        // returns from this void helper, so the calling test goes on but is marked failed.
        const int r = dlg.model().rowOf(row), c = column(dlg, slot);
        QVERIFY2(r >= 0 && c >= 0, qPrintable(row));
        QVERIFY2(dlg.model().isEditable(r, c), qPrintable(row));
        dlg.grid()->setCurrentIndex(dlg.model().index(r, c));
        if (!dlg.grid()->currentEditor()) // already the current cell: open it as a double click would
            dlg.grid()->edit(dlg.model().index(r, c));
        QWidget *editor = dlg.grid()->currentEditor();
        QVERIFY(editor);
        // The cell editors are expected to keep the input method off.
        QCOMPARE(editor->testAttribute(Qt::WA_InputMethodEnabled), false);
        // Ctrl+A selects the editor's current text, so the typed text replaces it instead of being
        // added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        // With enter false the editor stays open and the typed text is not yet committed. Later
        // checks use this to read the raw editor text, or to leave a value that a name click must
        // store.
        if (enter)
            QTest::keyClick(editor, Qt::Key_Return);
    }
    static QString cell(TfmListInp &dlg, const QString &row, int slot)
    {
        // Reads the display text, so this is the formatted value, for example "2.00" or "5,000",
        // not the stored number.
        return dlg.model().index(dlg.model().rowOf(row), column(dlg, slot)).data().toString();
    }

private slots:
    // Drives the variable page and the fixed page, closes the dialog, then saves, reopens the
    // period and checks that the typed values survived the round trip.
    void monthlyDailyHourlyThroughTheGrid()
    {
        EntryCompany c;
        c.newPeriod(4);
        c.s.img->Kintai[1].SyoteiNissu = 5; // reset to the period's days on closing
        TfmListInp dlg(c.s, nullptr);
        open(dlg);
        ListInpModel &m = dlg.model();
        // Three employees, three columns, one for each slot of EntryCompany.
        QCOMPARE(m.columnCount(), 3);
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("月給　一郎"));
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("明細入力画面を表示"));
        // Absence days are not editable for the hourly employee, but actual hours are.
        QVERIFY(!m.isEditable(m.rowOf(QStringLiteral("欠勤日数")), column(dlg, EntryCompany::kHourly)));
        QVERIFY(m.isEditable(m.rowOf(QStringLiteral("実働時間")), column(dlg, EntryCompany::kHourly)));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lbJikan"))->text(), QStringLiteral("所定労働時間： 168.00時間"));

        type(dlg, QStringLiteral("欠勤日数"), EntryCompany::kMonthly, QStringLiteral("2"));
        // A typed whole number is shown with two decimals: 2 becomes 2.00.
        QCOMPARE(cell(dlg, QStringLiteral("欠勤日数"), EntryCompany::kMonthly), QStringLiteral("2.00"));
        // Enter went down the column to the next row editable for this employee.
        QCOMPARE(dlg.grid()->currentIndex().row(), m.nextEditableRow(m.rowOf(QStringLiteral("欠勤日数")), 0));
        type(dlg, QStringLiteral("出勤日数"), EntryCompany::kDaily, QStringLiteral("20"));
        type(dlg, QStringLiteral("有休日数"), EntryCompany::kDaily, QStringLiteral("1"));
        type(dlg, QStringLiteral("実働時間"), EntryCompany::kHourly, QStringLiteral("291.69"));
        // Hours typed as decimals are shown as h:mm. 291.69 h is 291 h plus 0.69 × 60 = 41.4 min,
        // shown as 291:41.
        QCOMPARE(cell(dlg, QStringLiteral("実働時間"), EntryCompany::kHourly), QStringLiteral("291:41"));
        // The reverse direction: 1:45 is stored as 1.75 hours, which the check after closing
        // confirms.
        type(dlg, QStringLiteral("普通残業時間"), EntryCompany::kMonthly, QStringLiteral("1:45"));
        // Nothing reaches the records before the write-back.
        QCOMPARE(c.s.img->Kintai[1].KekkinNissu, 0.0);
        orvScreenshot(&dlg, QStringLiteral("listinp_hendo"));

        // The fixed page: a typed amount becomes an entry by hand, shown in red.
        dlg.findChild<QPushButton *>(QStringLiteral("sbKotei"))->click();
        QCOMPARE(m.page(), ListInpModel::Page::Kotei);
        // The fixed page has no rows for the payment total or the social insurance total.
        QVERIFY(m.rowOf(QStringLiteral("課税支給合計")) < 0);
        QVERIFY(m.rowOf(QStringLiteral("社会保険料計")) < 0);
        type(dlg, QStringLiteral("役職手当"), EntryCompany::kMonthly, QStringLiteral("5000"));
        // Amounts are shown with a thousands separator: 5000 becomes 5,000.
        QCOMPARE(cell(dlg, QStringLiteral("役職手当"), EntryCompany::kMonthly), QStringLiteral("5,000"));
        const QModelIndex yakuin = m.index(m.rowOf(QStringLiteral("役職手当")), 0);
        // The manual-entry colour is checked on column 0, the monthly employee's cell.
        QCOMPARE(yakuin.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        orvScreenshot(&dlg, QStringLiteral("listinp_kotei"));

        dlg.reject(); // closing writes both pages back and recomputes
        QVERIFY(!dlg.isVisible());
        const PayImage &img = *c.s.img;
        // The 5 written before opening is replaced by 21 when the dialog closes.
        QCOMPARE(img.Kintai[1].SyoteiNissu, 21.0);
        QCOMPARE(img.Kintai[1].KekkinNissu, 2.0);
        QCOMPARE(img.Kintai[1].ZangyoJikan, 1.75);
        QCOMPARE(img.Sikyu[1].Kekkin, -22272);
        QCOMPARE(img.Sikyu[1].Zangyo, 3150); // 1.75 h x 1,800
        QCOMPARE(img.Sikyu[1].Yakuin, 5000);
        // Only the edited employee's allowance carries the manual flag at index 1.
        QVERIFY(img.Sikyu[1].Manual[1]);
        QVERIFY(!img.Sikyu[2].Manual[1]);
        // The expected total is the base plus the absence deduction, overtime and the typed
        // allowance: 245000 − 22272 + 3150 + 5000 = 230878.
        QCOMPARE(img.Sikyu[1].SikyuTotal, 245000 - 22272 + 3150 + 5000);
        QCOMPARE(img.Sikyu[2].Kihonkyu, 186900);
        QCOMPARE(img.Sikyu[3].Kihonkyu, 300150);
        QCOMPARE(img.Kintai[3].JitudoJikan, 291.69);
        // The net pay helper must agree with the stored payment total minus the stored deduction
        // total.
        QCOMPARE(SasihikiSikyu(img, 2, c.s.items), std::int64_t(img.Sikyu[2].SikyuTotal) - img.Koujo[2].KoujoTotal);
        // A normal close asks no questions.
        QVERIFY(c.ask.asked.empty());

        // Closing also saves the window's state and width under the "ListInp" key.
        const ListWindowGeometry g = readListWindow(c.s.corpIni, "ListInp");
        QCOMPARE(g.state, std::string("wsNormal"));
        QCOMPARE(g.width, dlg.width());

        QVERIFY(c.save());
        // A new, empty PayImage forces the reopen to read the period back from the saved file.
        c.s.img = std::make_unique<PayImage>();
        QVERIFY(c.s.openPeriod(c.file, 4));
        TfmListInp again(c.s, nullptr);
        open(again);
        QCOMPARE(cell(again, QStringLiteral("欠勤日数"), EntryCompany::kMonthly), QStringLiteral("2.00"));
        QCOMPARE(cell(again, QStringLiteral("出勤日数"), EntryCompany::kDaily), QStringLiteral("20.00"));
        QCOMPARE(cell(again, QStringLiteral("実働時間"), EntryCompany::kHourly), QStringLiteral("291:41"));
        again.reject();
        // Closing the second dialog recomputes again, and the values from the file give the same
        // results.
        QCOMPARE(c.s.img->Sikyu[3].Kihonkyu, 300150);
        QCOMPARE(c.s.img->Sikyu[1].Yakuin, 5000);
    }

    // Each bad value leaves the cell either unchanged or empty, and never stores the bad text.
    void badInputChangesNothing()
    {
        EntryCompany c;
        c.newPeriod(4);
        c.s.img->Kintai[2].SyukkinNissu = 18;
        TfmListInp dlg(c.s, nullptr);
        open(dlg);
        const QString days = QStringLiteral("出勤日数");

        // Letters never get into a cell.
        type(dlg, days, EntryCompany::kDaily, QStringLiteral("1x9"), false);
        // The editor drops the letter as it is typed, so "1x9" arrives as "19". Escape then
        // discards the edit, and the cell keeps 18.00.
        QCOMPARE(static_cast<NumEdit *>(dlg.grid()->currentEditor())->text(), QStringLiteral("19"));
        QTest::keyClick(dlg.grid()->currentEditor(), Qt::Key_Escape);
        QCOMPARE(cell(dlg, days, EntryCompany::kDaily), QStringLiteral("18.00"));

        // A doubled point: the message, the cell as it was.
        type(dlg, days, EntryCompany::kDaily, QStringLiteral("1.2.3"));
        // "1.2.3" is refused with the duplicate-separator message, and the previous value stays.
        QCOMPARE(c.ask.asked, std::vector<std::string>{kDuplicateSeparatorMessage});
        QCOMPARE(cell(dlg, days, EntryCompany::kDaily), QStringLiteral("18.00"));

        // Above 31 days: the message and an empty cell, stored as 0.
        c.ask.asked.clear();
        type(dlg, days, EntryCompany::kDaily, QStringLiteral("32"));
        QCOMPARE(c.ask.asked, std::vector<std::string>{kDaysOver31Message});
        QCOMPARE(cell(dlg, days, EntryCompany::kDaily), QString());
        dlg.reject();
        // The emptied cell is stored as 0 days, so the daily employee's base pay also becomes 0.
        QCOMPARE(c.s.img->Kintai[2].SyukkinNissu, 0.0);
        QCOMPARE(c.s.img->Sikyu[2].Kihonkyu, 0);
    }

    // The balance of paid leave carries over from the saved previous period: 10 days minus 4.5
    // used = 5.50.
    void paidLeaveBalanceAndNameClick()
    {
        EntryCompany c;
        // Period 3 is saved with a balance of 10, then period 4 is opened as the current one.
        c.newPeriod(3);
        c.s.img->Kintai[EntryCompany::kDaily].YukyuZan = 10;
        QVERIFY(c.save());
        c.newPeriod(4);
        TfmListInp dlg(c.s, nullptr);
        open(dlg);
        type(dlg, QStringLiteral("有休日数"), EntryCompany::kDaily, QStringLiteral("4.5"));
        QCOMPARE(cell(dlg, QStringLiteral("有休残日数"), EntryCompany::kDaily), QStringLiteral("5.50"));

        // A click on a name stores the grid, recomputes, opens the detail screen, refills.
        type(dlg, QStringLiteral("出勤日数"), EntryCompany::kDaily, QStringLiteral("15"), false);
        int opened = 0;
        // This callback replaces the detail screen. It checks that the grid was stored and
        // recomputed before the screen opened, then changes the record so that the refill can be
        // seen.
        dlg.openDataEdit = [&](int slot) {
            opened = slot;
            QCOMPARE(c.s.img->Kintai[slot].SyukkinNissu, 15.0);
            // 15 days × 9000 plus 4.5 paid days × 6900 = 135000 + 31050 = 166050.
            QCOMPARE(c.s.img->Sikyu[slot].Kihonkyu, 15 * 9000 + 4.5 * 6900);
            c.s.img->Kintai[slot].SyukkinNissu = 16; // as if changed there
        };
        const int col = column(dlg, EntryCompany::kDaily);
        // A 10-pixel-high rectangle over the column's header section; its centre is where the
        // click lands.
        const QRect section(dlg.grid()->horizontalHeader()->sectionViewportPosition(col), 0,
                            dlg.grid()->horizontalHeader()->sectionSize(col), 10);
        QTest::mouseClick(dlg.grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, section.center());
        QCOMPARE(opened, EntryCompany::kDaily);
        // The grid shows the 16 written by the callback, so it was refilled from the records after
        // the screen closed.
        QCOMPARE(cell(dlg, QStringLiteral("出勤日数"), EntryCompany::kDaily), QStringLiteral("16.00"));
        QCOMPARE(c.s.img->Kintai[EntryCompany::kDaily].YukyuZan, 5.5);
        dlg.reject();
    }

    // The levy is a deduction of the fixed page, where the slip lists put it (after care): the
    // master's amount for the insured, 0 without health insurance, typed as an entry by hand.
    void levyOnTheFixedPage()
    {
        EntryCompany c;
        c.newPeriod(5);
        // Only the monthly employee has health insurance. The daily employee's levy amount of 230
        // must be ignored.
        c.s.img->Syain[1].Kenkou = true;
        c.s.img->Syain[1].KenhoRyo = 9900;
        c.s.img->Syain[1].SienRyo = 230;
        c.s.img->Syain[2].SienRyo = 230; // a stale master amount: no health insurance
        c.s.recalcAll();
        TfmListInp dlg(c.s, nullptr);
        open(dlg);
        dlg.findChild<QPushButton *>(QStringLiteral("sbKotei"))->click();
        ListInpModel &m = dlg.model();
        const QString levy = QStringLiteral("子ども・子育て支援金");
        // The levy row sits directly under the care insurance row.
        QCOMPARE(m.rowOf(levy), m.rowOf(QStringLiteral("介護保険料")) + 1);
        QCOMPARE(cell(dlg, levy, EntryCompany::kMonthly), QStringLiteral("230"));
        QCOMPARE(cell(dlg, levy, EntryCompany::kDaily), QStringLiteral("0"));
        type(dlg, levy, EntryCompany::kMonthly, QStringLiteral("300"));
        dlg.reject();
        const PayImage &img = *c.s.img;
        // Deduction item 22 is index 21 in the zero-based Manual array.
        QVERIFY(img.Koujo[1].Manual[21]); // item 22
        QCOMPARE(img.Koujo[1].SienRyo, 300);
        // The social insurance total takes the typed 300 instead of the master's 230: 9900 + 300 =
        // 10200.
        QCOMPARE(img.Koujo[1].SyahoTotal, 9900 + 300);
        QCOMPARE(img.Koujo[2].SienRyo, 0);
    }

    // Columns are ordered by SeqNo, not by slot, and a retired employee gets no column.
    void columnsFollowSequenceNumbers()
    {
        EntryCompany c;
        c.newPeriod(4);
        c.s.img->Syain[1].SeqNo = 2;
        c.s.img->Syain[2].SeqNo = 1;
        // A retirement date before the period removes slot 3, leaving two columns.
        c.s.img->Syain[3].TaiYMD.set("20260331");
        c.s.recalcAll();
        TfmListInp dlg(c.s, nullptr);
        open(dlg);
        QCOMPARE(dlg.model().columnCount(), 2);
        QCOMPARE(dlg.model().slotOfColumn(0), 2);
        QCOMPARE(dlg.model().slotOfColumn(1), 1);
        dlg.reject();
        // The retired employee's total stays 0 after the close recomputes.
        QCOMPARE(c.s.img->Sikyu[3].SikyuTotal, 0);
    }

    // Runs the whole case twice, once answering No and once answering Yes to the bonus tax
    // question on close.
    void bonusExceptionAnsweredBothWays()
    {
        for (bool yes : {false, true}) {
            EntryCompany c;
            // Period 6 is saved with nobody paid, so no employee has a previous month's salary for
            // period 13, the bonus.
            c.saveNothingPaid(6); // June's run paid nobody
            c.newPeriod(13);
            c.s.img->Head.SikyuM[0] = 7;
            c.s.img->Head.SikyuD[0] = 10;
            TfmListInp dlg(c.s, nullptr);
            open(dlg);
            // The bonus period has no absence-day row.
            QVERIFY(dlg.model().rowOf(QStringLiteral("欠勤日数")) < 0);
            type(dlg, QStringLiteral("賞与"), EntryCompany::kMonthly, QStringLiteral("1200000"));
            type(dlg, QStringLiteral("賞与"), EntryCompany::kDaily, QStringLiteral("100000"));
            if (yes)
                orvScreenshot(&dlg, QStringLiteral("listinp_bonus"));
            // A single scripted answer, for the one question asked on close.
            c.ask.answers = {yes ? Prompter::Answer::Yes : Prompter::Answer::No};
            dlg.reject();
            // Asked once for all the employees without last month's salary, with the law's
            // figure for each: the monthly table on a sixth of the bonus (200,000 and 16,666),
            // times six.
            const std::string question = taxExceptionQuestion(
                *c.s.img, {{1, 26040}, {2, 0}, {3, 0}}, kTaxExceptionEnterAll);
            // After Yes, a second message reports the switch.
            if (yes)
                QCOMPARE(c.ask.asked, (std::vector<std::string>{question, kTaxSwitchedAll}));
            else
                QCOMPARE(c.ask.asked, std::vector<std::string>{question});
            const PayImage &img = *c.s.img;
            QCOMPARE(img.Sikyu[1].Kihonkyu, 1200000);
            QCOMPARE(img.Sikyu[2].Kihonkyu, 100000);
            // Manual[7] marks the tax as entered by hand for all three employees on Yes, and for
            // none on No.
            for (int a : {1, 2, 3})
                QCOMPARE(bool(img.Koujo[a].Manual[7]), yes);
            // Yes enters the figures and counts them in the totals.
            QCOMPARE(img.Koujo[1].Syotoku, yes ? 26040 : 0);
            QCOMPARE(img.Koujo[1].KoujoTotal, yes ? 26040 : 0);
            QCOMPARE(img.Koujo[2].Syotoku, 0);
            // Switched, the entered tax is kept and nobody is asked again; otherwise asked again.
            c.ask.asked.clear();
            // Recomputing without the manual flag raises the question again; with the flag set,
            // nothing is asked.
            c.s.recalcAllAsk();
            QCOMPARE(c.ask.asked.empty(), yes);
        }
    }
};

// Registers the class as a screen test; the moc include that follows provides its Q_OBJECT code.
ORV_SCREEN_TEST(ListInpTest)
#include "screen_listinp_test.moc"
