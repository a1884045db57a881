// What a new user meets in the first hour, with the mouse and keyboard: a click on an employee
// line, F1 over a modal window, quitting with the manual open, a class read from a CSV file,
// Enter in choices and check boxes, Qt's own buttons in Japanese, a long list of names in a
// message, a missing mail program, and the settings window's words for this desktop.

#include "entryfixture.h"
#include "screen_masters_support.h"
#include "screenshot.h"

#include "core/util/noticegatherer.h"
#include "core/util/sjis.h"
#include "reports/qt/fontmap.h"
#include "screens/common/japanese.h"
#include "screens/common/qtprompter.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/help/helpdesk.h"
#include "screens/help/tfmhelp.h"
#include "screens/main/tfmmain.h"
#include "screens/main/tfmseldata.h"
#include "screens/masters/tfmmembedit.h"
#include "screens/masters/tfmoption.h"
#include "screentest.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

using namespace orv;

namespace {

// A period of three employees shown in the main window.
struct OpenMain {
    // Declared before main, so it is built first; main's initializer reads c.s and would otherwise
    // see an unbuilt session.
    EntryCompany c;
    TfmMain main{c.s};
    // Each test gets a company with a fresh period, a shown main window and the period loaded into
    // its employee list. Any step that fails ends the whole run with qFatal instead of failing one
    // test, because every check after it would read an empty list.
    OpenMain()
    {
        c.newPeriod(4);
        c.s.img->Kihon.Syamei.set(sjis("テスト商事"));
        main.setAutoStart(false);
        main.show();
        // The || stops early, so openPeriodIntoMain runs only once the window is exposed.
        if (!QTest::qWaitForWindowExposed(&main) || !main.openPeriodIntoMain())
            qFatal("main window not opened");
    }
};

// A program on PATH that exits with `code`, in `dir`.
void fakeProgram(const QString &dir, const char *name, int code)
{
    // The file is named exactly `name` in `dir`, so a PATH holding only `dir` finds it in place of
    // the real program.
    QFile f(dir + QLatin1Char('/') + QString::fromLatin1(name));
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", name);
    // For code 3 the file reads "#!/bin/sh", then "exit 3", then a newline.
    f.write(QByteArray("#!/bin/sh\nexit ") + QByteArray::number(code) + "\n");
    f.close();
    // Read, write and execute for the owner only. Without the execute bit, a PATH lookup would
    // skip the file.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

// Each slot builds its own company and windows, so one test's state never reaches the next.
class ScreenNewUserTest : public QObject {
    Q_OBJECT
private slots:
    void clickAndDoubleClickOnAnEmployee();
    void helpOverAModalWindowTakesInput();
    void closingTheMainWindowEndsWithTheManualOpen();
    void classTextOfItsOwnIsKept();
    void enterMovesOnInChoicesAndChecks();
    void enterInTheDaysGoesToTheHours();
    void qtButtonsAreJapanese();
    void aLongListOfNamesScrolls();
    void noticesOfAnOpeningInOneWindow();
    void noMailProgramIsSaid();
    void settingsNameThisDesktop();
};

// A single click must select the row and enable both the menu command and the button for the
// detail entry. A double-click must open TfmDataEdit for that row's slot and no other modal
// window.
void ScreenNewUserTest::clickAndDoubleClickOnAnEmployee()
{
    OpenMain m;
    QTreeView *list = m.main.lvSyain();
    QAction *dataEdit = m.main.action(QStringLiteral("mnDataEdit"));
    QPushButton *button = m.main.button(QStringLiteral("btDataEdit"));
    // A click on the second line selects it for the detail entry.
    const QModelIndex second = m.main.model().index(1, EmployeeListModel::Simei);
    // Through the window system, as the user's mouse.
    auto at = [&](const QModelIndex &i) {
        // The cell's centre is mapped from viewport to main-window coordinates because the click
        // is sent to the window handle, so Qt's own hit testing finds the list, as it would for a
        // real mouse.
        return list->viewport()->mapTo(&m.main, list->visualRect(i).center());
    };
    QTest::mouseClick(m.main.windowHandle(), Qt::LeftButton, {}, at(second));
    // The row and the slot number need not match, so both sides are taken through the model.
    QCOMPARE(m.main.selectedSlot(), m.main.model().slotAt(1));
    QVERIFY(dataEdit->isEnabled());
    QVERIFY(button->isEnabled());
    orvScreenshot(&m.main, QStringLiteral("main_line_clicked"));

    // A double-click on the third line opens its detail entry.
    int shownSlot = 0;
    QString other;
    // The handler is set before the double-click, because the modal window blocks until it closes.
    // It records the slot or the unexpected window's class and name.
    onNextModal([&](QWidget *w) {
        if (auto *d = qobject_cast<TfmDataEdit *>(w))
            shownSlot = d->slot();
        else
            other = QString::fromLatin1(w->metaObject()->className()) + w->objectName();
        // Whatever opened is closed, so a wrong window cannot hang the test.
        w->close();
    });
    const QModelIndex third = m.main.model().index(2, EmployeeListModel::Simei);
    QTest::mouseDClick(m.main.windowHandle(), Qt::LeftButton, {}, at(third));
    // QTRY because the detail entry opens from the event loop after the double-click.
    QTRY_COMPARE(shownSlot, m.main.model().slotAt(2));
    // A non-empty `other` means some other modal window came up instead, and its name is printed.
    QVERIFY2(other.isEmpty(), qPrintable(other));
}

// F1 pressed in a period selection running under exec() must show seldata.html in a window of its
// own that takes keys. That window must outlive the selection.
void ScreenNewUserTest::helpOverAModalWindowTakesInput()
{
    OpenMain m;
    // A QPointer turns null if the manual is deleted, so the checks after the block see its
    // destruction instead of reading freed memory.
    QPointer<TfmHelp> help;
    // -1 means the scrolling step was never reached. Any value above 0 shows that End moved the
    // page.
    int scrolled = -1;
    bool helpOwnWindow = false;
    QString page;
    {
        // The selection lives only in this block, so it is destroyed before the checks that expect
        // the manual to survive it.
        TfmSelData sel(m.c.s, &m.main);
        // A zero timer fires once exec()'s event loop runs. Everything happens inside it because
        // exec() does not return until done() is called.
        QTimer::singleShot(0, &sel, [&] {
            // Whatever happens, the period selection closes so that the test goes on.
            if (QTest::qWaitForWindowActive(&sel)) {
                QTest::keyClick(sel.windowHandle(), Qt::Key_F1);
                help = m.main.help().window();
            }
            if (help && QTest::qWaitForWindowExposed(help)) {
                page = help->currentPage();
                // The window is made small so the page is taller than the view and End has
                // something to scroll.
                help->resize(420, 160);
                orvScreenshot(help, QStringLiteral("help_over_seldata"));
                // Keys reach the manual through the window system, as the user's would.
                help->browser()->setFocus();
                // The key goes to the window handle and is delivered to the focused browser set
                // just above.
                QTest::keyClick(help->windowHandle(), Qt::Key_End);
                scrolled = help->browser()->verticalScrollBar()->value();
                helpOwnWindow = help->isWindow();
            }
            // Reached on every path, so exec() always returns.
            sel.done(QDialog::Rejected);
        });
        sel.exec();
    }
    QCOMPARE(page, QStringLiteral("seldata.html"));
    QVERIFY(helpOwnWindow);
    QVERIFY2(scrolled > 0, "the help page did not scroll while the period selection was open");
    // The manual outlives the window it was opened from, and stays open.
    QVERIFY(help);
    QVERIFY(help->isVisible());
    help->close();
}

// Closing the main window must also close the manual, and leave no visible window that would keep
// the program running.
void ScreenNewUserTest::closingTheMainWindowEndsWithTheManualOpen()
{
    OpenMain m;
    QVERIFY(m.main.help().showContents());
    QPointer<TfmHelp> help = m.main.help().window();
    QVERIFY(help && help->isVisible());
    m.c.s.starting = true; // no questions on closing
    QVERIFY(m.main.close());
    // The manual may be deleted (null pointer) or only hidden, and that may happen from the event
    // loop, hence QTRY.
    QTRY_VERIFY(!help || !help->isVisible());
    // The program ends: no window is left that keeps it running (Qt ends the program when the
    // last visible top-level window that counts for quitting closes).
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible() || !w->testAttribute(Qt::WA_QuitOnClose) || w->parentWidget(),
                 qPrintable(QString::fromLatin1(w->metaObject()->className())));
}

// An employee as a CSV import leaves it: Kubun 0 with a class name of its own. The editor must
// show that name, and OK must keep the stored record byte for byte.
void ScreenNewUserTest::classTextOfItsOwnIsKept()
{
    MastersCompany c;
    TSyainRec r{};
    r.Simei.set(sjis("山田　太郎"));
    r.UniqueKey.set("260401_000001");
    r.Keitai = 1;
    r.Chingin1 = 200000;
    r.SikUnit = 2;
    r.Kubun = 0; // as an employee CSV file leaves it
    r.KubunMei.set(sjis("契約社員"));
    // The copy taken here is the baseline for the memcmp after OK.
    const int slot = addEmployee(*c.s.img, r);
    const TSyainRec before = c.s.img->Syain[slot];

    TfmMembEdit ed(c.s);
    ed.setSlot(slot);
    ed.show();
    auto *kubun = child<QComboBox>(&ed, "cbKubun");
    QCOMPARE(kubun->currentText(), QStringLiteral("契約社員"));
    orvScreenshot(&ed, QStringLiteral("membedit_own_class"));
    ed.btOkClick();
    const TSyainRec &after = c.s.img->Syain[slot];
    QCOMPARE(after.Kubun, 0);
    QCOMPARE(QString::fromStdString(sjisToUtf8(trimView(after.KubunMei.view()))),
             QStringLiteral("契約社員"));
    QCOMPARE(std::memcmp(&after, &before, sizeof before), 0); // nothing else changed either
}

// Return must only move focus on from the editable class choice, the fixed choices and the check
// boxes. It must not add a list entry, toggle a box or close the editor.
void ScreenNewUserTest::enterMovesOnInChoicesAndChecks()
{
    MastersCompany c;
    TfmMembEdit ed(c.s);
    ed.setNew();
    ed.show();
    QVERIFY(QTest::qWaitForWindowActive(&ed));
    auto *kubun = child<QComboBox>(&ed, "cbKubun");
    const int entries = kubun->count();
    kubun->setFocus();
    kubun->setEditText(QStringLiteral("嘱託")); // typed with the input method
    QTest::keyClick(kubun, Qt::Key_Return);
    QVERIFY(!kubun->hasFocus());
    // Return in an editable combo box can insert the typed text as a new item. The unchanged count
    // shows it did not.
    QCOMPARE(kubun->count(), entries); // the typed text is no new list entry
    QCOMPARE(kubun->currentText(), QStringLiteral("嘱託"));
    QVERIFY(ed.isVisible());

    for (const char *name : {"cbKeitai", "cbSikUnit"}) {
        auto *choice = child<QComboBox>(&ed, name);
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_Return);
        QVERIFY2(!choice->hasFocus(), name);
    }
    for (const char *name : {"cbGenkin", "cbKoyou", "cbKenkou"}) {
        auto *check = child<QCheckBox>(&ed, name);
        check->setFocus();
        const bool was = check->isChecked();
        QTest::keyClick(check, Qt::Key_Return);
        QVERIFY2(!check->hasFocus(), name);
        // Focus has moved on but the box kept its state, so Return did not toggle it.
        QCOMPARE(check->isChecked(), was);
    }
    // Still open: Return never reached a default button.
    QVERIFY(ed.isVisible());
}

