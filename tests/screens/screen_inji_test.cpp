// The report window and the print preview: targets and sheets of every kind, the memo and the
// pay date, printing with and without printers, PDF files, and paging the preview.

#include "entryfixture.h"
#include "screen_main_support.h"

#include "core/records/payimage.h"
#include "reports/model/payslip.h"
#include "screens/entry/tfmdataedit.h"
#include "screens/reports/tfminji.h"
#include "screens/main/tfmmain.h"
#include "screens/reports/tfmpreview.h"
#include "screenshot.h"
#include "settings/options.h"
#include "screentest.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace orv;

namespace {

// Pages that say which page they are, for the preview.
class NumberedPages : public ReportSource {
public:
    // Each page drawn holds one text op reading "page " and the index page() was called with, so a
    // test can tell pages apart; every call returns a document with only that one page.
    explicit NumberedPages(int n) : m_n(n) {}
    int pageCount() const override { return m_n; }
    reports::Document page(int p) const override
    {
        reports::Document doc;
        reports::Op op;
        op.kind = reports::OpKind::Text;
        op.x1 = 20;
        op.y1 = 20;
        op.text = "page " + std::to_string(p);
        op.font = {"ＭＳ 明朝", 5};
        op.pitchMm = 2.5;
        doc.pages.push_back({{op}});
        return doc;
    }

private:
    int m_n;
};

// What the window handed to the printer and the PDF writer, and the answers it gets.
struct FakeOutput {
    // The defaults are one installed printer and print jobs that succeed; each test changes what
    // it needs before opening a window.
    QStringList printers = {QStringLiteral("Office_Laser")};
    Status printResult = Status::ok();
    int printed = 0;
    PrintInfo printedOn;
    int printedPages = 0;
    QString pdfAnswer;
    QString pdfSuggested;
    QString pdfWritten;
    std::string pdfTitle, pdfAuthor;
    bool realPdf = false;
    int previewed = 0; // pages
    bool previewCanPrint = false;

    // Starts from the system hooks and swaps in recorders, keeping the system writePdf inside its
    // wrapper. The hooks capture this, so the FakeOutput must outlive every window given the
    // result.
    InjiOutput output()
    {
        InjiOutput o = InjiOutput::system();
        o.printers = [this] { return printers; };
        // The first printer is the default one; with none installed, the default is an empty name.
        o.defaultPrinter = [this] { return printers.isEmpty() ? QString() : printers.front(); };
        // Printer setup is always reported as not done.
        o.setupPrinter = [](QWidget *, PrintInfo &) { return false; };
        o.print = [this](const PrintInfo &info, const reports::Document &doc) {
            ++printed;
            printedOn = info;
            printedPages = static_cast<int>(doc.pages.size());
            return printResult;
        };
        // The suggested path is recorded and pdfAnswer is returned, which stays empty until a test
        // sets it.
        o.askPdfPath = [this](QWidget *, const QString &suggested) {
            pdfSuggested = suggested;
            return pdfAnswer;
        };
        // The system writer is copied before its hook is replaced, so the wrapper can still call
        // it when realPdf is set. Otherwise only the path, title and author are recorded and
        // success is returned.
        auto real = o.writePdf;
        o.writePdf = [this, real](const QString &path, const reports::Document &doc) {
            pdfWritten = path;
            pdfTitle = doc.title;
            pdfAuthor = doc.author;
            return realPdf ? real(path, doc) : Status::ok();
        };
        // The preview only records how many pages it was given and whether printing was offered,
        // then returns false without showing anything.
        o.preview = [this](QWidget *, const ReportSource &src, bool &,
                           std::function<bool()> print) {
            previewed = src.pageCount();
            previewCanPrint = static_cast<bool>(print);
            return false;
        };
        return o;
    }
};

// The fixture's three employees; the hourly one retired, the daily one paid in cash; two
// municipalities and one employee without one.
struct ReportCompany : EntryCompany {
    ReportCompany()
    {
        newPeriod(4);
        PayImage &img = *s.img;
        img.Syain[kDaily].Genkin = true;
        img.Syain[kMonthly].Chouson.set(sjis("札幌市"));
        img.Syain[kDaily].Chouson.set(sjis("小樽市"));
        // The hourly employee gets a retirement date; recalcAll then brings the computed figures
        // up to date with these edits.
        img.Syain[kHourly].TaiYMD.set("20260331");
        s.recalcAll();
    }
    // The first list holds the checked employees, all three by default; the second always names
    // all three. The window is shown before it is returned.
    std::unique_ptr<TfmInji> open(int tag, const char *caption, FakeOutput &out,
                                  std::vector<int> checked = {kMonthly, kDaily, kHourly})
    {
        auto w = std::make_unique<TfmInji>(s, tag, QString::fromUtf8(caption), checked,
                                           std::vector<int>{kMonthly, kDaily, kHourly}, nullptr,
                                           out.output());
        w->show();
        return w;
    }
};

QString memoText(const TfmInji &w)
{
    return w.memo()->toPlainText();
}

} // namespace

