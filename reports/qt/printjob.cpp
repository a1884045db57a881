#include "reports/qt/printjob.h"

#include "reports/qt/output.h"
#include "reports/qt/renderer.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <algorithm>

namespace orv::reports {
namespace {

// The IPP media-source keyword of a device paper source code (CUPS maps it to the queue's
// InputSlot choice); empty for the default or a code with no such keyword.
const char *mediaSource(int tray)
{
    switch (tray) {
    case 1: return "top";
    case 2: return "bottom";
    case 3: return "middle";
    case 4: return "manual";
    case 5: return "envelope";
    case 7: return "auto";
    case 11: return "large-capacity";
    default: return "";
    }
}

// The IPP print-quality (3 draft, 4 normal, 5 high) of a device quality code, empty for none.
const char *printQuality(int quality)
{
    switch (quality) {
    case -1:
    case -2: return "3";
    case -3: return "4";
    case -4: return "5";
    default: return "";
    }
}

// The sheet a job is printed on, as the printer is fed (portrait dimensions), and whether the
// page lies across it.
struct Sheet {
    QPageSize size;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

Sheet sheetFor(const Document &doc, const PrintJob &job)
{
    QPageSize size;
    if (job.paperSize > 0)
        size = QPageSize(QPageSize::id(job.paperSize));
    if (!size.isValid() && job.paperWidth > 0 && job.paperLength > 0)
        size = QPageSize(QSizeF(job.paperWidth / 10.0, job.paperLength / 10.0),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const bool docLandscape = doc.paperWidthMm > doc.paperHeightMm;
    if (!size.isValid())
        size = QPageSize(docLandscape ? QSizeF(doc.paperHeightMm, doc.paperWidthMm)
                                      : QSizeF(doc.paperWidthMm, doc.paperHeightMm),
                         QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    const bool landscape = job.orientation == 2 || (job.orientation != 1 && docLandscape);
    return {size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait};
}

// Sets the printer's paper and orientation and checks that the printer took both. Size and
// orientation are set on their own: a whole page layout with no margins is refused by every
// printer that reports an unprintable margin, which would leave the page on the printer's
// default paper, upright. The margins are the printer's; full-page mode keeps the drawing's
// origin at the sheet's corner all the same.
Status setUpSheet(QPrinter &printer, const Sheet &sheet, const std::string &cannotStart)
{
    const std::string paper = sheet.size.name().toStdString();
    if (!printer.setPageSize(sheet.size) ||
        !printer.pageLayout().pageSize().isEquivalentTo(sheet.size))
        return Status::error(cannotStart + "\n(用紙「" + paper + "」をこのプリンタで使えません)");
    if (!printer.setPageOrientation(sheet.orientation) ||
        printer.pageLayout().orientation() != sheet.orientation)
        return Status::error(cannotStart + "\n(用紙「" + paper + "」を" +
                             (sheet.orientation == QPageLayout::Landscape ? "横" : "縦") +
                             "向きに設定できません)");
    printer.setFullPage(true);
    if (!printer.fullPage())
        return Status::error(cannotStart);
    return Status::ok();
}

} // namespace

PrintJob printJobFrom(const PrintInfo &info)
{
    PrintJob job;
    job.printer = info.DeviceName;
    job.paperSize = info.PaperSize;
    job.paperWidth = info.PaperWidth;
    job.paperLength = info.PaperLength;
    job.orientation = info.Orientation;
    job.tray = info.DefaultSource;
    job.color = info.PrintColor;
    job.quality = info.PrintQuality;
    job.cupsOptions = info.CupsOptions;
    return job;
}

PrintInfo printInfoFrom(const PrintJob &job)
{
    PrintInfo info;
    info.DeviceName = job.printer;
    info.PaperSize = job.paperSize;
    info.PaperWidth = job.paperWidth;
    info.PaperLength = job.paperLength;
    info.Orientation = job.orientation;
    info.DefaultSource = job.tray;
    info.PrintColor = job.color;
    info.PrintQuality = job.quality;
    info.CupsOptions = job.cupsOptions;
    return info;
}

std::vector<std::string> installedPrinters()
{
    std::vector<std::string> out;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        out.push_back(name.toStdString());
    std::sort(out.begin(), out.end());
    return out;
}

std::string defaultPrinter() { return QPrinterInfo::defaultPrinterName().toStdString(); }

Result<std::string> resolvePrinter(const PrintJob &job)
{
    const std::vector<std::string> printers = installedPrinters();
    if (!job.printer.empty()) {
        if (std::find(printers.begin(), printers.end(), job.printer) == printers.end())
            return Status::error("プリンタ「" + job.printer + "」が見つかりません。");
        return job.printer;
    }
    if (printers.empty())
        return Status::error("プリンタがインストールされていません。");
    std::string def = defaultPrinter();
    return def.empty() ? printers.front() : def;
}

std::vector<std::string> parseCupsOptions(const std::string &options)
{
    cups_option_t *parsed = nullptr;
    const int count = cupsParseOptions(options.c_str(), 0, &parsed);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.emplace_back(parsed[i].name);
        out.emplace_back(parsed[i].value ? parsed[i].value : "");
    }
    cupsFreeOptions(count, parsed);
    return out;
}

// Qt lays the job out for the printer (its resolution, paper sizes, full page) and writes it to
// a file; the job is then handed to CUPS here rather than by Qt, whose submission reports no
// failure: a queue that refuses the job is an error the user sees.
Status printDocument(const Document &doc, const PrintJob &job)
{
    Result<std::string> printer = resolvePrinter(job);
    if (!printer)
        return printer.status();
    const std::string cannotStart = "プリンタ「" + *printer + "」で印刷を開始できません。";

    QTemporaryFile spool(QDir::tempPath() + "/orvane2-print-XXXXXX.prn");
    if (!spool.open())
        return Status::error(cannotStart + "\n(" + spool.errorString().toStdString() + ")");
    spool.close();

    QPrinter qprinter(QPrinter::HighResolution);
    qprinter.setPrinterName(QString::fromStdString(*printer));
    qprinter.setOutputFileName(spool.fileName());
    // Qt turns an unknown name into PDF output: never print there.
    if (qprinter.outputFormat() != QPrinter::NativeFormat || !qprinter.isValid() ||
        qprinter.printerName() != QString::fromStdString(*printer))
        return Status::error(cannotStart);
    if (Status s = setUpSheet(qprinter, sheetFor(doc, job), cannotStart); !s)
        return s;
    if (job.color == 1 || job.color == 2)
        qprinter.setColorMode(job.color == 1 ? QPrinter::GrayScale : QPrinter::Color);

    QPainter painter;
    if (!painter.begin(&qprinter))
        return Status::error(cannotStart);
    const DeviceScale scale =
        DeviceScale::forPrinter(qprinter.logicalDpiX(), qprinter.logicalDpiY(), 0, 0);
    Renderer renderer;
    for (std::size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !qprinter.newPage()) {
            painter.end();
            return Status::error(cannotStart);
        }
        renderer.drawPage(painter, doc.pages[i], scale);
    }
    if (!painter.end() || qprinter.printerState() == QPrinter::Error)
        return Status::error(cannotStart);

