#pragma once

// The 退職所得の源泉徴収票・特別徴収票 by mail, under the rules of the 源泉徴収票's mail
// (taxslipmail.h). Kept apart from that header: the windows' moc reads it, and the retirement
// slip's headers use the standard library's comparisons moc cannot parse.

#include "core/retirement/slip.h"
#include "reports/qt/taxslipmail.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::reports {

// The 退職所得の源泉徴収票・特別徴収票 by mail under the same rules: the employee's copy (受給者交付用,
// no 個人番号) of each payee with recorded consent, "<令和8年分退職所得の源泉徴収票>[<name>].pdf"
// (".eml" holding it). The address is the one of the latest saved run of the year that holds
// the employee's key.
struct RetirementSlipMailTarget {
    retirement::Slip slip;
    std::string address;
    std::optional<std::string> consent;
};
Result<std::vector<RetirementSlipMailTarget>>
retirementSlipMailTargets(const std::vector<retirement::Slip> &slips,
                          const yearend::YearFiles &files, const companydb::Database &db);
// 「令和8年分 退職所得の源泉徴収票」 and the message text.
std::string retirementSlipMailSubject(int year);
std::string retirementSlipMailBody(int year, const std::string &payerName);
std::vector<SlipMailOutcome> runRetirementSlipMail(const TaxSlipMailRun &run,
                                                   const std::vector<RetirementSlipMailTarget> &targets);

} // namespace orv::reports
