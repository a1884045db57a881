// A company and its employees set up through the company information window and the employee
// editor alone; a rate change that sets the premiums again; the new-employee template.

#include "core/calc/premiums.h"
#include "core/syslog/syslog.h"
#include "screen_masters_support.h"
#include "screens/masters/eradate.h"
#include "screens/masters/tfmcorpinfo.h"
#include "screens/masters/tfmkenhohyo.h"
#include "screens/masters/tfmkenritu.h"
#include "screens/masters/tfmmembedit.h"
#include "screenshot.h"
#include "settings/membertemplate.h"
#include "settings/options.h"
#include "screentest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

using namespace orv;

namespace {

std::string name(const TSyainRec &r) { return sjisToUtf8(r.Simei.view()); }

// Fills the company window as a new user would and confirms it.
void setUpCompany(MastersCompany &c)
{
    TfmCorpInfo corp(c.s);
    QVERIFY(corp.firstTime());
    corp.show();
    QVERIFY(c.ask.wasAsked("会社名や所定労働条件などの会社情報を設定して下さい。"));
    QCOMPARE(child<QLineEdit>(&corp, "edSyamei")->text(), QString("株式会社○○"));
    orvScreenshot(&corp, "TfmCorpInfo_firsttime");
    typeCompany(&corp);
    click(&corp, "btOk");
    QCOMPARE(corp.result(), int(QDialog::Accepted));
}

// One new employee through the editor: name, pay form, basic pay, dependants, insurance and a
// grade from the grade table (by its standard amount).
void addEmployee(MastersCompany &c, const QString &nm, int keitai, const QString &pay, int hyojun)
{
    TfmMembEdit ed(c.s);
    ed.setNew();
    ed.show();
    typeEmployee(&ed, nm, keitai, pay);
    const int g = c.s.tables.grades()->gradeFor(hyojun);
    c.ask.answers.push_back(Prompter::Answer::Yes); // the grade-table question (first time only)
    onNextModal([g](QWidget *m) {
        if (!pickGrade(m, g))
            m->close();
    });
    click(&ed, "btTokyu");
    c.ask.answers.clear();
    orvScreenshot(&ed, "TfmMembEdit");
    click(&ed, "btOk");
    QCOMPARE(ed.result(), int(QDialog::Accepted));
}

} // namespace

class MastersTest : public QObject {
    Q_OBJECT

private slots:
    void companyAndThreeEmployees()
    {
        MastersCompany c;
        setUpCompany(c);
        const TKihonRec &k = c.s.img->Kihon;
        QCOMPARE(sjisToUtf8(k.Syamei.view()), std::string("オルバネ商事"));
        QCOMPARE(std::int64_t(k.HouNo), std::int64_t(7000012050002LL));
        QCOMPARE(k.Sikyubi, 25);
        QCOMPARE(k.JikanD, 8.0);
        QCOMPARE(k.KenRitu, 4.95);
        // A new company starts with the statutory rates of its first period (pay month April
        // 2026: premiums of March, employment insurance of April's work); the levy had not
        // started in March.
        QVERIFY(k.Jigyo);
        QCOMPARE(k.KoyRitu, 0.5);
        QCOMPARE(k.KaiRitu, 0.81);
        QCOMPARE(k.NenRitu, 9.15);
        QCOMPARE(k.SienRitu, 0.0);
        QCOMPARE(k.KenpoPref, 0);
        QCOMPARE(readDefJikanD(c.s.corpIni), 8.0);

        addEmployee(c, "山田 太郎", 1, "250,000", 300000);
        addEmployee(c, "佐藤 花子", 2, "9000", 200000);
        addEmployee(c, "鈴木 次郎", 3, "1100", 98000);
        const PayImage &img = *c.s.img;
        QCOMPARE(name(img.Syain[1]), std::string("山田 太郎"));
        QCOMPARE(name(img.Syain[3]), std::string("鈴木 次郎"));
        QVERIFY(!SlotInUse(img, 4));
        QCOMPARE(img.Syain[1].Chingin1, 250000);
        QCOMPARE(img.Syain[2].Keitai, 2);
        QCOMPARE(img.Syain[1].Fuyou, 1);
        QCOMPARE(img.Syain[1].Sinzoku, 1); // raised with the dependants
        // Grade table with health 4.95 % and care 0.81 %: 300,000 gives 14,850 and
        // r(300,000 x 5.76 %) - 14,850 = 2,430.
        QCOMPARE(img.Syain[1].KenhoRyo, 14850);
        QCOMPARE(img.Syain[1].KaigoRyo, 2430);
        QCOMPARE(int(img.Syain[1].KenhoTokyu), c.s.tables.grades()->gradeFor(300000));
        // Every employee was recomputed: the premium is deducted.
        QCOMPARE(img.Koujo[1].KenhoRyo, 14850);
        QCOMPARE(img.Sikyu[1].Kihonkyu, 250000);
        // Each registration is in the system log.
        auto log = readSysLog(c.s.dataDir);
        QVERIFY(log.isOk());
        QCOMPARE(int(log->size()), 3);
        QVERIFY(log->at(0).find("従業員情報の登録") != std::string::npos);
        // The grade question was asked once in the run.
        int asked = 0;
        for (const auto &t : c.ask.asked)
            asked += t.find("健康保険等級表から") != std::string::npos;
        QCOMPARE(asked, 1);

        // A change is logged as one.
        TfmMembEdit ed(c.s);
        ed.setSlot(2);
        ed.show();
        setText(&ed, "edBusyo", "営業部");
        click(&ed, "btOk");
        QCOMPARE(sjisToUtf8(img.Syain[2].Busyo.view()), std::string("営業部"));
        log = readSysLog(c.s.dataDir);
        QVERIFY(log->back().find("従業員情報の更新") != std::string::npos);
    }

