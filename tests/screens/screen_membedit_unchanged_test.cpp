// The employee editor changes nothing the user did not change: an employee read in by
// `period import`, one read from an employee CSV file and one typed in the editor are each opened
// and confirmed with OK untouched; the yearly file and the company database stay byte for byte.
// Adding only a bank account stores the account and leaves the employee's record as it was.

// Qt first: moc cannot parse the C++20 library headers core pulls in before a Qt header.
#include "clirun.h"
#include "screentest.h"
#include <QObject>

#include "screen_masters_support.h"

#include "platform/singleinstance.h"
#include "screens/masters/tfmmembedit.h"
#include "settings/companydb/companydb.h"

#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstring>

using namespace orv;

namespace {

const QStringList kDecember = {QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--period"),
                                QStringLiteral("12")};

// 山田 comes as `period import` writes him: commuting pay typed, its unit left unset (0), a
// class text of the company's own, a name padded with blanks.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"不変商事","Nissu":21,"Jikan":168,"Sikyubi":25,
 "KoyRitu":0.55,"KenRitu":4.925,"NenRitu":9.15},"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Keitai":1,"Chingin1":300000,"Koutuhi0":12000,
  "Kubun":0,"KubunMei":"嘱託","Kenkou":true,"KenhoRyo":14775,"NenHoken":true,"KoseiRyo":27450,
  "Koyou":true,"Tanjobi":19800101}]})";

QByteArray bytesOf(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct Opened {
    Session s;
    ScriptedPrompter ask;
    explicit Opened(const QString &base)
    {
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        s.today = [] { return Date{2026, 12, 20}; };
        s.now = [] { return LogTime{2026, 12, 20, 9, 30}; };
        ask.fallback = Prompter::Answer::Yes;
        s.prompter = &ask;
        s.selectCompany("");
        s.loadOptions();
        s.curFile = s.dataDir + yearFileNameForYear(2026);
        if (!s.openSavedPeriod(12))
            qFatal("December not opened");
    }
};

} // namespace

class MembEditUnchangedTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_base;

private slots:
    void initTestCase()
    {
        m_base = m_tmp.path() + QStringLiteral("/");
        const QStringList &dec = kDecember;
        cli(m_base, QStringList{QStringLiteral("period"), QStringLiteral("import")} + dec, kCompany);
        // 鈴木 arrives through the employee CSV: 山田's line under another key and name is a new
        // employee as the file describes him.
        const QString csv = m_base + QStringLiteral("emp.csv");
        cli(m_base, QStringList{QStringLiteral("employees"), QStringLiteral("export")} + dec +
                        QStringList{QStringLiteral("--out"), csv});
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        const QByteArray yamada = sjis("山田　太郎").c_str();
        const QByteArray suzuki = sjis("鈴木　次郎").c_str();
        const int lineStart = text.indexOf('\n') + 1;
        QByteArray row = text.mid(lineStart);
        QVERIFY(row.contains(yamada) && row.contains("\"k1\""));
        row.replace(yamada, suzuki).replace("\"k1\"", "\"k2\"");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.left(lineStart) + row);
        f.close();
        cli(m_base, QStringList{QStringLiteral("employees"), QStringLiteral("import")} + dec +
                        QStringList{csv, QStringLiteral("--save")});
        cli(m_base, QStringList{QStringLiteral("calc")} + dec + QStringList{QStringLiteral("--save")});

        // 佐藤 is typed in the editor and saved from the window.
        Opened o(m_base);
        QCOMPARE(o.s.listSlots(ListOrder::Slot, true).size(), std::size_t(2));
        TfmMembEdit ed(o.s);
        ed.setNew();
        ed.show();
        typeEmployee(&ed, QStringLiteral("佐藤　三郎"), 1, QStringLiteral("220,000"));
        setText(&ed, "edKoutuhi0", QStringLiteral("8,000"));
        click(&ed, "btOk");
        QCOMPARE(ed.result(), int(QDialog::Accepted));
        auto saved = o.s.save(o.ask);
        QVERIFY(saved && *saved);
    }

    void okWithoutAChangeChangesNothing()
    {
        Opened o(m_base);
        const std::vector<int> inUse = o.s.listSlots(ListOrder::Slot, true);
        QCOMPARE(inUse.size(), std::size_t(3));
        const std::string db = o.s.dataDir + "company.db";
        const QByteArray fileBefore = bytesOf(o.s.curFile);
        const QByteArray dbBefore = bytesOf(db);
        {
            SingleInstanceLock lock = SingleInstanceLock::acquire(o.s.loc.BaseDir);
            QVERIFY(lock.acquired());
            o.s.writeLock = &lock;
            for (int slot : inUse) {
                const TSyainRec before = o.s.img->Syain[slot];
                TfmMembEdit ed(o.s);
                ed.setSlot(slot);
                ed.show();
                click(&ed, "btOk");
                QCOMPARE(ed.result(), int(QDialog::Accepted));
                QVERIFY2(std::memcmp(&before, &o.s.img->Syain[slot], sizeof before) == 0,
                         qPrintable(QStringLiteral("slot %1 changed").arg(slot)));
            }
            o.s.writeLock = nullptr;
        }
        // The period in memory is what the file holds: nothing to save, and saving anyway writes
        // the same bytes.
        QCOMPARE(o.s.unsavedChanges(false, true, o.ask), Prompter::Answer::No);
        auto saved = o.s.save(o.ask);
        QVERIFY(saved);
        QVERIFY(bytesOf(o.s.curFile) == fileBefore);
        QVERIFY(bytesOf(db) == dbBefore);
        QVERIFY(!o.ask.wasAsked("社員"));
    }

    void addingOnlyABankAccountStoresOnlyTheAccount()
    {
        Opened o(m_base);
        SingleInstanceLock lock = SingleInstanceLock::acquire(o.s.loc.BaseDir);
        QVERIFY(lock.acquired());
        o.s.writeLock = &lock;
        const TSyainRec before = o.s.img->Syain[1];
        QCOMPARE(before.SikUnit, 0);
        TfmMembEdit ed(o.s);
        ed.setSlot(1);
        ed.show();
        child<QTabWidget>(&ed, "tcMemb")->setCurrentIndex(1);
        setText(&ed, "edBank1", QStringLiteral("0001"));
        setText(&ed, "edBranch1", QStringLiteral("004"));
        setText(&ed, "edNumber1", QStringLiteral("1234567"));
        setText(&ed, "edHolder1", QStringLiteral("ヤマダ　タロウ"));
        click(&ed, "btOk");
        QCOMPARE(ed.result(), int(QDialog::Accepted));
        QVERIFY(std::memcmp(&before, &o.s.img->Syain[1], sizeof before) == 0);
        QCOMPARE(o.s.unsavedChanges(false, true, o.ask), Prompter::Answer::No);
        auto d = companydb::Database::openForReading(o.s.dataDir);
        QVERIFY(d);
        auto rows = (*d)->accounts("k1");
        QVERIFY(rows && rows->size() == 1);
        QCOMPARE((*rows)[0].Number, std::string("1234567"));
    }
};

ORV_SCREEN_TEST(MembEditUnchangedTest)
#include "screen_membedit_unchanged_test.moc"
