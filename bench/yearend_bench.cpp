// The year-end adjustment of 90 employees with 14 payments each (12 salaries, 2 bonuses) against
// opening and recomputing the same company's whole year as the main window does it, run by run:
// the adjustment reads the saved figures, so it must cost no more than the recomputation.
#include "core/calc/calc.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "session/session.h"
#include "settings/companydb/declarationjson.h"
#include "session/yearend/workspace.h"
#include "session/periodsetup.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace orv;

namespace {

struct YearCompany {
    // The settings folder, and the company's data folder in it.
    fs::path base = fs::temp_directory_path() / ("orv_yearbench_" + std::to_string(::getpid()));
    fs::path dir = base / "Data2";
    std::string file = (dir / "令和08年給与･賞与.dat").string();
    TOption opt;
    SlipItems salary = SlipItems::defaults(SlipKind::Kyuyo);
    SlipItems bonus = SlipItems::defaults(SlipKind::Syoyo);
    TableSet tables = TableSet::load(ORV_BENCH_BIN_DIR, 2026);
    std::unique_ptr<PayImage> img = std::make_unique<PayImage>();
    static constexpr int kRuns[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

    YearCompany()
    {
        fs::create_directories(dir);
        YearFileRun run;
        CreateYearFile(file, *img, run);
        SilentPrompter yes(Prompter::Answer::Yes);
        img->Head.SikyuM[0] = 7;
        img->Head.SikyuD[0] = 10;
        img->Head.SikyuM[1] = 12;
        img->Head.SikyuD[1] = 10;
        for (int k : kRuns) {
            fill(k);
            CalcContext ctx = periodContext(opt, k > 12 ? bonus : salary,
                                            tables, tables, file, false);
            ZenKeisan(*img, ctx);
            SavePeriod(file, *img, yes, run);
        }
        // Every employee declared: a spouse, a child, insurance.
        auto db = companydb::Database::openFile((dir / companydb::kFileName).string(), true);
        (*db)->begin();
        for (int i = 1; i <= kSlots; ++i) {
            yearend::Declaration d;
            yearend::Person spouse;
            spouse.Name = "配偶者";
            spouse.Birth = {1980, 4, 1};
            spouse.Income = 100000 * (i % 12);
            d.Spouse = spouse;
            yearend::Person child;
            child.Name = "子";
            child.Birth = {2008 + i % 10, 6, 1};
            d.Relatives.push_back(child);
            d.insurance.LifeNew = 1000 * i;
            d.insurance.Earthquake = 500 * i;
            (*db)->putDeclaration("k" + std::to_string(i), 2026, companydb::declarationJson(d),
                                  true);
        }
        (*db)->commit();
    }
    ~YearCompany() { fs::remove_all(base); }

    void fill(int k)
    {
        img->KikanNo = k;
        img->Kihon.Syamei.set(sjis("ベンチ商事"));
        img->Kihon.Sikyubi = 25;
        img->Kihon.KoyRitu = 0.55;
        img->Kihon.KenRitu = 4.955;
        img->Kihon.NenRitu = 9.15;
        for (int i = 1; i <= kSlots; ++i) {
            TSyainRec &s = img->Syain[i];
            s.UniqueKey.set("k" + std::to_string(i));
            s.Simei.set(sjis("従業員"));
            s.Keitai = 1;
            s.Chingin1 = 200000 + 3000 * i;
            s.Koyou = s.Kenkou = s.NenHoken = true;
            s.KenhoRyo = 12000;
            s.KoseiRyo = 22000;
            s.Sinzoku = i % 4;
            img->Sikyu[i].Kihonkyu = k > 12 ? 400000 + 1000 * i : img->Sikyu[i].Kihonkyu;
        }
    }
};

// What `yearend calc` does: read both yearly files and the database, sum by pay date, adjust.
void BM_YearEndCalc(benchmark::State &state)
{
    YearCompany c;
    std::size_t adjusted = 0;
    for (auto _ : state) {
        auto files = yearend::loadYearFiles(c.dir.string(), 2026);
        auto db = companydb::Database::openForReading(c.dir.string());
        auto rules = yearend::Rules::load(ORV_BENCH_BIN_DIR, 2026);
        auto book = computeYearEnd(2026, *files, **db, *rules);
        adjusted = static_cast<std::size_t>(book->totals.eligible);
        benchmark::DoNotOptimize(book->totals.annualTax);
    }
    state.counters["adjusted"] = static_cast<double>(adjusted);
}
BENCHMARK(BM_YearEndCalc)->Unit(benchmark::kMillisecond);

// The same company's 14 runs opened and recomputed in turn through the session, as the main
// window opens a period: the yearly file, the period's settings and slip items, the checks on
// opening, then every employee computed.
void BM_YearEndBaselineOpenAndRecompute(benchmark::State &state)
{
    YearCompany c;
    Session s;
    s.loc.ProgDir = ORV_BENCH_BIN_DIR "/";
    s.loc.BaseDir = c.base.string() + "/";
    s.loc.SysIni = s.loc.BaseDir + "Orvane.ini";
    s.today = [] { return Date{2026, 12, 20}; };
    s.selectCompany("");
    s.loadOptions();
    s.curFile = c.file;
    std::size_t opened = 0;
    for (auto _ : state) {
        opened = 0;
        for (int k : YearCompany::kRuns) {
            if (s.openSavedPeriod(k))
                ++opened;
            benchmark::DoNotOptimize(s.img->Koujo[1].Syotoku);
        }
    }
    state.counters["opened"] = static_cast<double>(opened);
}
BENCHMARK(BM_YearEndBaselineOpenAndRecompute)->Unit(benchmark::kMillisecond);

} // namespace
