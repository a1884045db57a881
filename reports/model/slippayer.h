#pragma once

// The payer the year's slips print (源泉徴収票, 退職所得の源泉徴収票) and the e-filing files carry:
// the company's name from the year's latest saved run, its address, telephone and 法人番号 from
// the company database.

#include "core/yearend/yearfigures.h"
#include "reports/layout/taxslip.h"
#include "settings/companydb/companydb.h"

namespace orv::reports {

Result<SlipPayer> yearSlipPayer(const yearend::YearFiles &files, const companydb::Database &db);
// The 総括表's facts of the payer kept in the company database, into `payer`.
void takeSummaryFacts(SlipPayer &payer, const companydb::CompanyInfo &company);

} // namespace orv::reports