    cups_option_t *options = nullptr;
    int count = 0;
    const QString media = qprinter.pageLayout().pageSize().key();
    if (!media.isEmpty())
        count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
    if (job.copies > 1) {
        count = cupsAddOption("copies", std::to_string(job.copies).c_str(), count, &options);
        count = cupsAddOption("Collate", "True", count, &options);
    }
    if (const char *source = mediaSource(job.tray); *source)
        count = cupsAddOption("media-source", source, count, &options);
    if (const char *quality = printQuality(job.quality); *quality)
        count = cupsAddOption("print-quality", quality, count, &options);
    else if (job.quality > 0)
        count = cupsAddOption("printer-resolution", (std::to_string(job.quality) + "dpi").c_str(),
                              count, &options);
    if (job.color == 1 || job.color == 2)
        count = cupsAddOption("print-color-mode", job.color == 1 ? "monochrome" : "color", count,
                              &options);
    count = cupsParseOptions(job.cupsOptions.c_str(), count, &options);
    const std::string title = job.title.empty() ? "Orvane 2" : job.title;
    const int id = cupsPrintFile(printer->c_str(), spool.fileName().toLocal8Bit().constData(),
                                 title.c_str(), count, options);
    cupsFreeOptions(count, options);
    if (id == 0)
        return Status::error(cannotStart + "\n(" + cupsLastErrorString() + ")");
    return Status::ok();
}

} // namespace orv::reports
