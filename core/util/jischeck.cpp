#include "core/util/jischeck.h"

#include "core/util/kana.h"
#include "core/util/sjis.h"

#include <cstdint>
#include <utility>

namespace orv {
namespace {

struct Replacement {
    char32_t from;
    const char *to;
};

// Characters outside JIS X 0208 levels 1 and 2 with the standard form a filing takes: variant
// kanji (the IBM extension and compatibility forms), the NEC special characters and a few more.
const Replacement kReplacements[] = {
    {0x9AD9, "高"}, {0xFA11, "崎"}, {0x5FB7, "徳"}, {0xFA10, "塚"}, {0xFA12, "晴"},
    {0xFA19, "神"}, {0xFA1A, "祥"}, {0xFA1B, "福"}, {0xFA1C, "靖"}, {0xFA1D, "精"},
    {0xFA1E, "羽"}, {0xFA22, "諸"}, {0xFA25, "逸"}, {0xFA26, "都"}, {0xFA2A, "飯"},
    {0xFA2B, "飼"}, {0xFA2C, "館"}, {0xFA2D, "鶴"}, {0x6FF5, "浜"}, {0x20BB7, "吉"},
    {0xF9DC, "隆"},
    {0x2460, "（１）"}, {0x2461, "（２）"}, {0x2462, "（３）"}, {0x2463, "（４）"},
    {0x2464, "（５）"}, {0x2465, "（６）"}, {0x2466, "（７）"}, {0x2467, "（８）"},
    {0x2468, "（９）"}, {0x2469, "（１０）"}, {0x246A, "（１１）"}, {0x246B, "（１２）"},
    {0x246C, "（１３）"}, {0x246D, "（１４）"}, {0x246E, "（１５）"}, {0x246F, "（１６）"},
    {0x2470, "（１７）"}, {0x2471, "（１８）"}, {0x2472, "（１９）"}, {0x2473, "（２０）"},
    {0x2160, "Ｉ"}, {0x2161, "ＩＩ"}, {0x2162, "ＩＩＩ"}, {0x2163, "ＩＶ"}, {0x2164, "Ｖ"},
    {0x2165, "ＶＩ"}, {0x2166, "ＶＩＩ"}, {0x2167, "ＶＩＩＩ"}, {0x2168, "ＩＸ"}, {0x2169, "Ｘ"},
    {0x2170, "ｉ"}, {0x2171, "ｉｉ"}, {0x2172, "ｉｉｉ"}, {0x2173, "ｉｖ"}, {0x2174, "ｖ"},
    {0x2175, "ｖｉ"}, {0x2176, "ｖｉｉ"}, {0x2177, "ｖｉｉｉ"}, {0x2178, "ｉｘ"}, {0x2179, "ｘ"},
    {0x3231, "（株）"}, {0x3232, "（有）"}, {0x3239, "（代）"}, {0x337F, "株式会社"},
    {0x32A4, "（上）"}, {0x32A5, "（中）"}, {0x32A6, "（下）"}, {0x32A7, "（左）"},
    {0x32A8, "（右）"}, {0x2116, "Ｎｏ．"}, {0x2121, "ＴＥＬ"}, {0x337B, "平成"},
    {0x337C, "昭和"}, {0x337D, "大正"}, {0x337E, "明治"}, {0x339C, "ｍｍ"}, {0x339D, "ｃｍ"},
    {0x339E, "ｋｍ"}, {0x338E, "ｍｇ"}, {0x338F, "ｋｇ"}, {0x33A1, "ｍ２"},
    {0xFF02, "”"}, {0xFF07, "’"}, {0xFFE4, "｜"}, {0x00A6, "｜"}, {0x00A5, "￥"},
    {0x203E, "￣"},
};

// Half-width kana punctuation and marks with their full-width forms.
const Replacement kHalfPunctuation[] = {
    {0xFF61, "。"}, {0xFF62, "「"}, {0xFF63, "」"}, {0xFF64, "、"}, {0xFF65, "・"},
    {0xFF9E, "゛"}, {0xFF9F, "゜"},
};

std::string encode(char32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// The code point of the character at `i` and its length in bytes; length 0 when invalid.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i)
{
    const auto c = static_cast<std::uint8_t>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return {0, 0};
    char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<std::uint8_t>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, n};
}

bool isHalfKana(char32_t cp) { return cp >= 0xFF61 && cp <= 0xFF9F; }

std::optional<std::string> lookup(const Replacement *begin, const Replacement *end, char32_t cp)
{
    for (const Replacement *r = begin; r != end; ++r)
        if (r->from == cp)
            return std::string(r->to);
    return std::nullopt;
}

// The full-width form of printable ASCII; quotes and the backslash take the forms JIS X 0208 has.
std::string fullWidthAscii(char32_t cp)
{
    switch (cp) {
    case ' ':
        return "　";
    case '"':
        return "”";
    case '\'':
        return "’";
    case '\\':
        return "＼";
    case '~':
        return "～";
    case '-':
        return "－";
    default:
        return encode(cp + 0xFEE0);
    }
}

// The half-width form of a full-width character, where a half-width item can take one.
std::optional<std::string> halfWidthOf(char32_t cp, std::string_view ch)
{
    if (cp == 0x3000)
        return std::string(" ");
    if (cp >= 0xFF01 && cp <= 0xFF5E)
        return encode(cp - 0xFEE0);
    if (cp == 0x2212) // the minus sign typed for a hyphen
        return std::string("-");
    return halfWidthKana(ch);
}

template <typename Visit>
void walk(std::string_view s, JisWidth width, Visit visit)
{
    std::size_t pos = 0;
    for (std::size_t i = 0; i < s.size(); ++pos) {
        auto [cp, n] = decode(s, i);
        if (n == 0) {
            visit(s.substr(i, 1), JisProblem{JisProblem::Kind::OutsideJis, pos,
                                             std::string(s.substr(i, 1)), std::nullopt});
            return; // the rest cannot be read as characters
        }
        std::string_view ch = s.substr(i, n);
        std::optional<JisProblem> p;
        if (cp < 0x20 || cp == 0x7F) {
            p = JisProblem{JisProblem::Kind::Control, pos, std::string(ch), std::nullopt};
        } else if (cp == ',') {
            p = JisProblem{JisProblem::Kind::Comma, pos, std::string(ch),
                           width == JisWidth::Full ? std::optional<std::string>("，")
                                                   : std::nullopt};
        } else if (cp < 0x80) {
            if (width == JisWidth::Full)
                p = JisProblem{JisProblem::Kind::HalfWidth, pos, std::string(ch),
                               fullWidthAscii(cp)};
        } else if (isHalfKana(cp)) {
            if (width == JisWidth::Full) {
                // A letter takes its voicing mark with it: ｶﾞ is one ガ.
                if (i + n < s.size()) {
                    auto [next, m] = decode(s, i + n);
                    if (m && (next == 0xFF9E || next == 0xFF9F) && cp != 0xFF9E && cp != 0xFF9F)
                        if (auto full = fullWidthKana(s.substr(i, n + m))) {
                            ch = s.substr(i, n + m);
                            n += m;
                            p = JisProblem{JisProblem::Kind::HalfWidth, pos, std::string(ch), full};
                            ++pos;
                        }
                }
                if (!p) {
                    std::optional<std::string> full =
                        lookup(std::begin(kHalfPunctuation), std::end(kHalfPunctuation), cp);
                    if (!full)
                        full = fullWidthKana(ch);
                    p = JisProblem{JisProblem::Kind::HalfWidth, pos, std::string(ch), full};
                }
            }
        } else if (width == JisWidth::Half) {
            p = JisProblem{JisProblem::Kind::FullWidth, pos, std::string(ch), halfWidthOf(cp, ch)};
        } else if (!isJisX0208FullWidth(ch)) {
            p = JisProblem{JisProblem::Kind::OutsideJis, pos, std::string(ch),
                           lookup(std::begin(kReplacements), std::end(kReplacements), cp)};
        }
        visit(ch, p);
        i += n;
    }
}

} // namespace

bool isJisX0208FullWidth(std::string_view utf8Character)
{
    const std::optional<std::string> b = utf8ToSjis(utf8Character);
    if (!b || b->size() != 2)
        return false;
    const auto lead = static_cast<std::uint8_t>((*b)[0]);
    const auto trail = static_cast<std::uint8_t>((*b)[1]);
    if (!IsLeadByte(lead))
        return false;
    // The JIS row (区) of a Shift-JIS pair: two rows per lead byte, the second from trail 0x9F.
    int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
    if (trail >= 0x9F)
        ++row;
    return (row >= 1 && row <= 8) || (row >= 16 && row <= 84);
}

std::vector<JisProblem> jisProblems(std::string_view utf8, JisWidth width)
{
    std::vector<JisProblem> out;
    walk(utf8, width, [&](std::string_view, const std::optional<JisProblem> &p) {
        if (p)
            out.push_back(*p);
    });
    return out;
}

std::optional<std::string> jisReplaced(std::string_view utf8, JisWidth width)
{
    std::string out;
    bool ok = true;
    walk(utf8, width, [&](std::string_view ch, const std::optional<JisProblem> &p) {
        if (!p)
            out += ch;
        else if (p->replacement)
            out += *p->replacement;
        else
            ok = false;
    });
    if (!ok)
        return std::nullopt;
    return out;
}

std::string jisWidened(std::string_view utf8)
{
    std::string out;
    walk(utf8, JisWidth::Full, [&](std::string_view ch, const std::optional<JisProblem> &p) {
        const bool widen = p && p->replacement &&
                           (p->kind == JisProblem::Kind::HalfWidth || p->kind == JisProblem::Kind::Comma);
        out += widen ? std::string_view(*p->replacement) : ch;
    });
    return out;
}

std::string jisProblemText(const JisProblem &p)
{
    std::string shown = p.character;
    if (p.kind == JisProblem::Kind::Control) {
        static const char hex[] = "0123456789ABCDEF";
        const auto c = static_cast<std::uint8_t>(p.character.empty() ? 0 : p.character[0]);
        shown = c == '\t' ? "タブ" : std::string("制御文字 0x") + hex[c >> 4] + hex[c & 15];
    }
    std::string what;
    switch (p.kind) {
    case JisProblem::Kind::OutsideJis:
        what = "「" + shown + "」はJIS第1・第2水準にない文字です";
        break;
    case JisProblem::Kind::HalfWidth:
        what = "半角文字「" + shown + "」は全角の項目に使えません";
        break;
    case JisProblem::Kind::FullWidth:
        what = "全角文字「" + shown + "」は半角の項目に使えません";
        break;
    case JisProblem::Kind::Control:
        what = shown + "は使えません";
        break;
    case JisProblem::Kind::Comma:
        what = "半角のカンマは項目の区切りなので使えません";
        break;
    }
    if (p.replacement)
        what += "（「" + *p.replacement + "」に置き換えられます）";
    return what;
}

std::size_t utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<std::uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

} // namespace orv
