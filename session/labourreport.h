#pragma once

// The labour-insurance return's printed form as the report framework shows it, from the book.
// Header-only: the session library itself does not draw; its callers that print link reports.

#include "reports/model/labourinsurance.h"
#include "session/labourinsurance.h"

namespace orv {

inline reports::LabourReport labourReportOf(const LabourBook &b)
{
    reports::LabourReport r;
    r.fiscal = b.fiscal;
    r.company = b.company;
    r.number = b.settings.Number.value_or("");
    if (b.settings.Business) {
        auto rate = b.rates.rate(labour::RateKind::Rosai, *b.settings.Business, b.fiscal);
        r.business = std::to_string(*b.settings.Business) + " " + (rate ? rate->name : std::string());
    }
    r.kind = labour::koyouKindCaption(b.kind);
    r.summary = b.summary;
    r.ret = b.ret;
    r.returnError = b.returnError;
    return r;
}

} // namespace orv
