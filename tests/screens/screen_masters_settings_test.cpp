// The list editing grid, the employee order, the input-item and print-item settings, the font
// mapping and the password, driven through their windows.

#include "core/options/option.h"
#include "reports/qt/fontmap.h"
#include "screen_masters_support.h"
#include "screens/main/tfminppass.h"
#include "screens/masters/tfmmembeditl.h"
#include "screens/masters/tfmmembeditlmodel.h"
#include "screens/masters/tfmoption.h"
#include "screens/masters/tfmprnformk.h"
#include "screens/masters/tfmprnforms.h"
#include "screens/masters/tfmprnitem.h"
#include "screens/masters/tfmselfont.h"
#include "screens/masters/tfmseqno.h"
#include "screens/main/tfmsetpass.h"
#include "screenshot.h"
#include "settings/inifile.h"
#include "settings/options.h"
#include "settings/password.h"
#include "settings/slipitemsio.h"
#include "screentest.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>

using namespace orv;

namespace {

// Three employees of a set-up company (health 4.95 %, care 0.865 %), one retired.
void threeEmployees(MastersCompany &c)
{
    // Slots 1 to 4 each get an employee; slot 4 also gets a retirement date at the end, which is
    // what leaves it out of the list editing grid. Keitai 1, 2, 3, 1 puts slots 1 and 4 together
    // when the order screen sorts by it, so the sort gives 1, 4, 2, 3.
    PayImage &img = *c.s.img;
    img.Kihon.Syamei.set(sjis("オルバネ商事"));
    img.Kihon.KenRitu = 4.95;
    img.Kihon.KaiRitu = 0.865;
    img.Kihon.NenRitu = 9.15;
    img.Kihon.KoyRitu = 0.3;
    img.Kihon.JikanD = 8;
    const char *names[] = {"山田 太郎", "佐藤 花子", "鈴木 次郎", "退職 者"};
    const int keitai[] = {1, 2, 3, 1};
    for (int i = 0; i < 4; ++i) {
        TSyainRec &r = img.Syain[i + 1];
        r = TSyainRec{};
        r.Simei.set(sjis(names[i]));
        r.UniqueKey.set("k" + std::to_string(i));
        r.Keitai = keitai[i];
        // Each wage carries its slot's offset, so a stray write can be traced: slot 4 must still
        // hold 200,003 after the grid closes.
        r.Chingin1 = 200000 + i;
        r.Kenkou = true;
        // Only slot 1 pays the care premium, which is why only its column shows a care row figure
        // of 300,000 x 0.865 % = 2,595.
        r.Kaigo = i == 0;
        r.NenHoken = true;
        r.Yukyu = 7000;
    }
    // A non-empty retirement date is enough to count slot 4 as retired in both the grid and the
    // order screen.
    img.Syain[4].TaiYMD.set(" 8 331");
}

// Takes the 1-based row numbers used throughout these tests and asks the model for the 0-based
// row, so grid row 3 is model row 2; headerData calls below pass the 0-based index directly.
QString cell(MembEditLModel *m, int gridRow, int col)
{
    return m->data(m->index(gridRow - 1, col), Qt::DisplayRole).toString();
}

} // namespace

// Each slot opens a settings window on a fresh MastersCompany, drives it through its widgets or
// public steps, and checks both the window and what reached the image or the settings files.
class MastersSettingsTest : public QObject {
    Q_OBJECT

private slots:
    // Employees are the grid's columns and the pay items its rows; column 0 is slot 1, column 1
    // slot 2, column 2 slot 3.
    void listEditingGrid()
    {
        MastersCompany c;
        threeEmployees(c);
        // With health 4.95 % and care 0.865 % the rates add to 5.815 %; adding this 0.115 % gives
        // the 5.93 % used for the levy check further down.
        c.s.img->Kihon.SienRitu = 0.115;
        // Slot 3 loses health insurance, so its levy cell must be empty and locked.
        c.s.img->Syain[3].Kenkou = false;
        // The wide-name option widens every employee column to 1.4 times the header default, for
        // example 100 pixels becomes 140.
        c.s.opt.NameWide = true;
        TfmMembEditL dlg(c.s);
        dlg.show();
        MembEditLModel *m = dlg.model();
        QCOMPARE(m->columnCount(), 3); // the retired employee has no column
        QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("山田 太郎"));
        QCOMPARE(cell(m, 3, 0), QString("200,000"));
        // Monthly pay: no paid-leave amount to edit.
        QVERIFY(!m->editable(12, 0));
        QCOMPARE(cell(m, 12, 0), QString());
        QVERIFY(m->editable(12, 1));
        const int def = dlg.grid()->horizontalHeader()->defaultSectionSize();
        QCOMPARE(dlg.grid()->columnWidth(0), int(std::lround(def * 1.4)));

