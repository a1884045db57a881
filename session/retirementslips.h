#pragma once

// The year's 退職所得の源泉徴収票 with their payer, and the tax office's copies of them as the
// e-filing record 316: what orvane2-cli and the desktop's windows read, print, mail and write.

#include "core/exchange/eltaxcsv.h"
#include "core/retirement/slip.h"
#include "reports/layout/taxslip.h"
#include "reports/model/retirementmailtarget.h"
#include "session/retirementwork.h"

#include <string>
#include <vector>

namespace orv
{

struct RetirementSlips {
    std::vector<retirement::Slip> slips;
    reports::SlipPayer payer;
    std::string message; // empty when all went well
    bool badInput = false;
};
// The slips of `year`: of the employee `key`, or of everyone with a saved payment when empty.
RetirementSlips loadRetirementSlips(const CompanyPlace &at, int year, const std::string &key);

// The slip of one payment's payee `key` for `year` with the year's payer, as the 退職金 window
// prints it: `name` and `myNo` as the window shows the employee (the 個人番号 of the year's record).
struct RetirementSlipWithPayer {
    retirement::Slip slip;
    reports::SlipPayer payer;
};
Result<RetirementSlipWithPayer> retirementSlipFor(const CompanyPlace &at, int year,
                                                  const std::string &key, const std::string &name,
                                                  const std::optional<std::string> &myNo);

// Whom `slips` (of `year`) are mailed to: each payee's address in the year's latest saved run that
// holds their key, their number there and the consent date from the company database.
Result<std::vector<reports::RetirementSlipMailTarget>>
retirementSlipMailTargets(const CompanyPlace &at, int year, const std::vector<retirement::Slip> &slips);

struct RetirementEfile {
    exchange::EltaxFile file;         // its lines, problems and replacements made
    std::vector<std::string> pending; // the payees with an unconfirmed payment (a notice only)
};
// The record-316 lines of the year's slips with every check; `replace` applies the offered
// character replacements. An error when no 退職金 was paid in the year or the two 法人番号
// differ; the items' problems are in the file, and nothing may be written while one remains.
RetirementResult<RetirementEfile> retirementEfile(const CompanyPlace &at, int year, bool replace);

// The file name offered for the year: 退職所得の源泉徴収票_令和08年分.csv.
std::string retirementEfileName(int year);

} // namespace orv
