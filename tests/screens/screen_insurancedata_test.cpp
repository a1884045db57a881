// The pension office's data typed in the desktop: the employee editor's 社会保険 tab
// (被保険者整理番号, 基礎年金番号, short-time worker, aged 70 or over) and the company window's
// 社会保険 tab (事業所整理記号, 事業所番号, 特定適用事業所, 郵便番号, 事業所名称, 事業主氏名, the
// closing day), each checked in the company database after OK and in what `insurance settings`
// prints; a bad value refused naming the field with its tab brought forward.

#include "core/yearfile/yearfile.h"
#include "platform/singleinstance.h"
#include "screen_masters_support.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmmembedit.h"
#include "settings/companydb/companydb.h"
#include "screentest.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace orv;

namespace {

// Unique key given to the one employee that addPerson saves; the database profile lookups and the
// printed Employees entry are all matched against it.
const char kKey[] = "260101_090001";

// Clears the field by selecting all and pressing Delete, then enters the text. ASCII text goes in
// as key presses, as typed. Other text is set with insert because QTest::keyClicks sends one key
// event per character. An empty text leaves ascii true and sends no keys, so the field is just
// emptied; the second employee dialog clears 基礎年金番号 this way.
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
        e->insert(text); // kana and kanji come through an input method
}

// Switches tabs by clicking the centre of the tab's rectangle on the bar, not by setting the
// index, so a disabled or hidden tab fails the compare that follows.
void showTab(QWidget *w, const char *tabs, int index)
{
    auto *t = child<QTabWidget>(w, tabs);
    QTabBar *bar = t->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(t->currentIndex(), index);
}

