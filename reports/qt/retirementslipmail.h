#pragma once

// The 退職所得の源泉徴収票・特別徴収票 by mail, under the rules of the 源泉徴収票's mail
// (taxslipmail.h). Kept apart from that header: the windows' moc reads it, and the retirement
// slip's headers use the standard library's comparisons moc cannot parse.

#include "reports/model/retirementmailtarget.h"
#include "reports/qt/taxslipmail.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::reports {

// The 退職所得の源泉徴収票・特別徴収票 by mail under the same rules: the employee's copy (受給者交付用,
// no 個人番号) of each payee with recorded consent, "<令和8年分退職所得の源泉徴収票>[<name>].pdf"
// (".eml" holding it). The targets come from the application layer (retirementSlipMailTargets).
// 「令和8年分 退職所得の源泉徴収票」 and the message text.
std::string retirementSlipMailSubject(int year);
std::string retirementSlipMailBody(int year, const std::string &payerName);
std::vector<SlipMailOutcome> runRetirementSlipMail(const TaxSlipMailRun &run,
                                                   const std::vector<RetirementSlipMailTarget> &targets);

} // namespace orv::reports