// Return in the days field must move focus to the hours field instead of pressing OK.
void ScreenNewUserTest::enterInTheDaysGoesToTheHours()
{
    MastersCompany c;
    TfmSelData sel(c.s);
    sel.show();
    QVERIFY(QTest::qWaitForWindowActive(&sel));
    sel.selectPeriod(5);
    QLineEdit *days = sel.edNissu();
    days->setFocus();
    // Selecting everything first makes the typed "20" replace the old value.
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("20"));
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(sel.isVisible()); // OK was not pressed
    QVERIFY(sel.edJikan()->hasFocus());
    // 0 is QDialog::Rejected's value. The dialog has not been ended yet.
    QCOMPARE(sel.result(), 0);
    orvScreenshot(&sel, QStringLiteral("seldata_enter_in_days"));
}

// With Qt's Japanese translation loaded, the message box buttons and the line edit's context menu
// must read in Japanese.
void ScreenNewUserTest::qtButtonsAreJapanese()
{
    QVERIFY2(useJapanese(), "qtbase_ja.qm is not installed (qt6-translations-l10n)");
    QStringList captions;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (box)
            for (QAbstractButton *b : box->buttons())
                captions << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
        orvScreenshot(w, QStringLiteral("question_in_japanese"));
        if (box)
            box->button(QMessageBox::Cancel)->click();
    });
    QtPrompter p;
    QCOMPARE(p.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNoCancel,
                   "「いいえ」を選択すると保存しないで終了します。"),
             Prompter::Answer::Cancel);
    // Both lists are sorted because QMessageBox orders its buttons by platform style.
    captions.sort();
    QStringList expected{QStringLiteral("いいえ"), QStringLiteral("キャンセル"),
                         QStringLiteral("はい")};
    expected.sort();
    QCOMPARE(captions, expected);
    // The text fields' context menu too.
    QLineEdit edit;
    // The caller owns the menu createStandardContextMenu returns, hence the delete below.
    QMenu *menu = edit.createStandardContextMenu();
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    delete menu;
    QVERIFY2(items.join(QLatin1Char(' ')).contains(QStringLiteral("貼り付け")),
             qPrintable(items.join(QLatin1Char(' '))));
}

