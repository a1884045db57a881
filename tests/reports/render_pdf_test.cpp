// PDF and PNG files: paper size, embedded IPA fonts, text where the layout put it, errors that
// name the file. The PDF is read back with poppler's tools, as a user would check it.
#include "reports/qt/output.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>

namespace orv::reports {
namespace {

std::string run(const std::string &command)
{
    std::string out;
    if (FILE *p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

bool haveTool(const char *name)
{
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

Op text(const char *utf8, const char *face, double x, double y, int pt)
{
    Op op;
    op.kind = OpKind::Text;
    op.x1 = x, op.y1 = y;
    op.text = utf8;
    op.font = FontSpec{face, pt / 2.8};
    op.pitchMm = op.font.sizeMm / 2;
    return op;
}

Document twoPages(double w = 210, double h = 297)
{
    Document doc;
    doc.paperWidthMm = w;
    doc.paperHeightMm = h;
    Op frame;
    frame.kind = OpKind::Rect;
    frame.pen = Pen::Thick;
    frame.x1 = 20, frame.y1 = 40, frame.x2 = 190, frame.y2 = 120;
    doc.pages.push_back(Page{{text("給与明細書", "ＭＳ ゴシック", 80, 20, 16), frame,
                              text("差引支給額 245,000", "ＭＳ 明朝", 30, 50, 10)}});
    doc.pages.push_back(Page{{text("賞与明細書", "ＭＳ ゴシック", 80, 20, 16)}});
    return doc;
}

// pdftotext -bbox words: text -> (xMin, yMin) in points from the page's top-left corner.
std::map<std::string, std::pair<double, double>> words(const std::string &pdf, int page)
{
    std::map<std::string, std::pair<double, double>> out;
    const std::string html = run("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                 std::to_string(page) + " '" + pdf + "' -");
    const std::regex word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it)
        out.emplace((*it)[3], std::make_pair(std::stod((*it)[1]), std::stod((*it)[2])));
    return out;
}

constexpr double kPtPerMm = 72 / 25.4;

TEST(RenderPdf, A4PagesWithEmbeddedFontsAndTextInPlace)
{
    if (!haveTool("pdffonts") || !haveTool("pdftotext"))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("slips.pdf").toStdString();
    ASSERT_TRUE(writePdf(twoPages(), pdf));

    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+595\S* x 84[12]\S* pts \(A4\))")))
        << info;

    // Both faces embedded, none left to the viewer.
    const std::string fonts = run("pdffonts '" + pdf + "'");
    for (const char *face : {"IPAGothic", "IPAMincho"}) {
        SCOPED_TRACE(face);
        const std::regex row(std::string(face) + R"(\s+CID TrueType\s+\S+\s+yes\s)");
        EXPECT_TRUE(std::regex_search(fonts, row)) << fonts;
    }
    const std::size_t rows = fonts.find("---\n");
    ASSERT_NE(rows, std::string::npos) << fonts;
    const std::regex embedded(R"(\syes\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)");
    std::istringstream lines(fonts.substr(rows + 4));
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_search(line, embedded)) << line;

    // Full-page coordinates: the title's cell starts 80 mm from the left edge, 20 mm from the
    // top, whatever printer is installed.
    const auto page1 = words(pdf, 1);
    ASSERT_TRUE(page1.count("給与明細書")) << run("pdftotext '" + pdf + "' -");
    EXPECT_NEAR(page1.at("給与明細書").first, 80 * kPtPerMm, 0.5);
    EXPECT_NEAR(page1.at("給与明細書").second, 20 * kPtPerMm, 1.0);
    ASSERT_TRUE(page1.count("245,000"));
    EXPECT_TRUE(words(pdf, 2).count("賞与明細書"));
}

// The file's properties: the report and run as Title, the company as Author, the program and
// its version as Creator; a document without them still reads.
TEST(RenderPdf, TitleAuthorAndCreator)
{
    if (!haveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("slips.pdf").toStdString();
    Document doc = twoPages();
    doc.title = "給与明細書 令和8年 4月分給与";
    doc.author = "テスト商事株式会社";
    ASSERT_TRUE(writePdf(doc, pdf));
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Title:           給与明細書 令和8年 4月分給与\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Author:          テスト商事株式会社\n"), std::string::npos) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Creator:\s+Orvane 2 \d+\.\d+\.\d+\n)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Pages:\s+2\n)"))) << info;
    // The pages are the same as without the properties.
    EXPECT_TRUE(words(pdf, 2).count("賞与明細書"));
    EXPECT_EQ(run("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), ""); // no syntax warnings

    ASSERT_TRUE(writePdf(twoPages(), pdf));
    EXPECT_TRUE(std::regex_search(run("pdfinfo '" + pdf + "'"), std::regex(R"(Pages:\s+2\n)")));
}

TEST(RenderPdf, LandscapePaper)
{
    if (!haveTool("pdfinfo"))
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("ledger.pdf").toStdString();
    ASSERT_TRUE(writePdf(twoPages(297, 210), pdf));
    const std::string info = run("pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Page size:\s+84[12]\S* x 595\S* pts \(A4\))")))
        << info;
}

TEST(RenderPdf, PngPerPageAndErrorsNameTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writePngs(twoPages(), dir.path().toStdString(), "slips"));
    for (const char *name : {"slips-001.png", "slips-002.png"}) {
        SCOPED_TRACE(name);
        const QImage img(dir.filePath(name));
        EXPECT_EQ(img.width(), 1680);
        EXPECT_EQ(img.height(), 2376);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("slips-003.png")));

    // The file holds the page as rendered: a page of up to 256 colours exactly. Smoothed text
    // on white and on the shade passes 256 colours: the rarest steps are drawn in the nearest
    // kept one, a few levels off, on a handful of pixels.
    Document shaded = twoPages();
    Op shade;
    shade.kind = OpKind::Shade;
    shade.x1 = 10, shade.y1 = 15, shade.x2 = 200, shade.y2 = 30; // the title on it, the rest on white
    shaded.pages[1].ops = shaded.pages[0].ops;
    shaded.pages[1].ops.insert(shaded.pages[1].ops.begin(), shade);
    ASSERT_TRUE(writePngs(shaded, dir.path().toStdString(), "shaded"));
    for (int p : {1, 2}) {
        SCOPED_TRACE(p);
        const QImage page = renderPage(shaded, p, kPngDotsPerMm);
        const QImage back =
            QImage(dir.filePath(QStringLiteral("shaded-00%1.png").arg(p))).convertToFormat(page.format());
        ASSERT_EQ(back.size(), page.size());
        EXPECT_EQ(back.dotsPerMeterX(), 8000);
        std::set<QRgb> colours;
        int differ = 0, worst = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QRgb a = page.pixel(x, y), b = back.pixel(x, y);
                colours.insert(a);
                if (a == b)
                    continue;
                ++differ;
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        if (colours.size() <= 256) {
            EXPECT_EQ(differ, 0);
        } else {
            EXPECT_LE(differ, page.width() * page.height() / 1000) << colours.size();
            EXPECT_LE(worst, 8) << colours.size();
        }
        EXPECT_EQ(colours.size() > 256, p == 2) << colours.size();
    }

    const std::string missing = dir.filePath("no/such/dir").toStdString();
    Status s = writePdf(twoPages(), missing + "/a.pdf");
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(missing + "/a.pdf"), std::string::npos) << s.message();
    s = writePngs(twoPages(), missing, "slips");
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find(missing + "/slips-001.png"), std::string::npos) << s.message();
}

