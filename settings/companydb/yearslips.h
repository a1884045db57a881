#pragma once

// The year's slips from the year-end book and the payee data of the company database, and the
// 合計表 / 総括表 totals with the municipalities' names and 指定番号: what the command line and
// the desktop print, mail and list alike.

#include "core/yearend/slip.h"
#include "settings/companydb/companydb.h"
#include "settings/companydb/yearendbook.h"

#include <string>
#include <vector>

namespace orv::companydb {

// The payee data of the slips of `year`: the profile and the yearly row of 1 January year + 1.
Result<yearend::SlipPayee> slipPayee(const Database &db, const std::string &key, int year);

// Every employee's slip of the book, by slot (the declaration used only when confirmed).
Result<std::vector<yearend::Slip>> bookSlips(const YearEndBook &book, const Database &db,
                                             const yearend::Rules &rules);

// The totals of `slips` with the municipalities stored in the database.
Result<yearend::SlipTotals> slipTotals(const std::vector<yearend::Slip> &slips,
                                       const Database &db, const yearend::Rules &rules);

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
