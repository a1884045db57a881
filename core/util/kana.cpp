#include "core/util/kana.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv {
namespace {

struct KanaPair {
    const char *full;
    const char *half;
};

// Ordered so that the first full-width entry of a half-width text is its plain letter.
const KanaPair kKana[] = {
    {"ア", "ｱ"}, {"イ", "ｲ"}, {"ウ", "ｳ"}, {"エ", "ｴ"}, {"オ", "ｵ"}, {"カ", "ｶ"}, {"キ", "ｷ"},
    {"ク", "ｸ"}, {"ケ", "ｹ"}, {"コ", "ｺ"}, {"サ", "ｻ"}, {"シ", "ｼ"}, {"ス", "ｽ"}, {"セ", "ｾ"},
    {"ソ", "ｿ"}, {"タ", "ﾀ"}, {"チ", "ﾁ"}, {"ツ", "ﾂ"}, {"テ", "ﾃ"}, {"ト", "ﾄ"}, {"ナ", "ﾅ"},
    {"ニ", "ﾆ"}, {"ヌ", "ﾇ"}, {"ネ", "ﾈ"}, {"ノ", "ﾉ"}, {"ハ", "ﾊ"}, {"ヒ", "ﾋ"}, {"フ", "ﾌ"},
    {"ヘ", "ﾍ"}, {"ホ", "ﾎ"}, {"マ", "ﾏ"}, {"ミ", "ﾐ"}, {"ム", "ﾑ"}, {"メ", "ﾒ"}, {"モ", "ﾓ"},
    {"ヤ", "ﾔ"}, {"ユ", "ﾕ"}, {"ヨ", "ﾖ"}, {"ラ", "ﾗ"}, {"リ", "ﾘ"}, {"ル", "ﾙ"}, {"レ", "ﾚ"},
    {"ロ", "ﾛ"}, {"ワ", "ﾜ"}, {"ヲ", "ｦ"}, {"ン", "ﾝ"}, {"ァ", "ｧ"}, {"ィ", "ｨ"}, {"ゥ", "ｩ"},
    {"ェ", "ｪ"}, {"ォ", "ｫ"}, {"ッ", "ｯ"}, {"ャ", "ｬ"}, {"ュ", "ｭ"}, {"ョ", "ｮ"}, {"ー", "ｰ"},
    {"ガ", "ｶﾞ"}, {"ギ", "ｷﾞ"}, {"グ", "ｸﾞ"}, {"ゲ", "ｹﾞ"}, {"ゴ", "ｺﾞ"}, {"ザ", "ｻﾞ"},
    {"ジ", "ｼﾞ"}, {"ズ", "ｽﾞ"}, {"ゼ", "ｾﾞ"}, {"ゾ", "ｿﾞ"}, {"ダ", "ﾀﾞ"}, {"ヂ", "ﾁﾞ"},
    {"ヅ", "ﾂﾞ"}, {"デ", "ﾃﾞ"}, {"ド", "ﾄﾞ"}, {"バ", "ﾊﾞ"}, {"ビ", "ﾋﾞ"}, {"ブ", "ﾌﾞ"},
    {"ベ", "ﾍﾞ"}, {"ボ", "ﾎﾞ"}, {"パ", "ﾊﾟ"}, {"ピ", "ﾋﾟ"}, {"プ", "ﾌﾟ"}, {"ペ", "ﾍﾟ"},
    {"ポ", "ﾎﾟ"}, {"ヴ", "ｳﾞ"}, {"ヮ", "ﾜ"},  {"ヰ", "ｲ"},  {"ヱ", "ｴ"},  {"ヵ", "ｶ"},
    {"ヶ", "ｹ"},  {"　", " "},
};

// The UTF-8 characters of a text; empty with `ok` false when it is not valid UTF-8.
std::vector<std::string_view> characters(std::string_view s, bool &ok)
{
    std::vector<std::string_view> out;
    ok = true;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<std::uint8_t>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ok = false;
            return {};
        }
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

} // namespace

std::optional<std::string> halfWidthKana(std::string_view utf8)
{
    bool ok = false;
    std::string out;
    for (std::string_view ch : characters(utf8, ok)) {
        bool found = false;
        for (const KanaPair &k : kKana) {
            if (ch == k.full || (std::string_view(k.half).size() == ch.size() && ch == k.half)) {
                out += k.half;
                found = true;
                break;
            }
        }
        if (!found) {
            if (ch == "ﾞ" || ch == "ﾟ")
                out += ch;
            else
                return std::nullopt;
        }
    }
    if (!ok)
        return std::nullopt;
    return out;
}

std::optional<std::string> fullWidthKana(std::string_view utf8)
{
    auto half = halfWidthKana(utf8);
    if (!half)
        return std::nullopt;
    bool ok = false;
    std::vector<std::string_view> chars = characters(*half, ok);
    std::string out;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        std::string_view ch = chars[i];
        std::string pair(ch);
        if (i + 1 < chars.size() && (chars[i + 1] == "ﾞ" || chars[i + 1] == "ﾟ"))
            pair += chars[i + 1];
        const KanaPair *match = nullptr;
        for (const KanaPair &k : kKana)
            if (pair.size() > ch.size() && pair == k.half) {
                match = &k;
                break;
            }
        if (match) {
            out += match->full;
            ++i;
            continue;
        }
        for (const KanaPair &k : kKana)
            if (ch == k.half) {
                match = &k;
                break;
            }
        if (!match)
            return std::nullopt; // a voicing mark without a letter it can join
        out += match->full;
    }
    return out;
}

} // namespace orv
