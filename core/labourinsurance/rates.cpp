/*
 * Reads the labour-insurance rate table, a comma-separated text with a fixed format line followed
 * by rate rows, into LabourRates and answers lookups by kind, key and fiscal year. Each row gives
 * a kind (労災 keyed by a two-digit business, 雇用 by KoyouKind, the 一般拠出金 with no key), an inclusive
 * range of fiscal years and a per mille held in thousandths. For years after a kind's last row,
 * rate falls back to that row, marked provisional. The text helpers render rates and fiscal years
 * for messages and notes.
 */
#include "core/labourinsurance/rates.h"

#include "core/tables/tablefile.h"

#include <algorithm>
#include <map>

namespace orv::labour {
namespace {

constexpr std::string_view kFormatLine = "format,orvane2-labour-rates,1";

// No quoting: every comma splits, empty cells are kept and a trailing comma adds an empty last
// cell, so "a,,b," gives four cells. The views point into the caller's line.
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> cells;
    for (;;) {
        const std::size_t comma = line.find(',');
        cells.push_back(line.substr(0, comma));
        if (comma == std::string_view::npos)
            return cells;
        line.remove_prefix(comma + 1);
    }
}

// Exactly four ASCII digits; the rosai key check reuses it by padding with "00".
std::optional<int> parseYear(std::string_view s)
{
    if (s.size() != 4 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(s));
}

// Per mille with at most three places, in 1/1,000; below 1,000 ‰.
std::optional<std::int64_t> parseMilli(std::string_view s)
{
    // For "3.5": whole 3, frac 5 with one place, padded to 500, giving 3500; "0.25" gives 250. A
    // lone leading or trailing dot, as in ".5" or "5.", is accepted; a second dot or any other
    // character refuses the text.
    std::int64_t whole = 0, frac = 0;
    int places = 0;
    bool dot = false, any = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (dot) {
                if (++places > 3)
                    return std::nullopt;
                frac = frac * 10 + (c - '0');
            } else if ((whole = whole * 10 + (c - '0')) >= 1000) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    while (places++ < 3)
        frac *= 10;
    return whole * 1000 + frac;
}

// Used only in rate's error messages.
const char *kindName(RateKind k)
{
    switch (k) {
    case RateKind::Rosai: return "労災保険率";
    case RateKind::Koyou: return "雇用保険率";
    case RateKind::General: return "一般拠出金率";
    }
    return "";
}

} // namespace

// The names parseKoyouKind matches against, so the two functions round-trip.
const char *koyouKindName(KoyouKind k)
{
    switch (k) {
    case KoyouKind::General: return "General";
    case KoyouKind::AgriSake: return "AgriSake";
    case KoyouKind::Construction: return "Construction";
    }
    return "";
}

std::optional<KoyouKind> parseKoyouKind(std::string_view name)
{
    for (KoyouKind k : {KoyouKind::General, KoyouKind::AgriSake, KoyouKind::Construction})
        if (name == koyouKindName(k))
            return k;
    return std::nullopt;
}

const char *koyouKindCaption(KoyouKind k)
{
    switch (k) {
    case KoyouKind::General: return "一般の事業";
    case KoyouKind::AgriSake: return "農林水産・清酒製造の事業";
    case KoyouKind::Construction: return "建設の事業";
    }
    return "";
}

// 3500 gives "3.5", 250 gives "0.25" (fraction padded to three places, then trailing zeros
// dropped) and 3000 gives "3".
std::string permilleText(std::int64_t milli)
{
    std::string s = std::to_string(milli / 1000);
    std::int64_t frac = milli % 1000;
    if (frac) {
        std::string f = std::to_string(frac);
        f.insert(0, 3 - f.size(), '0');
        while (f.back() == '0')
            f.pop_back();
        s += "." + f;
    }
    return s;
}

std::string fiscalText(int fiscal)
{
    // 2019 is 令和元年度 and 2024 令和6年度; earlier years are Heisei, 2018 giving 平成30年度.
    if (fiscal >= 2019)
        return "令和" + (fiscal == 2019 ? std::string("元") : std::to_string(fiscal - 2018)) + "年度";
    return "平成" + std::to_string(fiscal - 1988) + "年度";
}

