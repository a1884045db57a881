// The employee editor's 振込口座 tab: the bank's and branch's names shown as the codes are typed,
// a code the bank table lacks warned about beside it, a bad account refused on OK with the tab
// brought forward, the accounts stored in the company database and shown again.

#include "platform/singleinstance.h"
#include "screen_masters_support.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmmembedit.h"
#include "settings/companydb/companydb.h"
#include "screentest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

using namespace orv;

namespace {

// Typed key by key; kana (which come through an input method) are set as the method would.
void type(QWidget *parent, const char *name, const QString &text)
{
    auto *e = child<QLineEdit>(parent, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        e->insert(text);
}

QString label(QWidget *parent, const char *name) { return child<QLabel>(parent, name)->text(); }

void showTab(QWidget *ed, int index)
{
    auto *tabs = child<QTabWidget>(ed, "tcMemb");
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(tabs->currentIndex(), index);
}

void showAccountsTab(QWidget *ed) { showTab(ed, 1); }

void addPerson(MastersCompany &c)
{
    TSyainRec &r = c.s.img->Syain[1];
    r.Simei.set(sjis("振込　二郎"));
    r.UniqueKey.set("260101_090001");
    r.Keitai = 1;
    r.Kubun = 2;
}

} // namespace

class AccountsTest : public QObject {
    Q_OBJECT

private slots:
    void typedStoredAndShownAgain()
    {
        MastersCompany c;
        addPerson(c);
        TfmMembEdit ed(c.s);
        ed.setSlot(1);
        ed.show();
        showAccountsTab(&ed);
        type(&ed, "edBank1", "0001");
        type(&ed, "edBranch1", "004");
        QCOMPARE(label(&ed, "lbBank1"), QString("みずほ"));
        QCOMPARE(label(&ed, "lbBranch1"), QString("丸の内中央"));
        type(&ed, "edNumber1", "12a34567"); // the letter is not taken
        QCOMPARE(child<QLineEdit>(&ed, "edNumber1")->text(), QString("1234567"));
        type(&ed, "edHolder1", "フリコミ　ジロウ");
        type(&ed, "edFixed", "100000");
        type(&ed, "edBank2", "9998");
        QCOMPARE(label(&ed, "lbBank2"), QString("（銀行支店表にありません）"));
        type(&ed, "edBranch2", "123");
        child<QComboBox>(&ed, "cbType2")->setCurrentIndex(2); // 貯蓄
        type(&ed, "edNumber2", "7654321");
        type(&ed, "edHolder2", "フリコミ　ジロウ");

        // Without the settings folder's lock nothing can be written: said, and the record kept.
        click(&ed, "btOk");
        QVERIFY(c.ask.wasAsked("振込口座を保存できません"));

        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        TfmMembEdit again(c.s);
        again.setSlot(1);
        again.show();
        showAccountsTab(&again);
        type(&again, "edBank1", "0001");
        type(&again, "edBranch1", "004");
        type(&again, "edNumber1", "1234567");
        type(&again, "edHolder1", "フリコミ　ジロウ");
        type(&again, "edFixed", "100000");
        type(&again, "edBank2", "9998");
        type(&again, "edBranch2", "123");
        child<QComboBox>(&again, "cbType2")->setCurrentIndex(2);
        type(&again, "edNumber2", "7654321");
        type(&again, "edHolder2", "フリコミ　ジロウ");
        click(&again, "btOk");
        QCOMPARE(again.result(), int(QDialog::Accepted));

        auto db = companydb::Database::openForReading(c.s.dataDir);
        QVERIFY(db);
        auto rows = (*db)->accounts("260101_090001");
        QVERIFY(rows);
        QCOMPARE(int(rows->size()), 2);
        QCOMPARE((*rows)[0].Bank, std::string("0001"));
        QCOMPARE((*rows)[0].Fixed.value_or(0), std::int64_t(100000));
        QCOMPARE((*rows)[1].Type, 4);
        QVERIFY(!(*rows)[1].Fixed);

        // Shown again when the employee is opened.
        TfmMembEdit shown(c.s);
        shown.setSlot(1);
        QCOMPARE(child<QLineEdit>(&shown, "edNumber2")->text(), QString("7654321"));
        QCOMPARE(child<QLineEdit>(&shown, "edFixed")->text(), QString("100000"));
        QCOMPARE(child<QComboBox>(&shown, "cbType2")->currentIndex(), 2);
    }