    void companyChecks()
    {
        MastersCompany c;
        struct Case {
            const char *field, *text, *message;
        } cases[] = {
            {"edSyamei", "  ", "会社名が入力されていません。"},
            {"edSikyubi", "32", "給与支給日の入力に誤りがあります。"},
            {"edSikyubi", "0", "給与支給日の入力に誤りがあります。"},
            {"edHouNo", "000012050002", "法人番号の入力に誤りがあります。"}, // 12 digits
            {"edHouNo", "8000012050002", "法人番号の入力に誤りがあります。"}, // check digit
        };
        for (const auto &cs : cases) {
            TfmCorpInfo corp(c.s);
            corp.show();
            setText(&corp, "edKenRitu", "4.95");
            setText(&corp, cs.field, cs.text);
            c.ask.asked.clear();
            click(&corp, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), cs.text);
            QVERIFY(corp.isVisible());
            QCOMPARE(corp.focusWidget(), child<QLineEdit>(&corp, cs.field));
            corp.close();
        }
        // The pay day 31 is the month end; the first-time cancel asks before ending.
        TfmCorpInfo corp(c.s);
        corp.show();
        c.ask.answers = {Prompter::Answer::No};
        corp.reject();
        QVERIFY(corp.isVisible());
        QVERIFY(c.ask.wasAsked("初期設定を中止し、カナリエを終了して宜しいですか？"));
        // Cancel keeps the rates written at opening and nothing else.
        c.ask.answers = {Prompter::Answer::Yes};
        corp.reject();
        QVERIFY(!corp.isVisible());
        QCOMPARE(c.s.img->Kihon.KoyRitu, 0.5);
        QVERIFY(c.s.img->Kihon.Syamei.empty());
    }

    // Company information beside the law: a new May company starts with the levy, a
    // prefecture brings its health and care rates, the business class its employment rate;
    // the levy may not be 0 from May 2026; a changed levy sets the graded premiums again;
    // a rate an existing company typed is shown as it is.
    void companyRatesFollowTheLaw()
    {
        MastersCompany c(5);
        TfmCorpInfo corp(c.s);
        corp.show();
        auto text = [&](const char *name) { return child<QLineEdit>(&corp, name)->text(); };
        QCOMPARE(text("edSienRitu"), QString(" 0.115"));
        QCOMPARE(text("edKaiRitu"), QString(" 0.810"));
        QCOMPARE(text("edKoyRitu"), QString(" 0.500"));
        QCOMPARE(text("edKenRitu"), QString(" 0.000")); // no prefecture: another insurer's

        auto *pref = child<QComboBox>(&corp, "cbKenpoPref");
        QCOMPARE(pref->currentText(), QString("（協会けんぽ以外）"));
        pref->setCurrentIndex(pref->findData(13));
        emit pref->activated(pref->currentIndex());
        QCOMPARE(pref->currentText(), QString("東京都"));
        QCOMPARE(text("edKenRitu"), QString(" 4.925")); // 9.85 % halved, 令和8年度
        QCOMPARE(text("edKaiRitu"), QString(" 0.810"));
        child<QRadioButton>(&corp, "rbIgai")->click();
        QCOMPARE(text("edKoyRitu"), QString(" 0.600"));
        child<QRadioButton>(&corp, "rbJigyo")->click();
        QCOMPARE(text("edKoyRitu"), QString(" 0.500"));

        typeCompany(&corp);
        setText(&corp, "edKenRitu", "4.925");
        setText(&corp, "edSienRitu", "0");
        c.ask.asked.clear();
        click(&corp, "btOk");
        QVERIFY(c.ask.wasAsked("保険料負担率が入力されていません。"));
        QVERIFY(corp.isVisible());
        QCOMPARE(corp.focusWidget(), child<QLineEdit>(&corp, "edSienRitu"));
        setText(&corp, "edSienRitu", "0.115");
        child<QRadioButton>(&corp, "rbSyoyoTuki12")->click();
        orvScreenshot(&corp, "TfmCorpInfo_levy");
        click(&corp, "btOk");
        QCOMPARE(corp.result(), int(QDialog::Accepted));
        const TKihonRec &k = c.s.img->Kihon;
        QCOMPARE(k.KenpoPref, 13);
        QCOMPARE(k.KenRitu, 4.925);
        QCOMPARE(k.SienRitu, 0.115);
        QCOMPARE(k.SyoyoTuki, 12);

        // 300,000 without care: r(300,000 x 5.04 %) - r(300,000 x 4.925 %) = 345.
        addEmployee(c, "山田 太郎", 1, "300000", 300000);
        QCOMPARE(c.s.img->Syain[1].SienRyo, 345);
        QCOMPARE(c.s.img->Koujo[1].SienRyo, 345);
        // A levy of 0.2 %: r(300,000 x 5.125 %) - 14,775 = 600, after the rate-change question.
        TfmCorpInfo again(c.s);
        again.show();
        QCOMPARE(child<QLineEdit>(&again, "edSienRitu")->text(), QString(" 0.115"));
        QVERIFY(child<QRadioButton>(&again, "rbSyoyoTuki12")->isChecked());
        setText(&again, "edSienRitu", "0.2");
        c.ask.asked.clear();
        c.ask.answers = {Prompter::Answer::Yes};
        click(&again, "btOk");
        QVERIFY(c.ask.wasAsked(kRateChangeAsk));
        QCOMPARE(c.s.img->Syain[1].SienRyo, 600);
        QCOMPARE(c.s.img->Koujo[1].SienRyo, 600);

        // Rates typed earlier stay as typed when the window opens again.
        c.s.img->Kihon.KoyRitu = 0.3;
        c.s.img->Kihon.KaiRitu = 0.865;
        TfmCorpInfo typed(c.s);
        typed.show();
        QCOMPARE(child<QLineEdit>(&typed, "edKoyRitu")->text(), QString(" 0.300"));
        QCOMPARE(child<QLineEdit>(&typed, "edKaiRitu")->text(), QString(" 0.865"));
        typed.reject();
        QCOMPARE(c.s.img->Kihon.KoyRitu, 0.3);
        QCOMPARE(c.s.img->Kihon.KaiRitu, 0.865);
    }

    void ratePickerAndRateChange()
    {
        MastersCompany c;
        setUpCompany(c);
        addEmployee(c, "山田 太郎", 1, "250000", 300000);
        addEmployee(c, "佐藤 花子", 1, "200000", 200000);
        // An employee without a grade is named afterwards.
        TfmMembEdit ed(c.s);
        ed.setNew();
        ed.show();
        setText(&ed, "edSimei", "等級 なし");
        setText(&ed, "edKenhoRyo", "1000");
        click(&ed, "btOk");

        // The rate picker: the rate field of the chosen line, halved.
        TfmCorpInfo corp(c.s);
        QVERIFY(!corp.firstTime());
        corp.show();
        const auto *rates = c.s.tables.rates();
        QVERIFY(rates && !rates->empty());
        bool okAtFirst = true;
        onNextModal([&](QWidget *m) {
            auto *picker = qobject_cast<TfmKenRitu *>(m);
            if (!picker) {
                m->close();
                return;
            }
            okAtFirst = child<QPushButton>(picker, "btOk")->isEnabled();
            picker->list()->setCurrentRow(0);
            orvScreenshot(picker, "TfmKenRitu");
            click(picker, "btOk");
        });
        click(&corp, "btKenRitu");
        QVERIFY(!okAtFirst);
        QVERIFY(c.ask.wasAsked("選択した健康保険料率の半分の値がセットされます。"));
        QCOMPARE(child<QLineEdit>(&corp, "edKenRitu")->text(),
                 QString::asprintf("%6.3f", rates->front().hundredths / 200.0));
        // Now a rate of our own: 5.00 % health.
        setText(&corp, "edKenRitu", "5.00");
        orvScreenshot(&corp, "TfmCorpInfo");
        c.ask.asked.clear();
        c.ask.answers = {Prompter::Answer::Yes};
        click(&corp, "btOk");
        QCOMPARE(corp.result(), int(QDialog::Accepted));
        QVERIFY(c.ask.wasAsked(kRateChangeAsk));
        QVERIFY(c.ask.wasAsked("下記の社員は等級表が未選択なので自動設定されません。\r等級 なし"));
        const PayImage &img = *c.s.img;
        QCOMPARE(img.Syain[1].KenhoRyo, 15000);
        QCOMPARE(img.Syain[2].KenhoRyo, 10000);
        QCOMPARE(img.Syain[3].KenhoRyo, 1000); // no grade: kept
        QCOMPARE(img.Koujo[1].KenhoRyo, 15000); // recomputed pay

        // Only the employment-insurance rate: nothing is asked.
        TfmCorpInfo again(c.s);
        again.show();
        setText(&again, "edKoyRitu", "0.600");
        c.ask.asked.clear();
        click(&again, "btOk");
        QVERIFY(!c.ask.wasAsked("保険料などの再設定"));
        QCOMPARE(img.Kihon.KoyRitu, 0.6);
    }

    void editorChecksAndTemplate()
    {
        MastersCompany c;
        setUpCompany(c);
        TfmMembEdit ed(c.s);
        ed.setNew();
        ed.show();
        // A new employee without a template: 一般社員, 月給, 毎月, amounts 0.
        QCOMPARE(child<QComboBox>(&ed, "cbKubun")->currentText(), QString("一般社員"));
        QCOMPARE(child<QComboBox>(&ed, "cbKeitai")->currentText(), QString("月給"));
        QCOMPARE(child<QComboBox>(&ed, "cbSikUnit")->currentText(), QString("毎月"));
        QCOMPARE(child<QLineEdit>(&ed, "edChingin1")->text(), QString("0"));
        setText(&ed, "edSimei", "山田 太郎");
        struct Case {
            const char *field, *text, *message;
        } cases[] = {
            {"edFuyou", "-1", "マイナスの値は入力出来ません。"},
            {"edSinzoku", "-2", "マイナスの値は入力出来ません。"},
            {"edMyNo", "12345678901", "マイナンバーの入力に誤りがあります。"},
            {"edMyNo", "123456789011", "マイナンバーの入力に誤りがあります。"}, // check digit
            {"edChingin1", "12345678", "入力した数値が上限を超えました。"},
            {"edChingin1", "12a", "「12a」は正しい数値ではありません。"},
        };
        for (const auto &cs : cases) {
            setText(&ed, cs.field, cs.text);
            c.ask.asked.clear();
            click(&ed, "btOk");
            QVERIFY2(c.ask.wasAsked(cs.message), cs.text);
            QVERIFY(ed.isVisible());
            QVERIFY(!SlotInUse(*c.s.img, 1));
            setText(&ed, cs.field, "");
        }
        setText(&ed, "edMyNo", "000000000019");
        setText(&ed, "edMailAdrs", "taro@example.jp");
        setText(&ed, "edChingin1", "300000");
        setText(&ed, "edFuyou", "3");
        child<QCheckBox>(&ed, "cbKenkou")->setChecked(true);
        child<QCheckBox>(&ed, "cbTaisyo")->click();
        setText(&ed, "edTaiYY", "6");
        setText(&ed, "edTaiMM", "3");
        setText(&ed, "edTaiDD", "31");
        // "基本に設定": the template never carries the number, the date or the address.
        c.ask.answers = {Prompter::Answer::Yes};
        click(&ed, "btKihon");
        QVERIFY(c.ask.wasAsked("新規作成時の基本にしました。"));
        click(&ed, "btOk");
        const TSyainRec &r = c.s.img->Syain[1];
        QCOMPARE(std::int64_t(r.MyNo), std::int64_t(19));
        QCOMPARE(r.TaiYMD.str(), std::string(" 6 331"));
        QCOMPARE(r.Sinzoku, 3);

        TfmMembEdit next(c.s);
        next.setNew();
        next.show();
        QCOMPARE(child<QLineEdit>(&next, "edChingin1")->text(), QString("300,000"));
        QCOMPARE(child<QLineEdit>(&next, "edFuyou")->text(), QString("3"));
        QVERIFY(child<QCheckBox>(&next, "cbKenkou")->isChecked());
        QCOMPARE(child<QLineEdit>(&next, "edSimei")->text(), QString());
        QCOMPARE(child<QLineEdit>(&next, "edMyNo")->text(), QString());
        QCOMPARE(child<QLineEdit>(&next, "edMailAdrs")->text(), QString());
        QVERIFY(!child<QCheckBox>(&next, "cbTaisyo")->isChecked());
        // Shown again as stored: the number with its zeros, the date in three fields.
        TfmMembEdit back(c.s);
        back.setSlot(1);
        QCOMPARE(child<QLineEdit>(&back, "edMyNo")->text(), QString("000000000019"));
        QCOMPARE(child<QLineEdit>(&back, "edTaiYY")->text().trimmed(), QString("6"));
        QCOMPARE(child<QLineEdit>(&back, "edTaiDD")->text(), QString("31"));

        // "いいえ" removes the template.
        c.ask.answers = {Prompter::Answer::No, Prompter::Answer::Yes};
        click(&next, "btKihon");
        QVERIFY(c.ask.wasAsked("基本に設定を解除しました。"));
        QVERIFY(!readMemberTemplate(memberTemplatePath(c.s.dataDir)));
        QCOMPARE(child<QLineEdit>(&next, "edChingin1")->text(), QString("0"));
    }

    // The levy beside the health premium: from the grade, rounded with or without care as the
    // care check box says, typed by hand and kept; the birth date in its era.
    void editorLevyAndBirthDate()
    {
        MastersCompany c(5);
        setUpCompany(c); // health 4.95 %, care 0.81 %, levy 0.115 %
        TfmMembEdit ed(c.s);
        ed.setNew();
        ed.show();
        typeEmployee(&ed, "山田 太郎", 1, "250000");
        auto *kaigo = child<QCheckBox>(&ed, "cbKaigo");
        kaigo->setChecked(true);
        const int g = c.s.tables.grades()->gradeFor(98000);
        c.ask.answers = {Prompter::Answer::Yes};
        onNextModal([g](QWidget *m) {
            if (!pickGrade(m, g))
                m->close();
        });
        click(&ed, "btTokyu");
        // 98,000: health r(4,851) ; care r(5,644.8) - 4,851 = 794; levy r(5,757.5) - 5,645 = 112
        // beside care, r(4,963.7) - 4,851 = 113 without.
        auto *levy = child<QLineEdit>(&ed, "edSienRyo");
        QCOMPARE(child<QLineEdit>(&ed, "edKenhoRyo")->text(), QString("4,851"));
        QCOMPARE(child<QLineEdit>(&ed, "edKaigoRyo")->text(), QString("794"));
        QCOMPARE(levy->text(), QString("112"));
        kaigo->setChecked(false);
        QCOMPARE(levy->text(), QString("113"));
        kaigo->setChecked(true);
        QCOMPARE(levy->text(), QString("112"));

        // Enter leaves the field as a user does: the window must have the focus.
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        auto *birth = child<QLineEdit>(&ed, "edTanjobi");
        birth->setFocus();
        birth->setText("S61.6.1");
        QTest::keyClick(birth, Qt::Key_Return);
        const QString shown = QString("昭和61年 6月 1日");
        QCOMPARE(birth->text(), shown);
        for (const char *bad : {"昭和64年2月1日", "令和9年1月1日", "1986/2/30", "61.6.1"}) {
            c.ask.asked.clear();
            birth->setFocus();
            birth->setText(QString::fromUtf8(bad));
            QTest::keyClick(birth, Qt::Key_Return);
            QVERIFY2(c.ask.wasAsked("生年月日の入力に誤りがあります。"), bad);
            QCOMPARE(birth->text(), shown); // the date before the entry
        }
        orvScreenshot(&ed, "TfmMembEdit_levy");
        click(&ed, "btOk");
        QCOMPARE(ed.result(), int(QDialog::Accepted));
        const TSyainRec &r = c.s.img->Syain[1];
        QCOMPARE(r.Tanjobi, 19860601);
        QCOMPARE(r.SienRyo, 112);
        QCOMPARE(c.s.img->Koujo[1].SienRyo, 112);

        // Shown again as stored; a levy typed by hand is kept; without health insurance the
        // field is closed.
        TfmMembEdit back(c.s);
        back.setSlot(1);
        back.show();
        QCOMPARE(child<QLineEdit>(&back, "edTanjobi")->text(), shown);
        QCOMPARE(child<QLineEdit>(&back, "edSienRyo")->text(), QString("112"));
        setText(&back, "edSienRyo", "150");
        setText(&back, "edTanjobi", "");
        click(&back, "btOk");
        QCOMPARE(r.SienRyo, 150);
        QCOMPARE(r.Tanjobi, 0);
        TfmMembEdit off(c.s);
        off.setSlot(1);
        off.show();
        child<QCheckBox>(&off, "cbKenkou")->setChecked(false);
        QVERIFY(!child<QLineEdit>(&off, "edSienRyo")->isEnabled());
    }

    void birthDateForms()
    {
        struct Case {
            const char *text;
            std::optional<Date> date;
        } cases[] = {
            {"昭和61年6月1日", Date{1986, 6, 1}},
            {"S61.6.1", Date{1986, 6, 1}},
            {"昭61/6/1", Date{1986, 6, 1}},
            {"ｓ６１．６．１", Date{1986, 6, 1}}, // full width
            {"1986-06-01", Date{1986, 6, 1}},
            {"19860601", Date{1986, 6, 1}},
            {" 平成元年 1月 8日 ", Date{1989, 1, 8}},
            {"R1.5.1", Date{2019, 5, 1}},
            {"平成31年5月1日", std::nullopt}, // 令和元年
            {"昭和64年1月8日", std::nullopt}, // 平成元年
            {"2000/2/30", std::nullopt},
            {"61.6.1", std::nullopt}, // no era
            {"X61.6.1", std::nullopt},
        };
        for (const Case &cs : cases) {
            const std::optional<Date> d = parseEraDate(QString::fromUtf8(cs.text));
            QVERIFY2(d == cs.date, cs.text);
        }
        QCOMPARE(eraDateText(Date{1986, 6, 1}), QString("昭和61年 6月 1日"));
        QCOMPARE(eraDateText(Date{2019, 5, 1}), QString("令和 1年 5月 1日"));
    }

    void steppingFollowsTheOrderWithGaps()
    {
        MastersCompany c;
        setUpCompany(c);
        PayImage &img = *c.s.img;
        const char *names[] = {"一", "二", "三", "四"};
        const int seq[] = {5, 0, 2, 2}; // a gap, a zero and a duplicate
        for (int i = 0; i < 4; ++i) {
            TSyainRec rec{};
            rec.Simei.set(sjis(names[i]));
            rec.UniqueKey.set("k" + std::to_string(i));
            rec.Keitai = 1;
            rec.SeqNo = static_cast<std::uint16_t>(seq[i]);
            img.Syain[i + 1] = rec;
        }
        TfmMembEdit ed(c.s);
        ed.setSlot(3);
        ed.show();
        auto *prev = child<QPushButton>(&ed, "btPrev");
        auto *next = child<QPushButton>(&ed, "btNext");
        QVERIFY(!prev->isEnabled());
        std::vector<int> seen{ed.slot()};
        while (next->isEnabled()) {
            click(&ed, "btNext");
            seen.push_back(ed.slot());
        }
        QCOMPARE(seen, (std::vector<int>{3, 4, 1, 2}));
        // An edited record does not move.
        setText(&ed, "edBusyo", "総務");
        c.ask.asked.clear();
        click(&ed, "btPrev");
        QVERIFY(c.ask.wasAsked("データ内容に変更がある場合は出来ません。"));
        QCOMPARE(ed.slot(), 2);
        // View only: everything disabled, the cancel button says 閉じる.
        TfmMembEdit view(c.s);
        view.setViewOnly(1);
        view.show();
        QCOMPARE(view.windowTitle(), QString("社員情報の表示"));
        QCOMPARE(child<QPushButton>(&view, "btCancel")->text(), QString("閉じる"));
        QVERIFY(!child<QLineEdit>(&view, "edSimei")->isEnabled());
        QVERIFY(!child<QPushButton>(&view, "btOk")->isEnabled());
        orvScreenshot(&view, "TfmMembEdit_view");
    }
};

ORV_SCREEN_TEST(MastersTest)
#include "screen_masters_test.moc"
