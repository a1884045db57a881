/*
 * Checks a raw record's bytes against the allowed values of its fields. Each record kind has a
 * table that gives every field name a range: a numeric interval, one of three values, a yyyymmdd
 * date, or text. checkRecord walks the FieldDesc entries from fieldsOf. For each one, checkField
 * looks up the range by the entry's name, loads the value at the entry's offset according to its
 * type, and tests it. The first value outside its range comes back as a RangeIssue naming the
 * field, the value's text and the allowed values in words. Text is checked only for its length and
 * for control bytes.
 */
#include "core/records/ranges.h"

#include "core/util/dates.h"
#include "core/util/sjis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv {
namespace {

using K = FieldRange::Kind;

constexpr double kAmount = 9999999;  // an amount typed on a screen, yen either way
constexpr double kPremium = 999999;  // a monthly premium in the employee editor
// Computed items use the whole Int32 span, so any stored Int32 passes; these ranges never flag a
// computed value.
constexpr double kInt32Min = -2147483648.0;
constexpr double kInt32Max = 2147483647.0;
constexpr double kDays = 31;         // days in a month
constexpr double kHours = 744;       // 31 x 24 hours
constexpr double kEntryMax = 999.99; // an attendance field: three digits and two decimals

// These helpers build table entries. flag is the range 0..1, so a Bool or array byte of 2 is
// reported.
constexpr FieldRange num(const char *name, double lo, double hi) { return {name, K::Number, lo, hi}; }
constexpr FieldRange text(const char *name) { return {name, K::Text}; }
constexpr FieldRange flag(const char *name) { return num(name, 0, 1); }
constexpr FieldRange amount(const char *name) { return num(name, -kAmount, kAmount); }
// An item the calculation writes: any value its Int32 field holds.
constexpr FieldRange computed(const char *name) { return num(name, kInt32Min, kInt32Max); }

// Each table's names must match the FieldDesc names of the same kind. Order doesn't matter,
// because lookup is by name.
const FieldRange kHead[] = {
    flag("Sakusei"),
    num("SikyuM", 0, 12), // a bonus's pay month, 0 not set
    num("SikyuD", 0, 31),
    num("PrnSikyuM", 0, 12),
    num("PrnSikyuD", 0, 31),
    flag("Sime"),
};

// SyoyoTuki is a OneOf entry, and allowedText prints its values as "0, 6 or 12".
const FieldRange kKihon[] = {
    text("Syamei"),
    num("SikyuKbn", -1, 1),
    num("Juumin6", 0, 1),
    flag("Jigyo"),
    flag("UseHyo"),
    num("Sikyubi", 0, 31), // 0 in a block never filled, read as the 1st
    num("Nissu", 0, kDays),
    num("Jikan", 0, kHours),
    num("JikanD", 0, 24),
    num("KoyRitu", 0, 100),
    num("KenRitu", 0, 100),
    num("KaiRitu", 0, 100),
    num("NenRitu", 0, 100),
    num("KknRitu", 0, 100),
    num("SienRitu", 0, 100),
    num("KenpoPref", 0, 47),
    {"SyoyoTuki", K::OneOf, 0, 0, {0, 6, 12}},
    num("HouNo", 0, 9999999999999), // 13 digits
};

const FieldRange kSyain[] = {
    text("Simei"),
    text("Busyo"),
    text("UniqueKey"),
    num("Kubun", -1, 5),
    num("Keitai", 1, 3),
    num("Zeigaku", 0, 1),
    num("Fuyou", 0, 99),
    num("Sinzoku", 0, 99),
    amount("Chingin1"),
    amount("Chingin2"),
    amount("Chingin3"),
    amount("Chingin4"),
    amount("Chingin5"),
    amount("Koutuhi0"),
    amount("Koutuhi1"),
    // 0 is the editor's blank entry: commuting is never paid.
    num("SikUnit", 0, 11),
    amount("Juumin6"),
    amount("Juumin"),
    amount("Yakuin"),
    amount("Family"),
    amount("Teate1"),
    amount("Teate2"),
    amount("Teate3"),
    amount("Koujo1"),
    amount("Koujo2"),
    amount("Koujo3"),
    amount("Yukyu"),
    amount("Kekkin"),
    amount("Chisou"),
    flag("Koyou"),
    flag("Kenkou"),
    num("KenhoRyo", -kPremium, kPremium),
    flag("Kaigo"),
    num("KaigoRyo", -kPremium, kPremium),
    flag("NenHoken"),
    num("KoseiRyo", -kPremium, kPremium),
    flag("NenKikin"),
    num("Kakekin", -kPremium, kPremium),
    num("SienRyo", -kPremium, kPremium),
    {"Tanjobi", K::Date},
    flag("Genkin"),
    text("MailAdrs"),
    text("TaiYMD"),
    text("KubunMei"),
    num("KenhoTokyu", 0, 80), // the grade table holds at most 80 grades
    num("SeqNo", 0, 65535),
    num("MyNo", 0, 999999999999), // 12 digits
    flag("NoSyoto"),
    text("Chouson"),
};

const FieldRange kKintai[] = {
    num("SyoteiNissu", 0, kDays),
    num("SyukkinNissu", 0, kDays),
    num("YukyuNissu", 0, kDays),
    num("KekkinNissu", 0, kDays),
    num("KyusyutuNissu", 0, kDays),
    num("TokkyuNissu", 0, kDays),
    num("SyoteiJikan", 0, kHours),
    num("JitudoJikan", 0, kHours),
    num("ZangyoJikan", 0, kHours),
    num("SinyaJikan", 0, kHours),
    num("KyuZangyoJikan", 0, kHours),
    num("KyuSinyaJikan", 0, kHours),
    num("ChisouKaisu", 0, kEntryMax),
    num("ChisouJikan", 0, kHours),
    // The balance goes below zero when more leave is taken than remained.
    num("YukyuZan", -kEntryMax, kEntryMax),
    num("KintaiItem", -kEntryMax, kEntryMax),
};

// Hendo and Sonota get the typed-amount bound of ±9999999. The other pay items are computed and
// accept any Int32.
const FieldRange kSikyu[] = {
    computed("Kihonkyu"),
    computed("Yakuin"),
    computed("Family"),
    computed("Teate1"),
    computed("Teate2"),
    computed("Teate3"),
    computed("Zangyo"),
    computed("Sinya"),
    computed("KyuZangyo"),
    computed("KyuSinya"),
    computed("Koutuhi0"),
    computed("Koutuhi1"),
    amount("Hendo1"),
    amount("Hendo2"),
    amount("Hendo3"),
    computed("Kekkin"),
    computed("Chisou"),
    computed("KazeiTotal"),
    computed("SikyuTotal"),
    amount("Sonota1"),
    amount("Sonota2"),
    amount("Sonota3"),
    flag("Manual"),
};

const FieldRange kKoujo[] = {
    computed("KenhoRyo"),
    computed("KoseiRyo"),
    computed("Kakekin"),
    computed("KoyouRyo"),
    computed("KaigoRyo"),
    computed("SyahoTotal"),
    computed("SyahoGo"),
    computed("Syotoku"),
    computed("Juumin"),
    computed("Koujo1"),
    computed("Koujo2"),
    computed("Koujo3"),
    amount("HendoKoujo1"),
    amount("HendoKoujo2"),
    amount("HendoKoujo3"),
    computed("KoujoTotal"),
    computed("SyahoSantei"),
    amount("Sonota1"),
    amount("Sonota2"),
    amount("Sonota3"),
    num("SyoyoRitu", 0, 100000), // a rate of at most 100 % times 100,000
    computed("SienRyo"),
    amount("NentyoKafusoku"),
    flag("Manual"),
};

// A kind outside the switch yields an empty span, so fieldRange finds nothing for it.
std::span<const FieldRange> rangesOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Head:
        return kHead;
    case RecordKind::Kihon:
        return kKihon;
    case RecordKind::Syain:
        return kSyain;
    case RecordKind::Kintai:
        return kKintai;
    case RecordKind::Sikyu:
        return kSikyu;
    case RecordKind::Koujo:
        return kKoujo;
    }
    return {};
}