    void aBadAccountIsRefusedOnOk()
    {
        MastersCompany c;
        addPerson(c);
        const struct {
            const char *field, *text, *message;
        } cases[] = {
            {"edHolder1", "振込二郎", "名義カナ"},
            {"edNumber1", "12345", "口座番号"},
            {"edBranch1", "", "支店コード"},
        };
        for (const auto &cs : cases) {
            TfmMembEdit ed(c.s);
            ed.setSlot(1);
            ed.show();
            showAccountsTab(&ed);
            type(&ed, "edBank1", "0001");
            type(&ed, "edBranch1", "004");
            type(&ed, "edNumber1", "1234567");
            type(&ed, "edHolder1", "フリコミ　ジロウ");
            type(&ed, cs.field, cs.text);
            showTab(&ed, 0);
            c.ask.asked.clear();
            click(&ed, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), cs.message);
            QVERIFY(ed.result() != int(QDialog::Accepted));
            QCOMPARE(child<QTabWidget>(&ed, "tcMemb")->currentIndex(), 1);
        }
    }

    // Typing key by key: the bank's name appearing moves no field and takes no keys; each
    // field keeps its place and width, and what is typed lands in the field with the focus.
    void fieldsKeepTheirPlaceWhenANameAppears()
    {
        MastersCompany c;
        addPerson(c);
        TfmMembEdit ed(c.s);
        ed.setSlot(1);
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        showAccountsTab(&ed);
        const char *fields[] = {"edBank1", "edBranch1", "cbType1", "edNumber1", "edHolder1", "edBank2"};
        auto places = [&] {
            QList<QRect> r;
            for (const char *f : fields)
                r << child<QWidget>(&ed, f)->geometry();
            return r;
        };
        const QList<QRect> before = places();
        auto *bank = child<QLineEdit>(&ed, "edBank1");
        bank->setFocus();
        QTest::keyClicks(bank, "0001");
        QCoreApplication::processEvents();
        QCOMPARE(label(&ed, "lbBank1"), QString("みずほ"));
        QCOMPARE(places(), before);
        QTest::keyClick(bank, Qt::Key_Tab);
        auto *branch = child<QLineEdit>(&ed, "edBranch1");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(branch));
        QTest::keyClicks(QApplication::focusWidget(), "004");
        QCoreApplication::processEvents();
        QCOMPARE(branch->text(), QString("004"));
        QCOMPARE(bank->text(), QString("0001"));
        QCOMPARE(label(&ed, "lbBranch1"), QString("丸の内中央"));
        QCOMPARE(places(), before);
        // A code the table lacks: the longer warning fits in the same room.
        bank->setFocus();
        bank->selectAll();
        QTest::keyClicks(bank, "9998");
        QCOMPARE(label(&ed, "lbBank1"), QString("（銀行支店表にありません）"));
        QCOMPARE(places(), before);
        bank->selectAll();
        QTest::keyClicks(bank, "0001");
        orvScreenshot(&ed, QStringLiteral("accounts_tab_bank_name"));
    }

    // The company information's 振込設定: names shown, a bad value refused, stored and shown.
    void companyTransferSettings()
    {
        MastersCompany c;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        {
            TfmCorpInfo corp(c.s);
            corp.show();
            typeCompany(&corp);
            type(&corp, "edTrCode", "12345");
            type(&corp, "edTrName", "カ)オルバネシヨウジ");
            type(&corp, "edTrBank", "0001");
            type(&corp, "edTrBranch", "004");
            QCOMPARE(label(&corp, "lbTrBank"), QString("みずほ"));
            QCOMPARE(label(&corp, "lbTrBranch"), QString("丸の内中央"));
            type(&corp, "edTrNumber", "0012345");
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY(c.ask.wasAsked("振込設定: 委託者コード"));
            QVERIFY(corp.result() != int(QDialog::Accepted));
            type(&corp, "edTrCode", "1234567890");
            child<QCheckBox>(&corp, "cbTrCRLF")->setChecked(true);
            child<QCheckBox>(&corp, "cbTrSogo")->setChecked(true);
            click(&corp, "btOk");
            QCOMPARE(corp.result(), int(QDialog::Accepted));
        }
        auto db = companydb::Database::openForReading(c.s.dataDir);
        QVERIFY(db);
        auto info = (*db)->company();
        QVERIFY(info);
        QCOMPARE(info->TransferCode.value_or(""), std::string("1234567890"));
        QCOMPARE(info->TransferName.value_or(""), std::string("カ)オルバネシヨウジ"));
        QCOMPARE(info->TransferType.value_or(0), 1);
        QVERIFY(info->TransferCRLF);
        QVERIFY(info->TransferSogo);
        TfmCorpInfo again(c.s);
        QCOMPARE(child<QLineEdit>(&again, "edTrBranch")->text(), QString("004"));
        QVERIFY(child<QCheckBox>(&again, "cbTrCRLF")->isChecked());
        QVERIFY(child<QCheckBox>(&again, "cbTrSogo")->isChecked());
    }
};

ORV_SCREEN_TEST(AccountsTest)
#include "screen_accounts_test.moc"
