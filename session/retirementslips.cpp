/*
 * Gathers the retirement-allowance withholding slips of one year and turns them into mail targets
 * or an electronic filing file. loadRetirementSlips reads the database, the year's files and
 * figures, the payer and the retirement rules. It then builds a slip for one given key, or for
 * every employee with a retirement in the year, and reports any failure through message rather
 * than a status. retirementEfile builds on it and refuses when nothing was paid or the payer
 * carries a warning.
 */
#include "session/retirementslips.h"

#include "core/exchange/retirementefile.h"
#include "core/retirement/rules.h"
#include "core/util/dates.h"
#include "core/yearend/mailaddress.h"
#include "reports/model/slippayer.h"
#include "settings/companydb/retirementslip.h"
#include "settings/companydb/retirementstore.h"

#include <set>

namespace orv
{

RetirementSlips loadRetirementSlips(const CompanyPlace &at, int year, const std::string &key)
{
    RetirementSlips out;
    auto db = companydb::Database::openForReading(at.dataDir);
    if (!db) {
        out.message = db.message();
        return out;
    }
    auto files = yearend::loadYearFiles(at.dataDir, year);
    // A missing current-year file gives a message naming the expected file; a load failure passes
    // on its own message.
    if (!files || !files->current) {
        out.message = files ? std::to_string(year) + "年のデータファイル（" + files->currentName +
                                  "）がありません。"
                            : files.message();
        return out;
    }
    auto figures = yearend::collectYear(year, *files);
    if (!figures) {
        out.message = figures.message();
        return out;
    }
    auto payer = reports::yearSlipPayer(*files, **db);
    if (!payer) {
        out.message = payer.message();
        return out;
    }
    out.payer = *payer;
    auto rules = retirement::Rules::load(at.progDir, year, at.downloadedTables);
    if (!rules) {
        out.message = rules.message();
        return out;
    }
    // An empty key means all of the year's retirements. A given key is used even if the database
    // lists no retirement for it.
    std::vector<std::string> keys;
    if (!key.empty()) {
        keys.push_back(key);
    } else {
        auto list = companydb::retirements(**db, year);
        if (!list) {
            out.message = list.message();
            return out;
        }
        // A key listed more than once in the year gets one slip, in first-seen order.
        std::set<std::string> seen;
        for (const auto &p : *list)
            if (seen.insert(p.UniqueKey).second)
                keys.push_back(p.UniqueKey);
    }
    for (const std::string &k : keys) {
        const yearend::EmployeeFigures *e = employeeOf(*figures, k);
        // Any key without figures for the year, whether given or listed, sets badInput and ends
        // the load, dropping the slips built so far.
        if (!e) {
            out.badInput = true;
            out.message =
                "--key: no employee with UniqueKey '" + k + "' in " + std::to_string(year);
            return out;
        }
        auto slip = companydb::retirementSlip(**db, k, year, e->Simei, e->MyNo, rules->defenseTax);
        if (!slip) {
            out.message = slip.message();
            return out;
        }
        out.slips.push_back(std::move(*slip));
    }
    return out;
}

Result<RetirementSlipWithPayer> retirementSlipFor(const CompanyPlace &at, int year,
                                                  const std::string &key, const std::string &name,
                                                  const std::optional<std::string> &myNo)
{
    auto db = companydb::Database::openForReading(at.dataDir);
    if (!db)
        return db.status();
    auto rules = retirement::Rules::load(at.progDir, year, at.downloadedTables);
    // If the rules fail to load, this counts as no defense tax here, whereas loadRetirementSlips
    // stops on the same failure.
    auto slip = companydb::retirementSlip(**db, key, year, name, myNo, rules && rules->defenseTax);
    if (!slip)
        return slip.status();
    auto files = yearend::loadYearFiles(at.dataDir, year);
    if (!files)
        return files.status();
    auto payer = reports::yearSlipPayer(*files, **db);
    if (!payer)
        return payer.status();
    return RetirementSlipWithPayer{std::move(*slip), std::move(*payer)};
}

Result<std::vector<reports::RetirementSlipMailTarget>>
retirementSlipMailTargets(const CompanyPlace &at, int year, const std::vector<retirement::Slip> &slips)
{
    auto db = companydb::Database::openForReading(at.dataDir);
    if (!db)
        return db.status();
    auto files = yearend::loadYearFiles(at.dataDir, year);
    if (!files)
        return files.status();
    // The number shown is the payee's in the year's latest run that holds them.
    auto figures = yearend::collectYear(year, *files);
    std::vector<reports::RetirementSlipMailTarget> targets;
    for (const retirement::Slip &s : slips) {
        auto prof = (*db)->profile(s.Key);
        if (!prof)
            return prof.status();
        const yearend::EmployeeFigures *e = figures ? employeeOf(*figures, s.Key) : nullptr;
        // Each target gets the latest mail address in the year's files and the profile's delivery
        // choice, which is absent when there is no profile.
        targets.push_back({s, yearend::latestMailAddressOf(*files, s.Key),
                           *prof ? (*prof)->EDelivery : std::nullopt, e ? e->slot : 0});
    }
    return targets;
}

RetirementResult<RetirementEfile> retirementEfile(const CompanyPlace &at, int year, bool replace)
{
    RetirementResult<RetirementEfile> r;
    RetirementSlips slips = loadRetirementSlips(at, year, "");
    if (!slips.message.empty()) {
        r.error = {slips.badInput, slips.message};
        return r;
    }
    if (slips.slips.empty()) {
        r.error.message = std::to_string(year) + "年に支払った退職金がありません。";
        return r;
    }
    if (!slips.payer.houNoWarning.empty()) {
        r.error.message = slips.payer.houNoWarning;
        return r;
    }
    RetirementEfile out;
    // Unconfirmed slips are still written to the file; their names are returned in pending.
    for (const retirement::Slip &s : slips.slips)
        if (!s.Confirmed)
            out.pending.push_back(s.Name);
    // A missing number, address or phone becomes an empty string in the payer written to the file.
    const exchange::SlipPayer payer{slips.payer.houNo.value_or(""),
                                    slips.payer.address.value_or(""), slips.payer.name,
                                    slips.payer.tel.value_or("")};
    out.file = exchange::makeRetirementEfile(slips.slips, payer, year, replace);
    r.value = std::move(out);
    return r;
}

std::string retirementEfileName(int year)
{
    // eraYearTag supplies the year part of the file name.
    return "退職所得の源泉徴収票_" + eraYearTag(year) + "年分.csv";
}

} // namespace orv
