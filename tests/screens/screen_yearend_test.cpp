// The year-end windows: 年末調整の申告内容 (typed field by field, checked in Japanese, saved to
// the company database; last year's declaration shown as a draft; ages on 31 December) and
// 年末調整一覧 (the year's list, where each difference is settled, the previews). The company is
// made with orvane2-cli as a user would.

#include "clirun.h"
#include "core/util/numtext.h"
#include "session/session.h"
#include "screens/reports/reportsource.h"
#include "screens/reports/tfmpreview.h"
#include "screens/yearend/tfmdeclaration.h"
#include "scriptedprompter.h"
#include "screens/yearend/tfmyearendlist.h"
#include "screens/yearend/tfmyearendsettle.h"
#include "settings/companydb/declarationjson.h"
#include "session/yearend/workspace.h"
#include "screenshot.h"
#include "screentest.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace orv;

namespace {

// Two employees for every run; only 山田 (k1) has a birth date and a number on his record, and the
// declarations later typed for him use that same number, so a different number there is reported
// as not matching the record.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"年調商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "SikyuKbn":0,"KoyRitu":0.55,"KenRitu":4.925,"KaiRitu":0.81,"NenRitu":9.15},"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Kenkou":true,
  "KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,"Koyou":true,"Tanjobi":19800101,
  "MyNo":123456789018},
 {"slot":2,"Simei":"鈴木　花子","UniqueKey":"k2","Keitai":1,"Chingin1":250000,"Kenkou":true,
  "KenhoRyo":12805,"NenHoken":true,"KoseiRyo":23790,"Koyou":true}]})";

// Imports the same company data for one period and then calculates and saves it, so every run made
// here starts from identical employees and rates.
void makeRun(const QString &base, int year, int k)
{
    cli(base, {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"),
               QString::number(year), QStringLiteral("--period"), QString::number(k)},
        kCompany);
    cli(base, {QStringLiteral("calc"), QStringLiteral("--year"), QString::number(year),
               QStringLiteral("--period"), QString::number(k), QStringLiteral("--save")});
}

// Reads slot's stored 2026 declaration back through the command line; if the output is not a JSON
// object the result is an empty object, so value("Confirmed").toBool() reads false both for that
// and for a declaration never saved.
QJsonObject declaration(const QString &base, int slot)
{
    return QJsonDocument::fromJson(cli(base, {QStringLiteral("yearend"), QStringLiteral("declaration"),
                                              QStringLiteral("--year"), QStringLiteral("2026"),
                                              QStringLiteral("--slot"), QString::number(slot)}))
        .object();
}

// Types text key by key; characters without a key of their own (kana, kanji) arrive as the
// input method hands them over, one key event carrying the character.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // ASCII (digits, '-', ',', '/', letters) goes through keyClick, which maps a character to
        // its key; toLatin1 gives 0 for kana and kanji, so those are sent as text on a Key_unknown
        // event instead.
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types into a cell of the table through its editor, as the user does.
void typeCell(QTableWidget *t, int row, int col, const QString &text)
{
    // Making the cell current before editItem keeps the table's current cell and the editor on the
    // same cell, so the Tab below moves on from this one.
    t->setCurrentCell(row, col);
    t->editItem(t->item(row, col));
    // The editor over this cell: Tab out of a cell opens one on the next editable cell too.
    QLineEdit *editor = nullptr;
    // The editor is picked by where it sits: the visible line edit whose centre lies inside this
    // cell's rectangle; if more than one qualifies, the last one found is used.
    const QRect cell = t->visualItemRect(t->item(row, col));
    for (QLineEdit *e : t->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible() && cell.contains(e->geometry().center()))
            editor = e;
    // QVERIFY only returns from this helper on failure; the caller carries on, and its own checks
    // then fail.
    QVERIFY(editor);
    // Selecting everything first makes the typed text replace what the cell held instead of being
    // added to it.
    editor->selectAll();
    typeText(editor, text);
    QCOMPARE(editor->text(), text);
    // Tab commits the editor's text to the item; without it the item would keep its old text.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the editor closed
    // The cell must read back exactly as typed, which also shows separators like "400,000" are
    // kept in the cell; an entry the table rewrites, such as an era date, cannot go through this
    // helper, so eraDatesAreReadAndShownBack types it by hand.
    QCOMPARE(t->item(row, col)->text(), text);
}

// Leaves the focus in the field and sends no Tab or Return, so anything the window does only when
// the field is left waits for the next focus change or click; typing an empty text leaves the old
// text selected and in place.
void retype(QLineEdit *e, const QString &text)
{
    QVERIFY(e);
    e->setFocus();
    e->selectAll();
    typeText(e, text);
}

} // namespace

// QtTest runs the slots in the order they are declared, and all share one company under m_base, so
// later slots depend on earlier ones: the list and settlement tests read the declarations the
// window tests saved, and settleFromTheList builds on the settlement made in
// listShowsTheYearAndWhereItIsSettled.
class YearEndWindowsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    // The temporary directory with a trailing slash, so "Data2/" and file names can be appended
    // directly.
    QString m_base;

