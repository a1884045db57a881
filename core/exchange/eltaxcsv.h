#pragma once

// The 給与支払報告書 (個人別明細書) as the file the municipalities' filing portal imports: one
// line of 147 items per slip, in the order and with the recording rules of one table (this
// file's eltaxLayout(), documented in docs/formats/eltax_csv.md), no header row, items
// separated by half-width commas, CP932, CR LF after every line.
//
// Every figure is the slip's (yearend::Slip): nothing is computed again here. Before anything is
// written every item is checked (characters the portal takes, lengths, required items, codes);
// a problem names the employee and the item, and nothing is written while one remains. Where a
// standard replacement exists for a character (髙→高, ①→（１）, half-width to full-width) it is
// offered, and applied only when the caller asks for it (`replace`).

#include "core/exchange/slipcsv.h"
#include "core/util/status.h"
#include "core/yearend/slip.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::exchange {

inline constexpr int kEltaxItemCount = 147;

// How an item is written and checked.
enum class EltaxKind {
    Full,   // full-width text (JIS X 0208 levels 1 and 2), at most `width` characters
    Half,   // half-width text (printable ASCII), at most `width` characters
    Digits, // digits only, at most `width` (amounts, counts, codes, dates)
    Kana,   // half-width katakana and blanks, at most `width` characters
};

struct EltaxItem {
    int no;           // 1..147
    std::string name; // the item's name in the portal's layout
    EltaxKind kind;
    int width;
    bool required;    // the portal refuses the line without it
};

// The 147 items in order.
const std::vector<EltaxItem> &eltaxLayout();

struct EltaxOptions {
    int year = 0;
    bool both = false;    // 作成区分 "2" (tax office and municipality) instead of "1"
    bool replace = false; // apply the offered replacements instead of refusing
    // 指定番号 by municipality code (blank where none is stored).
    std::map<std::string, std::optional<std::string>> designations;
};

struct EltaxProblem {
    std::string who; // the employee's name, or 「支払者」 for the payer's items
    int item = 0;    // 0 for the line as a whole
    std::string problem;
    bool replaceable = false; // every character in it has a replacement
};

struct EltaxFile {
    // The items of each line (UTF-8), in the order of the slips given.
    std::vector<std::vector<std::string>> lines;
    std::vector<EltaxProblem> problems; // nothing may be written while one is here
    std::vector<EltaxProblem> replaced; // replacements applied (with `replace`)
};

// The lines of `slips` (the slips of one year, already chosen by municipality where only one is
// wanted) with every check. `payer` is the company as the slips print it.
EltaxFile makeEltaxFile(const std::vector<yearend::Slip> &slips, const SlipPayer &payer,
                        const EltaxOptions &options);

// The checks every item of the file has (characters, replacements with `replace`, length,
// required), for another file written under the same rules: a problem, or a replacement
// applied, is added to `file` under `who` and the item's number.
void checkEltaxItem(const EltaxItem &item, std::string &value, const std::string &who,
                    bool replace, EltaxFile &file);

// The file's bytes: CP932, items joined by ",", every line ended by CR LF. Refused when the file
// has problems or a line does not have kEltaxItemCount items.
Result<std::string> eltaxBytes(const EltaxFile &file);

// "NAME: item N (ITEM NAME): PROBLEM", as the command line prints a problem.
std::string eltaxProblemLine(const EltaxProblem &p);

// How a 個人番号 (12 digits) is written in every number item of the file.
std::string eltaxMyNumber(const std::string &twelveDigits);

// The 元号 code the file uses for a date: 1 昭和, 2 大正, 3 明治, 4 平成, 5 令和, 9 any other.
int eltaxEraCode(const Date &d);

} // namespace orv::exchange