class InjiTest : public QObject {
    Q_OBJECT

private slots:
    void everyKindCountsItsTargets()
    {
        struct Case {
            int tag;
            const char *caption;
            int formType;
            const char *info;
            const char *paper;
            bool printable;
        };
        // Each case is a tag and caption, the form type, the exact info and paper texts (leading
        // blanks included), and whether printing is possible.
        const Case cases[] = {
            {100, "社員情報一覧表", 1, "  1枚 [3名]", " Ａ４用紙・横  [297mm×210mm]", true},
            {299, "給与明細書", 1, " 2枚 [3名]", " A4用紙(2名/枚)  [210mm×297mm]", true},
            {299, "給与明細書", 0, " 3枚 [3名]", " A4用紙(1名/枚)  [210mm×297mm]", true},
            {299, "給与明細書", 2, " 2枚 [3名]", " HISAGO GB1150   [210mm×297mm]", true},
            {202, "給与明細書", 1, " 1枚 [日給　花子]", " A4用紙(2名/枚)  [210mm×297mm]", true},
            {499, "社員別給与台帳", 1, " 3枚", " Ａ４用紙・横  [297mm×210mm]", true},
            {401, "社員別給与台帳", 1, " 1枚 [月給　一郎]", " Ａ４用紙・横  [297mm×210mm]", true},
            {504, "月別給与/賞与一覧", 1, "  1枚 [2名、4月分･給与]", " Ａ４用紙・横  [297mm×210mm]",
             true},
            {600, "給与/賞与総合計台帳", 1, " ファイル出力のみ", " Ａ４用紙・横  [297mm×210mm]", false},
            // The daily employee is paid in cash but earned nothing this month: no row.
            {700, "支払金種一覧表", 1, "  1枚 [0名] 支給額0円以下の1名を除く",
             " Ａ４用紙・縦  [210mm×297mm]", true},
            {800, "納税市町村別住民税", 1, "  1枚 [2件]", " Ａ４用紙・縦  [210mm×297mm]", true},
        };
        ReportCompany c;
        FakeOutput out;
        for (const Case &k : cases) {
            const QString trace = QStringLiteral("tag %1 form %2").arg(k.tag).arg(k.formType);
            // The form type is set before the window opens, so the count follows it: the three
            // slips take 2 sheets with form 1, two to a sheet, and 3 sheets with form 0, one to a
            // sheet.
            c.s.opt.FormType = k.formType;
            auto w = c.open(k.tag, k.caption, out);
            QCOMPARE(w->windowTitle(), QString::fromUtf8(k.caption) + QStringLiteral("の印刷"));
            QVERIFY2(w->infoText() == QString::fromUtf8(k.info),
                     qPrintable(trace + ": " + w->infoText()));
            QVERIFY2(w->paperText() == QString::fromUtf8(k.paper), qPrintable(trace));
            QCOMPARE(w->printerText(), QStringLiteral(" Office_Laser"));
            // Case 600 only writes a file, so these three buttons must be off there.
            for (const char *b : {"btOk", "btPreView", "btPdf"}) {
                QPushButton *button = w->button(QString::fromLatin1(b));
                QVERIFY2(button->isEnabled() == k.printable, qPrintable(trace + " " + b));
                // A report without pages says so instead of doing nothing.
                QVERIFY2(k.printable || !button->toolTip().isEmpty(), qPrintable(trace));
            }
            // The hundreds digit of the tag gives the kind: 499 is 4, 504 is 5 and 600 is 6, the
            // only kinds that offer file output.
            const int kind = k.tag / 100;
            const bool files = kind == 4 || kind == 5 || kind == 6;
            QCOMPARE(w->button(QStringLiteral("btOutCSV"))->isVisible(), files);
            QCOMPARE(w->button(QStringLiteral("btOutCSV"))->isEnabled(), files);
            // Only slips (tags 200 to 299) take a pay month, a memo and the memo's memory button.
            const bool slips = k.tag / 100 == 2;
            QCOMPARE(w->payDateField(1)->isEnabled(), slips);
            QCOMPARE(w->memo()->isEnabled(), slips);
            QCOMPARE(w->button(QStringLiteral("btMemory"))->isEnabled(), slips);
            if (k.tag == 299 && k.formType == 1)
                orvScreenshot(w.get(), QStringLiteral("inji_slips"));
            if (k.tag == 504)
                orvScreenshot(w.get(), QStringLiteral("inji_monthly"));
        }
    }

