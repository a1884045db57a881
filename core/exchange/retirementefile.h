#pragma once

// The tax office's copy of the 退職所得の源泉徴収票 as an e-filing record (法定資料 316): one line of
// 38 items per slip, in the order of retirementEfileLayout() (docs/formats/retirement_efile.md),
// items separated by half-width commas, CP932, CR LF after every line. The figures are the
// slip's (retirement::Slip): nothing is computed again. Every item is checked as the 給与 e-filing
// file's are (characters, replacements offered, lengths, required items, digits); nothing may be
// written while a problem remains.

#include "core/exchange/eltaxcsv.h"
#include "core/exchange/slipcsv.h"
#include "core/retirement/slip.h"
#include "core/util/status.h"

#include <string>
#include <vector>

namespace orv::exchange {

inline constexpr int kRetirementEfileItemCount = 38;

// The 38 items in order (EltaxItem.no 1..38).
const std::vector<EltaxItem> &retirementEfileLayout();

// The lines of the year's slips. `replace` applies the offered character replacements.
EltaxFile makeRetirementEfile(const std::vector<retirement::Slip> &slips, const SlipPayer &payer,
                              int year, bool replace);

// The file's bytes; refused while the file has a problem or a line lacks an item.
Result<std::string> retirementEfileBytes(const EltaxFile &file);

// "NAME: item N (ITEM NAME): PROBLEM".
std::string retirementEfileProblemLine(const EltaxProblem &p);

} // namespace orv::exchange
