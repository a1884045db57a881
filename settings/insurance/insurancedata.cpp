#include "settings/insurance/insurancedata.h"

#include "core/util/fileio.h"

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

Result<std::unique_ptr<DeterminationRun>> loadDeterminationRun(const std::string &dataDir, int year,
                                                               const GradeTable &grades)
{
    auto run = std::make_unique<DeterminationRun>();
    run->path = dataDir + yearFileNameForYear(year);
    if (!fileExists(run->path))
        return Status::error(run->path + ": " + std::to_string(year) + "年の給与データがありません");
    for (int y = year - 1; y <= year + 1; ++y) {
        const std::string path = dataDir + yearFileNameForYear(y);
        if (y != year && !fileExists(path))
            continue;
        auto snap = YearSnapshot::load(path);
        if (!snap)
            return snap.status();
        run->years.push_back({y, *snap});
    }
    auto db = companydb::Database::openForReading(dataDir);
    if (!db)
        return db.status();
    // The closing day decides the base days: the company row first, then the history.
    auto company = loadInsuranceData(**db, {});
    if (!company)
        return company.status();
    run->history = std::make_unique<PayHistory>(run->years, company->office.closing);
    auto data = loadInsuranceData(**db, run->history->keys());
    if (!data)
        return data.status();
    run->data = std::move(*data);
    run->input = std::make_unique<DeterminationInput>(
        DeterminationInput{*run->history, grades, run->data.office, run->data.info});
    return run;
}

} // namespace orv