    void pagesAndFilesOfTheListsAndLedgers()
    {
        ReportCompany c;
        // Output goes to an "out" folder in the company's base folder, which is created first.
        const QString dir = QString::fromStdString(c.s.loc.BaseDir) + QStringLiteral("out");
        QDir().mkpath(dir);
        FakeOutput out;
        // Every kind with pages hands them to the preview.
        for (int tag : {100, 499, 504, 700, 800}) {
            auto w = c.open(tag, "帳票", out);
            // The counter is reset on each turn, so a count left by the previous tag cannot pass
            // the check.
            out.previewed = 0;
            w->btPreViewClick();
            QVERIFY2(out.previewed >= 1, qPrintable(QString::number(tag)));
        }
        // A bonus run deducts no resident tax: the list refuses it with the reason.
        c.s.img->KikanNo = 13;
        QVERIFY(c.open(800, "納税市町村別住民税", out)->infoText().contains(
            QStringLiteral("給与の処理月でのみ")));
        c.s.img->KikanNo = 4;

        // The monthly list as a workbook, proposed in the documents folder first, then in the
        // folder last written to; the workbook is opened afterwards.
        QString suggested, opened;
        // A copy of the recorders with the table path and file opening replaced. These two lambdas
        // capture locals by reference, so windows using o must close before those locals go.
        InjiOutput o = out.output();
        o.askTablePath = [&](QWidget *, const QString &s) {
            suggested = s;
            return dir + QStringLiteral("/list.xlsx");
        };
        o.openFile = [&](const QString &path) {
            opened = path;
            return true;
        };
        {
            // The window lives only in this block, so it is gone before the file it wrote is
            // checked.
            TfmInji w(c.s, 504, QStringLiteral("月別給与/賞与一覧"), {}, {}, nullptr, o);
            w.show();
            // The suggested name holds the run's era year and month: 2026 is 令和8, and period 4 is
            // April.
            QVERIFY(w.suggestedTablePath().endsWith(QStringLiteral("令和8年･4月分給与一覧.xlsx")));
            w.btOutCSVClick();
        }
        QCOMPARE(opened, dir + QStringLiteral("/list.xlsx"));
        QVERIFY(QFileInfo::exists(opened));
        QCOMPARE(c.ask.notices.back(), std::string("月別給与/賞与一覧をファイルに出力しました。"));

        // The wage ledgers as CSV: one file per employee beside the chosen name; an existing
        // file is replaced only when the user agrees, and No ends the output.
        o.askTablePath = [&](QWidget *, const QString &s) {
            suggested = s;
            return dir + QStringLiteral("/給与台帳.csv");
        };
        opened.clear();
        {
            TfmInji w(c.s, 499, QStringLiteral("社員別給与台帳"), {EntryCompany::kMonthly,
                      EntryCompany::kDaily}, {}, nullptr, o);
            w.show();
            // This time the suggestion lies in the folder just written to, not in the documents
            // folder.
            QCOMPARE(QFileInfo(w.suggestedTablePath()).absolutePath(), dir);
            w.btOutCSVClick();
        }
        QVERIFY(opened.isEmpty()); // CSV files are not opened
        // The two checked employees give two CSV files; the pattern filters out the workbook in
        // the same folder.
        const QStringList csv = QDir(dir).entryList({QStringLiteral("*.csv")}, QDir::Files);
        QCOMPARE(csv.size(), 2);
        // The output is run again over the same files, and the first overwrite question is
        // answered No.
        c.ask.answers = {Prompter::Answer::No};
        c.ask.asked.clear();
        {
            TfmInji w(c.s, 499, QStringLiteral("社員別給与台帳"), {EntryCompany::kMonthly,
                      EntryCompany::kDaily}, {}, nullptr, o);
            w.show();
            w.btOutCSVClick();
            // Only one question is asked: No ends the output, so no later file is asked about.
            QCOMPARE(c.ask.asked.size(), std::size_t(1));
            QVERIFY(w.isVisible()); // stopped: no completion, the window stays
        }
    }