// A message listing 60 names must scroll inside the box's area named saMessage. The box must still
// fit the screen's available height, and the label must keep the text through the last name.
void ScreenNewUserTest::aLongListOfNamesScrolls()
{
    std::string text = "下記の社員は標準報酬月額を再設定して下さい。";
    QStringList names;
    for (int i = 1; i <= 60; ++i) {
        names << QStringLiteral("社員　%1番").arg(i);
        text += "\r　【" + names.back().toStdString() + "】";
    }
    bool scrolls = false, fits = false, whole = false;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        (void)QTest::qWaitForWindowExposed(box);
        auto *area = box->findChild<QScrollArea *>(QStringLiteral("saMessage"));
        // A maximum above 0 means the text is taller than the area.
        scrolls = area && area->verticalScrollBar()->maximum() > 0;
        // frameGeometry includes the window frame, so the whole box is measured.
        fits = box->frameGeometry().height() <= box->screen()->availableGeometry().height();
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // The last name being present shows the text was not cut short.
        whole = label && label->text().contains(names.back());
        orvScreenshot(box, QStringLiteral("message_long_list"));
        box->accept();
    });
    QtPrompter p;
    p.information(text);
    QVERIFY(scrolls);
    QVERIFY(fits);
    QVERIFY(whole);
}

