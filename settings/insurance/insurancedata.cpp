#include "settings/insurance/insurancedata.h"

#include <cstdio>

namespace orv {

std::optional<Date> parseIsoDate(const std::string &text)
{
    Date d;
    char tail = 0;
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3 ||
        !isValidDate(d))
        return std::nullopt;
    return d;
}

Result<InsuranceData> loadInsuranceData(const companydb::Database &db,
                                        const std::vector<std::string> &keys)
{
    InsuranceData out;
    auto c = db.company();
    if (!c)
        return c.status();
    out.office.specified = c->Specified;
    out.office.closing = c->Closing.value_or(31);
    out.egov.pref = c->OfficePref.value_or("");
    out.egov.district = c->OfficeDistrict.value_or("");
    out.egov.symbol = c->OfficeSymbol.value_or("");
    out.egov.number = c->OfficeNumber.value_or("");
    out.egov.zip = c->Zip.value_or("");
    out.egov.address = c->Address.value_or("");
    out.egov.name = c->OfficeName.value_or("");
    out.egov.owner = c->Owner.value_or("");
    out.egov.tel = c->Tel.value_or("");
    for (const std::string &key : keys) {
        auto p = db.profile(key);
        if (!p)
            return p.status();
        if (!*p)
            continue;
        InsuredInfo i;
        if ((*p)->Hired)
            i.hired = parseIsoDate(*(*p)->Hired);
        i.shortTime = (*p)->ShortTime;
        i.over70 = (*p)->Over70;
        out.info[key] = i;
        out.profiles[key] = **p;
    }
    return out;
}

} // namespace orv