// Copies the bytes out instead of casting the pointer, so fields at unaligned offsets, such as
// TSyainRec.MyNo at 324, load correctly.
template <typename T>
T load(const unsigned char *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// For example, 9999999 gives "9999999" and 999.99 gives "999.99" through to_chars' shortest
// round-trip form. The 1e15 bound keeps the int64 cast in range.
std::string numberText(double v)
{
    // Whole numbers as written on a screen ("100000", not "1e+05"); others in their shortest form.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return std::to_string(static_cast<std::int64_t>(v));
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// For an amount this gives "-9999999..9999999". It assumes a OneOf entry has three values in only.
std::string allowedText(const FieldRange &r)
{
    switch (r.kind) {
    case K::Number:
        return numberText(r.lo) + ".." + numberText(r.hi);
    case K::OneOf:
        return std::to_string(r.only[0]) + ", " + std::to_string(r.only[1]) + " or " +
               std::to_string(r.only[2]);
    case K::Date:
        return "0 or a date as yyyymmdd";
    case K::Text:
        return "text without control characters";
    }
    return {};
}

// Counts bytes 0x00..0x1F and 0x7F as control bytes. Bytes from 0x80 upward, which start Shift JIS
// double-byte characters, are not.
bool isControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

} // namespace

// Each run between control bytes goes through sjisToUtf8 as a whole, and each control byte becomes
// \xNN. For example, a tab becomes \x09.
std::string visibleText(std::string_view sjis)
{
    std::string out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) { out += sjisToUtf8(sjis.substr(start, end - start)); };
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto b = static_cast<unsigned char>(sjis[i]);
        if (isControl(sjis[i])) {
            flush(i);
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02X", b);
            out += esc;
            start = i + 1;
        }
    }
    flush(sjis.size());
    return out;
}