// A click on a check box's indicator, as the user ticks it.
void tick(QWidget *parent, const char *name)
{
    auto *box = child<QCheckBox>(parent, name);
    // Clicks six pixels in from the left edge, at mid-height, where the indicator is drawn. Each
    // call toggles the box, so calling it again on a ticked box unticks it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// One monthly employee in period 4, saved so that the command line lists them.
void addPerson(MastersCompany &c)
{
    // Slot 1 is the slot every employee dialog opens with setSlot(1).
    TSyainRec &r = c.s.img->Syain[1];
    r.Simei.set(sjis("保険　一郎"));
    r.UniqueKey.set(kKey);
    r.Keitai = 1;
    r.Kubun = 2;
    r.Chingin1 = 300000;
    // SavePeriod is handed a copy of the image, and c.s.img stays the image the tests go on using.
    PayImage img = *c.s.img;
    // Without the saved period no test here can check anything, so the whole run stops.
    if (!SavePeriod(c.file, img, c.ask, c.s.run).isOk())
        qFatal("period not saved");
}

// Opens the company database afresh on each call, so each read sees what the dialogs committed on
// OK. On failure the run stops with the database's message.
std::unique_ptr<companydb::Database> readDb(MastersCompany &c)
{
    auto db = companydb::Database::openForReading(c.s.dataDir);
    if (!db)
        qFatal("company.db: %s", db.message().c_str());
    return std::move(*db);
}

// Runs the command-line program against the same base directory as the dialogs and waits up to 60
// seconds. A non-zero exit stops the run with the command and its stderr; otherwise it returns
// stdout.
QByteArray cli(MastersCompany &c, const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
            QStringList{"--base", QString::fromStdString(c.s.loc.BaseDir)} + args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qFatal("%s: %s", qPrintable(args.join(' ')), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// Prints the 2026 insurance settings as JSON. Output that does not parse gives an empty object, so
// every field looked up in it is empty and the comparisons fail.
QJsonObject printedSettings(MastersCompany &c)
{
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orvane2-cli"),
            {"--base", QString::fromStdString(c.s.loc.BaseDir), "insurance", "settings", "--year", "2026"});
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        qFatal("insurance settings: %s", p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

// Each slot builds its own MastersCompany and temporary base, so no test depends on another's data
// or order.
class InsuranceDataTest : public QObject {
    Q_OBJECT

private slots:
    void employeeFieldsStoredWithTheSlipData()
    {
        MastersCompany c;
        addPerson(c);
        // OK writes to the company database, and opening it for writing needs this lock, so the
        // lock is taken and handed over as c.s.writeLock before any dialog is shown.
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        {
            // The dialog sits in its own block, so it is destroyed before the database is read
            // back.
            TfmMembEdit ed(c.s);
            ed.setSlot(1);
            ed.resize(900, 640);
            ed.show();
            // Tab 2 holds the kana name and the hire date that the printed settings report
            // alongside the insurance fields.
            showTab(&ed, "tcMemb", 2);
            type(&ed, "edKana", "ホケン　イチロウ");
            type(&ed, "edHired", "2020-04-01");
            showTab(&ed, "tcMemb", 3);
            type(&ed, "edInsuredNo", "42");
            type(&ed, "edPensionNo", "1234567890");
            // Return makes the field reformat ten digits into the 4-6 form, e.g. 1234567890
            // becomes 1234-567890. The database then stores that grouped form, not the digits as
            // typed.
            QTest::keyClick(child<QLineEdit>(&ed, "edPensionNo"), Qt::Key_Return);
            QCOMPARE(child<QLineEdit>(&ed, "edPensionNo")->text(), QString("1234-567890"));
            tick(&ed, "cbShortTime");
            tick(&ed, "cbOver70");
            orvScreenshot(&ed, "TfmMembEdit_insured");
            click(&ed, "btOk");
            // If OK was refused, the last message shown is printed as the failure reason.
            QVERIFY2(ed.result() == int(QDialog::Accepted), c.ask.asked.empty() ? "" : c.ask.asked.back().c_str());
        }
        auto db = readDb(c);
        auto p = db->profile(kKey);
        // The outer value says the read worked and the inner one that a profile exists for kKey;
        // both must hold before the fields are read.
        QVERIFY(p && *p);
        QCOMPARE((*p)->InsuredNo.value_or(""), std::string("42"));
        QCOMPARE((*p)->PensionNo.value_or(""), std::string("1234-567890"));
        QVERIFY((*p)->ShortTime);
        QVERIFY((*p)->Over70);
        QCOMPARE((*p)->Kana.value_or(""), std::string("ホケン　イチロウ"));

        // addPerson saves a single employee, so the first entry of Employees is that person.
        const QJsonObject e = printedSettings(c)["Employees"].toArray().at(0).toObject();
        QCOMPARE(e["UniqueKey"].toString(), QString(kKey));
        QCOMPARE(e["Kana"].toString(), QString("ホケン　イチロウ"));
        QCOMPARE(e["Hired"].toString(), QString("2020-04-01"));
        QCOMPARE(e["InsuredNo"].toString(), QString("42"));
        QCOMPARE(e["PensionNo"].toString(), QString("1234-567890"));
        QVERIFY(e["ShortTime"].toBool());
        QVERIFY(e["Over70"].toBool());

        // Shown again; cleared and unticked, cleared in the database, the slip data kept.
        TfmMembEdit again(c.s);
        again.setSlot(1);
        again.show();
        showTab(&again, "tcMemb", 3);
        QCOMPARE(child<QLineEdit>(&again, "edInsuredNo")->text(), QString("42"));
        QVERIFY(child<QCheckBox>(&again, "cbOver70")->isChecked());
        type(&again, "edPensionNo", "");
        tick(&again, "cbOver70");
        click(&again, "btOk");
        QCOMPARE(again.result(), int(QDialog::Accepted));
        auto p2 = readDb(c)->profile(kKey);
        QVERIFY(p2 && *p2);
        QVERIFY(!(*p2)->PensionNo);
        QVERIFY(!(*p2)->Over70);
        QVERIFY((*p2)->ShortTime);
        QCOMPARE((*p2)->Kana.value_or(""), std::string("ホケン　イチロウ"));
    }

    void badEmployeeValuesRefusedNamingTheField()
    {
        MastersCompany c;
        addPerson(c);
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        // Each case gives the field, the text typed into it, and the text expected in the message
        // OK shows. The first pension number has nine digits after the hyphen; the second has five
        // before it.
        const struct {
            const char *field, *text, *message;
        } cases[] = {
            {"edPensionNo", "1234-56789", "基礎年金番号は 1234-567890 のように"},
            {"edPensionNo", "12345-67890", "基礎年金番号"},
        };
        for (const auto &cs : cases) {
            TfmMembEdit ed(c.s);
            ed.setSlot(1);
            ed.show();
            showTab(&ed, "tcMemb", 3);
            type(&ed, cs.field, cs.text);
            // Moving to tab 0 before OK proves it is the dialog that brings tab 3 forward on a
            // refusal.
            showTab(&ed, "tcMemb", 0);
            // Cleared so that wasAsked only sees messages from this attempt.
            c.ask.asked.clear();
            click(&ed, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), c.ask.asked.empty() ? cs.message : c.ask.asked.back().c_str());
            QVERIFY(ed.result() != int(QDialog::Accepted));
            QCOMPARE(child<QTabWidget>(&ed, "tcMemb")->currentIndex(), 3);
            // Focus must land on the refused field itself, not just on its tab.
            QCOMPARE(ed.focusWidget(), static_cast<QWidget *>(child<QLineEdit>(&ed, cs.field)));
        }
        // Every attempt was refused, so no profile was ever written for kKey.
        QVERIFY(!readDb(c)->profile(kKey).value());
    }

    void officeFieldsStoredAndPrinted()
    {
        MastersCompany c;
        addPerson(c);
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        {
            // The address and telephone stored earlier stay as they are.
            auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
            QVERIFY(db);
            companydb::CompanyInfo info;
            info.Address = "東京都港区麻布台1-1";
            info.Tel = "03-1234-5678";
            QVERIFY((*db)->putCompany(info));
        }
        {
            TfmCorpInfo corp(c.s);
            corp.resize(900, 700);
            corp.show();
            typeCompany(&corp);
            showTab(&corp, "tcCorp", 2);
            type(&corp, "edOfficePref", "13");
            type(&corp, "edOfficeDistrict", "01");
            type(&corp, "edOfficeSymbol", "アイウ");
            type(&corp, "edOfficeNumber", "12345");
            tick(&corp, "cbSpecified");
            type(&corp, "edZip", "106-0041");
            type(&corp, "edOfficeName", "オルバネ商事株式会社");
            type(&corp, "edOwner", "代表取締役　山田一郎");
            // At zero the spin box shows 月末 instead of a number. Selecting all and typing 20
            // replaces that text.
            auto *closing = child<QSpinBox>(&corp, "spClosing");
            QCOMPARE(closing->text(), QString("月末"));
            closing->setFocus();
            closing->selectAll();
            QTest::keyClicks(closing, "20");
            orvScreenshot(&corp, "TfmCorpInfo_office");
            click(&corp, "btOk");
            QVERIFY2(corp.result() == int(QDialog::Accepted), c.ask.asked.empty() ? "" : c.ask.asked.back().c_str());
        }
        auto info = readDb(c)->company();
        QVERIFY(info);
        QCOMPARE(info->OfficePref.value_or(""), std::string("13"));
        QCOMPARE(info->OfficeDistrict.value_or(""), std::string("01"));
        QCOMPARE(info->OfficeSymbol.value_or(""), std::string("アイウ"));
        QCOMPARE(info->OfficeNumber.value_or(""), std::string("12345"));
        QVERIFY(info->Specified);
        QCOMPARE(info->Zip.value_or(""), std::string("106-0041"));
        QCOMPARE(info->OfficeName.value_or(""), std::string("オルバネ商事株式会社"));
        QCOMPARE(info->Owner.value_or(""), std::string("代表取締役　山田一郎"));
        QCOMPARE(info->Closing.value_or(0), 20);
        QCOMPARE(info->Address.value_or(""), std::string("東京都港区麻布台1-1"));
        QCOMPARE(info->Tel.value_or(""), std::string("03-1234-5678"));

        // The printed Office object uses shorter keys than the database fields, such as Pref for
        // OfficePref. The telephone is checked only in the database.
        const QJsonObject o = printedSettings(c)["Office"].toObject();
        QCOMPARE(o["Pref"].toString(), QString("13"));
        QCOMPARE(o["District"].toString(), QString("01"));
        QCOMPARE(o["Symbol"].toString(), QString("アイウ"));
        QCOMPARE(o["Number"].toString(), QString("12345"));
        QVERIFY(o["Specified"].toBool());
        QCOMPARE(o["Zip"].toString(), QString("106-0041"));
        QCOMPARE(o["Name"].toString(), QString("オルバネ商事株式会社"));
        QCOMPARE(o["Owner"].toString(), QString("代表取締役　山田一郎"));
        QCOMPARE(o["Closing"].toInt(), 20);
        QCOMPARE(o["Address"].toString(), QString("東京都港区麻布台1-1"));

        // Back to month end: the closing day is cleared.
        TfmCorpInfo corp(c.s);
        corp.show();
        showTab(&corp, "tcCorp", 2);
        QCOMPARE(child<QLineEdit>(&corp, "edOfficeSymbol")->text(), QString("アイウ"));
        child<QSpinBox>(&corp, "spClosing")->setValue(0);
        click(&corp, "btOk");
        QCOMPARE(corp.result(), int(QDialog::Accepted));
        QVERIFY(!readDb(c)->company()->Closing);
        QVERIFY(printedSettings(c)["Office"].toObject()["Closing"].isNull());
    }

    // The 総括表's facts typed on their tab and the 法人番号 typed on the first reach the papers:
    // stored in the company database, in `yearend totals`, on the printed 総括表, the 合計表
    // and the slips' CSV; the 法人番号 kept in the database earlier gives way to the typed one.
    void summaryFactsAndCorporateNumberReachThePapers()
    {
        MastersCompany c;
        addPerson(c);
        {
            // The lock lives only in this block. c.s.writeLock is set back to nullptr before the
            // block ends, so it never points at a destroyed lock.
            SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
            QVERIFY(lock.acquired());
            c.s.writeLock = &lock;
            {
                auto db = companydb::Database::openForWriting(c.s.dataDir, lock);
                QVERIFY(db);
                companydb::CompanyInfo info;
                info.Address = "東京都港区麻布台1-1";
                // This older 法人番号 must give way to the one typedCompany enters, and must appear on
                // no paper.
                info.HouNo = "1234567890123"; // an older number kept by the command line
                info.Owner = "代表取締役　山田一郎";
                QVERIFY((*db)->putCompany(info));
                // The municipality 131016 and the employee's 2027 address with that code are
                // stored ahead of the dialog. 2027 is the year after the 2026 pay year the reports
                // cover.
                QVERIFY((*db)->putMunicipality({"131016", "千代田区", std::nullopt}));
                QVERIFY((*db)->putEmployeeYear({kKey, 2027, "東京都千代田区1-1", "131016", std::nullopt}));
            }
            TfmCorpInfo corp(c.s);
            corp.resize(900, 700);
            corp.show();
            typeCompany(&corp); // 法人番号 7000012050002
            showTab(&corp, "tcCorp", 3);
            QCOMPARE(child<QTabWidget>(&corp, "tcCorp")->tabText(3), QString("総括表"));
            type(&corp, "edContactName", "鈴木　花子");
            type(&corp, "edContactSection", "総務課");
            type(&corp, "edContactTel", "03-1234-5679");
            type(&corp, "edBusiness", "卸売業");
            type(&corp, "edAccountant", "山田会計事務所");
            type(&corp, "edAccountantTel", "03-9876-5432");
            // An era date is accepted. Return rewrites R9.1.29 as 2027-01-29, which the printed
            // 総括表 shows again as 令和9年1月29日.
            type(&corp, "edSubmitted", "R9.1.29");
            QTest::keyClick(child<QLineEdit>(&corp, "edSubmitted"), Qt::Key_Return);
            QCOMPARE(child<QLineEdit>(&corp, "edSubmitted")->text(), QString("2027-01-29"));
            orvScreenshot(&corp, "TfmCorpInfo_summary");
            click(&corp, "btOk");
            QVERIFY2(corp.result() == int(QDialog::Accepted), c.ask.asked.empty() ? "" : c.ask.asked.back().c_str());
            c.s.writeLock = nullptr;
        }
        auto info = readDb(c)->company();
        QVERIFY(info);
        QCOMPARE(info->ContactName.value_or(""), std::string("鈴木　花子"));
        QCOMPARE(info->ContactSection.value_or(""), std::string("総務課"));
        QCOMPARE(info->ContactTel.value_or(""), std::string("03-1234-5679"));
        QCOMPARE(info->Business.value_or(""), std::string("卸売業"));
        QCOMPARE(info->Accountant.value_or(""), std::string("山田会計事務所"));
        QCOMPARE(info->AccountantTel.value_or(""), std::string("03-9876-5432"));
        QCOMPARE(info->Submitted.value_or(""), std::string("2027-01-29"));
        QCOMPARE(info->Address.value_or(""), std::string("東京都港区麻布台1-1")); // kept

        // The period saved as the desktop saves it, then paid.
        QCOMPARE(std::int64_t(c.s.img->Kihon.HouNo), std::int64_t(7000012050002LL));
        PayImage img = *c.s.img;
        QVERIFY(SavePeriod(c.file, img, c.ask, c.s.run).isOk());
        cli(c, {"calc", "--year", "2026", "--period", "4", "--save"});

        // The totals' Payer object must carry the typed number and the 総括表 facts, plus the owner
        // stored before the dialog.
        const QJsonObject payer =
            QJsonDocument::fromJson(cli(c, {"yearend", "totals", "--year", "2026", "--json"}))
                .object()["Payer"]
                .toObject();
        QCOMPARE(payer["HouNo"].toString(), QString("7000012050002"));
        QCOMPARE(payer["Owner"].toString(), QString("代表取締役　山田一郎"));
        QCOMPARE(payer["ContactName"].toString(), QString("鈴木　花子"));
        QCOMPARE(payer["ContactSection"].toString(), QString("総務課"));
        QCOMPARE(payer["ContactTel"].toString(), QString("03-1234-5679"));
        QCOMPARE(payer["Business"].toString(), QString("卸売業"));
        QCOMPARE(payer["Accountant"].toString(), QString("山田会計事務所"));
        QCOMPARE(payer["AccountantTel"].toString(), QString("03-9876-5432"));
        QCOMPARE(payer["Submitted"].toString(), QString("2027-01-29"));

        // The 総括表 text is written to stdout with --ops -. Every typed fact must appear in it, and
        // the older 法人番号 must not.
        const QString summary = QString::fromUtf8(cli(c, {"report", "municipal", "--year", "2026", "--ops", "-"}));
        for (const char *text : {"7000012050002", "代表取締役　山田一郎", "鈴木　花子", "総務課",
                                 "03-1234-5679", "卸売業", "山田会計事務所", "03-9876-5432",
                                 "令和9年1月29日"})
            QVERIFY2(summary.contains(QString::fromUtf8(text)), text);
        QVERIFY(!summary.contains("1234567890123"));
        // The 合計表 and the slips' CSV are checked only for the typed 法人番号.
        const QString totals = QString::fromUtf8(cli(c, {"report", "taxtotals", "--year", "2026", "--ops", "-"}));
        QVERIFY(totals.contains("7000012050002"));
        // The CSV goes into the test's temporary directory, so it is removed with the base.
        const QString csvPath = c.tmp.path() + "/slips.csv";
        cli(c, {"yearend", "slips", "--year", "2026", "--csv", csvPath});
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.readAll().contains("7000012050002"));
    }

    void badSummaryValuesRefusedNamingTheField()
    {
        // No employee is needed, since only the company dialog is exercised.
        MastersCompany c;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        // The first telephone ends in a full-width digit and a letter, the second has no digits,
        // and 2027-02-30 is a date that does not exist. cs.text is read as UTF-8 because of the
        // full-width character, so type() enters it with insert.
        const struct {
            const char *field, *text, *message;
        } cases[] = {
            {"edContactTel", "03-1234-567８a", "連絡者の電話番号は"},
            {"edAccountantTel", "tel", "会計事務所等の電話番号は"},
            {"edSubmitted", "2027-02-30", "提出年月日を正しく入力して下さい"},
        };
        for (const auto &cs : cases) {
            TfmCorpInfo corp(c.s);
            corp.show();
            typeCompany(&corp);
            showTab(&corp, "tcCorp", 3);
            type(&corp, cs.field, QString::fromUtf8(cs.text));
            showTab(&corp, "tcCorp", 0);
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), c.ask.asked.empty() ? cs.message : c.ask.asked.back().c_str());
            QVERIFY(corp.result() != int(QDialog::Accepted));
            QCOMPARE(child<QTabWidget>(&corp, "tcCorp")->currentIndex(), 3);
            QCOMPARE(corp.focusWidget(), static_cast<QWidget *>(child<QLineEdit>(&corp, cs.field)));
        }
        // None of the refused values may have reached the database.
        auto info = readDb(c)->company();
        QVERIFY(info);
        QVERIFY(!info->ContactTel && !info->AccountantTel && !info->Submitted);
    }

    void badOfficeValuesRefusedNamingTheField()
    {
        MastersCompany c;
        SingleInstanceLock lock = SingleInstanceLock::acquire(c.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        c.s.writeLock = &lock;
        // A prefecture code of 48 is past 47, the symbol has Latin letters and a hyphen, the
        // postal code lacks its hyphen, and the owner's name is longer than the field allows. Each
        // is refused on tab 2, which must come forward with focus on the field.
        const struct {
            const char *field, *text, *message;
        } cases[] = {
            {"edOfficePref", "48", "都道府県コードは01～47"},
            {"edOfficeSymbol", "AB-1", "事業所記号"},
            {"edZip", "1060041", "郵便番号は 100-0001 のように"},
            {"edOwner", "代表取締役社長　山田　一郎太", "事業主氏名が長すぎます"},
        };
        for (const auto &cs : cases) {
            TfmCorpInfo corp(c.s);
            corp.show();
            typeCompany(&corp);
            showTab(&corp, "tcCorp", 2);
            type(&corp, cs.field, cs.text);
            showTab(&corp, "tcCorp", 0);
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), c.ask.asked.empty() ? cs.message : c.ask.asked.back().c_str());
            QVERIFY(corp.result() != int(QDialog::Accepted));
            QCOMPARE(child<QTabWidget>(&corp, "tcCorp")->currentIndex(), 2);
            QCOMPARE(corp.focusWidget(), static_cast<QWidget *>(child<QLineEdit>(&corp, cs.field)));
        }
        auto info = readDb(c)->company();
        QVERIFY(info);
        // Every attempt was refused, so none of the four fields was stored.
        QVERIFY(!info->OfficePref && !info->OfficeSymbol && !info->Zip && !info->Owner);
    }
};

ORV_SCREEN_TEST(InsuranceDataTest)
#include "screen_insurancedata_test.moc"