    void monthlyListCountsByPrintMethod()
    {
        ReportCompany c;
        c.s.img->Syain[EntryCompany::kMonthly].Busyo.set(sjis("営業部"));
        FakeOutput out;
        auto w = c.open(504, "月別給与/賞与一覧", out);
        // rbBusyo switches the list to one sheet per department.
        auto *byDept = w->findChild<QAbstractButton *>(QStringLiteral("rbBusyo"));
        QTest::mouseClick(byDept, Qt::LeftButton);
        // Two departments (営業部 and none), one sheet each.
        QCOMPARE(w->infoText(), QStringLiteral("  2枚 [2名、4月分･給与]"));

        // Nobody active: no sheet, so nothing to print, preview or save as PDF.
        for (int slot : {EntryCompany::kMonthly, EntryCompany::kDaily})
            c.s.img->Syain[slot].TaiYMD.set("20260331");
        // The monthly and daily employees now retire too, and the hourly one already had, so no
        // one is left.
        auto none = c.open(504, "月別給与/賞与一覧", out);
        QTest::mouseClick(none->findChild<QAbstractButton *>(QStringLiteral("rbBusyo")),
                          Qt::LeftButton);
        QCOMPARE(none->infoText(), QStringLiteral("  0枚 [0名、4月分･給与]"));
        for (const char *b : {"btOk", "btPreView", "btPdf"})
            QVERIFY2(!none->button(QString::fromLatin1(b))->isEnabled(), b);
    }

    void payDateDefaultsToTheRunAndFollowsTheEraChange()
    {
        ReportCompany c;
        FakeOutput out;
        // Pay day 25 of the run. The fields right-align their numbers in two places, hence " 8"
        // for 令和8 and " 4" for April.
        c.s.img->Kihon.Sikyubi = 25;
        auto w = c.open(299, "給与明細書", out);
        QCOMPARE(w->eraText(), QStringLiteral("令和"));
        QCOMPARE(w->payDateField(0)->text(), QStringLiteral(" 8"));
        QCOMPARE(w->payDateField(1)->text(), QStringLiteral(" 4"));
        QCOMPARE(w->payDateField(2)->text(), QStringLiteral("25"));

        // May of Heisei 31 was paid in Reiwa 1.
        c.s.curFile = c.s.dataDir + "平成31年給与･賞与.dat";
        c.s.img->KikanNo = 5;
        auto h31 = c.open(299, "給与明細書", out);
        QCOMPARE(h31->eraText(), QStringLiteral("令和"));
        QCOMPARE(h31->payDateField(0)->text(), QStringLiteral(" 1"));
    }