namespace {

// 0 means no date. Otherwise the digits split into year v/10000, month v/100%100 and day v%100.
// Years before 1868 fail, as do invalid calendar dates such as month 13.
bool validDate(std::int64_t v)
{
    if (v == 0)
        return true;
    if (v < 0 || v > 99991231)
        return false;
    const Date d{static_cast<int>(v / 10000), static_cast<int>(v / 100 % 100),
                 static_cast<int>(v % 100)};
    return d.year >= 1868 && isValidDate(d);
}

// One numeric value against its range; the value's text when it is outside.
std::optional<std::string> numberOutside(const FieldRange &r, double v, const std::string &asText)
{
    switch (r.kind) {
    case K::Number:
        // NaN fails both comparisons.
        if (v >= r.lo && v <= r.hi)
            return std::nullopt;
        return asText;
    case K::OneOf:
        for (std::int32_t x : r.only)
            if (v == x)
                return std::nullopt;
        return asText;
    // A date must be a whole number before its digits are split. Inside OneOf the comparison is
    // exact, so 6.5 fails.
    case K::Date:
        if (v == std::floor(v) && validDate(static_cast<std::int64_t>(v)))
            return std::nullopt;
        return asText;
    case K::Text:
        break;
    }
    return std::nullopt;
}

} // namespace

std::span<const FieldDesc> fieldsOf(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Head:
        return headFields();
    case RecordKind::Kihon:
        return kihonFields();
    case RecordKind::Syain:
        return syainFields();
    case RecordKind::Kintai:
        return kintaiFields();
    case RecordKind::Sikyu:
        return sikyuFields();
    case RecordKind::Koujo:
        return koujoFields();
    }
    return {};
}

// A linear search that returns null when the kind has no range of that name.
const FieldRange *fieldRange(RecordKind kind, std::string_view name)
{
    for (const FieldRange &r : rangesOf(kind))
        if (name == r.name)
            return &r;
    return nullptr;
}

bool hasControlCharacter(std::string_view sjis)
{
    for (char c : sjis)
        if (isControl(c))
            return true;
    return false;
}

// A descriptor whose name has no range gives the issue "no such field" with an empty value.
std::optional<RangeIssue> checkField(RecordKind kind, const FieldDesc &f, const void *rec)
{
    const FieldRange *r = fieldRange(kind, f.name);
    if (!r)
        return RangeIssue{f.name, "", "no such field"};
    const auto *p = static_cast<const unsigned char *>(rec) + f.offset;
    auto issue = [&](std::string field, std::string value) {
        return RangeIssue{std::move(field), std::move(value), allowedText(*r)};
    };
    auto element = [&](std::size_t i) { return std::string(f.name) + "[" + std::to_string(i) + "]"; };
    std::optional<std::string> bad;
    switch (f.type) {
    // p[0] is the length byte and the characters follow it. The view is clamped to count so that
    // it stays inside the field, and a length above count is reported before any control byte.
    case FieldType::Str: {
        const std::string_view value(reinterpret_cast<const char *>(p + 1),
                                     p[0] <= f.count ? p[0] : f.count);
        if (p[0] > f.count)
            return RangeIssue{f.name, "length " + std::to_string(p[0]),
                              "at most " + std::to_string(f.count) + " bytes"};
        if (hasControlCharacter(value))
            return issue(f.name, visibleText(value));
        return std::nullopt;
    }
    case FieldType::Int32: {
        const auto v = load<std::int32_t>(p);
        bad = numberOutside(*r, v, std::to_string(v));
        break;
    }
    case FieldType::Word: {
        const auto v = load<std::uint16_t>(p);
        bad = numberOutside(*r, v, std::to_string(v));
        break;
    }
    // The comparison uses the value as a double, while the report's text comes from the integer
    // itself.
    case FieldType::Int64: {
        const auto v = load<std::int64_t>(p);
        bad = numberOutside(*r, static_cast<double>(v), std::to_string(v));
        break;
    }
    case FieldType::Double: {
        const auto v = load<double>(p);
        bad = numberOutside(*r, v, numberText(v));
        break;
    }
    // A Bool is its raw byte, so any byte other than 0 or 1 is reported.
    case FieldType::Bool:
        bad = numberOutside(*r, p[0], std::to_string(p[0]));
        break;
    case FieldType::Int32Array:
        // Stops at the first bad element and names it with a 0-based index; for example, the third
        // SikyuM is SikyuM[2].
        for (std::size_t i = 0; i < f.count; ++i) {
            const auto v = load<std::int32_t>(p + 4 * i);
            if (auto b = numberOutside(*r, v, std::to_string(v)))
                return issue(element(i), *b);
        }
        break;
    case FieldType::ByteArray:
    case FieldType::BoolArray:
        for (std::size_t i = 0; i < f.count; ++i)
            if (auto b = numberOutside(*r, p[i], std::to_string(p[i])))
                return issue(element(i), *b);
        break;
    }
    if (bad)
        return issue(f.name, *bad);
    return std::nullopt;
}

// Returns only the first issue, in descriptor order. Later faults in the same record show up only
// after that one is corrected and the record is checked again.
std::optional<RangeIssue> checkRecord(RecordKind kind, const void *rec)
{
    for (const FieldDesc &f : fieldsOf(kind))
        if (auto issue = checkField(kind, f, rec))
            return issue;
    return std::nullopt;
}

} // namespace orv
