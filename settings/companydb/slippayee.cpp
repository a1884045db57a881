/*
 * Gathers a payee's profile fields and the address, municipality and 普通徴収 fields of the yearly row
 * for year + 1. A missing profile or row leaves those fields empty, and a read error returns its
 * status.
 */
#include "settings/companydb/slippayee.h"

namespace orv::companydb {

Result<yearend::SlipPayee> slipPayee(const Database &db, const std::string &key, int year)
{
    yearend::SlipPayee p;
    auto prof = db.profile(key);
    if (!prof)
        return prof.status();
    if (*prof) {
        p.Kana = (*prof)->Kana;
        p.Hired = (*prof)->Hired;
        p.Post = (*prof)->Post;
    }
    auto y = db.employeeYear(key, year + 1);
    if (!y)
        return y.status();
    if (*y) {
        p.Address = (*y)->Address;
        p.Municipality = (*y)->Municipality;
        p.Ordinary = (*y)->Ordinary;
    }
    return p;
}

} // namespace orv::companydb
