#include "reports/qt/output.h"

#include "core/util/fileio.h"
#include "platform/pngfile.h"
#include "reports/qt/pdfinfo.h"
#include "reports/qt/renderer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace orv::reports {
namespace {

// PDF device units: 1/1200 inch keeps the rounding of the device transform far below what a
// printer shows, and gives the pens of a 1200 dpi printer.
constexpr int kPdfDpi = 1200;

std::string fileError(const std::string &path, const QString &reason)
{
    std::string m = ioErrorMessage(path, "ファイルに書き込めません。", 0);
    if (!reason.isEmpty())
        m += "\n(" + reason.toStdString() + ")";
    return m;
}

} // namespace

Status writePdf(const Document &doc, const std::string &path)
{
    // Written in memory first: the author is added to the finished file, which is then written
    // as any output file (the owner's alone, never through a link).
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const PdfInfo info{QString::fromStdString(doc.title), QString::fromStdString(doc.author),
                       QStringLiteral("Orvane 2 " ORV_PROJECT_VERSION),
                       QStringLiteral("Qt " QT_VERSION_STR)};
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setCreator(info.creator);
        writer.setTitle(info.title);
        const bool landscape = doc.paperWidthMm > doc.paperHeightMm;
        const QSizeF portrait = landscape ? QSizeF(doc.paperHeightMm, doc.paperWidthMm)
                                          : QSizeF(doc.paperWidthMm, doc.paperHeightMm);
        writer.setPageLayout(QPageLayout(
            QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
            landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
            QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return Status::error(fileError(path, QString()));
        const DeviceScale scale = DeviceScale::forPrinter(kPdfDpi, kPdfDpi, 0, 0);
        Renderer renderer;
        for (std::size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            renderer.drawPage(painter, doc.pages[i], scale);
        }
        painter.end();
    }
    QByteArray pdf = buffer.buffer();
    if (!info.author.isEmpty() && !appendPdfInfo(pdf, info))
        return Status::error(fileError(path, QStringLiteral("PDF: no trailer")));
    return writeOutputFile(path, std::string_view(pdf.constData(),
                                                  static_cast<std::size_t>(pdf.size())));
}

QImage renderPage(const Document &doc, int page, double dotsPerMm)
{
    if (page < 1 || page > static_cast<int>(doc.pages.size()) || !(dotsPerMm > 0))
        return QImage();
    const int width = static_cast<int>(std::lround(doc.paperWidthMm * dotsPerMm));
    const int height = static_cast<int>(std::lround(doc.paperHeightMm * dotsPerMm));
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dotsPerMeter = static_cast<int>(std::lround(dotsPerMm * 1000));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    Renderer renderer;
    renderer.drawPage(painter, doc.pages[static_cast<std::size_t>(page - 1)],
                      DeviceScale::forSurface(dotsPerMm));
    return image;
}

namespace {

// A rendered page waiting for its encoding, or the encoding's outcome.
struct PngJob {
    std::string path;
    QImage page;                   // RGB32; null when the page could not be rendered
    Status outcome = Status::ok(); // set by the worker that took the job
};

// Encodes and writes one page.
Status encodeAndWrite(const PngJob &job)
{
    if (job.page.isNull())
        return Status::error(fileError(job.path, QStringLiteral("PNG: empty image")));
    Result<std::string> png =
        encodePng({reinterpret_cast<const std::uint32_t *>(job.page.constBits()), job.page.width(),
                   job.page.height(), static_cast<int>(job.page.bytesPerLine())},
                  kPngDotsPerMm);
    if (!png)
        return Status::error(fileError(job.path, QString::fromStdString(png.message())));
    return writeOutputFile(job.path, *png);
}

} // namespace

Status writePngs(const Document &doc, const std::string &dir, const std::string &baseName)
{
    // The pages are drawn in turn on this thread and compressed on the others, a page alone. At
    // most a few pages wait at a time.
    const int pages = static_cast<int>(doc.pages.size());
    const int workers = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    const std::size_t maxWaiting = 2 * static_cast<std::size_t>(workers);
    std::vector<PngJob> jobs(static_cast<std::size_t>(pages));
    std::mutex lock;
    std::condition_variable changed;
    int drawn = 0;      // pages handed over
    int taken = 0;      // pages a worker took
    int finished = 0;   // pages done
    bool failed = false; // a page failed: no further page is started
    auto work = [&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return taken < drawn || failed || taken == pages; });
            if (failed || taken == pages)
                return;
            PngJob &job = jobs[static_cast<std::size_t>(taken++)];
            held.unlock();
            Status s = encodeAndWrite(job);
            job.page = QImage(); // the page's pixels are no longer needed
            held.lock();
            job.outcome = std::move(s);
            if (!job.outcome)
                failed = true;
            ++finished;
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work);
    for (int p = 1; p <= pages; ++p) {
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] {
                return failed || static_cast<std::size_t>(drawn - finished) < maxWaiting;
            });
            if (failed)
                break;
        }
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", p);
        PngJob job;
        job.path = dir + "/" + baseName + number;
        job.page = renderPage(doc, p, kPngDotsPerMm); // RGB32, as encodePng reads it
        std::lock_guard<std::mutex> held(lock);
        jobs[static_cast<std::size_t>(p - 1)] = std::move(job);
        ++drawn;
        changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> held(lock);
        if (drawn < pages)
            failed = true; // stopped early: the workers leave what was not taken
        changed.notify_all();
    }
    for (std::thread &t : threads)
        t.join();
    // The first page that failed, as when the pages are written in turn.
    for (const PngJob &job : jobs)
        if (!job.outcome)
            return job.outcome;
    return Status::ok();
}

} // namespace orv::reports
