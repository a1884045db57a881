#pragma once

// Names as banks take them in 全銀 transfer files: half-width katakana, digits, capital letters,
// "( ) - ." and the space, as JIS X 0201 bytes (the single-byte kana of CP932).

#include "core/util/status.h"

#include <string>
#include <string_view>

namespace orv
{

// `text` (UTF-8: full- or half-width katakana, hiragana, letters, digits) as bank characters:
// small kana become large (ｯ → ﾂ), ヲ becomes ｵ, ヰ ヱ become ｲ ｴ, ヴ becomes ｳﾞ, a voiced kana two
// characters (ｶﾞ), the long-vowel mark and dashes "-", 「・」 ".", lower case upper case, full-width
// letters, digits, brackets and spaces half-width; runs of spaces become one and the ends are
// trimmed. The legal-person words are abbreviated by position (kanaAbbreviations()). A character
// with no bank form (kanji, symbols) is refused: "「山」は振込データに使えない文字です。".
Result<std::string> zenginKana(std::string_view text);

// A bank character string (bytes) as UTF-8, for messages and lists.
std::string zenginToUtf8(std::string_view bytes);

} // namespace orv
