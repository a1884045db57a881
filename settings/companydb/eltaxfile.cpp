/*
 * Prepares the municipal pay-report file. Municipality rows supply the names and designations,
 * slips are narrowed to one municipality code when a city is requested, and
 * exchange::makeEltaxFile writes the chosen slips. It also counts the chosen slips per
 * municipality code for the list of cities. eltaxFileName names the file by the era year of the
 * given year.
 */
#include "settings/companydb/eltaxfile.h"

#include "core/util/dates.h"

#include <cstdio>
#include <map>

namespace orv::companydb {

Result<EltaxOutput> eltaxOutput(const std::vector<yearend::Slip> &slips,
                                const exchange::SlipPayer &payer, const Database &db,
                                const EltaxRequest &request)
{
    auto munis = db.municipalities();
    if (!munis)
        return munis.status();
    exchange::EltaxOptions options;
    options.year = request.year;
    options.both = request.both;
    options.replace = request.replace;
    std::map<std::string, std::string> names;
    for (const Municipality &m : *munis) {
        names[m.Code] = m.Name;
        options.designations[m.Code] = m.Designation;
    }
    std::vector<yearend::Slip> chosen;
    for (const yearend::Slip &s : slips)
        if (!request.city || s.municipality == request.city)
            chosen.push_back(s);
    // Asking for a city that has no slips is an error, not an empty file.
    if (request.city && chosen.empty())
        return Status::error("市町村コード " + *request.city + " の給与支払報告書はありません");

    EltaxOutput out;
    out.file = exchange::makeEltaxFile(chosen, payer, options);
    std::map<std::string, int> counts;
    // Slips without a municipality still go into the file, but they are not counted in any city.
    for (const yearend::Slip &s : chosen)
        if (s.municipality)
            ++counts[*s.municipality];
    // std::map iterates in key order, so cities come out sorted by code. An unknown code gets an
    // empty name.
    for (const auto &[code, n] : counts) {
        auto it = names.find(code);
        out.cities.push_back({code, it != names.end() ? it->second : std::string(), n});
    }
    return out;
}

std::string eltaxFileName(int year)
{
    // December 31 picks the era in force at year's end. The era year is zero-padded to two digits,
    // so year 5 is written as "05".
    const EraYear e = eraOfDate({year, 12, 31});
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d", e.eraYear);
    return "給与支払報告書_" + eraName(e.eraCode) + buf + "年分.csv";
}

} // namespace orv::companydb
