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

#include <cmath>
#include <cstdio>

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

Status writePngs(const Document &doc, const std::string &dir, const std::string &baseName)
{
    for (int p = 1; p <= static_cast<int>(doc.pages.size()); ++p) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", p);
        const std::string path = dir + "/" + baseName + number;
        const QImage image = renderPage(doc, p, kPngDotsPerMm);
        Result<std::string> png = Status::error("PNG: empty image");
        if (!image.isNull()) {
            const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
            png = encodePng({rgb.constBits(), rgb.width(), rgb.height(),
                             static_cast<int>(rgb.bytesPerLine())},
                            kPngDotsPerMm);
        }
        if (!png)
            return Status::error(fileError(path, QString::fromStdString(png.message())));
        if (Status s = writeOutputFile(path, *png); !s)
            return s;
    }
    return Status::ok();
}

} // namespace orv::reports
