// The 退職金 withholding of one payment with every step recorded, and the rules file parsed.
#include "core/retirement/calc.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

using namespace orv;
using namespace orv::retirement;

namespace
{

const Rules &rules2026()
{
    static const Rules r = *Rules::load(ORV_BENCH_BIN_DIR, 2026);
    return r;
}

void BM_RetirementCalc(benchmark::State &state)
{
    const Rules &r = rules2026();
    Declaration d;
    d.From = {2004, 4, 1};
    d.To = {2026, 3, 31};
    d.Overlap = 3;
    d.OtherThisYear.push_back({2'000'000, 40'000, 10, 0, 0});
    const Payment p{{2026, 3, 31}, 20'000'000, d, {}, {}};
    std::int64_t sum = 0;
    for (auto _ : state) {
        auto o = calculate(p, r);
        sum += o->IncomeTax;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RetirementCalc);

void BM_RetirementRulesParse(benchmark::State &state)
{
    std::ifstream in(rules2026().path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        auto r = Rules::parse(text, "bench");
        benchmark::DoNotOptimize(r->rate.size());
    }
}
BENCHMARK(BM_RetirementRulesParse);

} // namespace
