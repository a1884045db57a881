// What opening a period says about the law: the notice of company rates that differ from the
// statutory ones (the child-support levy from pay month May 2026), the age limits of the
// employees with a birth date, rates and tables not published yet, and a missing table.

#include "screen_main_support.h"

#include "core/calc/premiums.h"
#include "core/calc/statutorycheck.h"
#include "core/tables/tableset.h"
#include "core/util/numtext.h"
#include "core/yearfile/yearfile.h"
#include "screens/common/numedit.h"
#include "screens/common/qtprompter.h"
#include "screens/entry/tfmdataedit.h"
#include "screentest.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include <filesystem>

using namespace orv;
namespace fs = std::filesystem;

namespace {

const GradeTable &grades2026()
{
    static const TableSet set = TableSet::load(ORV_BIN_DIR, 2026);
    return *set.grades();
}

// Gives an employee the grade of a standard amount and, as the grade picker does, all its
// premiums at the period's rates, whatever the insurance flags.
void grade(PayImage &img, int slot, std::int32_t hyojun, const std::optional<YearMonth> &month)
{
    TSyainRec &r = img.Syain[slot];
    const int g = grades2026().gradeFor(hyojun);
    const Premiums p = *TokyuSettei(grades2026(), g, ratesOf(img.Kihon), r.Kaigo, month);
    r.KenhoTokyu = static_cast<std::uint16_t>(g);
    r.KenhoRyo = p.KenhoRyo;
    r.KaigoRyo = p.KaigoRyo;
    r.KoseiRyo = p.KoseiRyo;
    r.Kakekin = p.Kakekin;
    r.SienRyo = p.SienRyo;
}

// What the detail entry screen shows for an employee: the levy field and the net pay.
struct Shown {
    QString levy, net;
};
Shown showInDetail(TfmMain &main, ModalDriver &driver, int slot)
{
    Shown out;
    driver.handlers.insert(driver.handlers.begin(), [&](QWidget *w) {
        auto *d = qobject_cast<TfmDataEdit *>(w);
        if (!d)
            return false;
        if (NumEdit *f = d->field(QStringLiteral("子ども・子育て支援金"))) {
            out.levy = f->text();
            // Shown by the caption that fits the label, the full name in its tooltip.
            if (d->caption(f) != QStringLiteral("子ども・子育て支援金"))
                out.levy = QStringLiteral("caption ") + d->caption(f);
            if (!d->field(QStringLiteral("子育て支援金")))
                out.levy = QStringLiteral("no field by the short caption");
        }
        out.net = d->netPayText();
        d->reject();
        return true;
    });
    main.showSlot(slot);
    main.mnDataEditClick();
    driver.handlers.erase(driver.handlers.begin());
    return out;
}

// A company of its own year in memory, outside the start-up: period k prepared.
struct YearCompany {
    QTemporaryDir tmp;
    Session s;
    ScriptedPrompter ask;
    std::string file;

    YearCompany(int year, int k, const std::string &progDir = ORV_BIN_DIR)
    {
        const std::string base = tmp.path().toStdString() + "/";
        s.loc.ProgDir = progDir + "/";
        s.loc.BaseDir = base;
        s.loc.SysIni = base + "Orvane.ini";
        s.today = [year] { return Date{year, 7, 1}; };
        s.prompter = &ask;
        s.selectCompany("");
        QDir().mkpath(QString::fromStdString(s.dataDir));
        s.loadOptions();
        file = s.dataDir + yearFileNameForYear(year);
        if (!CreateYearFile(file, *s.img, s.run))
            qFatal("yearly file not created");
        PayImage &img = *s.img;
        img.clearPeriod();
        img.KikanNo = k;
        if (k > 12) {
            img.Head.SikyuM[k - 13] = 7;
            img.Head.SikyuD[k - 13] = 10;
        }
        img.Kihon.Syamei.set(sjis("テスト商事"));
        img.Kihon.Nissu = 21;
        img.Kihon.Jikan = 168;
        img.Kihon.JikanD = 8;
        img.Kihon.Jigyo = true;
        img.Kihon.KoyRitu = 0.5;
        img.Kihon.KenRitu = 4.925;
        img.Kihon.KaiRitu = 0.81;
        img.Kihon.NenRitu = 9.15;
        img.Kihon.SienRitu = 0.115;
        addEmployee(img, employee("山田　太郎", "260101_090000", 1, 250000));
        s.preparePeriod(file, k);
    }
};

} // namespace