// The gathered warning and information must come out with the question in a single box. The box
// must start with "お知らせ（2件）", end with the question and offer only Yes and No, and nothing may
// stay held after it.
void ScreenNewUserTest::noticesOfAnOpeningInOneWindow()
{
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    onNextModal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box) {
            w->close();
            return;
        }
        text = box->text();
        for (QAbstractButton *b : box->buttons())
            buttons << box->standardButton(b);
        (void)QTest::qWaitForWindowExposed(box);
        orvScreenshot(box, QStringLiteral("notices_of_an_opening"));
        // No is clicked; the question below must return Answer::No.
        box->button(QMessageBox::No)->click();
    });
    QtPrompter p;
    NoticeGatherer g(p);
    g.warning("参照したデータと保険料率等が違う可能性があるので、\r基本情報と社員情報の設定を確認して下さい。");
    g.information("税額表(賞与)は2026年分を使用します（2027年分は未発表）。");
    QCOMPARE(g.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                   "生年月日から、下記の社会保険の変更が必要です。\r　山田　太郎　介護保険料を徴収する\r変更しますか？"),
             Prompter::Answer::No);
    QVERIFY(text.startsWith(QStringLiteral("お知らせ（2件）")));
    QVERIFY(text.contains(QStringLiteral("参照したデータと保険料率等")));
    QVERIFY(text.contains(QStringLiteral("税額表(賞与)")));
    QVERIFY(text.endsWith(QStringLiteral("変更しますか？")));
    // YesNo gives two buttons, so the gathered notices added none of their own.
    QCOMPARE(buttons.size(), 2);
    // Zero held means the notices were shown with the question, not kept for later.
    QCOMPARE(g.held(), std::size_t(0));
}

