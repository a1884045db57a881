// The slips' data typed in the desktop: the employee editor's 住所・年末調整 tab (フリガナ, 入社日,
// 役職, consent to electronic delivery, and per 1 January the address, municipality code and
// 普通徴収 reason) and the company window's 住所・市区町村 tab (address, telephone, the
// municipalities' grid), each checked in the company database after OK; bad values refused
// naming the field, a wrong check digit of a municipality code explained.

#include "platform/singleinstance.h"
#include "screen_masters_support.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmmembedit.h"
#include "settings/companydb/companydb.h"
#include "screentest.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

using namespace orv;

namespace {

// The UniqueKey addPerson gives slot 1. Profile and per-year rows in the company database are read
// and written under it.
const char kKey[] = "260101_090001";

// Typed key by key; kana and kanji (which come through an input method) are set as the method
// would.
void type(QWidget *parent, const char *name, const QString &text)
{
    // The field is cleared with select-all and Delete. ASCII text is then keyed in one click at a
    // time, anything else inserted whole: "2019/4/1" is keyed, "課長" inserted.
    auto *e = child<QLineEdit>(parent, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    bool ascii = true;
    // Stays true only if every character is below 0x80. Empty text also stays true, so "" just
    // clears the field.
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

// The click lands on the centre of the tab's rectangle, as a mouse would. The index check shows
// the tab bar took it.
void showTab(QWidget *w, const char *tabs, int index)
{
    auto *t = child<QTabWidget>(w, tabs);
    QTabBar *bar = t->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(t->currentIndex(), index);
}

// Types into a cell of the grid as a user does: the cell's editor opened, the text typed, Enter.
void typeCell(QTableView *grid, int row, int column, const QString &text)
{
    const QModelIndex at = grid->model()->index(row, column);
    // Setting the current index may or may not open an editor, depending on the view's edit
    // triggers. When no line edit appears, edit() opens one.
    grid->setCurrentIndex(at); // opens the cell's editor
    if (grid->viewport()->findChildren<QLineEdit *>().isEmpty())
        grid->edit(at);
    const auto editors = grid->viewport()->findChildren<QLineEdit *>();
    QVERIFY(!editors.isEmpty());
    QLineEdit *e = editors.last();
    e->selectAll();
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
    // Return commits the editor's text to the model.
    QTest::keyClick(e, Qt::Key_Return);
}

// Only slot 1's name, key, Keitai and Kubun are set; the rest stays as MastersCompany built it.
void addPerson(MastersCompany &c)
{
    TSyainRec &r = c.s.img->Syain[1];
    r.Simei.set(sjis("住所　一郎"));
    r.UniqueKey.set(kKey);
    r.Keitai = 1;
    r.Kubun = 2;
}

// The database is opened read-only. A failure stops the run with its message. Otherwise the
// database is moved out of the result.
std::unique_ptr<companydb::Database> readDb(MastersCompany &c)
{
    auto db = companydb::Database::openForReading(c.s.dataDir);
    if (!db)
        qFatal("company.db: %s", db.message().c_str());
    return std::move(*db);
}

} // namespace

class PayeeTest : public QObject {
    Q_OBJECT

private slots:
    // Every field of the tab is typed for two years, saved with OK and read back from the
    // database. The editor is then reopened to check that a cleared field becomes absent.
    void employeeFieldsStoredAndShownAgain()
    {
        MastersCompany c;
        addPerson(c);
        // Declared before the windows, so the lock outlives them. It is also passed to
        // openForWriting below.
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        {
            // A municipality of the company, and another field of the profile, kept as it is
            // when the tab saves.
            auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
            QVERIFY(db);
            QVERIFY((*db)->putMunicipality({"131016", "千代田区", std::string("00012345")}));
            companydb::EmployeeProfile p;
            p.UniqueKey = kKey;
            p.InsuredNo = "123";
            QVERIFY((*db)->putProfile(p));
        }
        TfmMembEdit ed(c.s);
        ed.setSlot(1);
        ed.resize(900, 640);
        ed.show();
        showTab(&ed, "tcMemb", 2);
        // The date of 1 January the slips due next need (today is 2026-05-01).
        QCOMPARE(child<QSpinBox>(&ed, "spYear")->value(), 2027);
        type(&ed, "edKana", "ジュウショ　イチロウ");
        type(&ed, "edHired", "2019/4/1");
        // Return makes the field rewrite "2019/4/1" as "2019-04-01".
        QTest::keyClick(child<QLineEdit>(&ed, "edHired"), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(&ed, "edHired")->text(), QString("2019-04-01"));
        type(&ed, "edPost", "課長");
        type(&ed, "edAddress", "東京都千代田区千代田1-1");
        type(&ed, "edMunicipality", "131016");
        QCOMPARE(child<QLabel>(&ed, "lbMunicipality")->text(), QString("千代田区"));
        child<QComboBox>(&ed, "cbOrdinary")->setCurrentIndex(6); // 普F
        QTest::mouseClick(child<QCheckBox>(&ed, "cbEDelivery"), Qt::LeftButton);
        type(&ed, "edEDeliveryDate", "2026-11-01");
        orvScreenshot(&ed, "TfmMembEdit_payee");
        // Another year typed too: switching years keeps what was typed.
        child<QSpinBox>(&ed, "spYear")->setValue(2026);
        QCOMPARE(child<QLineEdit>(&ed, "edAddress")->text(), QString());
        type(&ed, "edAddress", "横浜市中区1-1");
        type(&ed, "edMunicipality", "141003");
        // Only 131016 is in the company's municipality list, so 141003 is flagged rather than
        // named.
        QCOMPARE(child<QLabel>(&ed, "lbMunicipality")->text(), QString("（会社情報の市区町村一覧にありません）"));
        child<QSpinBox>(&ed, "spYear")->setValue(2027);
        QCOMPARE(child<QLineEdit>(&ed, "edMunicipality")->text(), QString("131016"));
        click(&ed, "btOk");
        QVERIFY2(ed.result() == int(QDialog::Accepted), c.ask.asked.empty() ? "" : c.ask.asked.back().c_str());

        // No message at all was shown during the save.
        QVERIFY2(c.ask.asked.empty(), c.ask.asked.empty() ? "" : c.ask.asked.front().c_str());
        auto db = readDb(c);
        auto p = (*db).profile(kKey);
        QVERIFY(p && *p);
        QCOMPARE((*p)->Kana.value_or(""), std::string("ジュウショ　イチロウ"));
        QCOMPARE((*p)->Hired.value_or(""), std::string("2019-04-01"));
        QCOMPARE((*p)->Post.value_or(""), std::string("課長"));
        QCOMPARE((*p)->EDelivery.value_or(""), std::string("2026-11-01"));
        // InsuredNo was stored before the editor opened. It is still there, so saving the tab kept
        // profile fields it does not show.
        QCOMPARE((*p)->InsuredNo.value_or(""), std::string("123"));
        auto y27 = db->employeeYear(kKey, 2027);
        QVERIFY(y27 && *y27);
        QCOMPARE((*y27)->Address.value_or(""), std::string("東京都千代田区千代田1-1"));
        QCOMPARE((*y27)->Municipality.value_or(""), std::string("131016"));
        QCOMPARE((*y27)->Ordinary.value_or(""), std::string("普F"));
        auto y26 = db->employeeYear(kKey, 2026);
        QVERIFY(y26 && *y26);
        QCOMPARE((*y26)->Municipality.value_or(""), std::string("141003"));
        // No 普通徴収 reason was chosen for 2026, so none is stored.
        QVERIFY(!(*y26)->Ordinary);

        // Shown again; clearing a field clears it in the database.
        TfmMembEdit again(c.s);
        again.setSlot(1);
        again.show();
        QCOMPARE(child<QLineEdit>(&again, "edKana")->text(), QString("ジュウショ　イチロウ"));
        QCOMPARE(child<QComboBox>(&again, "cbOrdinary")->currentIndex(), 6);
        QVERIFY(child<QCheckBox>(&again, "cbEDelivery")->isChecked());
        showTab(&again, "tcMemb", 2);
        type(&again, "edPost", "");
        child<QComboBox>(&again, "cbOrdinary")->setCurrentIndex(0);
        click(&again, "btOk");
        QCOMPARE(again.result(), int(QDialog::Accepted));
        auto db2 = readDb(c);
        // A cleared field is stored as absent, not as an empty string; the same holds for choice
        // 0.
        QVERIFY(!db2->profile(kKey).value()->Post);
        QVERIFY(!db2->employeeYear(kKey, 2027).value()->Ordinary);
    }

    // Each bad value gets a fresh editor. The value is typed on tab 2, tab 0 is shown, then OK.
    // The message must name the field, the dialog must stay open, and tab 2 must come back so the
    // field is in view.
    void badValuesRefusedNamingTheField()
    {
        MastersCompany c;
        addPerson(c);
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        const struct {
            const char *field, *text, *message;
        } cases[] = {
            {"edMunicipality", "131017", "市区町村コード 131017 の6桁目（検査数字）が合いません。13101 に続く6桁目は 6 です。"},
            {"edMunicipality", "1310", "市区町村コードは6桁"},
            {"edKana", "ｼﾞｭｳｼｮ", "フリガナは全角カタカナ"},
            {"edHired", "2026-02-30", "入社日"},
        };
        for (const auto &cs : cases) {
            TfmMembEdit ed(c.s);
            ed.setSlot(1);
            ed.show();
            showTab(&ed, "tcMemb", 2);
            type(&ed, cs.field, cs.text);
            if (std::string(cs.field) == "edMunicipality")
                orvScreenshot(&ed, "TfmMembEdit_payee_badcode");
            showTab(&ed, "tcMemb", 0);
            // Cleared before each OK, so wasAsked sees only this click's messages.
            c.ask.asked.clear();
            click(&ed, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), c.ask.asked.empty() ? cs.message : c.ask.asked.back().c_str());
            QVERIFY(ed.result() != int(QDialog::Accepted));
            QCOMPARE(child<QTabWidget>(&ed, "tcMemb")->currentIndex(), 2);
        }
        // A bad code in a year not shown: that year is brought back to the field.
        TfmMembEdit ed(c.s);
        ed.setSlot(1);
        ed.show();
        showTab(&ed, "tcMemb", 2);
        child<QSpinBox>(&ed, "spYear")->setValue(2026);
        type(&ed, "edMunicipality", "999999");
        child<QSpinBox>(&ed, "spYear")->setValue(2027);
        click(&ed, "btOk");
        // The message names the year the bad code belongs to.
        QVERIFY(c.ask.wasAsked("2026年1月1日の市区町村コード 999999"));
        // The year shown is switched to the one with the bad code.
        QCOMPARE(child<QSpinBox>(&ed, "spYear")->value(), 2026);
        auto db = readDb(c);
        // Nothing was written: no row for 2026 and no profile.
        QVERIFY(!db->employeeYear(kKey, 2026).value());
        QVERIFY(!db->profile(kKey).value());
    }

    // The company's address, telephone and municipality grid are typed and saved. A bad check
    // digit and then a bad telephone are each refused in turn. After a reopen, deleting one grid
    // row must remove only that row.
    void companyAddressTelAndMunicipalities()
    {
        MastersCompany c;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        {
            TfmCorpInfo corp(c.s);
            corp.show();
            typeCompany(&corp);
            showTab(&corp, "tcCorp", 1);
            type(&corp, "edCorpAddress", "東京都千代田区千代田1-1");
            type(&corp, "edCorpTel", "03-1234-5678");
            auto *grid = child<QTableView>(&corp, "grMunicipalities");
            // Each click adds an empty row that typeCell then fills, rows 0 and 1 in order.
            click(&corp, "btMuniAdd");
            typeCell(grid, 0, 0, "131016");
            typeCell(grid, 0, 1, "千代田区");
            typeCell(grid, 0, 2, "00012345");
            click(&corp, "btMuniAdd");
            typeCell(grid, 1, 0, "141004"); // a wrong check digit
            typeCell(grid, 1, 1, "横浜市");
            orvScreenshot(&corp, "TfmCorpInfo_payer");
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY(c.ask.wasAsked("市区町村の2行目の市区町村コード 141004 の6桁目（検査数字）が合いません。"));
            QVERIFY(corp.result() != int(QDialog::Accepted));
            // The grid's current row moves to the faulty row.
            QCOMPARE(grid->currentIndex().row(), 1);
            typeCell(grid, 1, 0, "141003");
            // Tab 0 is shown before OK, so the check below shows OK brought back tab 1, where the
            // telephone is.
            type(&corp, "edCorpTel", "call me");
            showTab(&corp, "tcCorp", 0);
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY(c.ask.wasAsked("電話番号"));
            QCOMPARE(child<QTabWidget>(&corp, "tcCorp")->currentIndex(), 1);
            type(&corp, "edCorpTel", "03-1234-5678");
            click(&corp, "btOk");
            QCOMPARE(corp.result(), int(QDialog::Accepted));
        }
        {
            auto db = readDb(c);
            auto info = db->company();
            QVERIFY(info);
            QCOMPARE(info->Address.value_or(""), std::string("東京都千代田区千代田1-1"));
            QCOMPARE(info->Tel.value_or(""), std::string("03-1234-5678"));
            auto m = db->municipalities();
            QVERIFY(m);
            QCOMPARE(int(m->size()), 2);
            QCOMPARE((*m)[0].Code, std::string("131016"));
            QCOMPARE((*m)[0].Designation.value_or(""), std::string("00012345"));
            QCOMPARE((*m)[1].Name, std::string("横浜市"));
            // No designation was typed for row 2, so it is stored as absent.
            QVERIFY(!(*m)[1].Designation);
        }
        // Shown again; a row removed is removed from the database, the rest kept.
        {
            TfmCorpInfo corp(c.s);
            corp.show();
            showTab(&corp, "tcCorp", 1);
            auto *grid = child<QTableView>(&corp, "grMunicipalities");
            QCOMPARE(grid->model()->rowCount(), 2);
            QCOMPARE(child<QLineEdit>(&corp, "edCorpTel")->text(), QString("03-1234-5678"));
            // Row 0 (131016) becomes current, and delete removes it, leaving only 141003.
            grid->setCurrentIndex(grid->model()->index(0, 1));
            click(&corp, "btMuniDelete");
            click(&corp, "btOk");
            QCOMPARE(corp.result(), int(QDialog::Accepted));
        }
        auto db = readDb(c);
        auto m = db->municipalities();
        QVERIFY(m);
        QCOMPARE(int(m->size()), 1);
        QCOMPARE((*m)[0].Code, std::string("141003"));
        // The second save, which left the address untouched, kept it as it was.
        QCOMPARE(db->company()->Address.value_or(""), std::string("東京都千代田区千代田1-1"));
    }
};

ORV_SCREEN_TEST(PayeeTest)
#include "screen_payee_test.moc"
