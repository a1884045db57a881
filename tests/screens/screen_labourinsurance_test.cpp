// 「労働保険 年度更新」: a year of runs made with orvane2-cli; the window shows the same 集計表
// and return figures as the command line, a category changed in the list is saved to the
// company database and the figures follow, a bad 労働保険番号 is refused, and the printed return
// has its two pages.

#include "clirun.h"
#include "core/util/numtext.h"
#include "platform/singleinstance.h"
#include "reports/draw/document.h"
#include "screens/reports/tfmlabourinsurance.h"
#include "session/session.h"
#include "screenshot.h"
#include "screentest.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

namespace {

// 末締め翌月25日払い: a regular employee, an uninsured student and an officer without worker
// status.
const QByteArray kCompany = R"({"Kihon":{"Syamei":"年度更新商事","SikyuKbn":1,"Sikyubi":25,
 "Jigyo":true,"KoyRitu":0.5},"Syain":[
 {"slot":1,"Simei":"山田　太郎","UniqueKey":"k1","Kubun":2,"Keitai":1,"Chingin1":300000,"Koyou":true},
 {"slot":2,"Simei":"学生　花子","UniqueKey":"k2","Kubun":5,"Keitai":1,"Chingin1":80000},
 {"slot":3,"Simei":"社長　一郎","UniqueKey":"k3","Kubun":1,"Keitai":1,"Chingin1":500000}]})";

// Formats an amount through FmtKingaku with first argument 0, the same call the window's cells
// use, so the comparisons below match their text character for character.
QString yen(std::int64_t v) { return QString::fromStdString(FmtKingaku(0, static_cast<double>(v))); }

} // namespace

class ScreenLabourInsuranceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The temporary folder's path with a trailing slash; every cli call gets it as the base
    // folder, and the session in the test uses it as BaseDir, so both read the same company data.
    QString m_base;