Result<LabourRates> LabourRates::parse(std::string_view text, const std::string &name)
{
    LabourRates r;
    bool format = false;
    // Counts every line, blank and comment lines included, so errors name the file's own line
    // numbers.
    int lineNo = 0;
    auto fault = [&](const std::string &why) {
        return tableError(name, "line " + std::to_string(lineNo) + ": " + why);
    };
    while (!text.empty()) {
        ++lineNo;
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // A CR before the LF is dropped so CR LF files parse alike.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        // The first line that is neither blank nor a # comment must be the format line exactly.
        if (!format) {
            if (line != kFormatLine)
                return fault("the first line must be \"" + std::string(kFormatLine) + "\"");
            format = true;
            continue;
        }
        const auto c = split(line);
        if (c.size() != 8 || c[0] != "rate")
            return fault("not rate,<item>,<key>,<from>,<to>,<per mille>,<name>,<source>");
        LabourRate rate;
        if (c[1] == "rosai") {
            rate.kind = RateKind::Rosai;
            // Padding to four characters lets parseYear check the digits: "07" gives key 7, while
            // "7" or "007" fails the size test.
            auto n = parseYear("00" + std::string(c[2]));
            if (c[2].size() != 2 || !n)
                return fault("a 事業の種類 is two digits");
            rate.key = *n;
        } else if (c[1] == "koyou") {
            rate.kind = RateKind::Koyou;
            const std::map<std::string_view, KoyouKind> keys = {
                {"general", KoyouKind::General},
                {"agri_sake", KoyouKind::AgriSake},
                {"construction", KoyouKind::Construction}};
            auto k = keys.find(c[2]);
            if (k == keys.end())
                return fault("koyou key must be general, agri_sake or construction");
            rate.key = static_cast<int>(k->second);
        } else if (c[1] == "general") {
            rate.kind = RateKind::General;
            if (!c[2].empty())
                return fault("general has no key");
        } else {
            return fault("unknown item '" + std::string(c[1]) + "'");
        }
        auto from = parseYear(c[3]), to = parseYear(c[4]);
        if (!from || !to || *to < *from)
            return fault("fiscal years from and to are four digits, from not after to");
        auto milli = parseMilli(c[5]);
        // Zero is refused as well, so every stored rate lies in 0.001..999.999 ‰.
        if (!milli || *milli == 0)
            return fault("a rate is per mille above 0 and below 1000, at most three places");
        rate.from = *from;
        rate.to = *to;
        rate.milli = *milli;
        rate.name = std::string(c[6]);
        rate.source = std::string(c[7]);
        // Rows of one kind and key must come in ascending order without overlap: after 2021–2023,
        // a row from 2024 is taken but one from 2023 is refused. Gaps between rows pass.
        for (const LabourRate &o : r.m_rates)
            if (o.kind == rate.kind && o.key == rate.key &&
                (rate.from <= o.to || rate.from < o.from))
                return fault("years overlap or go back for one rate");
        r.m_rates.push_back(std::move(rate));
    }
    if (!format)
        return tableError(name, "the format line is missing");
    return r;
}

Result<LabourRates> LabourRates::load(const std::filesystem::path &file)
{
    auto bytes = readTableFile(file, 1 << 20);
    if (!bytes)
        return bytes.status();
    return parse(*bytes, tableFileName(file));
}

Result<LabourRates> LabourRates::loadFromProgram(const std::filesystem::path &progDir)
{
    return load(progDir / "tables" / utf8Path(kRatesFile));
}

Result<RateUse> LabourRates::rate(RateKind kind, int key, int fiscal) const
{
    const LabourRate *last = nullptr, *first = nullptr;
    for (const LabourRate &r : m_rates) {
        if (r.kind != kind || r.key != key)
            continue;
        // A row covering the year wins at once, with dataFiscal equal to the year and not
        // provisional.
        if (r.from <= fiscal && fiscal <= r.to)
            return RateUse{r.milli, fiscal, fiscal, false, r.name, r.source};
        if (!last || r.to > last->to)
            last = &r;
        if (!first || r.from < first->from)
            first = &r;
    }
    if (!last) {
        if (kind == RateKind::Rosai)
            return Status::error("事業の種類 " + std::to_string(key) + " は労災保険率の表にありません。");
        return Status::error(std::string(kindName(kind)) + "の表がありません。");
    }
    // Past the table's end the latest row's rate is used, provisional, with dataFiscal its last
    // year: a table to 2024 asked for 2025 gives 2024's rate. A year before the first row or in a
    // gap is an error.
    if (fiscal > last->to)
        return RateUse{last->milli, fiscal, last->to, true, last->name, last->source};
    return Status::error(fiscalText(fiscal) + "の" + kindName(kind) + "はありません（表は" +
                         fiscalText(first->from) + "からです）。");
}

std::vector<LabourRate> LabourRates::businesses(int fiscal) const
{
    // Keyed by business, so the result comes out ordered by key; for each, the row starting at or
    // before the year that ends latest is kept, even if it ends before the year.
    std::map<int, LabourRate> best;
    for (const LabourRate &r : m_rates) {
        if (r.kind != RateKind::Rosai || r.from > fiscal)
            continue;
        auto it = best.find(r.key);
        if (it == best.end() || r.to > it->second.to)
            best[r.key] = r;
    }
    std::vector<LabourRate> out;
    for (auto &[k, r] : best)
        out.push_back(r);
    return out;
}

} // namespace orv::labour