class LevyTest : public QObject {
    Q_OBJECT

private slots:
    // A 2026 company saved before the levy (rate 0, no levy in any master) opens May: the
    // notice lists the levy; Yes gives the levy to every insured employee and the detail entry
    // screen shows the lower net pay; No keeps the period as it was.
    void levyNoticeOnOpeningMay()
    {
        struct Run {
            std::int32_t sien[4];
            std::int32_t syahoTotal, tax;
            Shown shown;
        };
        Run runs[2];
        for (bool yes : {false, true}) {
            TestBase base;
            Session s;
            RulePrompter p;
            base.startSession(s, p, Date{2026, 5, 20});
            prepareCompany(s, 4, [](PayImage &img) {
                img.Kihon.Jigyo = true; // this year's employment rate: only the levy differs
                img.Kihon.KoyRitu = 0.5;
                img.Syain[1].Kaigo = true;
                grade(img, 1, 300000, YearMonth{2026, 3});
                grade(img, 2, 200000, YearMonth{2026, 3});
                img.Syain[3].Kenkou = false; // no health insurance: no levy
                grade(img, 3, 98000, YearMonth{2026, 3});
            });
            p.rules = {{kStatutoryRatesAsk, yes ? Prompter::Answer::Yes : Prompter::Answer::No}};
            ModalDriver driver;
            driver.handlers.push_back(choosePeriod(5));
            TfmMain main(s);
            QVERIFY(runStartUp(main));
            QCOMPARE(s.img->KikanNo, 5);

            QCOMPARE(p.count(kStatutoryRatesAsk), 1);
            QVERIFY(p.wasAsked("令和8年5月支給給与の保険料率が法定の料率と異なります。\r"
                               "　子ども・子育て支援金　現在 0.000% → 法定 0.115%"
                               "（令和8年度、2026年4月分）\r"));
            QVERIFY(!p.wasAsked("雇用保険　現在"));
            const PayImage &img = *s.img;
            QCOMPARE(img.Kihon.SienRitu, yes ? 0.115 : 0.0);
            Run &run = runs[yes];
            for (int a = 1; a <= 3; ++a)
                run.sien[a] = img.Koujo[a].SienRyo;
            for (int a = 1; a <= 2; ++a) // the insured pay their master's levy
                QCOMPARE(img.Koujo[a].SienRyo, img.Syain[a].SienRyo);
            run.syahoTotal = img.Koujo[1].SyahoTotal;
            run.tax = img.Koujo[1].Syotoku;
            run.shown = showInDetail(main, driver, 1);
            QCOMPARE(run.shown.net,
                     QString::fromStdString(trim(FmtKingaku(
                         1, double(img.Sikyu[1].SikyuTotal) - img.Koujo[1].KoujoTotal))));

            if (!yes) {
                // The same notice in its message box, answered with its button.
                QtPrompter box(&main);
                s.prompter = &box;
                QString boxText;
                driver.handlers.insert(driver.handlers.begin(), [&](QWidget *w) {
                    auto *m = qobject_cast<QMessageBox *>(w);
                    if (!m)
                        return false;
                    boxText = m->text();
                    orvScreenshot(m, QStringLiteral("rate_notice"));
                    m->button(QMessageBox::Yes)->click();
                    return true;
                });
                s.askStatutoryRates();
                driver.handlers.erase(driver.handlers.begin());
                s.prompter = &p;
                QVERIFY(boxText.contains(QStringLiteral("法定の料率に変更しますか？")));
                QCOMPARE(img.Kihon.SienRitu, 0.115);
                QCOMPARE(img.Syain[1].SienRyo, 345);
            }
            p.rules = {{"データが変更されています。", Prompter::Answer::No},
                       {"カナリエを終了しますか？", Prompter::Answer::Yes}};
            QVERIFY(main.close());
        }
        // 300,000 x 0.115 % and 200,000 x 0.115 %, both exact; none without health insurance.
        QCOMPARE((std::vector<int>{runs[0].sien[1], runs[0].sien[2], runs[0].sien[3]}),
                 (std::vector<int>{0, 0, 0}));
        QCOMPARE((std::vector<int>{runs[1].sien[1], runs[1].sien[2], runs[1].sien[3]}),
                 (std::vector<int>{345, 230, 0}));
        QCOMPARE(runs[1].shown.levy, QStringLiteral("345"));
        QCOMPARE(runs[0].shown.levy, QStringLiteral("0"));
        // The levy is a social-insurance deduction: it lowers the taxable pay and the net pay.
        QCOMPARE(runs[1].syahoTotal - runs[0].syahoTotal, 345);
        const double netNo = TextToNum(runs[0].shown.net.toStdString(), nullPrompter());
        const double netYes = TextToNum(runs[1].shown.net.toStdString(), nullPrompter());
        QCOMPARE(netNo - netYes, 345.0 - (runs[0].tax - runs[1].tax));
        QVERIFY(netYes < netNo);
    }

