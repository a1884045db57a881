// Sends a small fixed page to a printer through the report renderer, for the end-to-end print
// test: a title at (80, 20) mm, a frame and a line of text; with --landscape the page is A4 lying
// down (297 x 210 mm) and also holds 「合計」 at (260, 190) mm, where no portrait sheet reaches.
//   render_print_driver --list
//   render_print_driver [--printer QUEUE] [--paper CODE] [--orientation 1|2] [--tray CODE]
//                       [--color 1|2] [--copies N] [--options "a=b c=d"] [--pdf FILE]
//                       [--landscape]
// Prints the printer used ("printer: NAME") or the error, exit status 1 on an error.
#include "reports/qt/output.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace orv::reports;

namespace {

Document testPage(bool landscape)
{
    Document doc;
    if (landscape) {
        doc.paperWidthMm = 297;
        doc.paperHeightMm = 210;
    }
    Page page;
    Op title;
    title.kind = OpKind::Text;
    title.x1 = 80, title.y1 = 20;
    title.text = "給与明細書";
    title.font = FontSpec{"ＭＳ ゴシック", 16 / 2.8};
    title.pitchMm = title.font.sizeMm / 2;
    page.ops.push_back(title);
    Op frame;
    frame.kind = OpKind::Rect;
    frame.pen = Pen::Thick;
    frame.x1 = 20, frame.y1 = 40, frame.x2 = 190, frame.y2 = 120;
    page.ops.push_back(frame);
    Op line = title;
    line.x1 = 30, line.y1 = 50;
    line.text = "差引支給額 245,000";
    line.font = FontSpec{"ＭＳ 明朝", 10 / 2.8};
    line.pitchMm = line.font.sizeMm / 2;
    page.ops.push_back(line);
    if (landscape) {
        Op corner = line;
        corner.x1 = 260, corner.y1 = 190;
        corner.text = "合計";
        page.ops.push_back(corner);
    }
    doc.pages.push_back(page);
    return doc;
}

} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    PrintJob job;
    job.title = "render_print_driver";
    std::string pdf;
    bool landscape = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--list") {
            for (const std::string &p : installedPrinters())
                std::printf("%s\n", p.c_str());
            return 0;
        } else if (a == "--printer" && hasValue) {
            job.printer = argv[++i];
        } else if (a == "--paper" && hasValue) {
            job.paperSize = std::atoi(argv[++i]);
        } else if (a == "--orientation" && hasValue) {
            job.orientation = std::atoi(argv[++i]);
        } else if (a == "--tray" && hasValue) {
            job.tray = std::atoi(argv[++i]);
        } else if (a == "--color" && hasValue) {
            job.color = std::atoi(argv[++i]);
        } else if (a == "--copies" && hasValue) {
            job.copies = std::atoi(argv[++i]);
        } else if (a == "--options" && hasValue) {
            job.cupsOptions = argv[++i];
        } else if (a == "--landscape") {
            landscape = true;
        } else if (a == "--pdf" && hasValue) {
            pdf = argv[++i];
        } else {
            std::fprintf(stderr, "unknown argument: %s\n", a.c_str());
            return 2;
        }
    }
    const Document doc = testPage(landscape);
    if (!pdf.empty()) {
        const orv::Status s = writePdf(doc, pdf);
        if (!s) {
            std::fprintf(stderr, "%s\n", s.message().c_str());
            return 1;
        }
        return 0;
    }
    const orv::Result<std::string> printer = resolvePrinter(job);
    const orv::Status s = printer ? printDocument(doc, job) : printer.status();
    if (!s) {
        std::fprintf(stderr, "%s\n", s.message().c_str());
        return 1;
    }
    std::printf("printer: %s\n", printer->c_str());
    return 0;
}
