#pragma once

// The payer printed on the year's slips and the 総括表, the same on paper, in mail and in files.

#include "core/yearend/yearfigures.h"
#include "reports/layout/taxslip.h"
#include "settings/companydb/companydb.h"

namespace orv::reports {

// The payer printed on the slips: the company's name from the latest saved run of the year, its
// address, telephone and 法人番号 from the company database (the 法人番号 typed in the company
// information first).
Result<SlipPayer> yearSlipPayer(const yearend::YearFiles &files, const companydb::Database &db);
// The 総括表's facts of the payer kept in the company database, into `payer`.
void takeSummaryFacts(SlipPayer &payer, const companydb::CompanyInfo &company);

} // namespace orv::reports
