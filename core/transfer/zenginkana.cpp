/*
 * Turns UTF-8 names into the single-byte bank characters of 全銀 files. zenginKana trims the text
 * and splits it into literal runs and legal-person words from a fixed list. Runs are converted
 * character by character through convertChar, and each word becomes its abbreviation, bracketed by
 * its position, or its kana reading where that position does not take it. Spaces are then
 * collapsed to one and trailing ones dropped. A character without a bank form fails the whole
 * conversion with a message quoting it.
 */
#include "core/transfer/zenginkana.h"

#include "core/util/sjis.h"

#include <array>
#include <vector>

namespace orv
{
namespace
{

// Full-width katakana U+30A1..U+30F6 as half-width katakana, already large.
constexpr std::array<const char *, 0x30F6 - 0x30A1 + 1> kKatakana = {
    "ｱ",  "ｱ",  "ｲ",  "ｲ",  "ｳ",  "ｳ",  "ｴ",  "ｴ",  "ｵ",  "ｵ",  "ｶ",  "ｶﾞ", "ｷ",  "ｷﾞ", "ｸ",
    "ｸﾞ", "ｹ",  "ｹﾞ", "ｺ",  "ｺﾞ", "ｻ",  "ｻﾞ", "ｼ",  "ｼﾞ", "ｽ",  "ｽﾞ", "ｾ",  "ｾﾞ", "ｿ",  "ｿﾞ",
    "ﾀ",  "ﾀﾞ", "ﾁ",  "ﾁﾞ", "ﾂ",  "ﾂ",  "ﾂﾞ", "ﾃ",  "ﾃﾞ", "ﾄ",  "ﾄﾞ", "ﾅ",  "ﾆ",  "ﾇ",  "ﾈ",
    "ﾉ",  "ﾊ",  "ﾊﾞ", "ﾊﾟ", "ﾋ",  "ﾋﾞ", "ﾋﾟ", "ﾌ",  "ﾌﾞ", "ﾌﾟ", "ﾍ",  "ﾍﾞ", "ﾍﾟ", "ﾎ",  "ﾎﾞ",
    "ﾎﾟ", "ﾏ",  "ﾐ",  "ﾑ",  "ﾒ",  "ﾓ",  "ﾔ",  "ﾔ",  "ﾕ",  "ﾕ",  "ﾖ",  "ﾖ",  "ﾗ",  "ﾘ",  "ﾙ",
    "ﾚ",  "ﾛ",  "ﾜ",  "ﾜ",  "ｲ",  "ｴ",  "ｵ",  "ﾝ",  "ｳﾞ", "ｶ",  "ｹ"};

// Half-width small kana U+FF67..U+FF6F as large ones.
constexpr std::array<const char *, 9> kSmallHalf = {"ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ﾔ", "ﾕ", "ﾖ", "ﾂ"};

// A legal-person word and its abbreviation. Where a position does not take the abbreviation
// the word is written out in kana (`reading`).
struct Word {
    // An empty reading drops the word entirely wherever its abbreviation may not stand.
    std::string_view word, reading;
};
// start, middle and end say where the abbreviation may stand: at the start as ｶ), in the middle as
// (ｶ), at the end as (ｶ.
struct Abbreviation {
    std::vector<Word> words;
    std::string_view abbr; // full-width kana, converted like the rest
    bool start, middle, end;
};

// From the banks' published lists (the 全銀 character guide's table; the start-only types as a
// city bank lists them). The longest word at a place is taken, so 医療法人社団 before 医療法人.
const std::vector<Abbreviation> &abbreviations()
{
    // Built once on first use. A later match must be strictly longer to replace an earlier one, so
    // among words of equal byte length the first listed wins.
    static const std::vector<Abbreviation> list = {
        {{{"特定非営利活動法人", "トクテイヒエイリカツドウホウジン"},
          {"ＮＰＯ法人", "NPOホウジン"},
          {"NPO法人", "NPOホウジン"}},
         "トクヒ", true, false, false},
        {{{"一般社団法人", "イツパンシヤダンホウジン"},
          {"公益社団法人", "コウエキシヤダンホウジン"},
          {"社団法人", "シヤダンホウジン"}},
         "シヤ", true, false, false},
        {{{"一般財団法人", "イツパンザイダンホウジン"},
          {"公益財団法人", "コウエキザイダンホウジン"},
          {"財団法人", "ザイダンホウジン"}},
         "ザイ", true, false, false},
        {{{"独立行政法人", "ドクリツギヨウセイホウジン"}}, "ドク", true, false, false},
        {{{"医療法人社団", "イリヨウホウジンシヤダン"},
          {"医療法人財団", "イリヨウホウジンザイダン"},
          {"医療法人", "イリヨウホウジン"},
          {"イリヨウホウジン", "イリヨウホウジン"},
          {"イリョウホウジン", "イリヨウホウジン"}},
         "イ", true, false, true},
        {{{"社会福祉法人", "シヤカイフクシホウジン"}}, "フク", true, true, true},
        {{{"弁護士法人", "ベンゴシホウジン"}}, "ベン", true, false, false},
        {{{"学校法人", "ガツコウホウジン"}}, "ガク", true, true, true},
        {{{"株式会社", ""}, {"カブシキガイシヤ", ""}, {"カブシキガイシャ", ""}, {"カブシキカイシャ", ""}},
         "カ", true, true, true},
        {{{"有限会社", ""}, {"ユウゲンガイシヤ", ""}, {"ユウゲンガイシャ", ""}}, "ユ", true, true, true},
        {{{"合同会社", ""}, {"ゴウドウガイシヤ", ""}, {"ゴウドウガイシャ", ""}}, "ド", true, true, true},
        {{{"合名会社", ""}, {"ゴウメイガイシヤ", ""}, {"ゴウメイガイシャ", ""}}, "メ", true, true, true},
        {{{"合資会社", ""}, {"ゴウシガイシヤ", ""}, {"ゴウシガイシャ", ""}}, "シ", true, true, true},
        {{{"営業所", ""}}, "エイ", true, true, true},
        {{{"出張所", ""}}, "シユツ", true, true, true},
    };
    return list;
}

// The next code point of UTF-8 text at `i` (advanced); 0xFFFD for a broken sequence.
char32_t nextCodePoint(std::string_view s, std::size_t &i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // n is the count of continuation bytes read from the lead byte's high bits: 0 for ASCII, 1 for
    // 110xxxxx, 2 for 1110xxxx, 3 for 11110xxx, -1 for anything else.
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A broken lead byte or a sequence running past the end advances one byte only, so the next
    // call starts on the following byte.
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size() + (n == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    // Example: E3 82 A2 gives 0x3, then 0xC2, then 0x30A2.
    char32_t cp = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((c >> 6) != 2) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += static_cast<std::size_t>(n) + 1;
    return cp;
}

// Half-width katakana U+FF61..U+FF9F is CP932's single byte 0xA1..0xDF.
char halfKanaByte(char32_t cp) { return static_cast<char>(cp - 0xFF61 + 0xA1); }

// Table entries are UTF-8 half-width kana; each code point becomes its single CP932 byte, so a
// voiced entry such as ｶﾞ yields two bytes.
void appendHalf(std::string &out, std::string_view utf8Half)
{
    for (std::size_t i = 0; i < utf8Half.size();)
        out += halfKanaByte(nextCodePoint(utf8Half, i));
}

// One character as bank bytes (a space as ' '); false when it has no bank form.
bool convertChar(char32_t cp, std::string &out)
{
    // Hiragana sit 0x60 below katakana, so U+3042 becomes U+30A2 and takes the katakana path.
    if (cp >= 0x3041 && cp <= 0x3096) // hiragana as katakana
        cp += 0x60;
    // kKatakana turns small kana into large ones and voiced kana into two characters, so one code
    // point may add two bytes.
    if (cp >= 0x30A1 && cp <= 0x30F6) {
        appendHalf(out, kKatakana[cp - 0x30A1]);
        return true;
    }
    if (cp >= 0xFF71 && cp <= 0xFF9F) { // half-width ｱ..ﾝ, ﾞ, ﾟ
        out += halfKanaByte(cp);
        return true;
    }
    if (cp >= 0xFF67 && cp <= 0xFF6F) {
        appendHalf(out, kSmallHalf[cp - 0xFF67]);
        return true;
    }
    if (cp == 0xFF66) { // ｦ
        appendHalf(out, "ｵ");
        return true;
    }
    // Combining and spacing voiced marks both become ﾞ, so a decomposed voiced kana (base plus
    // U+3099) comes out like the composed one.
    if (cp == 0x3099 || cp == 0x309B) {
        appendHalf(out, "ﾞ");
        return true;
    }
    if (cp == 0x309A || cp == 0x309C) {
        appendHalf(out, "ﾟ");
        return true;
    }
    // Full-width ASCII lies 0xFEE0 above ASCII, so U+FF21 becomes 'A'; lower case is raised next,
    // so full-width 'ａ' also ends as 'A'.
    if (cp >= 0xFF01 && cp <= 0xFF5E) // full-width ASCII
        cp -= 0xFEE0;
    if (cp >= 'a' && cp <= 'z')
        cp -= 'a' - 'A';
    // Only capitals, digits, ( ) - . and space pass here; others such as '/' or ',' fall to the
    // switch and are refused.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') || cp == '(' || cp == ')' ||
        cp == '-' || cp == '.' || cp == ' ') {
        out += static_cast<char>(cp);
        return true;
    }
    switch (cp) {
    case 0x3000: // full-width space
        out += ' ';
        return true;
    case 0x30FC: // ー
    case 0xFF70: // ｰ
    // The hyphen and dash code points U+2010..U+2014 and the minus sign U+2212 all become '-'.
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2212:
        out += '-';
        return true;
    case 0x30FB: // ・
    case 0xFF65: // ･
        out += '.';
        return true;
    // 0xFFFD from a broken sequence lands here too, so invalid UTF-8 is refused like any other
    // character.
    default:
        return false;
    }
}

// Stops at the first character that cannot be converted; earlier bytes may already be in out, and
// zenginKana then returns the error instead of out.
Status convertRun(std::string_view text, std::string &out)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t from = i;
        const char32_t cp = nextCodePoint(text, i);
        if (!convertChar(cp, out))
            return Status::error("「" + std::string(text.substr(from, i - from)) +
                                 "」は振込データに使えない文字です。");
    }
    return Status::ok();
}