    void payDateFieldsTakeDigitsOnly()
    {
        ReportCompany c;
        FakeOutput out;
        auto w = c.open(299, "給与明細書", out);
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QLineEdit *mm = w->payDateField(1);
        mm->setFocus();
        mm->selectAll();
        // The letter is refused, leaving only "1"; Ctrl+Delete then clears it, and Return moves
        // focus on to the day field.
        QTest::keyClicks(mm, QStringLiteral("1a"));
        QCOMPARE(mm->text(), QStringLiteral("1"));
        QTest::keyClick(mm, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(mm->text(), QString());
        QTest::keyClick(mm, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->payDateField(2));
    }

    void badPayDateIsRefusedBeforePrinting()
    {
        struct Case {
            const char *mm, *dd;
            bool accepted;
        };
        // Months past 12 and days past the month's end are refused; an empty month and day are
        // accepted.
        const Case cases[] = {
            {"14", " 1", false}, {" 4", "31", false}, {" 2", "29", false}, // 2026 is no leap year
            {" 4", "45", false}, {" 2", "28", true},  {"12", "31", true},  {"", "", true},
        };
        for (const Case &k : cases) {
            // Each case starts from a fresh company, so a date stored by an accepted case cannot
            // leak into the next.
            ReportCompany c;
            FakeOutput out;
            auto w = c.open(299, "給与明細書", out);
            w->payDateField(1)->setText(QString::fromUtf8(k.mm));
            w->payDateField(2)->setText(QString::fromUtf8(k.dd));
            w->btOkClick();
            const QString trace = QStringLiteral("%1/%2").arg(k.mm, k.dd);
            QVERIFY2((out.printed == 1) == k.accepted, qPrintable(trace));
            QVERIFY2(c.ask.wasAsked("支給日の") != k.accepted, qPrintable(trace));
            QVERIFY2(w->isVisible() != k.accepted, qPrintable(trace));
            // An accepted month is stored. std::atoi skips the leading blank, so " 2" gives 2 and
            // "" gives 0, the same value a refused date leaves.
            QCOMPARE(c.s.img->Head.PrnSikyuM[3], std::uint8_t(k.accepted ? std::atoi(k.mm) : 0));
        }
    }

    void printGoesToTheRememberedPrinterAndRemembersThePayDate()
    {
        ReportCompany c;
        FakeOutput out;
        // The remembered printer is the second one, with a long name, so it is not also the
        // default.
        out.printers = {QStringLiteral("Default_Queue"),
                        QStringLiteral("Accounting_Floor2_Color_Laser_Printer_With_A_Long_Name")};
        PrintInfo saved;
        saved.DeviceName = out.printers[1].toStdString();
        saved.PaperSize = 9;
        QVERIFY(writePrintInfo(c.s.corpIni, saved));
        auto w = c.open(299, "給与明細書", out);
        QCOMPARE(w->printerText(), QStringLiteral(" ") + out.printers[1]);
        w->payDateField(1)->setText(QStringLiteral(" 4"));
        w->payDateField(2)->setText(QStringLiteral("24"));
        w->btOkClick();
        QCOMPARE(out.printed, 1);
        QCOMPARE(out.printedPages, 2);
        QCOMPARE(QString::fromStdString(out.printedOn.DeviceName), out.printers[1]);
        QCOMPARE(out.printedOn.Orientation, 1);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(c.s.img->Head.PrnSikyuM[3], std::uint8_t(4));
        QCOMPARE(c.s.img->Head.PrnSikyuD[3], std::uint8_t(24));
        // Printing does not overwrite the remembered printer settings.
        QCOMPARE(readPrintInfo(c.s.corpIni).DeviceName, saved.DeviceName);

        // A printer no longer installed: the current one, shown and used.
        out.printers = {QStringLiteral("Default_Queue")};
        auto again = c.open(299, "給与明細書", out);
        QCOMPARE(again->printerText(), QStringLiteral(" Default_Queue"));
        // The remembered date is offered next time.
        QCOMPARE(again->payDateField(2)->text(), QStringLiteral("24"));
    }

    void failedJobKeepsTheWindowAndThePayDate()
    {
        ReportCompany c;
        FakeOutput out;
        out.printResult = Status::error("プリンタ Office_Laser が応答しません。");
        auto w = c.open(299, "給与明細書", out);
        w->payDateField(2)->setText(QStringLiteral("20"));
        // Run modally as the main window opens it: the window is still running after the
        // failed job, until the user leaves it.
        bool openAfterFailure = false;
        // The click runs inside the event loop of exec(); 100 ms later the window is checked, then
        // done(42) ends exec. 42 is neither Accepted nor Rejected, so the exit shows the test
        // closed the window and the failed print did not.
        QTimer::singleShot(0, w.get(), [&] {
            w->button(QStringLiteral("btOk"))->click();
            QTimer::singleShot(100, w.get(), [&] {
                openAfterFailure = w->isVisible() && w->isEnabled();
                w->done(42);
            });
        });
        QCOMPARE(w->exec(), 42);
        QVERIFY(openAfterFailure);
        QCOMPARE(out.printed, 1);
        QVERIFY(c.ask.wasAsked("Office_Laser が応答しません"));
        // The failed job leaves the stored pay day unchanged at 0.
        QCOMPARE(c.s.img->Head.PrnSikyuD[3], std::uint8_t(0));
    }

    void printingFromThePreviewClosesBoth()
    {
        ReportCompany c;
        FakeOutput out;
        InjiOutput o = out.output();
        int shownPages = 0;
        // This preview hook builds a real preview and triggers its print command at once,
        // returning whether the preview was accepted.
        o.preview = [&](QWidget *parent, const ReportSource &src, bool &bar,
                        std::function<bool()> print) {
            TfmPreView p(src, std::move(print), bar, parent);
            p.show();
            shownPages = p.pageCount();
            p.action(QStringLiteral("mnPrint"))->trigger();
            return p.result() == QDialog::Accepted;
        };
        TfmInji w(c.s, 299, QStringLiteral("給与明細書"), {1, 2, 3}, {1, 2, 3}, nullptr, o);
        w.show();
        w.payDateField(2)->setText(QStringLiteral("25"));
        w.btPreViewClick();
        QCOMPARE(shownPages, 2);
        QCOMPARE(out.printed, 1);
        // Printing from the preview accepts the report window too and stores day 25.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(c.s.img->Head.PrnSikyuD[3], std::uint8_t(25));
    }

    void withoutPrinterPreviewAndPdfRemain()
    {
        ReportCompany c;
        FakeOutput out;
        // No printer is installed. The PDF answer has no extension, and realPdf makes the system
        // writer produce a real file.
        out.printers.clear();
        out.pdfAnswer = QString::fromStdString(c.s.loc.BaseDir) + QStringLiteral("明細");
        out.realPdf = true;
        auto w = c.open(299, "給与明細書", out);
        QVERIFY(w->printerText().contains(QStringLiteral("プリンタがインストールされていません")));
        QVERIFY(!w->button(QStringLiteral("btOk"))->isEnabled());
        QVERIFY(w->button(QStringLiteral("btPreView"))->isEnabled());
        QVERIFY(w->button(QStringLiteral("btPdf"))->isEnabled());
        orvScreenshot(w.get(), QStringLiteral("inji_noprinter"));
        // Called directly, the print action still prints nothing while the button is disabled.
        w->btOkClick();
        QCOMPARE(out.printed, 0);
        w->btPreViewClick();
        QCOMPARE(out.previewed, 2);
        QVERIFY(!out.previewCanPrint);

        // The slips of the period go to a PDF file; the window stays for printing later.
        w->btPdfClick();
        QCOMPARE(QFileInfo(out.pdfSuggested).fileName(),
                 QStringLiteral("令和8年 4月分給与 給与明細書.pdf"));
        // ".pdf" is appended to an answer that lacks it.
        QCOMPARE(out.pdfWritten, out.pdfAnswer + QStringLiteral(".pdf"));
        // The file's properties: the report and the run, the company.
        QCOMPARE(out.pdfTitle, std::string("給与明細書 令和8年 4月分給与"));
        QCOMPARE(out.pdfAuthor, reports::validText(c.s.img->Kihon.Syamei.view()));
        QVERIFY(!out.pdfAuthor.empty());
        QFile pdf(out.pdfWritten);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A real PDF file begins with %PDF-.
        QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
        QVERIFY(w->isVisible());
        QCOMPARE(c.ask.notices.back(), std::string("PDFファイルに保存しました。"));
    }

    void memoKeepsFiveLinesAnd170Characters()
    {
        ReportCompany c;
        FakeOutput out;
        auto w = c.open(299, "給与明細書", out);
        QPlainTextEdit *m = w->memo();
        // Seven lines are cut to the first five.
        m->setPlainText(QStringLiteral("一\n二\n三\n四\n五\n六\n七"));
        QCOMPARE(memoText(*w), QStringLiteral("一\n二\n三\n四\n五"));
        // A line break after the fifth line is taken back.
        m->moveCursor(QTextCursor::End);
        QTest::keyClick(m, Qt::Key_Return);
        QCOMPARE(memoText(*w), QStringLiteral("一\n二\n三\n四\n五"));
        // 171 characters are cut to 170.
        m->setPlainText(QString(171, QChar(0x3042)));
        QCOMPARE(memoText(*w).size(), 170);
    }

    // A line wider than the slip's memo box is printed smaller: the window says which.
    void memoWarnsOfLinesWiderThanTheBox()
    {
        ReportCompany c;
        FakeOutput out;
        auto w = c.open(299, "給与明細書", out);
        auto *warning = w->findChild<QLabel *>(QStringLiteral("lbMemoWarning"));
        QVERIFY(warning);
        QVERIFY(warning->isHidden());
        QPlainTextEdit *m = w->memo();
        // Seventeen full-width characters still fit the box, so no warning appears.
        m->setPlainText(QStringLiteral("１７文字までなら縮めずに印刷します\n短い行"));
        QVERIFY(warning->isHidden());
        m->setPlainText(QStringLiteral("短い行\n令和８年４月分より通勤手当の支給方法が変わります\n短い行\n"
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678"));
        QVERIFY(!warning->isHidden());
        QCOMPARE(warning->text(),
                 QStringLiteral("2、4行目はメモ欄に収まらないため、小さい文字で印刷されます。"));
        m->setPlainText(QStringLiteral("短い行"));
        QVERIFY(warning->isHidden());
    }

    void memoStoredOnlyWhenWritten()
    {
        ReportCompany c;
        FakeOutput out;
        auto w = c.open(299, "給与明細書", out);
        w->memo()->setPlainText(QStringLiteral("今月から振込日が変わります。\n  総務部"));

        // Answering No to the question stores nothing and gives no notice.
        c.ask.answers = {Prompter::Answer::No};
        w->btMemoryClick();
        QVERIFY(readPrintMemo(c.s.corpIni).empty());
        QVERIFY(c.ask.notices.empty());

        c.ask.answers = {Prompter::Answer::Yes};
        w->btMemoryClick();
        // The leading blanks of "  総務部" are kept.
        QCOMPARE(readPrintMemo(c.s.corpIni),
                 (std::vector<std::string>{"今月から振込日が変わります。", "  総務部"}));
        QCOMPARE(c.ask.notices, std::vector<std::string>{"メモの入力内容を記憶しました。"});

        // A settings file that cannot be written: an error and no success notice.
        c.s.corpIni = c.s.loc.BaseDir + "missing/folder/Orvane.ini";
        c.ask.answers = {Prompter::Answer::Yes};
        c.ask.asked.clear();
        w->btMemoryClick();
        // The notice count stays at the one from the successful store.
        QCOMPARE(c.ask.notices.size(), std::size_t(1));
        QCOMPARE(c.ask.asked.size(), std::size_t(2)); // the question and the error
    }

    void mainWindowAndDetailEntryOpenThePaySlipWindow()
    {
        TestBase base;
        Session s;
        RulePrompter p;
        base.startSession(s, p);
        prepareCompany(s, 3);
        ModalDriver driver;
        driver.handlers.push_back(choosePeriod(3, "21", "168:00"));
        QString title, info;
        // This handler takes only the report window: it records its title and info, rejects it and
        // reports it handled.
        driver.handlers.push_back([&](QWidget *w) {
            auto *inji = qobject_cast<TfmInji *>(w);
            if (!inji)
                return false;
            title = inji->windowTitle();
            info = inji->infoText();
            inji->reject();
            return true;
        });
        TfmMain main(s);
        QVERIFY(runStartUp(main));

        QAction *slips = main.action(QStringLiteral("mnPrnMeisai"));
        QVERIFY(slips->isEnabled());
        QVERIFY(main.button(QStringLiteral("btPrnMeisai"))->isEnabled());
        for (const char *name : {"mnPrnDaicho", "mnPrnIchiran", "mnPrnTotal", "mnPrnSyain",
                                 "mnPrnKinsyu", "mnPrnJumin"})
            QVERIFY2(main.action(QString::fromLatin1(name))->isEnabled(), name);

        // With nobody checked, the slip command warns and opens no report window.
        main.model().setAllChecked(false);
        slips->trigger();
        QVERIFY(p.wasAsked("印刷対象者が選択されていません。"));
        QVERIFY(!driver.saw(QStringLiteral("fmInji")));

        main.model().setAllChecked(true);
        slips->trigger();
        // QTRY_VERIFY waits until the driver has seen the window.
        QTRY_VERIFY(driver.saw(QStringLiteral("fmInji")));
        QCOMPARE(title, QStringLiteral("給与明細書の印刷"));
        QCOMPARE(info, QStringLiteral(" 2枚 [3名]"));

        // The detail entry's print button: that employee alone.
        TfmDataEdit edit(s, &main);
        edit.setSlot(2);
        edit.show();
        title.clear();
        edit.findChild<QPushButton *>(QStringLiteral("btPrint"))->click();
        QCOMPARE(title, QStringLiteral("給与明細書の印刷"));
        QCOMPARE(info, QStringLiteral(" 1枚 [佐藤　花子]"));
        // Every modal window that appeared was taken by a handler.
        QVERIFY(driver.unhandled.empty());
    }

    void previewPagesWithButtonsKeysAndMenu()
    {
        NumberedPages three(3);
        bool bar = true;
        // The empty callback opens the preview without printing; bar is bound by reference and is
        // written when the button bar is toggled.
        TfmPreView p(three, {}, bar);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(p.windowState() & Qt::WindowMaximized);
        QCOMPARE(p.windowTitle(), QStringLiteral("印刷プレビュー (右クリックでメニュー表示)"));
        auto enabled = [&](const char *name) {
            return p.button(QString::fromLatin1(name))->isEnabled();
        };
        // Opened without printing (for e-mail): no print command.
        QVERIFY(!p.action(QStringLiteral("mnPrint"))->isEnabled());
        QVERIFY(!enabled("sbPrint"));
        QCOMPARE(p.page(), 1);
        QVERIFY(!enabled("sbBackPage"));
        QVERIFY(enabled("sbNextPage"));

        QTest::keyClick(&p, Qt::Key_PageUp);
        QTest::keyClick(&p, Qt::Key_F12);
        QCOMPARE(p.page(), 3);
        QVERIFY(!enabled("sbNextPage"));
        QTest::keyClick(&p, Qt::Key_PageUp); // nothing after the last page
        QCOMPARE(p.page(), 3);
        QTest::keyClick(&p, Qt::Key_F11);
        QCOMPARE(p.page(), 2);
        p.action(QStringLiteral("mnBackPage"))->trigger();
        QCOMPARE(p.page(), 1);
        QVERIFY(!p.action(QStringLiteral("mnBackPage"))->isEnabled());

        // The button bar hides from the menu and the setting follows.
        p.action(QStringLiteral("mnDispButton"))->trigger();
        QVERIFY(!bar);
        QVERIFY(!p.findChild<QWidget *>(QStringLiteral("pnToolBar"))->isVisible());

        QTest::keyClick(&p, Qt::Key_Escape);
        QCOMPARE(p.result(), int(QDialog::Rejected));
    }

    void previewOfASinglePageDisablesPaging()
    {
        NumberedPages one(1);
        bool bar = true;
        // A callback returning true offers printing, and clicking print accepts the preview.
        TfmPreView p(
            one, [] { return true; }, bar);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QVERIFY(!p.button(QStringLiteral("sbBackPage"))->isEnabled());
        QVERIFY(!p.button(QStringLiteral("sbNextPage"))->isEnabled());
        QVERIFY(p.button(QStringLiteral("sbPrint"))->isEnabled());
        p.button(QStringLiteral("sbPrint"))->click();
        QCOMPARE(p.result(), int(QDialog::Accepted));
    }

    void previewEnlargesAndScrolls()
    {
        ReportCompany c;
        // Form type 2 prints on the form's own paper, the one the counting test shows as
        // 210mm×297mm.
        c.s.opt.FormType = 2;
        // The source is built as the report window would build it: the count first, then the memo
        // and default pay date texts, giving two pages for three employees.
        const ReportCount count = countReport(c.s, 299, {1, 2, 3}, {1, 2, 3});
        SlipPrintTexts texts;
        texts.memo = {"今月から振込日が変わります。"};
        texts.payDate = defaultSlipPayDate(*c.s.img, c.s.fileEraCode(), c.s.fileEraYear());
        auto src = makeReportSource(c.s, count, texts);
        QVERIFY(src);
        QVERIFY(src->status());
        QVERIFY(src->formPaper());
        QCOMPARE(src->pageCount(), 2);

        bool bar = true;
        TfmPreView p(
            *src, [] { return true; }, bar);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        const QSize whole = p.paper()->size();
        // The whole sheet fits the height of the window's scroll box.
        QCOMPARE(whole.height(), p.scrollBox()->maximumViewportSize().height());
        // The width follows the 210 by 297 ratio: a sheet 594 px high is 420 px wide.
        QCOMPARE(whole.width(), qRound(210.0 * whole.height() / 297.0));
        orvScreenshot(&p, QStringLiteral("preview_whole"));

        // Return enlarges the sheet to twice the whole height and relabels the button for going
        // back.
        QTest::keyClick(&p, Qt::Key_Return);
        QVERIFY(p.enlarged());
        QCOMPARE(p.button(QStringLiteral("sbWDisp"))->text(), QStringLiteral("全体表示"));
        QCOMPARE(p.paper()->height(), whole.height() * 2);
        QScrollBar *v = p.scrollBox()->verticalScrollBar();
        QTRY_VERIFY(v->isVisible());
        QTest::keyClick(&p, Qt::Key_Down);
        // One Down key moves the bar by 20, and one wheel notch down (-120) then adds 10 more.
        QCOMPARE(v->value(), 20);
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(p.scrollBox()->viewport(), &wheel);
        QCOMPARE(v->value(), 30);
        orvScreenshot(&p, QStringLiteral("preview_enlarged"));

        // Return again restores the whole-sheet size measured at the start.
        QTest::keyClick(&p, Qt::Key_Return);
        QVERIFY(!p.enlarged());
        QCOMPARE(p.paper()->size(), whole);
    }
};

ORV_SCREEN_TEST(InjiTest)
#include "screen_inji_test.moc"
