#pragma once

// The labour-insurance rates by fiscal year (April to March): the 労災 rate of each 事業の種類,
// the employment-insurance total rate of each kind of business and the 一般拠出金 rate, from the
// generated file tables/労働保険料率.csv (docs/formats/tables.md). A fiscal year after the last
// published one uses the last rates and is marked provisional; one before the first has none.

#include "core/util/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::labour {

inline constexpr const char kRatesFile[] = "労働保険料率.csv";

enum class RateKind { Rosai, Koyou, General };

// Employment-insurance kind of business, as the rate table keys it.
enum class KoyouKind { General = 0, AgriSake = 1, Construction = 2 };
// "General", "AgriSake", "Construction" (the JSON names) and back.
const char *koyouKindName(KoyouKind k);
std::optional<KoyouKind> parseKoyouKind(std::string_view name);
// 一般の事業, 農林水産・清酒製造の事業, 建設の事業.
const char *koyouKindCaption(KoyouKind k);

// Rates are per mille in 1/1,000 (3 ‰ is 3,000; 0.02 ‰ is 20): a premium is
// wages × rate / 1,000,000, truncated to the yen.
struct LabourRate {
    RateKind kind = RateKind::Rosai;
    int key = 0;          // 事業の種類 number (Rosai), the KoyouKind (Koyou), 0 (General)
    int from = 0, to = 0; // fiscal years (the April they start in), inclusive
    std::int64_t milli = 0;
    std::string name;     // 事業の種類 or the kind's caption
    std::string source;
};

// A rate as used for one fiscal year.
struct RateUse {
    std::int64_t milli = 0;
    int fiscal = 0;       // the year asked for
    int dataFiscal = 0;   // the year whose published rate it is
    bool provisional = false; // fiscal is after the last published year
    std::string name, source;
};

// "3", "13.5", "0.02": the per-mille text of a rate.
std::string permilleText(std::int64_t milli);
// 令和8年度 for 2026.
std::string fiscalText(int fiscal);

class LabourRates {
public:
    // Refuses, with "<name>: line N: <fault>", a missing format line, a malformed line, a rate
    // of 1,000 ‰ or more, years out of order, and two rates of one key for the same year.
    static Result<LabourRates> parse(std::string_view text, const std::string &name);
    static Result<LabourRates> load(const std::filesystem::path &file);
    // The file in a program folder's tables/ (or a folder given as tables).
    static Result<LabourRates> loadFromProgram(const std::filesystem::path &progDir);

    // The rate for a fiscal year. Errors: a key the table does not know ("事業の種類 12 は労災
    // 保険率の表にありません。"), a year before the first published one.
    Result<RateUse> rate(RateKind kind, int key, int fiscal) const;
    // The 事業の種類 known for a fiscal year (the last published ones after the table ends), by
    // number.
    std::vector<LabourRate> businesses(int fiscal) const;
    const std::vector<LabourRate> &rates() const { return m_rates; }

private:
    std::vector<LabourRate> m_rates;
};

} // namespace orv::labour
