#pragma once

// The characters filing portals take in a text item: the full-width characters of JIS X 0208
// (its non-kanji rows 1 to 8 and the kanji of levels 1 and 2, rows 16 to 84) and, in half-width
// items, printable ASCII and half-width katakana. Everything else CP932 can hold is refused by
// the portals: the NEC special characters (①, ㈱, Ⅰ), the IBM extension kanji (髙, 﨑), the
// user-defined area; so are characters CP932 cannot hold at all (𠮷) and control characters.
// Where a standard replacement exists it is offered: a variant kanji becomes its standard form,
// a circled digit its number in brackets, a bracketed abbreviation the abbreviation in
// full-width brackets, a half-width character its full-width form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct JisProblem {
    enum class Kind {
        OutsideJis, // not a character of JIS X 0208 levels 1 and 2 (nor of CP932 at all)
        HalfWidth,  // a half-width character where full-width text is required
        FullWidth,  // a full-width character where half-width text is required
        Control,    // a tab, a line break or another control character
        Comma,      // a half-width comma: the files' separator
    };
    Kind kind = Kind::OutsideJis;
    std::size_t position = 0;               // in characters from the start (0 = first)
    std::string character;                  // the character (UTF-8)
    std::optional<std::string> replacement; // the standard replacement, when one exists
};

// Whether the text is meant as full-width (names, addresses, 摘要) or half-width (codes,
// numbers, telephone, half-width kana).
enum class JisWidth { Full, Half };

// Every character of `utf8` that a portal would refuse in an item of width `width`, in order.
// Text that is not valid UTF-8 gives one OutsideJis problem at the first bad byte.
std::vector<JisProblem> jisProblems(std::string_view utf8, JisWidth width);

// The text with every problem's replacement applied; nullopt when some problem has none.
std::optional<std::string> jisReplaced(std::string_view utf8, JisWidth width);

// The text with its half-width characters (ASCII, the comma among them, and katakana) in their
// full-width forms and everything else as it is: the width a full-width item takes, without the
// spelling changes of the other replacements.
std::string jisWidened(std::string_view utf8);

// One character (UTF-8) of JIS X 0208 levels 1 and 2, full-width.
bool isJisX0208FullWidth(std::string_view utf8Character);

// The problem as the user reads it: 「髙」は使えない文字です（「高」に置き換えられます）.
std::string jisProblemText(const JisProblem &p);

// The number of characters of UTF-8 text (code points).
std::size_t utf8Length(std::string_view utf8);

} // namespace orv
