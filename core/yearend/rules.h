#pragma once

// The statutory figures of one year's year-end adjustment: 別表第五 (給与所得控除後の給与等の金額),
// the deduction amounts, limits and bands, the 速算表 and the 102.1 % surtax. They come from the
// year's generated file tables/<year>/年末調整.csv (docs/formats/tables.md), made by tablegen from
// data/tables/<year>/nencho.csv; none is written in the code. A year without its own file has no
// rules: it is refused, never served by another year's figures.

#include "core/util/status.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::yearend {

inline constexpr const char kRulesFile[] = "年末調整.csv";

// One band of a table: applies to amounts up to `upto` inclusive (nullopt: no upper end).
struct Band {
    std::optional<std::int64_t> upto;
    std::int64_t a = 0, b = 0, c = 0; // the table's figures (see each table)
    std::string method;               // 別表第五 only: zero, minus, fixed, quarter, percent
    std::int64_t d = 0;
    std::string source;
};

// A band found for an amount: the band and its lower end (the previous band's upto + 1).
struct BandHit {
    const Band *band = nullptr;
    std::int64_t from = 0;
};

struct Rules {
    int year = 0;
    std::filesystem::path path;

    std::int64_t payLimit = 0;                  // adjusted when pay ≤ payLimit
    std::vector<Band> kyuyo;                    // 別表第五: method and figures
    // 所得金額調整控除: pay above `threshold`, counted up to `payCap`, `percent` %, at most `max`.
    std::int64_t adjThreshold = 0, adjPayCap = 0, adjPercent = 0, adjMax = 0;
    int underAge = 0;                           // "under 23": age < underAge
    std::vector<Band> lifeNew, lifeSpecial, lifeOld; // a: divisor (0: fixed), b: added / fixed
    std::int64_t lifeCategoryCap = 0, lifeSpecialCap = 0, lifeTotalCap = 0;
    std::int64_t earthquakeCap = 0, earthquakeTotalCap = 0;
    std::vector<Band> longTermOld;
    std::vector<std::int64_t> spouseColumns;    // the employee's 合計所得 upper ends, ascending
    Band spouseDeduction, spouseElderly;        // upto: spouse income limit; a/b/c by column
    std::vector<Band> spouseSpecial;            // by spouse income; a/b/c by column
    std::vector<Band> specificRelative;         // by relative's income; a amount
    int minDependantAge = 0, specificFrom = 0, specificTo = 0, elderlyAge = 0;
    std::int64_t dependantGeneral = 0, dependantSpecific = 0, dependantElderly = 0,
                 dependantParentTogether = 0;
    std::int64_t dependantIncomeLimit = 0;
    std::int64_t disabilityGeneral = 0, disabilitySpecial = 0, disabilitySpecialTogether = 0;
    std::int64_t widowAmount = 0, widowIncomeLimit = 0;
    std::int64_t singleParentAmount = 0, singleParentIncomeLimit = 0;
    std::int64_t studentAmount = 0, studentIncomeLimit = 0;
    std::vector<Band> basic;                    // by the employee's 合計所得; a amount
    std::vector<Band> rate;                     // 速算表: a percent, b subtracted
    std::int64_t surtaxNum = 0, surtaxDen = 0, surtaxUnit = 0; // ⌊x × num / den / unit⌋ × unit
    std::string surtaxSource;
    // For the slips (table filing, optional: 0 when the year's data has none): the number of
    // slips of one kind from which they must be filed electronically, and the age of majority
    // (未成年者 on a slip: under it on 31 December).
    int efileSlips = 0, adultAge = 0;
    // 国外居住親族 (table nonresident_relative, optional: without it no condition applies, as
    // before 2023): a relative living abroad aged nonresidentFrom..nonresidentTo on 31 December
    // is a dependant only when 留学, 障害者, or paid at least nonresidentRemittance in the year.
    int nonresidentFrom = 0, nonresidentTo = 0;
    std::int64_t nonresidentRemittance = 0;
    // 源泉控除対象親族 (table withholding_relative, optional): a 特定親族 is counted on a slip
    // made without an adjustment only when the income is at most this; nullopt: the year's
    // limit is not known, and no 特定親族 is counted on such a slip.
    std::optional<std::int64_t> withholdingRelativeLimit;

    // The band for an amount; band == nullptr when the amount is above the last closed band.
    static BandHit find(const std::vector<Band> &bands, std::int64_t amount);

    // Parses the generated file; the message names the file, the line and what is wrong or
    // missing ("年末調整.csv: table rate is missing").
    static Result<Rules> parse(std::string_view text, const std::string &name);
    // The year's rules from the program folder's tables/<year>/ (or a downloaded one's, when it
    // holds the file): refused with "<year>年分の年末調整の表データ（tables/<year>/年末調整.csv）が
    // ありません。" when the year has none.
    static Result<Rules> load(const std::filesystem::path &progDir, int year,
                              const std::filesystem::path &downloaded = {});
};

} // namespace orv::yearend
