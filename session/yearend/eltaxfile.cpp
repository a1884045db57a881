/*
 * Builds the eLTAX salary payment report from year-end slips. The payer and the municipality list
 * come from the workspace, and slips are narrowed to one city when the request names it. The file
 * is made with each code's designation, alongside a per-code slip count with the municipality
 * name. eltaxCities gives the code and name pairs to choose from, and eltaxFileName names the
 * output by era year.
 */
#include "session/yearend/eltaxfile.h"

#include "core/util/dates.h"
#include "session/yearend/workspace.h"

#include <map>

namespace orv {

Result<EltaxOutput> eltaxOutput(const YearEndWorkspace &ws, const std::vector<yearend::Slip> &slips,
                                const EltaxRequest &request)
{
    auto slipPayer = ws.payer();
    if (!slipPayer)
        return slipPayer.status();
    // Payer fields the workspace leaves unset go into the file as empty strings.
    const exchange::SlipPayer payer{slipPayer->houNo.value_or(""), slipPayer->address.value_or(""),
                                    slipPayer->name, slipPayer->tel.value_or("")};
    auto munis = ws.db().municipalities();
    if (!munis)
        return munis.status();
    exchange::EltaxOptions options;
    options.year = request.year;
    options.both = request.both;
    options.replace = request.replace;
    std::map<std::string, std::string> names;
    for (const companydb::Municipality &m : *munis) {
        names[m.Code] = m.Name;
        options.designations[m.Code] = m.Designation;
    }
    // Without request.city every slip is kept.
    std::vector<yearend::Slip> chosen;
    for (const yearend::Slip &s : slips)
        if (!request.city || s.municipality == request.city)
            chosen.push_back(s);
    // A named city with no slips is an error rather than an empty file.
    if (request.city && chosen.empty())
        return Status::error("市町村コード " + *request.city + " の給与支払報告書はありません");

    EltaxOutput out;
    out.file = exchange::makeEltaxFile(chosen, payer, options);
    std::map<std::string, int> counts;
    // Slips without a municipality go into the file but into no count.
    for (const yearend::Slip &s : chosen)
        if (s.municipality)
            ++counts[*s.municipality];
    // Because counts is a std::map, cities come out in ascending code order; a code missing from
    // the municipality list gets an empty name.
    for (const auto &[code, n] : counts) {
        auto it = names.find(code);
        out.cities.push_back({code, it != names.end() ? it->second : std::string(), n});
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> eltaxCities(const YearEndWorkspace &ws)
{
    std::vector<std::pair<std::string, std::string>> cities;
    // A failed lookup yields an empty list instead of an error.
    if (auto munis = ws.db().municipalities())
        for (const companydb::Municipality &m : *munis)
            cities.emplace_back(m.Code, m.Name);
    return cities;
}

std::string eltaxFileName(int year)
{
    return "給与支払報告書_" + eraYearTag(year) + "年分.csv";
}

} // namespace orv
