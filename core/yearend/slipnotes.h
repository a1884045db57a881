#pragma once

// What the year's papers say besides the figures: the payer's 法人番号 (which of the two kept is
// printed) and the notices the slips and the 合計表 carry.

#include "core/yearend/rules.h"
#include "core/yearend/slip.h"
#include "core/yearend/yearfigures.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orv::yearend {

// The payer's 法人番号 on every paper with the box: the one typed in the company information
// (HouNo of the yearly file), else the one kept in the company database (older data sets);
// `warning` when both are given and differ (the company information's is printed).
struct PayerNumber {
    std::optional<std::string> houNo;
    std::string warning;
};
PayerNumber payerHouNo(std::int64_t companyInfo, const std::optional<std::string> &stored);
// HouNo of the latest saved run of the year's file (0 when none is entered).
std::int64_t yearHouNo(const YearFiles &files);

// The notices the papers carry: the e-filing duty (empty when not reached) and the note on the
// 合計表's Ｂ, whose rule after the 2027 change is not known.
std::string eFilingNotice(const SlipTotals &t, const Rules &rules);
// The file that notice names.
inline constexpr const char *kEltaxFileNote =
    "給与支払報告書はeLTAXの電子申告用ファイル（「年末調整一覧」の「電子申告用ファイル（eLTAX）」、"
    "orvane2-cli yearend efile）で提出できます。";
inline constexpr const char *kTotalsNoteB =
    "（Ｂ）源泉徴収票を提出するもの: 給与支払報告書の提出で源泉徴収票の提出とみなされる令和9年1月以後の"
    "記入方法が確認できないため表示しません。";

} // namespace orv::yearend