    // Birth dates decide care and pension at a new period, proposed in one list; the care
    // change sets the levy again, rounded with care.
    void ageLimitsProposedOnOpening()
    {
        for (bool yes : {false, true}) {
            TestBase base;
            Session s;
            RulePrompter p;
            base.startSession(s, p, Date{2026, 5, 20});
            prepareCompany(s, 4, [](PayImage &img) {
                // Tokyo's rates of fiscal 2026: no rate notice.
                img.Kihon.KenpoPref = 13;
                img.Kihon.Jigyo = true;
                img.Kihon.KoyRitu = 0.5;
                img.Kihon.KenRitu = 4.925;
                img.Kihon.KaiRitu = 0.81;
                img.Kihon.SienRitu = 0.115;
                img.Syain[1].Tanjobi = 19860420; // 40 on 19 April 2026
                grade(img, 1, 134000, YearMonth{2026, 3});
                img.Syain[2].Tanjobi = 19560402; // 70 on 1 April 2026
                img.Syain[2].NenHoken = true;
                img.Syain[3].Tanjobi = 19900101; // nothing due
            });
            p.rules = {{"生年月日から、下記の社会保険の変更が必要です。",
                        yes ? Prompter::Answer::Yes : Prompter::Answer::No}};
            ModalDriver driver;
            driver.handlers.push_back(choosePeriod(5));
            TfmMain main(s);
            QVERIFY(runStartUp(main));
            QVERIFY(!p.wasAsked(kStatutoryRatesAsk));
            QCOMPARE(p.count("生年月日から"), 1);
            QVERIFY(p.wasAsked("生年月日から、下記の社会保険の変更が必要です。\r"
                               "　山田　太郎　介護保険料を徴収する（40歳到達 2026年4月）\r"
                               "　佐藤　花子　厚生年金の対象外にする（70歳到達 2026年4月）\r"
                               "変更しますか？"));
            const PayImage &img = *s.img;
            QCOMPARE(bool(img.Syain[1].Kaigo), yes);
            QCOMPARE(bool(img.Syain[2].NenHoken), !yes);
            // 134,000 at 4.925 % and 0.115 %: 155 alone, 154 beside care at 0.81 %.
            QCOMPARE(img.Syain[1].SienRyo, yes ? 154 : 155);
            QCOMPARE(img.Koujo[1].SienRyo, yes ? 154 : 155);
            QCOMPARE(img.Koujo[1].KaigoRyo > 0, yes);
            p.rules = {{"データが変更されています。", Prompter::Answer::No},
                       {"カナリエを終了しますか？", Prompter::Answer::Yes}};
            QVERIFY(main.close());
        }
    }