private slots:
    void initTestCase()
    {
        m_base = m_tmp.path() + QStringLiteral("/");
        // Thirteen runs: the last month of 2025 and each of the twelve months of 2026, period 12
        // being the December salary the settlement is offered in.
        makeRun(m_base, 2025, 12);
        for (int k = 1; k <= 12; ++k)
            makeRun(m_base, 2026, k);
        // Last year's declaration of 鈴木 (a year the program does not adjust, written straight
        // into the company database): carried into 2026 as a draft.
        auto db = companydb::Database::openFile(m_base.toStdString() + "Data2/company.db", true);
        QVERIFY(db);
        auto parsed = companydb::parseDeclaration(
            R"({"Relatives":[{"Name":"鈴木　一郎","Birth":"2008-01-01","Income":0,"Together":true}],
                "Insurance":{"LifeNew":50000}})");
        QVERIFY(parsed);
        // Stored under 鈴木's UniqueKey k2 for 2025, the year before the one the windows open, so
        // lastYearsDeclarationIsADraftUntilSaved finds it as last year's declaration.
        QVERIFY((*db)->putDeclaration("k2", 2025, companydb::declarationJson(parsed->declaration), true));
    }

    void declarationTypedCheckedAndSaved()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        // Opens on the company database under Data2/ for 2026, with the first employee selected.
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.show();
        QCOMPARE(w.employeeBox()->count(), 2);
        QCOMPARE(w.employeeBox()->currentText(), QStringLiteral("1 山田　太郎"));
        // Nothing has been saved for 山田 in 2026 yet, so the window reports the declaration as not
        // entered.
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("申告内容が未入力です"));

        QTest::mouseClick(w.check(QStringLiteral("Spouse")), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w.check(QStringLiteral("Spouse"))->isChecked());
        retype(w.field(QStringLiteral("Spouse.Name")), QStringLiteral("山田　花子"));
        // Born 1 January: 67 on 31 December already (the day before the birthday counts).
        retype(w.field(QStringLiteral("Spouse.Birth")), QStringLiteral("1960-01-01"));
        // The age is taken on 31 December 2026 and the label updates as the date is typed, before
        // anything is saved.
        QCOMPARE(w.spouseAgeLabel()->text(), QStringLiteral("67歳（2026年12月31日）"));
        // Born 2 January: his 67th birthday is 2027-01-02, and the day before it, 2027-01-01,
        // falls after 31 December, so he is still 66.
        retype(w.field(QStringLiteral("Spouse.Birth")), QStringLiteral("1960-01-02"));
        QCOMPARE(w.spouseAgeLabel()->text(), QStringLiteral("66歳（2026年12月31日）"));
        retype(w.field(QStringLiteral("Insurance.LifeNew")), QStringLiteral("80000"));
        // Typed with a thousands separator; it is saved as 20000, so the window accepts commas in
        // amounts.
        retype(w.field(QStringLiteral("Insurance.Earthquake")), QStringLiteral("20,000"));

        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAddRelative")), Qt::LeftButton);
        QTableWidget *rel = w.relativesTable();
        QCOMPARE(rel->rowCount(), 1);
        typeCell(rel, 0, 0, QStringLiteral("山田　次郎"));
        typeCell(rel, 0, 2, QStringLiteral("2007-05-05"));
        // Column 3 is worked out from the birth date: born 2007-05-05, the 20th birthday is
        // 2027-05-05, so on 31 December 2026 the relative is 19.
        QCOMPARE(rel->item(0, 3)->text(), QStringLiteral("19歳（2026年12月31日）"));
        // What the slips print besides: 個人番号 and フリガナ, 本人's flags, 国民年金保険料等,
        // loans.
        typeCell(rel, 0, 1, QStringLiteral("ヤマダ　ジロウ"));
        typeCell(rel, 0, 10, QStringLiteral("222222222225"));
        // Typed with spaces between the groups; it is saved as 123456789018, so the spaces are
        // dropped before the number is checked and stored.
        retype(w.field(QStringLiteral("MyNo")), QStringLiteral("1234 5678 9018"));
        retype(w.field(QStringLiteral("Spouse.Kana")), QStringLiteral("ヤマダ　ハナコ"));
        retype(w.field(QStringLiteral("Spouse.MyNo")), QStringLiteral("111111111118"));
        for (const char *flag : {"Self.Foreigner", "Self.Disaster"})
            QTest::mouseClick(w.check(QString::fromLatin1(flag)), Qt::LeftButton, {}, QPoint(5, 5));
        retype(w.field(QStringLiteral("Insurance.Social")), QStringLiteral("200000"));
        // 150,000 is within the 200,000 typed for 社会保険料, the amount this field may not exceed; the
        // error case 200001 goes one yen over it.
        retype(w.field(QStringLiteral("Insurance.NationalPension")), QStringLiteral("150000"));
        // The housing loan fields sit on the second page, so it is shown before they are typed.
        w.pages()->setCurrentIndex(1);
        QCOMPARE(w.pages()->tabText(1), QStringLiteral("住宅借入金等特別控除"));
        retype(w.field(QStringLiteral("HousingCredit")), QStringLiteral("120000"));
        retype(w.field(QStringLiteral("Housing1.Start")), QStringLiteral("2024-03-15"));
        retype(w.field(QStringLiteral("Housing1.Kind")), QStringLiteral("1"));
        // Saved as 25000000 and shown back without separators when the window is opened again.
        retype(w.field(QStringLiteral("Housing1.Balance")), QStringLiteral("25,000,000"));
        orvScreenshot(&w, QStringLiteral("yearend_declaration_housing"));
        w.pages()->setCurrentIndex(0);

        auto *save = w.findChild<QPushButton *>(QStringLiteral("btSave"));
        // Each error names the field in Japanese and nothing is saved.
        const struct {
            // key names the field for w.field, text is what is typed into it, and message is the
            // exact text the message label must show after 保存.
            const char *key, *text, *message;
        } errors[] = {
            {"OtherIncome", "-5", "給与所得以外の所得の見積額にマイナスの金額は入力できません。"},
            {"OtherIncome", "12a", "給与所得以外の所得の見積額は数字で入力してください。"},
            {"Spouse.Birth", "1960-02-30",
             "配偶者の生年月日を正しく入力してください。（例：1960-01-02、S35.1.2、昭和35年1月2日）"},
            // 12 digits whose last is not the check digit of the first eleven.
            {"MyNo", "123456789012",
             "本人の個人番号の検査用数字（12桁目）が合いません。番号を確かめてください。"},
            {"Spouse.MyNo", "11111111111", "配偶者の個人番号は12桁の数字で入力してください。"},
            {"Spouse.Kana", "やまだ　はなこ", "配偶者のフリガナは全角カタカナで入力してください。"},
            {"Insurance.NationalPension", "200001",
             "国民年金保険料等は社会保険料（本人が支払った分）の内訳です。社会保険料より大きい額は"
             "入力できません。"},
            {"Housing1.Start", "2024-02-30",
             "住宅借入金の1回目の居住開始年月日を正しく入力してください。（例：1960-01-02、S35.1.2、昭和35年1月2日）"},
            {"Housing1.Kind", "100",
             "住宅借入金の1回目の区分は1から13の番号で入力してください（なければ空欄）。"},
            {"Housing1.Kind", "住", "住宅借入金の1回目の区分は1から13の番号で入力してください（なければ空欄）。"},
            {"Previous.Left", "2025-12-31", "前職の退職年月日は2026年中の日付で入力してください。"},
            {"Previous.Left", "2026-02-30", "前職の退職年月日を正しく入力してください。（例：1960-01-02、S35.1.2、昭和35年1月2日）"},
        };
        // Each case meets only its own error: the field's previous text is kept and put back
        // afterwards, because a bad value left in place could be the one reported for the next
        // case.
        for (const auto &e : errors) {
            QLineEdit *f = w.field(QString::fromLatin1(e.key));
            // Housing keys live on the second page; switching the tab makes the field visible
            // before it is typed into.
            w.pages()->setCurrentIndex(QByteArray(e.key).startsWith("Housing") ? 1 : 0);
            const QString was = f->text();
            retype(f, QString::fromUtf8(e.text));
            QTest::mouseClick(save, Qt::LeftButton);
            QCOMPARE(w.messageLabel()->text(), QString::fromUtf8(e.message));
            // After every refusal slot 1 must still be unconfirmed, so a refused save writes
            // nothing to the database.
            QVERIFY(!declaration(m_base, 1).value(QStringLiteral("Confirmed")).toBool());
            // An empty original is cleared rather than retyped, since typing an empty text would
            // leave the bad value in the field.
            if (was.isEmpty())
                f->clear();
            else
                retype(f, was);
        }
        w.pages()->setCurrentIndex(0);
        // A relative's date is checked as well, and the message names the row counted from 1.
        typeCell(rel, 0, 2, QStringLiteral("2007-13-01"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(),
                 QStringLiteral("親族の1行目の生年月日を正しく入力してください。（例：1960-01-02、S35.1.2、昭和35年1月2日）"));
        typeCell(rel, 0, 2, QStringLiteral("2007-05-05"));
        // A relative's number is checked like the employee's: only the last digit differs from the
        // valid 222222222225.
        typeCell(rel, 0, 10, QStringLiteral("222222222226"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(),
                 QStringLiteral("親族の1行目の個人番号の検査用数字（12桁目）が合いません。番号を確"
                                "かめてください。"));
        typeCell(rel, 0, 10, QStringLiteral("222222222225"));
        // Two more refusals, and still nothing is confirmed for 山田.
        QVERIFY(!declaration(m_base, 1).value(QStringLiteral("Confirmed")).toBool());

        // With every field valid the save goes through, the message label is emptied and the
        // declaration is stored as confirmed.
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(), QString());
        orvScreenshot(&w, QStringLiteral("yearend_declaration"));
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("申告内容は保存されています。"));
        const QJsonObject d = declaration(m_base, 1);
        QVERIFY(d.value(QStringLiteral("Confirmed")).toBool());
        QCOMPARE(d[QStringLiteral("Spouse")][QStringLiteral("Name")].toString(), QStringLiteral("山田　花子"));
        QCOMPARE(d[QStringLiteral("Spouse")][QStringLiteral("Birth")].toString(), QStringLiteral("1960-01-02"));
        QCOMPARE(d[QStringLiteral("Insurance")][QStringLiteral("LifeNew")].toInt(), 80000);
        QCOMPARE(d[QStringLiteral("Insurance")][QStringLiteral("Earthquake")].toInt(), 20000);
        const QJsonArray r = d[QStringLiteral("Relatives")].toArray();
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0][QStringLiteral("Birth")].toString(), QStringLiteral("2007-05-05"));
        QCOMPARE(r[0][QStringLiteral("Kana")].toString(), QStringLiteral("ヤマダ　ジロウ"));
        QCOMPARE(r[0][QStringLiteral("MyNo")].toString(), QStringLiteral("222222222225"));
        QCOMPARE(d[QStringLiteral("MyNo")].toString(), QStringLiteral("123456789018"));
        QCOMPARE(d[QStringLiteral("Spouse")][QStringLiteral("Kana")].toString(),
                 QStringLiteral("ヤマダ　ハナコ"));
        QCOMPARE(d[QStringLiteral("Spouse")][QStringLiteral("MyNo")].toString(),
                 QStringLiteral("111111111118"));
        const QJsonObject self = d[QStringLiteral("Self")].toObject();
        QVERIFY(self[QStringLiteral("Foreigner")].toBool());
        QVERIFY(!self[QStringLiteral("Deceased")].toBool());
        QVERIFY(self[QStringLiteral("Disaster")].toBool());
        QCOMPARE(d[QStringLiteral("Insurance")][QStringLiteral("Social")].toInt(), 200000);
        QCOMPARE(d[QStringLiteral("Insurance")][QStringLiteral("NationalPension")].toInt(), 150000);
        QCOMPARE(d[QStringLiteral("HousingCredit")].toInt(), 120000);
        const QJsonArray housing = d[QStringLiteral("Housing")].toArray();
        QCOMPARE(housing.size(), 1); // the empty second row is no loan
        QCOMPARE(housing[0][QStringLiteral("Start")].toString(), QStringLiteral("2024-03-15"));
        QCOMPARE(housing[0][QStringLiteral("Kind")].toInt(), 1);
        QCOMPARE(housing[0][QStringLiteral("Balance")].toInt(), 25000000);

        // Opened again, the window shows what was saved.
        TfmDeclaration again(data, m_base.toStdString(), 2026);
        // Stored as a plain integer, so the amount comes back without separators.
        QCOMPARE(again.field(QStringLiteral("Insurance.LifeNew"))->text(), QStringLiteral("80000"));
        QCOMPARE(again.relativesTable()->item(0, 0)->text(), QStringLiteral("山田　次郎"));
        QCOMPARE(again.relativesTable()->item(0, 10)->text(), QStringLiteral("222222222225"));
        QCOMPARE(again.field(QStringLiteral("MyNo"))->text(), QStringLiteral("123456789018"));
        QCOMPARE(again.field(QStringLiteral("Housing1.Balance"))->text(),
                 QStringLiteral("25000000"));
        // The second loan row was left empty and is not stored, so it comes back empty.
        QCOMPARE(again.field(QStringLiteral("Housing2.Start"))->text(), QString());
        QVERIFY(again.check(QStringLiteral("Self.Disaster"))->isChecked());
    }

    void lastYearsDeclarationIsADraftUntilSaved()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        // Index 1 is 鈴木, who has only last year's declaration stored by initTestCase.
        w.employeeBox()->setCurrentIndex(1);
        QVERIFY(w.stateLabel()->text().contains(QStringLiteral("前年の申告内容から作った下書き")));
        QCOMPARE(w.relativesTable()->rowCount(), 1);
        QCOMPARE(w.relativesTable()->item(0, 0)->text(), QStringLiteral("鈴木　一郎"));
        // Carried over: the people stay, last year's insurance does not.
        QCOMPARE(w.field(QStringLiteral("Insurance.LifeNew"))->text(), QStringLiteral("0"));
        // The draft lives only in the window; the stored 2026 declaration stays unconfirmed until
        // 保存.
        QVERIFY(!declaration(m_base, 2).value(QStringLiteral("Confirmed")).toBool());
        // Saving with no edits is enough to store the draft as this year's confirmed declaration.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btSave")), Qt::LeftButton);
        QCOMPARE(w.stateLabel()->text(), QStringLiteral("申告内容は保存されています。"));
        QVERIFY(declaration(m_base, 2).value(QStringLiteral("Confirmed")).toBool());
    }

    // Removing a relative in the middle: the people below keep their own フリガナ and 個人番号,
    // never the removed person's.
    void removedRelativeTakesItsHiddenFieldsAlong()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        {
            auto db = companydb::Database::openFile(data + "company.db", true);
            QVERIFY(db);
            auto parsed = companydb::parseDeclaration(R"({"Relatives":[
                {"Name":"鈴木　一郎","Kana":"スズキ　イチロウ","MyNo":"123456789018","Birth":"2008-01-01"},
                {"Name":"鈴木　二郎","Kana":"スズキ　ジロウ","MyNo":"111111111118","Birth":"2010-02-02"},
                {"Name":"鈴木　三郎","Kana":"スズキ　サブロウ","MyNo":"222222222225","Birth":"2012-03-03"}]})");
            QVERIFY(parsed);
            // Overwrites the 2026 declaration saved for 鈴木 by the previous test with three
            // relatives, each with a kana name and a number.
            QVERIFY((*db)->putDeclaration("k2", 2026,
                                          companydb::declarationJson(parsed->declaration), true));
        }
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.show();
        w.employeeBox()->setCurrentIndex(1);
        QTableWidget *rel = w.relativesTable();
        QCOMPARE(rel->rowCount(), 3);
        rel->setCurrentCell(1, 0);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btRemoveRelative")),
                          Qt::LeftButton);
        // The added row is appended at index 2, after 一郎 and 三郎, and is given only a name and a
        // birth date.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAddRelative")),
                          Qt::LeftButton);
        typeCell(rel, 2, 0, QStringLiteral("鈴木　四郎"));
        typeCell(rel, 2, 2, QStringLiteral("2014-04-04"));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("btSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(), QString());
        const auto check = [&](const QStringList &names, const QStringList &kana,
                               const QStringList &myNo) {
            const QJsonArray r = declaration(m_base, 2)[QStringLiteral("Relatives")].toArray();
            QCOMPARE(r.size(), names.size());
            for (qsizetype i = 0; i < r.size(); ++i) {
                QCOMPARE(r[i][QStringLiteral("Name")].toString(), names[i]);
                QCOMPARE(r[i][QStringLiteral("Kana")].toString(), kana[i]);
                QCOMPARE(r[i][QStringLiteral("MyNo")].toString(), myNo[i]); // null reads as ""
            }
        };
        // 三郎 keeps his own kana and number after moving up a row, and the new 四郎 gets neither, not
        // 二郎's or 三郎's.
        check({QStringLiteral("鈴木　一郎"), QStringLiteral("鈴木　三郎"),
               QStringLiteral("鈴木　四郎")},
              {QStringLiteral("スズキ　イチロウ"), QStringLiteral("スズキ　サブロウ"), QString()},
              {QStringLiteral("123456789018"), QStringLiteral("222222222225"), QString()});
        // Saved once, removed again in the same window: the rows follow the saved people.
        rel->setCurrentCell(0, 0);
        // Removes 一郎 from the rows already saved once, so the window has to match the remaining
        // rows with the saved people again.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btRemoveRelative")),
                          Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        check({QStringLiteral("鈴木　三郎"), QStringLiteral("鈴木　四郎")},
              {QStringLiteral("スズキ　サブロウ"), QString()},
              {QStringLiteral("222222222225"), QString()});
    }

    // The previous employer's payer and leaving date, a parent abroad with the reason and the
    // amount remitted, and the 個人番号 differing from the employee record's, said in the window.
    void previousEmployerParentAbroadAndTheOneNumber()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.show();
        QCOMPARE(w.employeeBox()->currentText(), QStringLiteral("1 山田　太郎"));
        // An empty message on opening: the number stored for 山田 matches his employee record.
        QCOMPARE(w.messageLabel()->text(), QString());
        retype(w.field(QStringLiteral("Previous.Name")), QStringLiteral("株式会社前職"));
        retype(w.field(QStringLiteral("Previous.Address")), QStringLiteral("東京都港区芝公園1-1"));
        retype(w.field(QStringLiteral("Previous.Left")), QStringLiteral("2026-03-31"));
        QTableWidget *rel = w.relativesTable();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAddRelative")), Qt::LeftButton);
        const int row = rel->rowCount() - 1;
        typeCell(rel, row, 0, QStringLiteral("山田　父"));
        typeCell(rel, row, 2, QStringLiteral("1959-06-01"));
        // Column 9 marks the relative as non-resident; only then is the reason in column 11 and
        // the amount in column 12 accepted.
        rel->item(row, 9)->setCheckState(Qt::Checked);
        auto *reason = qobject_cast<QComboBox *>(rel->cellWidget(row, 11));
        QVERIFY(reason);
        reason->setCurrentIndex(3); // 送金
        // "400,000" is stored as 400000 under Remittance, with the reason stored as the English
        // key "Remittance".
        typeCell(rel, row, 12, QStringLiteral("400,000"));
        auto *save = w.findChild<QPushButton *>(QStringLiteral("btSave"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(), QString());
        orvScreenshot(&w, QStringLiteral("yearend_declaration_abroad"));
        QJsonObject d = declaration(m_base, 1);
        const QJsonObject prev = d[QStringLiteral("Previous")].toObject();
        QCOMPARE(prev[QStringLiteral("Name")].toString(), QStringLiteral("株式会社前職"));
        QCOMPARE(prev[QStringLiteral("Address")].toString(), QStringLiteral("東京都港区芝公園1-1"));
        QCOMPARE(prev[QStringLiteral("Left")].toString(), QStringLiteral("2026-03-31"));
        const QJsonObject parent = d[QStringLiteral("Relatives")].toArray().last().toObject();
        QCOMPARE(parent[QStringLiteral("NonresidentReason")].toString(), QStringLiteral("Remittance"));
        QCOMPARE(parent[QStringLiteral("Remittance")].toInt(), 400000);

        // A reason for one living in Japan is refused, as the command refuses it.
        rel->item(row, 9)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(w.messageLabel()->text(),
                 QStringLiteral("親族の%1行目の国外居住の理由は、非居住者の親族にだけ入力できます。").arg(row + 1));
        rel->item(row, 9)->setCheckState(Qt::Checked);

        // Another number than the employee record's: said on saving and on opening.
        retype(w.field(QStringLiteral("MyNo")), QStringLiteral("111111111118"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY2(w.messageLabel()->text().contains(QStringLiteral("申告内容の個人番号と社員情報の個人番号が違います")),
                 qPrintable(w.messageLabel()->text()));
        {
            TfmDeclaration again(data, m_base.toStdString(), 2026);
            QVERIFY(again.messageLabel()->text().contains(QStringLiteral("山田　太郎（1）")));
        }
        // Put back as it was for the tests that follow.
        retype(w.field(QStringLiteral("MyNo")), QStringLiteral("123456789018"));
        for (const char *key : {"Previous.Name", "Previous.Address", "Previous.Left"})
            w.field(QString::fromLatin1(key))->clear();
        rel->setCurrentCell(row, 0);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btRemoveRelative")), Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        // An empty message after this save shows the number matches the record once more.
        QCOMPARE(w.messageLabel()->text(), QString());
    }

    void listShowsTheYearAndWhereItIsSettled()
    {
        // 山田 was marked 災害者 above to try the window's boxes; a 災害者 is not adjusted, so
        // the mark is taken off again for the settlement that follows.
        QJsonObject yamada = declaration(m_base, 1);
        QJsonObject self = yamada[QStringLiteral("Self")].toObject();
        self[QStringLiteral("Disaster")] = false;
        yamada[QStringLiteral("Self")] = self;
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("declare"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--slot"), QStringLiteral("1"),
                     QStringLiteral("--save")},
            QJsonDocument(yamada).toJson());

        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        // December 2026 is taken as today for the list and settlement windows.
        s.today = [] { return Date{2026, 12, 20}; };
        s.selectCompany("");
        s.loadOptions();

        TfmYearEndList w(s, 2026);
        w.show();
        QCOMPARE(w.messageLabel()->text(), QString());
        // One row per employee in the company, 山田 first.
        QCOMPARE(w.grid()->rowCount(), 2);
        QCOMPARE(w.grid()->item(0, 1)->text(), QStringLiteral("山田　太郎"));
        QCOMPARE(w.grid()->item(0, 6)->text(), QStringLiteral("未精算"));

        // Settled through the command line in the December run; the window shows it only after
        // reload.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("settle"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--period"), QStringLiteral("12"),
                     QStringLiteral("--save")});
        w.reload();
        QCOMPARE(w.grid()->item(0, 6)->text(), QStringLiteral("令和8年 12月分給与 省略しない"));
        const auto &e = w.book()->employees[0];
        // Column 4 must show the book's annual tax for 山田, formatted the same way as FmtKingaku.
        QCOMPARE(w.grid()->item(0, 4)->text(),
                 QString::fromStdString(FmtKingaku(0, static_cast<double>(e.adjustment.annualTax))));
        orvScreenshot(&w, QStringLiteral("yearend_list"));

        QStringList shown;
        std::size_t pages = 0;
        // Replacing preview makes every preview button hand over its document and title instead of
        // opening a window, so titles and page counts can be checked.
        w.preview = [&](const reports::Document &doc, const QString &title) {
            shown << title;
            pages = doc.pages.size();
        };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewList")), Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("年末調整一覧")});
        QCOMPARE(pages, std::size_t(1));
        // The book of the selected employee only; of everybody when none is selected.
        w.grid()->selectRow(1);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewBook")), Qt::LeftButton);
        QCOMPARE(pages, std::size_t(1));
        QVERIFY(reports::dump(w.bookDocument()).find("鈴木　花子") != std::string::npos);
        // Clearing the current cell leaves no employee chosen, and the book then holds both: one
        // page for each of the two employees.
        w.grid()->setCurrentCell(-1, -1);
        QCOMPARE(w.bookDocument().pages.size(), std::size_t(2));

        // The slip papers: the employees' 源泉徴収票 two to a sheet; the municipal papers of the
        // one municipality entered, the missing 指定番号 named under the list.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("payees"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Municipalities":[{"Code":"141003","Name":"横浜市"}],
                "Employees":[{"Slot":1,"Municipality":"141003"},{"Slot":2,"Municipality":"141003"}]})");
        shown.clear();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewTaxSlip")), Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("給与所得の源泉徴収票")});
        // One sheet for both: the two 源泉徴収票 share it.
        QCOMPARE(pages, std::size_t(1));
        const std::string slips = reports::dump(w.taxSlipDocument());
        QVERIFY(slips.find("山田　太郎") != std::string::npos);
        QVERIFY(slips.find("鈴木　花子") != std::string::npos);
        QVERIFY(slips.find(FmtKingaku(0, static_cast<double>(e.adjustment.pay))) != std::string::npos);
        w.grid()->selectRow(1);
        // With row 1 selected, 山田 is left out of the slips.
        QVERIFY(reports::dump(w.taxSlipDocument()).find("山田　太郎") == std::string::npos);
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewMunicipal")), Qt::LeftButton);
        QCOMPARE(shown.last(), QStringLiteral("給与支払報告書"));
        QCOMPARE(pages, std::size_t(2)); // one sheet of two forms, then the 総括表
        // The municipality has no 指定番号, and the list says so under the grid.
        QVERIFY(w.messageLabel()->text().contains(QStringLiteral("横浜市（141003）の指定番号が未入力です")));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewTaxTotals")), Qt::LeftButton);
        QCOMPARE(shown.last(), QStringLiteral("給与所得の源泉徴収票合計表"));
        // Both employees are counted in the totals.
        QVERIFY(reports::dump(w.taxTotalsDocument()).find("2人") != std::string::npos);
    }

    // The slip papers hold everyone when no row is chosen (the list having the focus chooses
    // nobody) and every row chosen with Ctrl; the 源泉徴収簿 preview saves a PDF and, with no
    // printer installed, says why 印刷実行 is off.
    void chosenEmployeesAndPdfFromThePreview()
    {
        Session s;
        ScriptedPrompter ask;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 12, 20}; };
        s.prompter = &ask;
        s.selectCompany("");
        s.loadOptions();

        TfmYearEndList w(s, 2026);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableWidget *g = w.grid();
        // The grid has the focus but no row chosen, so every document holds both employees.
        g->setFocus();
        QCoreApplication::processEvents();
        // Encodes who a document holds as two letters, for example "YS" for both, "-S" for 鈴木 only
        // and "Y-" for 山田 only.
        auto holds = [](const reports::Document &doc) {
            const std::string d = reports::dump(doc);
            return QString::fromLatin1("%1%2")
                .arg(d.find("山田　太郎") != std::string::npos ? 'Y' : '-')
                .arg(d.find("鈴木　花子") != std::string::npos ? 'S' : '-');
        };
        QCOMPARE(holds(w.taxSlipDocument()), QStringLiteral("YS"));
        QCOMPARE(holds(w.municipalDocument()), QStringLiteral("YS"));
        QCOMPARE(w.bookDocument().pages.size(), std::size_t(2));
        // Kept so the real preview can be put back for the PDF check further down.
        const auto realPreview = w.preview;
        QStringList shown;
        w.preview = [&](const reports::Document &doc, const QString &title) {
            shown << title;
            // What the user sees: the preview's first sheet, photographed.
            std::unique_ptr<ReportSource> src = documentSource(doc);
            bool bar = true;
            TfmPreView p(*src, {}, bar);
            p.show();
            p.resize(900, 1300);
            QCoreApplication::processEvents();
            orvScreenshot(&p, QStringLiteral("yearend_preview_all_slips"));
        };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewTaxSlip")), Qt::LeftButton);
        QCOMPARE(shown, QStringList{QStringLiteral("給与所得の源泉徴収票")});

        // The point clicked is the centre of the name cell in column 1 of row r.
        auto rowPoint = [g](int r) { return g->visualItemRect(g->item(r, 1)).center(); };
        // A plain click chooses 鈴木 alone.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, rowPoint(1));
        QCOMPARE(holds(w.taxSlipDocument()), QStringLiteral("-S"));
        QCOMPARE(holds(w.municipalDocument()), QStringLiteral("-S"));
        // Ctrl adds 山田 to the choice; the book stays at two pages, one for each.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(0));
        QCOMPARE(holds(w.taxSlipDocument()), QStringLiteral("YS"));
        QCOMPARE(holds(w.municipalDocument()), QStringLiteral("YS"));
        QCOMPARE(w.bookDocument().pages.size(), std::size_t(2));
        // Ctrl on 鈴木 again takes him out of the choice, so the book previewed next holds 山田 only,
        // which the PDF text check relies on.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
        QCOMPARE(holds(w.taxSlipDocument()), QStringLiteral("Y-"));

        // PDF保存 from the 源泉徴収簿 preview of 山田.
        QTemporaryDir out;
        // The path is given without an extension; the file is looked for with ".pdf" added.
        const QString pdf = out.path() + QStringLiteral("/book");
        QString suggested;
        w.pdfOutput.askPath = [&](QWidget *, const QString &proposed) {
            suggested = proposed;
            return pdf;
        };
        // With no printer, 印刷実行 must be off and the note must point to PDF保存.
        w.printerInstalled = [] { return false; };
        w.preview = realPreview;
        QString note;
        bool printOn = true, pdfOn = false;
        // A zero timer runs once the book preview's modal loop is running, since the click below
        // does not return until that preview closes.
        QTimer::singleShot(0, &w, [&] {
            auto *p = qobject_cast<TfmPreView *>(QApplication::activeModalWidget());
            QVERIFY(p);
            printOn = p->button(QStringLiteral("sbPrint"))->isEnabled();
            note = p->printNote();
            QPushButton *save = p->button(QStringLiteral("sbPdf"));
            pdfOn = save->isVisible() && save->isEnabled();
            p->resize(1100, 1400);
            QCoreApplication::processEvents();
            orvScreenshot(p, QStringLiteral("yearend_book_preview"));
            QTest::mouseClick(save, Qt::LeftButton);
            p->reject();
        });
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreviewBook")), Qt::LeftButton);
        QVERIFY(!printOn);
        QVERIFY(note.contains(QStringLiteral("プリンタがインストールされていない")));
        QVERIFY(note.contains(QStringLiteral("PDF保存")));
        QVERIFY(pdfOn);
        QVERIFY(suggested.endsWith(QStringLiteral("令和8年分 源泉徴収簿.pdf")));
        // The last notice shown by the session's prompter must confirm the save.
        QVERIFY(ask.notices.size() >= 1 && ask.notices.back() == "PDFファイルに保存しました。");
        QFile file(pdf + QStringLiteral(".pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // Extracts the PDF's text with pdftotext, which must be installed on the machine, waiting
        // up to 30 seconds.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(words.contains(QStringLiteral("山田")), qPrintable(words.left(400)));
        QVERIFY(!words.contains(QStringLiteral("鈴木")));
        // When ORVANE_SCREENSHOTS is set, the PDF is copied there alongside the screenshots.
        const QString shots = qEnvironmentVariable("ORVANE_SCREENSHOTS");
        if (!shots.isEmpty())
            QFile::copy(file.fileName(), shots + QStringLiteral("/yearend_book.pdf"));
    }

    // 過不足の精算 from the list: the last pay of the year offered, a closed run refused, the run
    // open in the main window settled only as saved, the preview of both methods, then saved:
    // the list shows where it is settled and no stale mark, the main window's period holds it.
    void settleFromTheList()
    {
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 12, 20}; };
        s.selectCompany("");
        s.loadOptions();
        // curFile is set so openSavedPeriod below can load December of 2026.
        s.curFile = s.dataDir + yearFileNameForYear(2026);
        // 山田's declaration changes after the settlement made before: it is stale.
        cli(m_base, {QStringLiteral("yearend"), QStringLiteral("declare"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--slot"), QStringLiteral("1"),
                     QStringLiteral("--save")},
            R"({"Insurance":{"LifeNew":80000,"Earthquake":30000}})");
        // December is closed before the list opens, so the settlement window meets a closed run.
        cli(m_base, {QStringLiteral("period"), QStringLiteral("close"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--period"), QStringLiteral("12")});

        TfmYearEndList list(s, 2026);
        list.show();
        // Column 7 marks the settlement made earlier as needing to be redone.
        QCOMPARE(list.grid()->item(0, 7)->text(), QStringLiteral("再精算が必要"));
        auto *settleButton = list.findChild<QPushButton *>(QStringLiteral("btSettle"));
        QVERIFY(settleButton);

        // A closed run: refused, nothing can be saved.
        QString refusal;
        QString offered;
        bool canSave = true;
        // Reads what the settlement window offers for the closed run, then cancels it.
        QTimer::singleShot(0, &list, [&] {
            auto *d = qobject_cast<TfmYearEndSettle *>(QApplication::activeModalWidget());
            QVERIFY(d);
            offered = d->runBox()->currentText();
            refusal = d->messageLabel()->text();
            canSave = d->settleButton()->isEnabled();
            orvScreenshot(d, QStringLiteral("yearend_settle_closed"));
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("btCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(settleButton, Qt::LeftButton);
        QVERIFY(offered.startsWith(QStringLiteral("令和8年 12月分給与")));
        // Refused, with the ways out named.
        QVERIFY2(refusal.startsWith(QStringLiteral("締め済みの期間は変更できません。")), qPrintable(refusal));
        QVERIFY(refusal.contains(QStringLiteral("「別途精算」")));
        QVERIFY(refusal.contains(QStringLiteral("締めを外して")));
        QVERIFY(!canSave);
        // Cancelled: the list reports nothing as settled.
        QVERIFY(!list.settled());

        cli(m_base, {QStringLiteral("period"), QStringLiteral("reopen"), QStringLiteral("--year"),
                     QStringLiteral("2026"), QStringLiteral("--period"), QStringLiteral("12")});
        // The main window holds December; what the user types there is never overwritten.
        QVERIFY(s.openSavedPeriod(12));
        // The main window's copy of December gets an edit not yet saved: 1,000 more than the saved
        // amount.
        const std::int32_t typed = s.img->Sikyu[2].Kihonkyu;
        s.img->Sikyu[2].Kihonkyu = typed + 1000;

        std::int64_t omitRunTax = -1, normalRunTax = -1, difference = 0;
        QString unsaved;
        // With the unsaved edit the window refuses to settle; after the edit is undone, the
        // omitted-run method shows a plan with 0 tax in the run and the normal method shows a tax
        // above 0 and a difference; the settlement is then made with the normal method.
        QTimer::singleShot(0, &list, [&] {
            auto *d = qobject_cast<TfmYearEndSettle *>(QApplication::activeModalWidget());
            QVERIFY(d);
            unsaved = d->messageLabel()->text();
            QVERIFY(!d->settleButton()->isEnabled());
            // The change undone (as saved): the preview of both methods.
            s.img->Sikyu[2].Kihonkyu = typed;
            QTest::mouseClick(d->omitButton(), Qt::LeftButton);
            QVERIFY(d->plan());
            QCOMPARE(d->messageLabel()->text(), QString());
            QCOMPARE(d->preview()->rowCount(), 2);
            omitRunTax = d->plan()->employees[0].runTax;
            QTest::mouseClick(d->findChild<QRadioButton *>(QStringLiteral("rbNormal")), Qt::LeftButton);
            QVERIFY(d->plan());
            normalRunTax = d->plan()->employees[0].runTax;
            difference = d->plan()->employees[0].difference;
            QVERIFY(d->plan()->employees[0].settled);
            QCOMPARE(d->preview()->item(0, 2)->text(),
                     QString::fromStdString(FmtKingaku(0, static_cast<double>(difference))));
            orvScreenshot(d, QStringLiteral("yearend_settle"));
            QVERIFY(d->settleButton()->isEnabled());
            QTest::mouseClick(d->settleButton(), Qt::LeftButton);
        });
        QTest::mouseClick(settleButton, Qt::LeftButton);
        // The refusal is the fixed text kSettleUnsavedRefused.
        QCOMPARE(unsaved, QString::fromUtf8(kSettleUnsavedRefused));
        QCOMPARE(omitRunTax, std::int64_t(0));
        QVERIFY(normalRunTax > 0);
        QVERIFY(difference != 0);

        // Saved: the list reads it again, the main window's December holds it as the file does.
        QVERIFY(list.settled());
        QCOMPARE(list.grid()->item(0, 6)->text(), QStringLiteral("令和8年 12月分給与 省略しない"));
        QCOMPARE(list.grid()->item(0, 7)->text(), QString());
        QCOMPARE(list.book()->totals.stale, 0);
        // The session's December was updated with the difference, and unsavedChanges answers No,
        // so the session and the saved file hold the same data.
        QCOMPARE(std::int64_t(s.img->Koujo[1].NentyoKafusoku), difference);
        QCOMPARE(s.unsavedChanges(false, true, nullPrompter()), Prompter::Answer::No);
        const QJsonObject run = QJsonDocument::fromJson(
            cli(m_base, {QStringLiteral("period"), QStringLiteral("export"), QStringLiteral("--year"),
                         QStringLiteral("2026"), QStringLiteral("--period"), QStringLiteral("12")}))
                                    .object();
        // The exported run holds the same difference, so the settlement was written to the file,
        // not only to the session.
        QCOMPARE(run.value(QStringLiteral("Koujo")).toArray().at(0).toObject()
                     .value(QStringLiteral("NentyoKafusoku")).toInteger(),
                 difference);
        // The settlement is written to the log.
        QVERIFY(cli(m_base, {QStringLiteral("log"), QStringLiteral("show")})
                    .contains("年末調整の過不足を精算"));
        orvScreenshot(&list, QStringLiteral("yearend_list_settled"));
    }

    // The run offered is the last pay of the year: here the winter bonus paid after the
    // December salary. In the salary every employee is refused, naming the bonus.
    void settleOffersTheLastPayOfTheYear()
    {
        // A company of its own, so the runs of the shared company are left as they are.
        QTemporaryDir tmp;
        const QString base = tmp.path() + QStringLiteral("/");
        makeRun(base, 2026, 12);
        QByteArray bonus = kCompany;
        // Adds a Head with month 12 and day 28 in the second entry: a winter bonus paid on 28
        // December, after the salary paid on the 25th.
        bonus.replace(R"({"Kihon")", R"({"Head":{"SikyuM":[0,12,0],"SikyuD":[0,28,0]},"Kihon")");
        cli(base, {QStringLiteral("period"), QStringLiteral("import"), QStringLiteral("--year"),
                   QStringLiteral("2026"), QStringLiteral("--period"), QStringLiteral("14")},
            bonus);
        cli(base, {QStringLiteral("calc"), QStringLiteral("--year"), QStringLiteral("2026"),
                   QStringLiteral("--period"), QStringLiteral("14"), QStringLiteral("--save")});
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 12, 20}; };
        s.selectCompany("");
        s.loadOptions();

        TfmYearEndSettle d(s, 2026);
        d.show();
        // The two runs paid in the year, with 別途精算 last.
        QCOMPARE(d.runBox()->count(), 3); // the two runs paid in the year, then 別途精算
        QCOMPARE(d.runBox()->currentData().toInt(), 14);
        QVERIFY(d.plan());
        QVERIFY(d.plan()->employees[0].settled);
        // Up moves to the December salary, in which no employee is settled because the bonus comes
        // later.
        QTest::keyClick(d.runBox(), Qt::Key_Up);
        QCOMPARE(d.runBox()->currentData().toInt(), 12);
        QVERIFY(d.plan());
        QCOMPARE(d.plan()->settledCount(), 0);
        QVERIFY(QString::fromStdString(d.plan()->employees[0].reason).contains(QStringLiteral("冬期賞与")));
        QVERIFY(d.preview()->item(0, 5)->text().startsWith(QStringLiteral("精算しない: ")));
        QVERIFY(!d.settleButton()->isEnabled());

        // Outside any run (paid in cash): every eligible employee, saved and listed so.
        QTest::keyClick(d.runBox(), Qt::Key_End);
        QCOMPARE(d.runBox()->currentData().toInt(), 0);
        QVERIFY(!d.omitButton()->isEnabled());
        QVERIFY(d.plan());
        // Both employees are settled outside any run.
        QCOMPARE(d.plan()->settledCount(), 2);
        const std::int64_t cash = d.plan()->employees[1].difference;
        QTest::mouseClick(d.settleButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        TfmYearEndList list(s, 2026);
        QCOMPARE(list.grid()->item(1, 6)->text(), QStringLiteral("別途精算"));
        // The list then shows 別途精算 for 鈴木 and holds the same difference as the plan.
        QCOMPARE(list.book()->employees[1].separate->Difference, cash);
    }

    // Dates typed in an era (R8.1.1, 令和8年1月1日, S55.4.15) or the Gregorian calendar are
    // read, and shown back as YYYY-MM-DD.
    void eraDatesAreReadAndShownBack()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *birth = w.field(QStringLiteral("Spouse.Birth"));
        const struct {
            const char *typed, *shown;
        } cases[] = {{"S55.4.15", "1980-04-15"},
                     {"昭和55年4月15日", "1980-04-15"},
                     {"R8.1.1", "2026-01-01"},
                     {"1980/4/15", "1980-04-15"},
                     {"S64.2.1", "S64.2.1"}}; // 昭和 ended on 7 January 64: no date, left as typed
        for (const auto &c : cases) {
            retype(birth, QString::fromUtf8(c.typed));
            // The date is read when the field is left, so Tab comes before each check.
            QTest::keyClick(birth, Qt::Key_Tab);
            QCOMPARE(birth->text(), QString::fromUtf8(c.shown));
        }
        // S35.1.2 is 1960-01-02, so the age is the 66 worked out in
        // declarationTypedCheckedAndSaved.
        retype(birth, QStringLiteral("S35.1.2"));
        QCOMPARE(w.spouseAgeLabel()->text(), QStringLiteral("66歳（2026年12月31日）"));
        QTableWidget *rel = w.relativesTable();
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAddRelative")), Qt::LeftButton);
        const int row = rel->rowCount() - 1;
        // Edited by hand, not with typeCell, which fails when the cell's text differs from what
        // was typed, as it does here after the era date is rewritten.
        rel->setCurrentCell(row, 2);
        rel->editItem(rel->item(row, 2));
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : rel->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        editor->selectAll();
        typeText(editor, QStringLiteral("令和8年1月1日"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The era date is stored in the cell as 2026-01-01.
        QCOMPARE(rel->item(row, 2)->text(), QStringLiteral("2026-01-01"));
        // Born on 1 January: 1 on 31 December already (the day before the birthday counts).
        QCOMPARE(rel->item(row, 3)->text(), QStringLiteral("1歳（2026年12月31日）"));
    }

    // Each relative's row shows the category the adjustment counts the relative in, following
    // what is typed in the row.
    void relativeCategoryFollowsTheRow()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.setProgramDir(ORV_BIN_DIR "/");
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableWidget *rel = w.relativesTable();
        QCOMPARE(rel->horizontalHeaderItem(4)->text(), QStringLiteral("控除の区分"));
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btAddRelative")), Qt::LeftButton);
        const int row = rel->rowCount() - 1;
        typeCell(rel, row, 0, QStringLiteral("山田　父"));
        typeCell(rel, row, 2, QStringLiteral("1959-06-01"));
        const auto category = [&] { return rel->item(row, 4)->text(); };
        // Born 1959-06-01, the relative is 67 on 31 December 2026.
        QCOMPARE(category(), QStringLiteral("一般の扶養親族"));
        rel->item(row, 9)->setCheckState(Qt::Checked); // 非居住者
        QCOMPARE(category(), QStringLiteral("対象外（国外居住で留学・障害者・年380,000円以上の送金のいずれにも当たらない）"));
        qobject_cast<QComboBox *>(rel->cellWidget(row, 11))->setCurrentIndex(3); // 送金
        typeCell(rel, row, 12, QStringLiteral("400,000"));
        QCOMPARE(category(), QStringLiteral("一般の扶養親族・非居住 04 送金"));
        rel->item(row, 9)->setCheckState(Qt::Unchecked);
        typeCell(rel, row, 2, QStringLiteral("1950-03-03"));
        // Born 1950-03-03, the relative is 76 on 31 December 2026.
        QCOMPARE(category(), QStringLiteral("老人扶養親族"));
        rel->item(row, 7)->setCheckState(Qt::Checked); // 同居
        rel->item(row, 8)->setCheckState(Qt::Checked); // 直系尊属
        QCOMPARE(category(), QStringLiteral("同居老親等"));
        // Born 2006-04-01, the relative is 20 on 31 December 2026; the amount in column 5 alone
        // then decides between 特定親族 and 特定扶養親族.
        typeCell(rel, row, 2, QStringLiteral("2006-04-01"));
        typeCell(rel, row, 5, QStringLiteral("1,000,000"));
        QCOMPARE(category(), QStringLiteral("特定親族"));
        typeCell(rel, row, 5, QStringLiteral("0"));
        QCOMPARE(category(), QStringLiteral("特定扶養親族"));
        typeCell(rel, row, 2, QStringLiteral("2016-06-01"));
        // Born 2016-06-01, the relative is 10 on 31 December 2026.
        QCOMPARE(category(), QStringLiteral("年少扶養親族"));
        orvScreenshot(&w, QStringLiteral("yearend_declaration_categories"));
        // Answering Discard lets reject close the window without stopping on the unsaved question.
        w.askUnsaved = [] { return int(QMessageBox::Discard); };
        w.reject();
    }

    // 年末調整の申告内容 with unsaved changes: switching the employee or closing asks to save,
    // discard or stay; 保存 says so with the employee's result line.
    void unsavedDeclarationIsAskedAbout()
    {
        const std::string data = m_base.toStdString() + "Data2/";
        // 山田's stored earthquake premium, read before the window opens so the checks do not depend
        // on what earlier tests saved.
        const QString before = QString::number(
            declaration(m_base, 1)[QStringLiteral("Insurance")][QStringLiteral("Earthquake")].toInt());
        TfmDeclaration w(data, m_base.toStdString(), 2026);
        w.setProgramDir(ORV_BIN_DIR "/");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit *quake = w.field(QStringLiteral("Insurance.Earthquake"));
        QCOMPARE(quake->text(), before);

        // Nothing typed: switching asks nothing.
        const std::function<int()> realAsk = w.askUnsaved;
        int asked = 0;
        w.askUnsaved = [&] {
            ++asked;
            return int(QMessageBox::Cancel);
        };
        // No change was typed, so switching employees back and forth asks nothing.
        w.employeeBox()->setCurrentIndex(1);
        w.employeeBox()->setCurrentIndex(0);
        QCOMPARE(asked, 0);
        QVERIFY(!w.unsaved());

        // Typed, then another employee chosen: the question, answered in the real box: stay.
        retype(quake, QStringLiteral("41000"));
        QVERIFY(w.unsaved());
        // The window's own box (its texts and buttons), stay chosen.
        w.askUnsaved = [&] {
            ++asked;
            QTimer::singleShot(0, &w, [&] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                QVERIFY(box->text().contains(QStringLiteral("山田　太郎")));
                QCOMPARE(box->button(QMessageBox::Discard)->text(), QStringLiteral("保存しない(&N)"));
                orvScreenshot(box, QStringLiteral("declaration_unsaved_question"));
                box->button(QMessageBox::Cancel)->click();
            });
            return realAsk();
        };
        w.employeeBox()->setCurrentIndex(1);
        QCOMPARE(asked, 1);
        QCOMPARE(w.employeeBox()->currentIndex(), 0);
        QCOMPARE(quake->text(), QStringLiteral("41000"));

        // Discarded: the other employee is shown; back again, the stored amount.
        w.askUnsaved = [&] {
            ++asked;
            return int(QMessageBox::Discard);
        };
        // Discard moves to 鈴木 without saving, and going back shows the stored amount, not 41000.
        w.employeeBox()->setCurrentIndex(1);
        QCOMPARE(w.employeeBox()->currentIndex(), 1);
        w.employeeBox()->setCurrentIndex(0);
        QCOMPARE(quake->text(), before);

        // Closing with a change: stay, then save.
        retype(quake, QStringLiteral("42000"));
        w.askUnsaved = [&] {
            ++asked;
            return int(QMessageBox::Cancel);
        };
        // Both the 閉じる button and Escape ask first, and Cancel keeps the window open.
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btClose")), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        w.askUnsaved = [&] {
            ++asked;
            return int(QMessageBox::Save);
        };
        // Answering Save lets close succeed and stores 42000.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(declaration(m_base, 1)[QStringLiteral("Insurance")][QStringLiteral("Earthquake")].toInt(), 42000);

        // 保存 says it saved, with the year's tax and the difference the list shows.
        TfmDeclaration again(data, m_base.toStdString(), 2026);
        again.setProgramDir(ORV_BIN_DIR "/");
        again.show();
        retype(again.field(QStringLiteral("Insurance.Earthquake")), QStringLiteral("43000"));
        QTest::mouseClick(again.findChild<QPushButton *>(QStringLiteral("btSave")), Qt::LeftButton);
        QVERIFY(!again.unsaved());
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 12, 20}; };
        s.selectCompany("");
        s.loadOptions();
        TfmYearEndList list(s, 2026);
        // The result line repeats the list's column 4 annual tax for 山田.
        const QString line = again.resultLabel()->text();
        QVERIFY2(line.startsWith(QStringLiteral("保存しました。1 山田　太郎 年調年税額 ") + list.grid()->item(0, 4)->text()),
                 qPrintable(line));
        // The sign is removed from the list's column 5 difference before it is looked for in the
        // line; a line with なし is accepted instead.
        const QString diff = list.grid()->item(0, 5)->text().remove(QLatin1Char('-'));
        QVERIFY2(line.contains(QStringLiteral("過不足 ") + diff) || line.contains(QStringLiteral("過不足 なし")),
                 qPrintable(line + QStringLiteral(" / ") + diff));
        orvScreenshot(&again, QStringLiteral("declaration_saved_result"));
    }
};

ORV_SCREEN_TEST(YearEndWindowsTest)
#include "screen_yearend_test.moc"