// len tells the caller how many bytes to drop: 1 for an ASCII space, 3 for the UTF-8 ideographic
// space.
bool isSpace(std::string_view text, std::size_t at, std::size_t &len)
{
    if (text.substr(at, 1) == " ") {
        len = 1;
        return true;
    }
    if (text.substr(at, 3) == "\u3000") {
        len = 3;
        return true;
    }
    return false;
}

// Both ASCII and ideographic spaces are trimmed at each end; inner spaces stay for the final
// collapse.
std::string_view trimSpaces(std::string_view s)
{
    std::size_t len = 0;
    while (!s.empty() && isSpace(s, 0, len))
        s.remove_prefix(len);
    for (;;) {
        if (!s.empty() && s.back() == ' ')
            s.remove_suffix(1);
        else if (s.size() >= 3 && s.substr(s.size() - 3) == "\u3000")
            s.remove_suffix(3);
        else
            return s;
    }
}

} // namespace

Result<std::string> zenginKana(std::string_view input)
{
    const std::string_view text = trimSpaces(input);
    // Split into literal runs and legal-person words.
    struct Piece {
        std::string_view literal;
        const Abbreviation *abbr = nullptr;
        std::string_view reading;
    };
    std::vector<Piece> pieces;
    std::size_t runStart = 0;
    // At each position every word of every abbreviation is tried and the longest byte match wins;
    // with no match the scan steps one code point, so matches start only on character boundaries.
    for (std::size_t i = 0; i < text.size();) {
        const Abbreviation *hit = nullptr;
        std::string_view reading;
        std::size_t hitLen = 0;
        for (const Abbreviation &a : abbreviations())
            for (const Word &w : a.words)
                if (w.word.size() > hitLen && text.substr(i, w.word.size()) == w.word) {
                    hit = &a;
                    reading = w.reading;
                    hitLen = w.word.size();
                }
        if (!hit) {
            nextCodePoint(text, i);
            continue;
        }
        // The literal before a word is pushed even when empty, so pieces alternate literal and
        // word and always end with a literal.
        pieces.push_back({text.substr(runStart, i - runStart), nullptr, {}});
        pieces.push_back({{}, hit, reading});
        i += hitLen;
        runStart = i;
    }
    pieces.push_back({text.substr(runStart), nullptr, {}});

    std::string out;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const Piece &piece = pieces[p];
        if (!piece.abbr) {
            // Spaces beside an abbreviation go: ｶ)ﾔﾏﾀﾞ, not ｶ) ﾔﾏﾀﾞ.
            if (Status s = convertRun(trimSpaces(piece.literal), out); !s)
                return s;
            continue;
        }
        // A word counts as at the start or end when only spaces or other words lie before or after
        // it.
        auto blank = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = from; k < to; ++k)
                if (!pieces[k].abbr && !trimSpaces(pieces[k].literal).empty())
                    return false;
            return true;
        };
        const bool atStart = blank(0, p);
        // atEnd is false whenever atStart holds, so a name made only of 株式会社 is treated as the
        // start and gives ｶ).
        const bool atEnd = !atStart && blank(p + 1, pieces.size());
        const Abbreviation &a = *piece.abbr;
        std::string abbr;
        convertRun(a.abbr, abbr);
        // Examples: 株式会社 ヤマダ gives ｶ)ﾔﾏﾀﾞ and ヤマダ株式会社 gives ﾔﾏﾀﾞ(ｶ; ヤマダ弁護士法人 may not end in the
        // abbreviation and gives ﾔﾏﾀﾞ ﾍﾞﾝｺﾞｼﾎｳｼﾞﾝ.
        if (atStart && a.start) {
            out += abbr + ")";
        } else if (atEnd && a.end) {
            out += "(" + abbr;
        } else if (!atStart && !atEnd && a.middle) {
            out += "(" + abbr + ")";
        } else {
            // Written out where the abbreviation is not used, with a space either side.
            if (!out.empty() && out.back() != ' ' && out.back() != ')')
                out += ' ';
            convertRun(piece.reading, out);
            if (!atEnd)
                out += ' ';
        }
    }
    // One space between words.
    std::string collapsed;
    // Collapses the space runs left by written-out words and by inner spaces of literals; a
    // leading space is dropped too because collapsed starts empty.
    for (char c : out)
        if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' ')))
            collapsed += c;
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return collapsed;
}

// Bank bytes are single-byte Shift_JIS characters, so the general decoder is reused.
std::string zenginToUtf8(std::string_view bytes) { return sjisToUtf8(bytes); }

} // namespace orv