private slots:
    void initTestCase()
    {
        m_base = m_dir.path() + QLatin1Char('/');
        // Period 4 of 2026 through period 3 of 2027 gives twelve runs (9 + 3), which is why the
        // wage totals below are 12 times the monthly pay.
        for (int y : {2026, 2027})
            for (int k = (y == 2026 ? 4 : 1); k <= (y == 2026 ? 12 : 3); ++k) {
                const QStringList at{QStringLiteral("--year"), QString::number(y), QStringLiteral("--period"),
                                     QString::number(k)};
                // Each period is imported from the same kCompany before it is calculated; the
                // --save on calc stores the run the return later sums.
                cli(m_base, QStringList{QStringLiteral("period"), QStringLiteral("import")} + at, kCompany);
                cli(m_base, QStringList{QStringLiteral("calc")} + at + QStringList{QStringLiteral("--save")});
            }
        // Stores the fiscal 2026 settings the window should load: business 98, number
        // 13101123456000 (read back later to show a refused save left it) and a declared estimate.
        cli(m_base, {QStringLiteral("labourinsurance"), QStringLiteral("settings"), QStringLiteral("--fiscal"),
                     QStringLiteral("2026"), QStringLiteral("--save")},
            R"({"Business":98,"Number":"13101123456000","DeclaredEstimate":50000})");
    }

    void showsTheCommandLineFiguresAndSavesACategory()
    {
        Session s;
        s.loc.ProgDir = ORV_BIN_DIR "/";
        s.loc.BaseDir = m_base.toStdString();
        s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
        // Fixing today at 10 June 2027 makes the window open on fiscal 2026, the year whose runs
        // were made above.
        s.today = [] { return Date{2027, 6, 10}; };
        s.selectCompany("");
        s.loadOptions();
        // The lock is held for the rest of the test and handed to the session as writeLock, which
        // the two saves below go through.
        SingleInstanceLock lock = SingleInstanceLock::acquire(s.loc.BaseDir);
        QVERIFY(lock.acquired());
        s.writeLock = &lock;

        TfmLabourInsurance w(s);
        w.resize(1100, 760);
        w.show();
        QCOMPARE(w.sbFiscal()->value(), 2026); // the return due in June 2027
        QVERIFY(w.book().has_value());
        QCOMPARE(w.edNumber()->text(), QStringLiteral("13101123456000"));
        QCOMPARE(w.cbBusiness()->currentData().toInt(), 98);
        QCOMPARE(w.sgEmployees()->rowCount(), 3);
        // Column 2 holds one combo box per row; rows follow kCompany's slots, so row 1 is the
        // student and row 2 the officer.
        auto category = [&](int row) { return qobject_cast<QComboBox *>(w.sgEmployees()->cellWidget(row, 2)); };
        QCOMPARE(category(1)->currentText(), QStringLiteral("臨時"));
        QCOMPARE(category(2)->currentText(), QStringLiteral("対象外"));

        // The command line's own return, the reference every window figure below is compared with.
        const QJsonObject ret = QJsonDocument::fromJson(
            cli(m_base, {QStringLiteral("labourinsurance"), QStringLiteral("return"), QStringLiteral("--fiscal"),
                         QStringLiteral("2026"), QStringLiteral("--json")})).object();
        // 12 × (300,000 + 80,000) for 労災, 12 × 300,000 for 雇用.
        QCOMPARE(ret[QStringLiteral("Rosai")].toObject()[QStringLiteral("Wages")].toInteger(), 4560000);
        QCOMPARE(ret[QStringLiteral("Koyou")].toObject()[QStringLiteral("Wages")].toInteger(), 3600000);
        // The 集計表's total row and the return's total as the command line has them.
        QTableWidget *sum = w.sgSummary();
        // Row 12 is the total row; column 4 carries the 労災 wages and column 7 the 雇用 wages,
        // matching 4,560,000 and 3,600,000 above.
        QCOMPARE(sum->item(12, 0)->text(), QStringLiteral("合計"));
        QCOMPARE(sum->item(12, 4)->text(), yen(4560000));
        QCOMPARE(sum->item(12, 7)->text(), yen(3600000));
        // found is reassigned on every matching row, so it ends true only if the last row starting
        // with 確定保険料 and ending with 合計 shows the command line's Confirmed.
        bool found = false;
        for (int r = 0; r < w.sgReturn()->rowCount(); ++r)
            if (w.sgReturn()->item(r, 0)->text().startsWith(QStringLiteral("確定保険料")) &&
                w.sgReturn()->item(r, 0)->text().endsWith(QStringLiteral("合計")))
                found = w.sgReturn()->item(r, 3)->text() == yen(ret[QStringLiteral("Confirmed")].toInteger());
        QVERIFY(found);
        w.pcPages()->setCurrentIndex(0);
        orvScreenshot(&w, QStringLiteral("labourinsurance_categories"));
        w.pcPages()->setCurrentIndex(2);
        orvScreenshot(&w, QStringLiteral("labourinsurance_return"));

        // A bad number is refused and nothing is stored.
        w.edNumber()->setText(QStringLiteral("123"));
        // A three-digit number makes btSaveClick return false; the settings read back still hold
        // the old number, so nothing was written.
        QVERIFY(!w.btSaveClick());
        QVERIFY(cli(m_base, {QStringLiteral("labourinsurance"), QStringLiteral("settings"), QStringLiteral("--fiscal"),
                             QStringLiteral("2026")})
                    .contains("13101123456000"));
        // The valid number goes back first, or the category save would be refused the same way.
        w.edNumber()->setText(QStringLiteral("13101123456000"));
        // The student becomes 常用: saved, and 雇用 stays (not insured) while 労災 is unchanged.
        category(1)->setCurrentIndex(0);
        QVERIFY(w.btSaveClick());
        const QJsonArray employees = QJsonDocument::fromJson(
            cli(m_base, {QStringLiteral("labourinsurance"), QStringLiteral("settings"), QStringLiteral("--fiscal"),
                         QStringLiteral("2026")})).object()[QStringLiteral("Employees")].toArray();
        for (const auto &e : employees) {
            const QJsonObject o = e.toObject();
            // After the save exactly one employee, k2, is marked Stored; the other two keep their
            // derived category.
            QCOMPARE(o[QStringLiteral("Stored")].toBool(), o[QStringLiteral("Key")].toString() == QStringLiteral("k2"));
            if (o[QStringLiteral("Key")].toString() == QStringLiteral("k2"))
                QCOMPARE(o[QStringLiteral("Category")].toString(), QStringLiteral("Regular"));
        }
        // With the student now regular, column 1 totals 12 × 380,000 = 4,560,000, while column 3
        // stays 0.
        QCOMPARE(w.sgSummary()->item(12, 1)->text(), yen(12 * 380000));
        QCOMPARE(w.sgSummary()->item(12, 3)->text(), yen(0));

        // The printed return: the 集計表, then the figures.
        reports::Document shown;
        // Replacing preview captures the document instead of showing it, so its two pages can be
        // counted.
        w.preview = [&](const reports::Document &doc) { shown = doc; };
        QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("btPreview")), Qt::LeftButton);
        QCOMPARE(shown.pages.size(), std::size_t(2));
        // dump turns the drawing operations into text, searched for the 集計表 title and the 一般拠出金
        // line.
        const std::string ops = reports::dump(shown);
        QVERIFY(ops.find("労働保険 賃金集計表") != std::string::npos);
        QVERIFY(ops.find("一般拠出金") != std::string::npos);
    }
};

ORV_SCREEN_TEST(ScreenLabourInsuranceTest)
#include "screen_labourinsurance_test.moc"