void ScreenNewUserTest::noMailProgramIsSaid()
{
    // xdg-email and xdg-open as they end on a desktop without a mail program or spreadsheet:
    // exit code 3, "no program for this".
    QTemporaryDir bin;
    fakeProgram(bin.path(), "xdg-email", 3);
    fakeProgram(bin.path(), "xdg-open", 3);
    const QByteArray path = qgetenv("PATH");
    // PATH holds only the temporary directory, so just the fake programs are found. It is restored
    // before any check, so a failing QVERIFY that returns early cannot leave it changed.
    qputenv("PATH", bin.path().toUtf8());
    MastersCompany c;
    TfmMain main(c.s);
    main.setAutoStart(false);
    main.mnSupportMailClick();
    const bool opened = main.openDocument(ORV_BIN_DIR "/help/index.html");
    qputenv("PATH", path);
    // c.ask records each message shown. The last one must say the mail program could not start and
    // give the support address.
    QVERIFY(!c.ask.asked.empty());
    QVERIFY2(QString::fromStdString(c.ask.asked.back()).startsWith(
                 QStringLiteral("メールソフトを起動できませんでした。")),
             c.ask.asked.back().c_str());
    QVERIFY(c.ask.asked.back().find("support@") != std::string::npos);
    // openDocument reports failure when xdg-open exits with 3.
    QVERIFY(!opened);
}

void ScreenNewUserTest::settingsNameThisDesktop()
{
    MastersCompany c;
    // Set before TfmOption is built from c.s.
    c.s.opt.FontName = "ＭＳ 明朝";
    TfmOption opt(c.s);
    opt.show();
    auto *notice = child<QCheckBox>(&opt, "cbNotice");
    QVERIFY2(!notice->text().contains(QStringLiteral("Windows")), qPrintable(notice->text()));
    auto *font = child<QLabel>(&opt, "lbFont0");
    // The label shows the face this desktop maps the stored name to, not the stored name.
    QCOMPARE(font->text(), mapFontFace(QStringLiteral("ＭＳ 明朝")));
    QVERIFY2(!font->text().contains(QStringLiteral("ＭＳ")), qPrintable(font->text()));
    orvScreenshot(&opt, QStringLiteral("option_this_desktop"));
    // Widgets without a "text" property give an invalid QVariant whose string is empty, so only
    // real captions are checked.
    for (QWidget *w : opt.findChildren<QWidget *>()) {
        const QString t = w->property("text").toString();
        QVERIFY2(!t.contains(QStringLiteral("Windows")), qPrintable(t));
    }
}

ORV_SCREEN_TEST(ScreenNewUserTest)
#include "screen_newuser_test.moc"
