#include "reports/model/slippayer.h"

#include "core/records/payimage.h"
#include "core/util/sjis.h"
#include "core/yearend/slipnotes.h"

namespace orv::reports {

Result<SlipPayer> yearSlipPayer(const yearend::YearFiles &files, const companydb::Database &db)
{
    SlipPayer payer;
    auto company = db.company();
    if (!company)
        return company.status();
    payer.address = company->Address;
    payer.tel = company->Tel;
    const yearend::PayerNumber no = yearend::payerHouNo(yearend::yearHouNo(files), company->HouNo);
    payer.houNo = no.houNo;
    payer.houNoWarning = no.warning;
    takeSummaryFacts(payer, *company);
    for (int k = kPeriods; k >= 1 && payer.name.empty() && files.current; --k)
        if (const PayImage *img = files.current->period(k); img && img->Head.Sakusei[k - 1])
            payer.name = trim(sjisToUtf8(img->Kihon.Syamei.view()));
    return payer;
}

void takeSummaryFacts(SlipPayer &payer, const companydb::CompanyInfo &c)
{
    payer.owner = c.Owner;
    payer.contactName = c.ContactName;
    payer.contactSection = c.ContactSection;
    payer.contactTel = c.ContactTel;
    payer.business = c.Business;
    payer.accountant = c.Accountant;
    payer.accountantTel = c.AccountantTel;
    payer.submitted = c.Submitted;
}

} // namespace orv::reports
