// The pay slips of a full company (90 employees, one slip per sheet) rendered: the PDF file, the
// page images, the PNG files.
#include "core/report/yearsnapshot.h"
#include "core/util/sjis.h"
#include "reports/layout/payslips.h"
#include "platform/pngfile.h"
#include "reports/qt/output.h"
#include "reports/qt/slipmail.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orv::reports;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "orv_bench";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QGuiApplication(argc, argv);
    }
}

// A company of 90 employees on the slip layout, as the slip benchmarks build it.
struct SlipSourceHolder {
    std::shared_ptr<orv::YearSnapshot> year = orv::YearSnapshot::blank();
    std::unique_ptr<orv::PayImage> img = std::make_unique<orv::PayImage>();
    orv::SlipItems items = orv::SlipItems::defaults(orv::SlipKind::Kyuyo);
    orv::TOption opt;
    std::vector<int> targets;
    orv::RunLabel label = orv::runLabel(orv::kEraReiwa, 8, 12, 0, 0, {});

    SlipSourceHolder()
    {
        using namespace orv;
        img->KikanNo = 12;
        img->Kihon.Syamei.set(sjis("株式会社ベンチマーク商事"));
        img->Kihon.Sikyubi = 25;
        for (int i = 1; i <= kSlots; ++i) {
            TSyainRec &s = img->Syain[i];
            s.UniqueKey.set("key" + std::to_string(i));
            s.Simei.set(sjis("従業員　" + std::to_string(i)));
            s.Busyo.set(sjis("製造部"));
            s.Keitai = 1 + i % 3;
            s.Genkin = i % 4 == 0;
            img->Kintai[i].SyukkinNissu = 20;
            img->Kintai[i].ZangyoJikan = 12.5;
            img->Sikyu[i].Kihonkyu = 200000 + i;
            img->Sikyu[i].KazeiTotal = 210000 + i;
            img->Sikyu[i].SikyuTotal = 220000 + i;
            img->Koujo[i].SyahoTotal = 30000;
            img->Koujo[i].Syotoku = 4000;
            img->Koujo[i].KoujoTotal = 44000;
            targets.push_back(i);
        }
        opt.FormType = 0; // one slip per sheet: 90 pages
    }

    SlipSource source() const
    {
        SlipSource src{*img, items, opt, year.get(), label, {}, {"メモ"}};
        src.payDate = orv::defaultSlipPayDate(*img, orv::kEraReiwa, 8);
        return src;
    }
};

Document ninetySlips()
{
    const SlipSourceHolder h;
    return paySlipDocument(h.source(), slipSheets(h.targets, h.opt.FormType));
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("orv_renderbench_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

void BM_Slips90ToPdf(benchmark::State &state)
{
    ensureApp();
    const Document doc = ninetySlips();
    TempDir dir;
    const std::string pdf = (dir.path / "slips.pdf").string();
    for (auto _ : state) {
        if (!writePdf(doc, pdf))
            state.SkipWithError("writePdf failed");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(pdf));
}
BENCHMARK(BM_Slips90ToPdf)->Unit(benchmark::kMillisecond);

// The page images the e-mail and the preview use, without encoding, at the PNG resolution.
void BM_Slips90ToImages(benchmark::State &state)
{
    ensureApp();
    const Document doc = ninetySlips();
    for (auto _ : state)
        for (int p = 1; p <= 90; ++p)
            benchmark::DoNotOptimize(renderPage(doc, p, kPngDotsPerMm));
}
BENCHMARK(BM_Slips90ToImages)->Unit(benchmark::kMillisecond);

void BM_Slips90ToPngFiles(benchmark::State &state)
{
    ensureApp();
    const Document doc = ninetySlips();
    TempDir dir;
    for (auto _ : state) {
        if (!writePngs(doc, dir.path.string(), "slips"))
            state.SkipWithError("writePngs failed");
    }
    double bytes = 0;
    for (const auto &f : fs::directory_iterator(dir.path))
        bytes += static_cast<double>(f.file_size());
    state.counters["bytes"] = bytes;
}
// writePngs compresses on other threads than the one drawing: compare the time that passes.
BENCHMARK(BM_Slips90ToPngFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One rendered slip page encoded as PNG, as writePngs encodes each page: its speed and size.
void BM_PngPageEncoding(benchmark::State &state)
{
    ensureApp();
    const QImage page = renderPage(ninetySlips(), 1, kPngDotsPerMm);
    const orv::XrgbPixels px{reinterpret_cast<const std::uint32_t *>(page.constBits()),
                             page.width(), page.height(), static_cast<int>(page.bytesPerLine())};
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = orv::encodePng(px, kPngDotsPerMm);
        if (!png)
            state.SkipWithError("encodePng failed");
        else
            bytes = png->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngPageEncoding)->Unit(benchmark::kMillisecond);

// The mailed slip images of the same company, for comparison with the PNG pages: 90 JPEG files
// of the one-slip image (1050 x 740).
void BM_Slips90ToJpegFiles(benchmark::State &state)
{
    ensureApp();
    const SlipSourceHolder h;
    TempDir dir;
    SlipMailRun run;
    run.way = SlipMailWay::SaveImages;
    run.folder = dir.path.string();
    run.runPart = "slips";
    for (auto _ : state)
        for (const SlipMailOutcome &o : runSlipMail(h.source(), run, h.targets))
            if (o.state != SlipMailOutcome::State::Done)
                state.SkipWithError("a slip image failed");
}
BENCHMARK(BM_Slips90ToJpegFiles)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