    // 2027: the bonus-rate table and the fiscal 2027 rates are not published. The notice says
    // which rates; the windows say which year's table stands in.
    void unpublishedRatesAndProvisionalTablesSaidSo()
    {
        YearCompany c(2027, 13);
        c.s.askStatutoryRates();
        QCOMPARE(c.ask.asked.size(), std::size_t(1));
        const std::string &notice = c.ask.asked.front();
        QVERIFY(notice.find("令和9年・夏期賞与の保険料率には未発表のものがあります。") == 0);
        QVERIFY(notice.find("子ども・子育て支援金　2027年7月分の料率はまだ発表されていません"
                            "（現在 0.115% のまま計算します）。") != std::string::npos);
        QVERIFY(notice.find("雇用保険　2027年7月分") != std::string::npos);
        QCOMPARE(c.s.img->Kihon.SienRitu, 0.115); // nothing guessed

        const std::vector<std::string> notes = c.s.tableNotes();
        QCOMPARE(notes,
                 std::vector<std::string>{"税額表(賞与)は2026年分を使用（2027年分は未発表）"});
        TfmMain main(c.s);
        main.show();
        QVERIFY(main.openPeriodIntoMain());
        auto *status = main.findChild<QLabel *>(QStringLiteral("lbTables"));
        QVERIFY(status && main.statusBar()->isVisible());
        QCOMPARE(status->text(), QString::fromStdString(notes.front()));
        orvScreenshot(&main, QStringLiteral("main_provisional_table"));
        TfmDataEdit detail(c.s, nullptr);
        detail.setSlot(1);
        detail.show();
        auto *label = detail.findChild<QLabel *>(QStringLiteral("lbTables"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QString::fromStdString(notes.front()));
        orvScreenshot(&detail, QStringLiteral("dataedit_provisional_table"));

        // A salary month of 2026 uses its own tables: nothing to say.
        YearCompany own(2026, 6);
        QVERIFY(own.s.tableNotes().empty());
    }

    // September 2027 raises the pension cap: nothing differs, yet the graded premiums are due
    // again, so the notice asks.
    void pensionCapChangeAsked()
    {
        YearCompany c(2027, 10); // pay month October, premiums of September
        PayImage &img = *c.s.img;
        img.Syain[1].NenHoken = true;
        grade(img, 1, 710000, YearMonth{2027, 8});
        QCOMPARE(img.Syain[1].KoseiRyo, 59475); // 650,000 x 9.15 %
        c.ask.answers = {Prompter::Answer::Yes};
        c.s.askStatutoryRates();
        QCOMPARE(c.ask.asked.size(), std::size_t(1));
        const std::string &q = c.ask.asked.front();
        QVERIFY(q.find("令和9年10月支給給与から厚生年金の標準報酬月額の上限が変わります。") == 0);
        QVERIFY(q.find("650,000円 → 680,000円") != std::string::npos);
        QVERIFY(q.find(kPensionCapAsk) != std::string::npos);
        QCOMPARE(img.Syain[1].KoseiRyo, 62220); // 680,000 x 9.15 %
    }

    // A year folder without its salary table: the message names the file, nothing is
    // computed, and the main window says why.
    void missingTableStopsTheCalculation()
    {
        QTemporaryDir prog;
        const fs::path progDir = prog.path().toStdString();
        fs::copy(fs::path(ORV_BIN_DIR) / "tables", progDir / "tables",
                 fs::copy_options::recursive);
        fs::remove(progDir / "tables" / "2026" / fs::u8path("税額表(給与).dat"));
        YearCompany c(2026, 6, progDir.string());
        PayImage &img = *c.s.img;
        img.Sikyu[1].Kihonkyu = 1;
        img.Koujo[1].Syotoku = 1234;
        QVERIFY(SavePeriod(c.file, img, nullPrompter(), c.s.run).isOk());

        PeriodRequest req;
        req.k = 6;
        req.nissu = 21;
        req.jikan = 168;
        QVERIFY(c.s.openRequestedPeriod(req).isOk());
        QVERIFY(c.ask.wasAsked(kTablesMissingMessage));
        QVERIFY(c.ask.wasAsked("税額表(給与).dat"));
        c.s.recalcAll();
        QCOMPARE(c.s.img->Sikyu[1].Kihonkyu, 1); // as saved: not computed
        QCOMPARE(c.s.img->Koujo[1].Syotoku, 1234);
        QCOMPARE(c.s.tableNotes(), std::vector<std::string>{kTablesMissingNote});
    }

    // A new month made from an earlier one, with a rate that differs from the law and an
    // employee who turned 40: what would have been a row of boxes comes as few windows, each
    // notice in the window of the question it leads to or in one list at the end.
    void openingNoticesComeInFewWindows()
    {
        struct Windows : Prompter {
            std::vector<std::pair<Buttons, std::string>> shown;
            Answer ask(Kind, Buttons buttons, const std::string &text) override
            {
                shown.emplace_back(buttons, text);
                return buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
            }
        };
        YearCompany c(2026, 3);
        PayImage &img = *c.s.img;
        img.Kihon.SienRitu = 0; // before the levy: the rate notice asks
        img.Syain[1].Tanjobi = 19860420; // 40 in April 2026: care insurance starts
        img.Syain[1].Kenkou = true;
        grade(img, 1, 300000, YearMonth{2026, 2});
        QVERIFY(SavePeriod(c.file, img, nullPrompter(), c.s.run).isOk());
        QVERIFY(writeDefJikanD(c.s.corpIni, 8.0).isOk());
        const std::string file = c.file;

        Windows w;
        c.s.prompter = &w;
        PeriodRequest req;
        req.k = 5; // April is missing: May starts from March, chosen as the reference
        req.nissu = 21;
        req.jikan = 168;
        req.chooseReference = [file] { return std::optional<ReferenceChoice>(ReferenceChoice{file, 3}); };
        QVERIFY(c.s.openRequestedPeriod(req).isOk());
        QCOMPARE(c.s.img->KikanNo, 5);

        int lists = 0;
        for (std::size_t i = 0; i < w.shown.size(); ++i) {
            const auto &[buttons, text] = w.shown[i];
            if (buttons == Prompter::Buttons::Ok) {
                ++lists;
                QVERIFY2(i + 1 == w.shown.size(), text.c_str()); // only at the end
            }
        }
        QVERIFY(lists <= 1);
        // The reference notice came with the first question, not in a box of its own.
        QVERIFY(w.shown.size() >= 2);
        QVERIFY(w.shown.front().first != Prompter::Buttons::Ok);
        QVERIFY2(w.shown.front().second.rfind("お知らせ（1件）\r\r■ 参照したデータと保険料率等が違う", 0) == 0,
                 w.shown.front().second.c_str());
        QVERIFY(c.s.img->Syain[1].Kaigo); // the questions were answered
        QCOMPARE(c.s.img->Kihon.SienRitu, 0.115);
    }

    // Without the statutory rates file nothing can be compared: said, never silently passed.
    void missingRatesFileSaidSo()
    {
        QTemporaryDir prog;
        const fs::path progDir = prog.path().toStdString();
        fs::copy(fs::path(ORV_BIN_DIR) / "tables", progDir / "tables",
                 fs::copy_options::recursive);
        fs::remove(progDir / "tables" / fs::u8path(kStatutoryRatesFile));
        YearCompany c(2026, 6, progDir.string());
        c.s.img->Kihon.SienRitu = 0;
        c.s.askStatutoryRates();
        QCOMPARE(c.ask.asked,
                 std::vector<std::string>{std::string(kStatutoryRatesMissing) + kStatutoryRatesFile});
    }
};

ORV_SCREEN_TEST(LevyTest)
#include "screen_levy_test.moc"
