#pragma once

// What the year's slips read from the company database: each payee's data, the payer's 法人番号,
// and the notices the papers carry.

#include "core/yearend/slip.h"
#include "settings/companydb/companydb.h"
#include "core/yearend/book.h"

#include <string>
#include <vector>

namespace orv::companydb {

// The payee data of the slips of `year`: the profile and the yearly row of 1 January year + 1.
Result<yearend::SlipPayee> slipPayee(const Database &db, const std::string &key, int year);

// The payer's 法人番号 on every paper with the box: the one typed in the company information
// (HouNo of the yearly file), else the one kept in the company database (older data sets);
// `warning` when both are given and differ (the company information's is printed).
struct PayerNumber {
    std::optional<std::string> houNo;
    std::string warning;
};
PayerNumber payerHouNo(std::int64_t companyInfo, const std::optional<std::string> &stored);
// HouNo of the latest saved run of the year's file (0 when none is entered).
std::int64_t yearHouNo(const yearend::YearFiles &files);

// The notices the papers carry: the e-filing duty (empty when not reached) and the note on the
// 合計表's Ｂ, whose rule after the 2027 change is not known.
std::string eFilingNotice(const yearend::SlipTotals &t, const yearend::Rules &rules);
// The file that notice names.
inline constexpr const char *kEltaxFileNote =
    "給与支払報告書はeLTAXの電子申告用ファイル（「年末調整一覧」の「電子申告用ファイル（eLTAX）」、"
    "orvane2-cli yearend efile）で提出できます。";
inline constexpr const char *kTotalsNoteB =
    "（Ｂ）源泉徴収票を提出するもの: 給与支払報告書の提出で源泉徴収票の提出とみなされる令和9年1月以後の"
    "記入方法が確認できないため表示しません。";

} // namespace orv::companydb
