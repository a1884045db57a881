#include "core/tables/statutoryrates.h"

#include "core/tables/tablefile.h"

#include <algorithm>
#include <map>

namespace orv
{
namespace
{

constexpr std::string_view kFormatLine = "format,orvane2-statutory-rates,1";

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

// "2026-03"; an empty field is the given open end.
std::optional<YearMonth> parseMonth(std::string_view s, const YearMonth &open)
{
    if (s.empty())
        return open;
    if (s.size() != 7 || s[4] != '-')
        return std::nullopt;
    int v[2] = {0, 0};
    for (std::size_t i = 0; i < 7; ++i) {
        if (i == 4)
            continue;
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        int &part = v[i < 4 ? 0 : 1];
        part = part * 10 + (s[i] - '0');
    }
    if (v[0] < 1900 || v[1] < 1 || v[1] > 12)
        return std::nullopt;
    return YearMonth{v[0], v[1]};
}

// A decimal with up to four places, in 1/10,000 ("9.85" is 98,500); nullopt when unreadable or
// 1,000,000 or more.
std::optional<std::int64_t> parseDecimal(std::string_view s)
{
    std::int64_t whole = 0, frac = 0;
    int places = 0;
    bool dot = false, any = false;
    for (char c : s) {
        if (c == '.' && !dot) {
            dot = true;
        } else if (c >= '0' && c <= '9') {
            any = true;
            if (dot) {
                if (++places > 4)
                    return std::nullopt;
                frac = frac * 10 + (c - '0');
            } else if ((whole = whole * 10 + (c - '0')) >= 1000000) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    for (; places < 4; ++places)
        frac *= 10;
    return whole * 10000 + frac;
}

std::optional<RateItem> parseItem(std::string_view s)
{
    static const std::map<std::string_view, RateItem> items = {
        {"kenpo", RateItem::Kenpo},   {"kaigo", RateItem::Kaigo}, {"sien", RateItem::Sien},
        {"nenkin", RateItem::Nenkin}, {"koyou", RateItem::Koyou},
    };
    auto it = items.find(s);
    return it == items.end() ? std::nullopt : std::optional<RateItem>(it->second);
}

std::optional<int> parseKoyouClass(std::string_view s)
{
    if (s == "general")
        return static_cast<int>(KoyouClass::General);
    if (s == "agri_sake")
        return static_cast<int>(KoyouClass::AgriSake);
    if (s == "construction")
        return static_cast<int>(KoyouClass::Construction);
    return std::nullopt;
}

// Digits only, at most maxDigits of them.
std::optional<int> parseUnsigned(std::string_view s, std::size_t maxDigits)
{
    if (s.empty() || s.size() > maxDigits)
        return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

} // namespace

Result<StatutoryRates> StatutoryRates::parse(std::string_view text, const std::string &name)
{
    StatutoryRates r;
    bool sawFormat = false;
    int lineNo = 0;
    std::map<std::pair<RateItem, int>, YearMonth> lastTo; // per rate: the end of its last entry
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto fail = [&](const std::string &fault) {
            return tableError(name, "line " + std::to_string(lineNo) + ": " + fault);
        };
        if (!sawFormat) {
            if (line != kFormatLine)
                return fail("not a statutory rates file (expected \"" + std::string(kFormatLine) +
                            "\")");
            sawFormat = true;
            continue;
        }
        const std::vector<std::string_view> f = split(line);
        auto fieldsNeeded = [&](std::size_t n) { return f.size() == n; };
        if (f[0] == "pref") {
            if (!fieldsNeeded(3))
                return fail("a pref line has 3 fields");
            auto code = parseUnsigned(f[1], 2);
            if (!code || *code != static_cast<int>(r.m_prefs.size()) + 1 || f[2].empty())
                return fail("prefectures are not numbered 1, 2, ... or one has no name");
            r.m_prefs.emplace_back(*code, std::string(f[2]));
        } else if (f[0] == "rate") {
            if (!fieldsNeeded(7))
                return fail("a rate line has 7 fields");
            DatedRate d;
            auto item = parseItem(f[1]);
            if (!item)
                return fail("unknown rate " + std::string(f[1]));
            d.item = *item;
            std::optional<int> key = 0;
            if (d.item == RateItem::Kenpo)
                key = parseUnsigned(f[2], 2);
            else if (d.item == RateItem::Koyou)
                key = parseKoyouClass(f[2]);
            else if (!f[2].empty())
                key.reset();
            if (!key)
                return fail("bad key \"" + std::string(f[2]) + "\" for " + std::string(f[1]));
            d.key = *key;
            auto from = parseMonth(f[3], kOpenStart), to = parseMonth(f[4], kOpenEnd);
            if (!from || !to || *to < *from)
                return fail("bad months " + std::string(f[3]) + ".." + std::string(f[4]));
            d.from = *from;
            d.to = *to;
            auto value = parseDecimal(f[5]);
            if (!value || *value >= 100 * 10000)
                return fail("bad rate \"" + std::string(f[5]) + "\"");
            d.published = *value;
            // Halving 1/10,000 percent gives 1/20,000: in 1/100,000 that is five times the value.
            d.employee = d.item == RateItem::Koyou ? *value : *value * 5;
            d.source = std::string(f[6]);
            auto [prev, fresh] = lastTo.try_emplace({d.item, d.key}, d.to);
            if (!fresh) {
                if (prev->second == kOpenEnd || !(prev->second < d.from))
                    return fail(std::string(f[1]) + (f[2].empty() ? "" : " ") + std::string(f[2]) +
                                ": months overlap or are out of order");
                prev->second = d.to;
            }
            r.m_rates.push_back(std::move(d));
        } else if (f[0] == "cap") {
            if (!fieldsNeeded(5))
                return fail("a cap line has 5 fields");
            PensionCap c;
            auto from = parseMonth(f[1], kOpenStart), to = parseMonth(f[2], kOpenEnd);
            auto yen = parseUnsigned(f[3], 9);
            if (!from || !to || *to < *from)
                return fail("bad months " + std::string(f[1]) + ".." + std::string(f[2]));
            if (!yen || *yen == 0)
                return fail("bad cap \"" + std::string(f[3]) + "\"");
            c.from = *from;
            c.to = *to;
            c.yen = *yen;
            c.source = std::string(f[4]);
            if (r.m_caps.empty() ? c.from != kOpenStart
                                 : (r.m_caps.back().to == kOpenEnd ||
                                    c.from != addMonths(r.m_caps.back().to, 1)))
                return fail("the caps leave a gap or overlap");
            if (!r.m_caps.empty() && c.yen <= r.m_caps.back().yen)
                return fail("a cap not above the one before");
            r.m_caps.push_back(std::move(c));
        } else if (f[0] == "bonuscap") {
            if (!fieldsNeeded(6))
                return fail("a bonuscap line has 6 fields");
            BonusCap c;
            if (f[1] == "health")
                c.kind = BonusCapKind::Health;
            else if (f[1] == "pension")
                c.kind = BonusCapKind::Pension;
            else
                return fail("bad bonus cap \"" + std::string(f[1]) + "\"");
            auto from = parseMonth(f[2], kOpenStart), to = parseMonth(f[3], kOpenEnd);
            auto yen = parseUnsigned(f[4], 9);
            if (!from || !to || *to < *from)
                return fail("bad months " + std::string(f[2]) + ".." + std::string(f[3]));
            if (!yen || *yen == 0)
                return fail("bad bonus cap \"" + std::string(f[4]) + "\"");
            c.from = *from;
            c.to = *to;
            c.yen = *yen;
            c.source = std::string(f[5]);
            for (const BonusCap &o : r.m_bonusCaps)
                if (o.kind == c.kind && !(o.to < c.from || c.to < o.from))
                    return fail(std::string(f[1]) + ": bonus caps overlap");
            r.m_bonusCaps.push_back(std::move(c));
        } else {
            return fail("unknown line \"" + std::string(f[0]) + "\"");
        }
    }
    if (!sawFormat)
        return tableError(name, "empty file");
    if (r.m_caps.empty() || r.m_caps.back().to != kOpenEnd)
        return tableError(name, "the pension caps do not reach an open end");
    for (const DatedRate &d : r.m_rates)
        if (d.item == RateItem::Kenpo && (d.key < 1 || d.key > static_cast<int>(r.m_prefs.size())))
            return tableError(name, "kenpo rate for prefecture " + std::to_string(d.key) +
                                        ", which is not listed");
    return r;
}

Result<StatutoryRates> StatutoryRates::load(const std::filesystem::path &file)
{
    auto bytes = readTableFile(file, 1 << 20);
    if (!bytes)
        return bytes.status();
    auto r = parse(*bytes, tableFileName(file));
    if (r)
        r->m_path = file;
    return r;
}

const DatedRate *StatutoryRates::find(RateItem item, int key, const YearMonth &month) const
{
    for (const DatedRate &d : m_rates)
        if (d.item == item && d.key == key && d.from <= month && month <= d.to)
            return &d;
    return nullptr;
}

std::optional<double> StatutoryRates::share(RateItem item, int key, const YearMonth &month) const
{
    const DatedRate *d = find(item, key, month);
    return d ? std::optional<double>(d->percent()) : std::nullopt;
}

std::optional<double> StatutoryRates::kenpo(int prefCode, const YearMonth &premiumMonth) const
{
    return share(RateItem::Kenpo, prefCode, premiumMonth);
}

std::optional<double> StatutoryRates::kaigo(const YearMonth &premiumMonth) const
{
    return share(RateItem::Kaigo, 0, premiumMonth);
}

std::optional<double> StatutoryRates::sien(const YearMonth &premiumMonth) const
{
    return share(RateItem::Sien, 0, premiumMonth);
}

std::optional<double> StatutoryRates::nenkin(const YearMonth &premiumMonth) const
{
    return share(RateItem::Nenkin, 0, premiumMonth);
}

std::optional<double> StatutoryRates::koyou(KoyouClass c, const YearMonth &workMonth) const
{
    return share(RateItem::Koyou, static_cast<int>(c), workMonth);
}

std::int32_t StatutoryRates::pensionCap(const YearMonth &premiumMonth) const
{
    for (const PensionCap &c : m_caps)
        if (c.from <= premiumMonth && premiumMonth <= c.to)
            return c.yen;
    return 0; // not reached: the caps cover every month
}

std::optional<std::int64_t> StatutoryRates::bonusCap(BonusCapKind kind,
                                                    const YearMonth &payMonth) const
{
    for (const BonusCap &c : m_bonusCaps)
        if (c.kind == kind && c.from <= payMonth && payMonth <= c.to)
            return c.yen;
    return std::nullopt;
}

std::string StatutoryRates::source(RateItem item, int key, const YearMonth &month) const
{
    const DatedRate *d = find(item, key, month);
    return d ? d->source : std::string();
}

std::optional<YearMonth> StatutoryRates::lastPublished(RateItem item, int key) const
{
    std::optional<YearMonth> last;
    for (const DatedRate &d : m_rates)
        if (d.item == item && d.key == key)
            last = d.to;
    if (last == kOpenEnd)
        return std::nullopt;
    return last;
}

} // namespace orv
