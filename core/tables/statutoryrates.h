#pragma once

#include "core/util/dates.h"
#include "core/util/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv
{

// The statutory rates file, in the tables folder beside the year folders (UTF-8 text,
// docs/formats/tables.md).
inline constexpr const char kStatutoryRatesFile[] = "法定料率.csv";

// Open ends of a dated value: a value from kOpenStart applies to every earlier month, one to
// kOpenEnd to every later month.
inline constexpr YearMonth kOpenStart{0, 0};
inline constexpr YearMonth kOpenEnd{9999, 12};

enum class KoyouClass { General = 0, AgriSake = 1, Construction = 2 };

enum class RateItem {
    Kenpo,  // 協会けんぽ health insurance, by prefecture, premium month
    Kaigo,  // care insurance, premium month
    Sien,   // 子ども・子育て支援金, premium month
    Nenkin, // welfare pension, premium month
    Koyou,  // employment insurance, by KoyouClass, work month
};

// One published rate and the months (inclusive) it applies to.
struct DatedRate {
    RateItem item = RateItem::Kenpo;
    int key = 0; // prefecture code for Kenpo, the KoyouClass for Koyou, else 0
    YearMonth from = kOpenStart;
    YearMonth to = kOpenEnd;
    // As published, in 1/10,000: the total rate in percent (Kenpo..Nenkin), the employee's part
    // in per mille (Koyou). 9.85 % is 98,500.
    std::int64_t published = 0;
    // The employee's share in 1/100,000 percent: half the total, or the per-mille part as a
    // percent. 4.925 % is 492,500.
    std::int64_t employee = 0;
    std::string source; // the publication, "令和8年度"
    // The employee's share in percent, equal to the decimal literal (one division of integers).
    double percent() const { return static_cast<double>(employee) / 100000.0; }
};

// The highest welfare-pension standard monthly amount from one premium month to another.
struct PensionCap {
    YearMonth from = kOpenStart;
    YearMonth to = kOpenEnd;
    std::int32_t yen = 0;
    std::string source;
};

// The caps of the standard bonus amount (標準賞与額): health insurance's per fiscal year
// (April to March, cumulative), welfare pension's per month (a month's bonuses added).
enum class BonusCapKind { Health = 0, Pension = 1 };
struct BonusCap {
    BonusCapKind kind = BonusCapKind::Health;
    YearMonth from = kOpenStart;
    YearMonth to = kOpenEnd;
    std::int64_t yen = 0;
    std::string source;
};

// The dated statutory rates: which rate applies in which month, and where nothing has been
// published yet. Immutable after loading.
class StatutoryRates
{
public:
    // Refuses, with "<name>: line N: <fault>", a missing or unknown format line, a malformed
    // field, months out of order or overlapping for one rate, a kenpo rate of an unlisted
    // prefecture, prefectures not numbered 1, 2, ..., and caps that leave a month uncovered.
    static Result<StatutoryRates> parse(std::string_view text, const std::string &name);
    static Result<StatutoryRates> load(const std::filesystem::path &file);

    // Employee shares in percent for a month; nullopt = not published for that month.
    std::optional<double> kenpo(int prefCode, const YearMonth &premiumMonth) const;
    std::optional<double> kaigo(const YearMonth &premiumMonth) const;
    // 0.0, published, before 2026-04: the levy had not started.
    std::optional<double> sien(const YearMonth &premiumMonth) const;
    std::optional<double> nenkin(const YearMonth &premiumMonth) const;
    std::optional<double> koyou(KoyouClass c, const YearMonth &workMonth) const;

    // Highest welfare-pension standard monthly amount for the premium month, yen.
    std::int32_t pensionCap(const YearMonth &premiumMonth) const;
    const std::vector<PensionCap> &pensionCaps() const { return m_caps; }
    // The cap of the standard bonus amount for a bonus paid in `payMonth`; nullopt when the
    // file has none for that month.
    std::optional<std::int64_t> bonusCap(BonusCapKind kind, const YearMonth &payMonth) const;
    const std::vector<BonusCap> &bonusCaps() const { return m_bonusCaps; }

    // The prefectures: code 1..47 and name (UTF-8), in code order.
    const std::vector<std::pair<int, std::string>> &prefectures() const { return m_prefs; }

    // The entry in force for a month (key as in DatedRate), nullptr when none is published.
    const DatedRate *find(RateItem item, int key, const YearMonth &month) const;
    // The publication a month's value comes from ("令和8年度"); empty when none.
    std::string source(RateItem item, int key, const YearMonth &month) const;
    // The last month with a published value; nullopt when the latest value has no end (or
    // there is none).
    std::optional<YearMonth> lastPublished(RateItem item, int key) const;
    const std::vector<DatedRate> &rates() const { return m_rates; }

    const std::filesystem::path &path() const { return m_path; }

private:
    std::optional<double> share(RateItem item, int key, const YearMonth &month) const;

    std::vector<std::pair<int, std::string>> m_prefs;
    std::vector<DatedRate> m_rates;
    std::vector<PensionCap> m_caps;
    std::vector<BonusCap> m_bonusCaps;
    std::filesystem::path m_path;
};

} // namespace orv