// Pages are compressed on other threads while later ones are drawn: with many more pages than
// are kept waiting, each file still holds its own page, in its own name, exactly.
TEST(RenderPdf, ManyPngPagesEachInItsOwnFile)
{
    Document doc = twoPages(60, 30);
    doc.pages.clear();
    constexpr int kPages = 23;
    for (int p = 1; p <= kPages; ++p) {
        Op box;
        box.kind = OpKind::Rect;
        box.x1 = 2 + p, box.y1 = 3, box.x2 = 20 + p, box.y2 = 5 + p; // differs page by page
        const std::string label = "頁" + std::to_string(p);
        doc.pages.push_back(Page{{text(label.c_str(), "ＭＳ ゴシック", 5, 20, 10), box}});
    }
    QTemporaryDir dir;
    ASSERT_TRUE(writePngs(doc, dir.path().toStdString(), "many"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("many-%1.png").arg(kPages + 1, 3, 10, QLatin1Char('0')))));
    for (int p = 1; p <= kPages; ++p) {
        SCOPED_TRACE(p);
        const QImage page = renderPage(doc, p, kPngDotsPerMm);
        const QImage back =
            QImage(dir.filePath(QStringLiteral("many-%1.png").arg(p, 3, 10, QLatin1Char('0'))))
                .convertToFormat(page.format());
        ASSERT_EQ(back.size(), page.size());
        EXPECT_TRUE(back == page);
    }
}

} // namespace
} // namespace orv::reports
