/*
 * Computes 退職金 payments with the tables of their pay date's year and stores them in the company
 * database for the desktop and orvane2-cli. Each failure says whether the input was at fault (bad)
 * or the files or database failed (failed). saveRetirement merges the JSON with the stored
 * payment, parses it, checks the key against the year's figures, computes it, adds the 1 January
 * municipality, writes it and reads it back. Its second overload first takes the settings folder's
 * lock and opens the database for writing. storedRetirement only reads.
 */
#include "session/retirementwork.h"

#include "platform/singleinstance.h"
#include "settings/companydb/retirementstore.h"

namespace orv
{
namespace
{

// Input at fault: badInput is true, so the caller reports exit 2 and nothing is saved.
RetirementError bad(std::string m)
{
    return {true, std::move(m)};
}
// Not the input's fault: a file, lock or database could not be read or written.
RetirementError failed(std::string m)
{
    return {false, std::move(m)};
}

} // namespace

RetirementResult<retirement::Outcome> computeRetirement(const CompanyPlace &at,
                                                        const retirement::Payment &p,
                                                        retirement::NoDeclarationResident noDecl)
{
    // The pay date chose the year, so a year without tables counts as bad input and names the
    // field.
    auto rules = retirement::Rules::load(at.progDir, p.PaidOn.year, at.downloadedTables);
    if (!rules)
        return {std::nullopt, bad("PaidOn: " + rules.message())};
    auto o = retirement::calculate(p, *rules, noDecl);
    if (!o)
        return {std::nullopt, bad(o.message())};
    return {std::move(*o), {}};
}

std::optional<std::string> employeeName(const yearend::YearFigures &figures, const std::string &key)
{
    // Linear search; the first employee with the key wins.
    for (const yearend::EmployeeFigures &e : figures.employees)
        if (e.UniqueKey == key)
            return e.Simei;
    return std::nullopt;
}

const yearend::EmployeeFigures *employeeOf(const yearend::YearFigures &figures,
                                           const std::string &key)
{
    for (const yearend::EmployeeFigures &e : figures.employees)
        if (e.UniqueKey == key)
            return &e;
    return nullptr;
}

RetirementResult<SavedRetirement> saveRetirement(const CompanyPlace &at,
                                                 companydb::Database &db, const std::string &json,
                                                 retirement::NoDeclarationResident noDecl)
{
    // A merge message that starts with "(document)" blames the JSON (bad input); any other merge
    // failure is the database's. rfind(…, 0) == 0 is a prefix test.
    auto merged = companydb::mergeWithStored(db, json);
    if (!merged)
        return {std::nullopt, merged.message().rfind("(document)", 0) == 0
                                  ? bad(merged.message())
                                  : failed(merged.message())};
    auto req = companydb::parseRetirementRequest(*merged);
    if (!req)
        return {std::nullopt, bad(req.message())};
    // Every later step (files, employee check, tables, municipality) uses the year of the merged
    // payment's pay date.
    const int year = req->payment.PaidOn.year;
    auto files = yearend::loadYearFiles(at.dataDir, year);
    if (!files)
        return {std::nullopt, failed(files.message())};
    // The year's files can load without the current file, which leaves nothing to check the key
    // against.
    if (!files->current)
        return {std::nullopt, failed(std::to_string(year) + "年のデータファイル（" +
                                     files->currentName + "）がありません。")};
    auto figures = yearend::collectYear(year, *files);
    if (!figures)
        return {std::nullopt, failed(figures.message())};
    if (!employeeName(*figures, req->Key))
        return {std::nullopt, bad("Key: no employee with UniqueKey '" + req->Key + "' in " +
                                  std::to_string(year))};
    auto outcome = computeRetirement(at, req->payment, noDecl);
    if (!outcome)
        return {std::nullopt, outcome.error};
    // The 住民税 goes to the municipality of the employee's address on 1 January of the year.
    auto y = db.employeeYear(req->Key, year);
    if (!y)
        return {std::nullopt, failed(y.message())};
    // With no 1 January row for the year, the municipality stays empty; that is not an error.
    std::optional<std::string> municipality;
    if (*y)
        municipality = (*y)->Municipality;
    SavedRetirement out{companydb::storedRetirement(*req, *outcome.value, municipality),
                        std::move(*outcome.value)};
    if (Status s = companydb::putRetirement(db, out.stored); !s)
        return {std::nullopt, failed(s.message())};
    // Reading back returns what the database kept. When the read fails or finds nothing, the
    // written copy is returned and the save still succeeds.
    auto back = companydb::retirement(db, req->Key, out.stored.PaidOn);
    if (back && *back)
        out.stored = **back;
    return {std::move(out), {}};
}

RetirementResult<SavedRetirement> saveRetirement(const CompanyPlace &at, const std::string &json,
                                                 retirement::NoDeclarationResident noDecl)
{
    // The lock is held until the return, so the whole save runs under it.
    SingleInstanceLock lock = SingleInstanceLock::forWriting(at.settingsDir);
    if (!lock.acquired())
        return {std::nullopt, failed(lock.message())};
    auto db = companydb::Database::openForWriting(at.dataDir, lock);
    if (!db)
        return {std::nullopt, failed(db.message())};
    return saveRetirement(at, **db, json, noDecl);
}

Result<std::optional<retirement::Payment>> storedRetirement(const CompanyPlace &at, int year,
                                                            const std::string &key)
{
    auto db = companydb::Database::openForReading(at.dataDir);
    if (!db)
        return db.status();
    auto list = companydb::retirements(**db, year, key);
    if (!list)
        return list.status();
    // No stored payment in the year gives an empty optional, not an error.
    if (list->empty())
        return std::optional<retirement::Payment>();
    // The last entry the list returns is used. A row that cannot be turned back into a request
    // also gives an empty optional.
    auto req = companydb::requestOf(list->back());
    if (!req)
        return std::optional<retirement::Payment>();
    return std::optional<retirement::Payment>(req->payment);
}

} // namespace orv
