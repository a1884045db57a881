#pragma once

// The 退職所得の源泉徴収票・特別徴収票 in the layout of the A6 form, two to an A4 portrait sheet
// with cut marks: the employee's copy (受給者交付用, no 個人番号 at all), the tax office's
// (税務署提出用) and the municipality's (市町村提出用), which carry the employee's 個人番号. A
// pure function of the slips and the payer; every amount comes from the slip.

#include "core/retirement/slip.h"
#include "reports/draw/document.h"
#include "reports/layout/taxslip.h"

#include <string>
#include <vector>

namespace orv::reports
{

enum class RetirementCopy { Employee, TaxOffice, Municipal };

// "受給者交付用", "税務署提出用", "市町村提出用".
const char *retirementCopyName(RetirementCopy copy);

Document retirementSlipDocument(const std::string &fontName,
                                const std::vector<retirement::Slip> &slips, const SlipPayer &payer,
                                RetirementCopy copy);

} // namespace orv::reports