        // Refused cells keep their value and say why.
        struct Case {
            int row;
            const char *text;
            const char *message;
        } cases[] = {
            {1, "-1", "マイナスの値は入力出来ません。"},
            {3, "12a", "「12a」は正しい数値ではありません。"},
            {3, "99999999999", "入力した数値が上限を超えました。"},
            {3, "10000000", "入力した数値が上限を超えました。"},
        };
        // Each refused entry must both return false from setData and raise its own message; the
        // case text is the failure label so a broken case names itself.
        for (const auto &cs : cases) {
            c.ask.asked.clear();
            QVERIFY(!m->setData(m->index(cs.row - 1, 0), QString(cs.text), Qt::EditRole));
            QVERIFY2(c.ask.wasAsked(cs.message), cs.text);
        }
        // After four refusals on row 3 the stored wage is still the original one.
        QCOMPARE(cell(m, 3, 0), QString("200,000"));
        // Typed through the real editor: Enter stores and moves down.
        QTableView *grid = dlg.grid();
        grid->setFocus();
        grid->setCurrentIndex(m->index(2, 1));
        // The first key replaces the cell text, so typing 2 and then 50000 yields 250000.
        QTest::keyClick(grid, Qt::Key_2); // starts editing, replacing the text
        auto *editor = grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "50000");
        QTest::keyClick(editor, Qt::Key_Return);
        // Polled, because the move to the next row may happen only after further event processing.
        QTRY_COMPARE(grid->currentIndex().row(), 3);
        QCOMPARE(cell(m, 3, 1), QString("250,000"));
        // A standard remuneration fills the four premium rows and is not kept.
        QVERIFY(m->setData(m->index(22, 0), QString("300000"), Qt::EditRole));
        QCOMPARE(cell(m, 23, 0), QString());
        QCOMPARE(cell(m, 24, 0), QString("14,850"));
        QCOMPARE(cell(m, 25, 0), QString("2,595"));
        // The levy with them, beside care: r(300,000 x 5.93 %) - r(300,000 x 5.815 %) = 345;
        // typed for the daily employee; no cell without health insurance.
        QCOMPARE(m->headerData(27, Qt::Vertical, Qt::DisplayRole).toString(),
                 QString("子ども・子育て支援金"));
        QCOMPARE(cell(m, 28, 0), QString("345"));
        // Model row 27, column 1 is the levy cell of slot 2, entered by hand rather than derived.
        QVERIFY(m->setData(m->index(27, 1), QString("230"), Qt::EditRole));
        QVERIFY(!m->editable(28, 2));
        QCOMPARE(cell(m, 28, 2), QString());
        // Cleared cell: 0.
        QVERIFY(m->setData(m->index(3, 2), QString(""), Qt::EditRole));
        QCOMPARE(cell(m, 4, 2), QString("0"));
        // Activation does not refill the grid.
        dlg.activateWindow();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&dlg, &activate);
        QCOMPARE(cell(m, 3, 1), QString("250,000"));
        orvScreenshot(&dlg, "TfmMembEditL");
        grid->scrollToBottom();
        orvScreenshot(&dlg, "TfmMembEditL_premiums");
        // The edits reach the image only through the closing steps checked below; slot 4, never
        // shown, keeps its wage.
        dlg.close();
        const PayImage &img = *c.s.img;
        QCOMPARE(img.Syain[2].Chingin1, 250000);
        QCOMPARE(img.Syain[1].KenhoRyo, 14850);
        QCOMPARE(img.Syain[1].Yukyu, 7000); // not editable, unchanged
        QCOMPARE(img.Syain[4].Chingin1, 200003);
        QCOMPARE(img.Koujo[1].KenhoRyo, 14850); // recomputed
        QCOMPARE(img.Syain[1].SienRyo, 345);
        QCOMPARE(img.Syain[2].SienRyo, 230);
        QCOMPARE(img.Koujo[1].SienRyo, 345);
        // Closing also records the window state in the company settings under ListMem.
        QCOMPARE(readListWindow(c.s.corpIni, "ListMem").state, std::string("wsNormal"));
    }

    // The order screen lists all four slots including the retired one; OK writes each slot's
    // position as its SeqNo.
    void employeeOrder()
    {
        MastersCompany c;
        threeEmployees(c);
        PayImage &img = *c.s.img;
        TfmSeqNo dlg(c.s);
        dlg.show();
        QVERIFY(c.ask.wasAsked("ドラッグ＆ドロップでも順番を変更可能です。"));
        QCOMPARE(dlg.shownSlots(), (std::vector<int>{1, 2, 3, 4})); // retired listed too
        dlg.sortBy(TfmSeqNo::SortKey::Keitai);
        QCOMPARE(dlg.shownSlots(), (std::vector<int>{1, 4, 2, 3}));
        // Row 3 holds slot 3 in the order 1, 4, 2, 3; moving it up swaps it with slot 2, giving 1,
        // 4, 3, 2.
        dlg.list()->setCurrentRow(3);
        click(&dlg, "btUp");
        QCOMPARE(dlg.shownSlots(), (std::vector<int>{1, 4, 3, 2}));
        orvScreenshot(&dlg, "TfmSeqNo");
        click(&dlg, "btOk");
        QCOMPARE(int(img.Syain[1].SeqNo), 1);
        QCOMPARE(int(img.Syain[4].SeqNo), 2);
        QCOMPARE(int(img.Syain[3].SeqNo), 3);
        QCOMPARE(int(img.Syain[2].SeqNo), 4);
        // The list editing grid follows the order (the retired one has no column).
        TfmMembEditL grid(c.s);
        grid.show();
        // Skipping retired slot 4, the grid's columns run slot 1, 3, 2, so column 1 belongs to
        // slot 3.
        QCOMPARE(grid.model()->slotOf(1), 3);
        grid.close();
        // Gaps and duplicates: still every employee, in order.
        img.Syain[1].SeqNo = 7;
        img.Syain[2].SeqNo = 0;
        img.Syain[3].SeqNo = 3;
        img.Syain[4].SeqNo = 3;
        TfmSeqNo again(c.s);
        QCOMPARE(again.shownSlots(), (std::vector<int>{3, 4, 1, 2}));
        // The reset needs a Yes to its question and then clears every SeqNo to 0.
        c.ask.answers = {Prompter::Answer::Yes};
        click(&again, "btReset");
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(int(img.Syain[i].SeqNo), 0);
    }

    void renameItemIsSeenEverywhere()
    {
        MastersCompany c;
        threeEmployees(c);
        TfmOption dlg(c.s);
        dlg.show();
        orvScreenshot(&dlg, "TfmOption");
        struct Case {
            const char *field, *text, *message;
        } cases[] = {
            {"edFixTeate1", "基本給", "項目名｢基本給｣は既に用意されている項目です。\r同じ名前の項目を複数作成する事は出来ません。"},
            {"edFixTeate2", "変動手当１", "項目名が重複しています。(変動手当１)"},
            {"edSonota1", "変動控除２", "項目名が重複しています。(変動控除２)"},
            {"edSonota2", "", "項目名は必須入力です。"},
        };
        for (const auto &cs : cases) {
            // Each case breaks one field only; the previous text is put back so the next case
            // fails for its own reason.
            const QString before = child<QLineEdit>(&dlg, cs.field)->text();
            setText(&dlg, cs.field, cs.text);
            c.ask.asked.clear();
            click(&dlg, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), cs.text);
            QVERIFY(dlg.isVisible());
            setText(&dlg, cs.field, before);
        }
        // A variable allowance may share a fixed deduction's name; the free item may be empty.
        setText(&dlg, "edVarTeate1", "固定控除１");
        setText(&dlg, "edFixTeate1", "皆勤手当");
        // The adjustment is stored in tenths, so -1.5 becomes -15 in the company file.
        setText(&dlg, "edPrAdjustH", "-1.5");
        child<QRadioButton>(&dlg, "rbSikRound")->setChecked(true);
        c.ask.asked.clear();
        click(&dlg, "btOk");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(c.ask.wasAsked("変更した項目名を有効にする為"));
        QCOMPARE(c.s.opt.FixTeate1, std::string("皆勤手当"));
        IniFile ini = IniFile::load(c.s.corpIni);
        QCOMPARE(ini.readString("Option", "FixTeate1"), std::string("皆勤手当"));
        QCOMPARE(ini.readInt("Option", "PrAdjustH", 0), -15);
        QCOMPARE(ini.readInt("Option", "HasuuSik", 0), 2);

        // The slip lists keep their placeholder, the screens show the new name.
        TfmPrnFormK slip(c.s);
        slip.show();
        QCOMPARE(slip.grid(TfmPrnFormK::Sikyu)->item(3, 1)->text(), QString("皆勤手当"));
        QCOMPARE(slip.items().SikyuItems[3].Name, std::string("F固定手当１"));
        QCOMPARE(ItemName(c.s.opt, c.s.items.SikyuItems[3].Name), std::string("F皆勤手当"));
        // The levy by the caption that fits the cell, its full name in the tooltip.
        QTableWidgetItem *levy = nullptr;
        // The levy row is found by its tooltip because the cell shows a shortened caption.
        for (int r = 0; r < slip.grid(TfmPrnFormK::Koujo)->rowCount(); ++r)
            if (QTableWidgetItem *it = slip.grid(TfmPrnFormK::Koujo)->item(r, 1);
                it && it->toolTip() == QString("子ども・子育て支援金"))
                levy = it;
        QVERIFY(levy);
        QCOMPARE(levy->text(), QString("子育て支援金"));
        QVERIFY(slip.grid(TfmPrnFormK::Koujo)->fontMetrics().horizontalAdvance(levy->text()) <=
                slip.grid(TfmPrnFormK::Koujo)->columnWidth(1));
        orvScreenshot(&slip, "TfmPrnFormK");
        // Move 基本給 below 家族手当 on the monthly tab, toggle it off on the daily tab.
        slip.moveItem(TfmPrnFormK::Sikyu, 0, 2);
        slip.setForm(2);
        slip.toggleItem(TfmPrnFormK::Sikyu, 2);
        QCOMPARE(slip.items().SikyuItems[2].Name, std::string("F基本給"));
        QCOMPARE(slip.items().SikyuItems[2].Use, (std::array<bool, 3>{true, false, true}));
        click(&slip, "btOk");
        SlipItems stored = LoadSlipItems(c.s.corpIni, SlipKind::Kyuyo, true);
        QCOMPARE(stored.SikyuItems[2].Name, std::string("F基本給"));
        QCOMPARE(stored.SikyuItems[3].Name, std::string("F固定手当１"));
        // Accepting also replaces the item lists of the period already open in the session.
        QCOMPARE(c.s.items.SikyuItems[2].Name, std::string("F基本給")); // the open period too
        // The employee editor and the grid show the new name as well.
        TfmMembEditL grid(c.s);
        // Model row 14 is the renamed allowance in the list editing grid.
        QCOMPARE(grid.model()->headerData(14, Qt::Vertical, Qt::DisplayRole).toString(), QString("皆勤手当"));
        TfmPrnItem ledger(c.s);
        QCOMPARE(child<QCheckBox>(&ledger, "cbDel0")->text(), QString("皆勤手当"));

        // Bonus screen: its own lists, cancel keeps everything.
        TfmPrnFormS bonus(c.s);
        bonus.show();
        QVERIFY(!bonus.grid(TfmPrnFormK::Kintai)->isVisible());
        orvScreenshot(&bonus, "TfmPrnFormS");
        // Dragging by the handle with the mouse: a closed hand and the target row highlighted
        // while moving, 賞与 lands on the fourth row and the rows between move up by one.
        QTableWidget *pay = bonus.grid(TfmPrnFormK::Sikyu);
        QWidget *vp = pay->viewport();
        // The drag handle is the centre of a row's first column; the drag is done with real mouse
        // events on the viewport.
        auto handle = [pay](int row) { return pay->visualRect(pay->model()->index(row, 0)).center(); };
        auto names = [&bonus](int n) {
            QStringList out;
            for (int i = 0; i < n; ++i)
                out << QString::fromStdString(bonus.items().SikyuItems[i].Name);
            return out;
        };
        const QColor highlight = bonus.palette().color(QPalette::Highlight);
        QTest::mousePress(vp, Qt::LeftButton, {}, handle(0));
        QCOMPARE(vp->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(vp, handle(2));
        QCOMPARE(pay->item(2, 1)->background().color(), highlight);
        QTest::mouseMove(vp, handle(3) + QPoint(40, 0)); // over the name column of the row
        QCOMPARE(pay->item(3, 1)->background().color(), highlight);
        QVERIFY(pay->item(2, 1)->background().color() != highlight);
        orvScreenshot(&bonus, "TfmPrnFormS_drag");
        QTest::mouseRelease(vp, Qt::LeftButton, {}, handle(3));
        // Row 0 started as V賞与; dropped on index 3 it sits fourth and rows 1 to 3 shift up by one.
        QCOMPARE(names(5), (QStringList{"V役員報酬", "F", "F固定手当１", "V賞与", "F固定手当２"}));
        QVERIFY(vp->cursor().shape() != Qt::ClosedHandCursor);
        QVERIFY(pay->item(3, 1)->background().color() != highlight);
        // Upwards, the rows between move down by one.
        QTest::mousePress(vp, Qt::LeftButton, {}, handle(4));
        QTest::mouseMove(vp, handle(1));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, handle(1));
        QCOMPARE(names(5), (QStringList{"V役員報酬", "F固定手当２", "F", "F固定手当１", "V賞与"}));
        // Released off the list, or Escape: nothing moves and the screen stays open.
        QTest::mousePress(vp, Qt::LeftButton, {}, handle(0));
        // A point 20 pixels left of the viewport is off the list: no row is highlighted and the
        // release moves nothing.
        QTest::mouseMove(vp, QPoint(-20, handle(2).y()));
        QVERIFY(pay->item(2, 1)->background().color() != highlight);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(-20, handle(2).y()));
        QTest::mousePress(vp, Qt::LeftButton, {}, handle(0));
        QTest::mouseMove(vp, handle(2));
        // Escape ends the drag without closing the dialog, and the later release is ignored.
        QTest::keyClick(&bonus, Qt::Key_Escape);
        QVERIFY(bonus.isVisible());
        QVERIFY(vp->cursor().shape() != Qt::ClosedHandCursor);
        QVERIFY(pay->item(2, 1)->background().color() != highlight);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, handle(2));
        QCOMPARE(names(5), (QStringList{"V役員報酬", "F固定手当２", "F", "F固定手当１", "V賞与"}));
        // The move and everything before it are dropped by reject, so the stored bonus list still
        // starts with V賞与.
        bonus.moveItem(TfmPrnFormK::Sikyu, 0, 1);
        bonus.reject();
        QCOMPARE(LoadSlipItems(c.s.corpIni, SlipKind::Syoyo, false).SikyuItems[0].Name, std::string("V賞与"));
    }

    void ledgerItems()
    {
        MastersCompany c;
        threeEmployees(c);
        // Character n of the flag string mirrors checkbox cbAddn, so positions 0 and 15 are set.
        IniFile::writeString(c.s.corpIni, "Option", "DaichoAdd", "1000000000000001");
        TfmPrnItem dlg(c.s);
        dlg.show();
        orvScreenshot(&dlg, "TfmPrnItem");
        QVERIFY(child<QCheckBox>(&dlg, "cbAdd15")->isChecked());
        QVERIFY(!child<QCheckBox>(&dlg, "cbAdd16")->isChecked());
        child<QCheckBox>(&dlg, "cbAdd16")->setChecked(true);
        child<QCheckBox>(&dlg, "cbDel0")->setChecked(true);
        // The extra attendance item is refused while only one item is removed; with two more
        // removals the same additions are accepted.
        click(&dlg, "btOk");
        QVERIFY(c.ask.wasAsked("追加する勤怠項目が多すぎます。"));
        QVERIFY(dlg.isVisible());
        child<QCheckBox>(&dlg, "cbDel1")->setChecked(true);
        child<QCheckBox>(&dlg, "cbDel2")->setChecked(true);
        click(&dlg, "btOk");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(c.ask.wasAsked("[支給月日]を印刷する場合"));
        // Checking cbAdd16 appends a seventeenth character; removing cbDel0 to cbDel2 sets the
        // first three positions of the removal string.
        QCOMPARE(IniFile::load(c.s.corpIni).readString("Option", "DaichoAdd"), std::string("10000000000000011"));
        QCOMPARE(IniFile::load(c.s.corpIni).readString("Option", "DaichoDel"), std::string("111000000000000"));
    }

    void settingsThatCannotBeWrittenAreReported()
    {
        MastersCompany c;
        threeEmployees(c);
        // The company file is written first so it exists before being made read-only for its
        // owner.
        IniFile::writeString(c.s.corpIni, "Option", "FormType", "1");
        QFile::setPermissions(QString::fromStdString(c.s.corpIni), QFile::ReadOwner);
        TfmOption dlg(c.s);
        dlg.show();
        setText(&dlg, "edFixTeate1", "皆勤手当");
        click(&dlg, "btOk");
        QVERIFY(c.ask.wasAsked("設定ファイルに書き込み出来ません。"));
        QVERIFY(!c.ask.wasAsked("変更した項目名を有効にする為"));
        QVERIFY(dlg.isVisible());
        // A failed write leaves the session's item name unchanged and no restart notice appears.
        QCOMPARE(c.s.opt.FixTeate1, std::string("固定手当１"));
    }

    void fontsAreMapped()
    {
        // Windows face names map to the IPA faces, and an IPA name is passed through unchanged.
        QCOMPARE(mapFontFace("ＭＳ 明朝"), QString("IPAMincho"));
        QCOMPARE(mapFontFace("ＭＳ ゴシック"), QString("IPAGothic"));
        QCOMPARE(mapFontFace("ＭＳ Ｐゴシック"), QString("IPAPGothic"));
        QCOMPARE(mapFontFace("ＭＳ Ｐ明朝"), QString("IPAPMincho"));
        QCOMPARE(mapFontFace("IPAGothic"), QString("IPAGothic"));
        const QStringList faces = installedJapaneseFaces();
        QVERIFY(faces.contains("IPAMincho"));
        QVERIFY(faces.contains("IPAPGothic"));
        MastersCompany c;
        threeEmployees(c);
        // The face is given by its Windows name and the picker shows the mapped face.
        TfmSelFont pick(c.s, 2, "ＭＳ 明朝");
        pick.show();
        QCOMPARE(pick.windowTitle(), QString("自社名のフォント選択"));
        QCOMPARE(pick.face(), QString("IPAMincho"));
        orvScreenshot(&pick, "TfmSelFont");
    }

    void setAndPassThePassword()
    {
        MastersCompany c;
        QVERIFY(!TfmInpPass::required(c.s));
        TfmSetPass set(c.s);
        set.show();
        orvScreenshot(&set, "TfmSetPass");
        QCOMPARE(child<QLineEdit>(&set, "edPass1")->echoMode(), QLineEdit::Password);
        setText(&set, "edPass1", "ひみつ1");
        setText(&set, "edPass2", "ひみつ2");
        click(&set, "btSet");
        // Differing entries are refused with a message before any confirmation is asked.
        QVERIFY(c.ask.wasAsked("パスワードの設定入力と確認入力が異なっています。"));
        setText(&set, "edPass2", "ひみつ1");
        // The Yes answers the confirmation that precedes setting the password.
        c.ask.answers = {Prompter::Answer::Yes};
        click(&set, "btSet");
        QVERIFY(c.ask.wasAsked("パスワードを設定しますか？"));
        QVERIFY(c.ask.wasAsked("パスワードを設定しました。"));
        QCOMPARE(set.result(), int(QDialog::Accepted));
        QVERIFY(TfmInpPass::required(c.s));
        // The global settings file must not contain the Shift-JIS bytes of the password text.
        QVERIFY(IniFile::load(c.s.loc.SysIni).bytes().find(sjis("ひみつ")) == std::string::npos);

        TfmInpPass inp(c.s);
        inp.show();
        orvScreenshot(&inp, "TfmInpPass");
        setText(&inp, "edPass", "ひみつ");
        c.ask.asked.clear();
        click(&inp, "btOk");
        QVERIFY(c.ask.wasAsked("パスワードが違います"));
        QVERIFY(!inp.passed());
        setText(&inp, "edPass", "ひみつ1");
        click(&inp, "btOk");
        QVERIFY(inp.passed());
        QCOMPARE(inp.result(), int(QDialog::Accepted));

        // Removed with empty fields: nothing is asked at the next start.
        TfmSetPass off(c.s);
        off.show();
        c.ask.answers = {Prompter::Answer::Yes};
        click(&off, "btSet");
        QVERIFY(c.ask.wasAsked("パスワード設定を解除しました。"));
        QVERIFY(!TfmInpPass::required(c.s));
        TfmInpPass none(c.s);
        // With no password required, exec returns Accepted without waiting for input.
        QCOMPARE(none.exec(), int(QDialog::Accepted));

        // An old scrambled value is still asked for and converted.
        IniFile::writeQuoted(c.s.loc.SysIni, "Option", "ListFile", "QRS");
        QVERIFY(TfmInpPass::required(c.s));
        TfmInpPass old(c.s);
        old.show();
        setText(&old, "edPass", "abc");
        click(&old, "btOk");
        QVERIFY(old.passed());
        QCOMPARE(IniFile::load(c.s.loc.SysIni).readString("Option", "ListFile"), std::string());
        QVERIFY(TfmInpPass::required(c.s));
    }
};

// Registers the slots as a screen test and provides its main.
ORV_SCREEN_TEST(MastersSettingsTest)
#include "screen_masters_settings_test.moc"
