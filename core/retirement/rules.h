#pragma once

// The statutory figures of the 退職所得 withholding of one year: 退職所得控除額, the 1/2 rule and
// its exceptions, the 速算表, the 102.1 % surtax, the no-申告書 rate and the 住民税 rates. They
// come from the generated file tables/<year>/退職所得.csv (docs/formats/tables.md), made by
// tablegen from data/tables/<year>/taishoku.csv; none is written in the code. A year without its
// own file has no rules: a payment of that year is refused.

#include "core/util/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::retirement
{

inline constexpr const char kRulesFile[] = "退職所得.csv";

// One band of the 速算表: A up to `upto` yen inclusive (nullopt: no upper end).
struct RateBand {
    std::optional<std::int64_t> upto;
    std::int64_t percent = 0;
    std::int64_t subtract = 0; // 控除額, yen
    std::string source;
};

struct Rules {
    int year = 0;
    std::filesystem::path path;

    // 退職所得控除額: `perYear` × years up to `longYears`, at least `minimum`; beyond,
    // `atLong` + `perYearLong` × (years − longYears).
    int longYears = 0;
    std::int64_t perYear = 0, perYearLong = 0, minimum = 0, atLong = 0;
    std::string deductionSource;
    std::int64_t disability = 0; // added for a 障害 retirement
    std::string disabilitySource;
    std::int64_t halfNum = 0, halfDen = 0; // the 1/2 of 一般退職手当等
    std::string halfSource;
    int officerYears = 0; // 特定役員退職手当等: 役員等勤続年数 ≤ officerYears
    std::string officerSource;
    int shortYears = 0; // 短期退職手当等: 勤続年数 ≤ shortYears
    std::int64_t shortLimit = 0, shortBase = 0; // halved up to shortLimit; above, shortBase + rest
    std::string shortSource;
    std::int64_t taxableUnit = 0; // 課税退職所得金額 truncated to this
    std::string taxableSource;
    std::vector<RateBand> rate; // 速算表
    std::int64_t surtaxNum = 0, surtaxDen = 0;
    std::string surtaxSource;
    std::int64_t noDeclNum = 0, noDeclDen = 0;
    std::string noDeclSource;
    std::int64_t municipalPercent = 0, prefecturalPercent = 0, residentUnit = 0;
    std::string residentSource;
    bool defenseTax = false; // 防衛特別所得税 levied (label of the tax)
    std::string defenseSource;

    // The band of A and its lower end; never null (the last band is open).
    const RateBand &band(std::int64_t taxable, std::int64_t *from = nullptr) const;

    // Parses the generated file; the message names the file, the line and what is wrong.
    static Result<Rules> parse(std::string_view text, const std::string &name);
    // The year's rules from tables/<year>/ of a downloaded table pack (`downloaded` is that
    // tables folder) or of the program folder: refused with "<year>年分の退職所得の表データ
    // （tables/<year>/退職所得.csv）がありません。" when the year has none.
    static Result<Rules> load(const std::filesystem::path &progDir, int year,
                              const std::filesystem::path &downloaded = {});
};

} // namespace orv::retirement
