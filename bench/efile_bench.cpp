// The e-filing file of a full company: 90 slips through every check to the file's bytes.
#include "core/exchange/eltaxcsv.h"

#include <benchmark/benchmark.h>

using namespace orv;

namespace {

yearend::SlipPerson person(const char *name, const char *kana)
{
    yearend::SlipPerson p;
    p.Name = name;
    p.Kana = kana;
    p.MyNo = "123456789018";
    return p;
}

std::vector<yearend::Slip> ninetySlips()
{
    std::vector<yearend::Slip> slips;
    const char *digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int i = 1; i <= 90; ++i) {
        yearend::Slip s;
        s.slot = i;
        s.Simei = std::string("従業員　") + digits[i / 10] + digits[i % 10];
        s.Kana = "ジュウギョウイン　タロウ";
        s.Address = "東京都千代田区丸の内１丁目２番３号　ベンチマークビル１０１号室";
        s.Post = "製造部主任";
        s.adjusted = true;
        s.payment = 4200000 + i;
        s.payIncomeAdjusted = 2900000;
        s.deductionsTotal = 1200000;
        s.tax = 85000;
        s.social = 600000;
        s.lifeInsurance = 40000;
        s.basicDeduction = 580000;
        s.birth = Date{1970 + i % 40, 1 + i % 12, 1 + i % 28};
        s.spousePresent = true;
        s.spouse = person("従業員　花子", "ジュウギョウイン　ハナコ");
        for (int k = 0; k < 3; ++k)
            s.dependants.push_back(person("従業員　一郎", "ジュウギョウイン　イチロウ"));
        s.dependantsOther = 3;
        s.housing = {{Date{2020, 4, 1}, 1, 25000000}};
        s.remarks = "前職分 支払金額900,000円 源泉徴収税額20,000円 社会保険料等130,000円";
        s.municipality = "131016";
        s.MyNo = "123456789018";
        slips.push_back(std::move(s));
    }
    return slips;
}

void BM_EfileNinety(benchmark::State &state)
{
    const std::vector<yearend::Slip> slips = ninetySlips();
    const exchange::SlipPayer payer{"1234567890123", "東京都千代田区丸の内１－１", "株式会社ベンチマーク商事",
                                    "03-1234-5678"};
    exchange::EltaxOptions options;
    options.year = 2026;
    options.designations["131016"] = "00012345";
    for (auto _ : state) {
        const exchange::EltaxFile file = exchange::makeEltaxFile(slips, payer, options);
        auto bytes = exchange::eltaxBytes(file);
        if (!bytes)
            state.SkipWithError(bytes.message().c_str());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(slips.size()));
}
BENCHMARK(BM_EfileNinety)->Unit(benchmark::kMillisecond);

} // namespace
