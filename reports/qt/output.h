#pragma once

// The surfaces of a report document besides the preview: a PDF file, PNG images, a printer, and
// one page as an image. Every function needs a QGuiApplication (offscreen is enough); none
// needs a printer except printDocument.

#include "core/util/status.h"
#include "reports/draw/document.h"
#include "reports/qt/printjob.h"

#include <QImage>

#include <string>

namespace orv::reports {

// The resolution of PNG pages: 8 dots per millimetre (about 203 dpi).
inline constexpr double kPngDotsPerMm = 8.0;

// A PDF of the document's pages on its paper (A4 portrait by default), in full-page coordinates
// (a position in millimetres is that far from the sheet's edge), the fonts embedded; its Title
// and Author are the document's, its Creator the program and version. The file is replaced as a
// whole or not at all. An error names the file.
Status writePdf(const Document &doc, const std::string &path);

// One PNG per page, "<baseName>-001.png", "<baseName>-002.png" … in `dir` (which must exist), at
// kPngDotsPerMm. An error names the file that could not be written.
Status writePngs(const Document &doc, const std::string &dir, const std::string &baseName);

// Prints every page on the job's printer, in full-page coordinates at the printer's resolution.
// An error, with nothing printed, when the job cannot start: the named queue is not installed,
// no printer is installed, or the printer refuses the job. resolvePrinter tells beforehand which
// printer the job goes to.
Status printDocument(const Document &doc, const PrintJob &job);

// Page `page` (1-based) on white, scaled from the paper size in millimetres:
// round(paper width x dotsPerMm) by round(paper height x dotsPerMm) pixels. A null image for a
// page out of range or a scale of 0 or less.
QImage renderPage(const Document &doc, int page, double dotsPerMm);

} // namespace orv::reports
