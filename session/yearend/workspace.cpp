/*
 * Builds the year-end book from the year's saved pay files, the company database's settlements and
 * declarations, and the year's rules. It also offers that book through a workspace that holds one
 * year's files, rules and database. The workspace computes the figures and the full book lazily
 * and keeps them until reload rereads the files. Slips, totals and the payer are derived from the
 * book and the database. Free functions open the database themselves for single reads or for a
 * locked declaration save.
 */
#include "session/yearend/workspace.h"

#include "core/yearend/declarationcheck.h"
#include "reports/model/slippayer.h"
#include "platform/singleinstance.h"
#include "settings/companydb/declarationjson.h"
#include "settings/companydb/declarationstates.h"
#include "settings/companydb/slippayee.h"

#include <map>
#include <set>

namespace orv {

// Any failed read returns its status. Only the declarations of the selected keys are read (every
// employee's when onlyKey is empty), while the whole year's figures go to computeBook together
// with onlyKey.
Result<yearend::YearEndBook> computeYearEnd(int year, const yearend::YearFiles &files,
                                            const companydb::Database &db,
                                            const yearend::Rules &rules,
                                            const std::string &onlyKey, bool withTrace)
{
    auto figures = yearend::collectYear(year, files);
    if (!figures)
        return figures.status();
    auto settlements = db.settlements(year);
    if (!settlements)
        return settlements.status();
    std::set<std::string> keys;
    for (const yearend::EmployeeFigures &f : figures->employees)
        if (onlyKey.empty() || f.UniqueKey == onlyKey)
            keys.insert(f.UniqueKey);
    auto declared = companydb::declarationStates(db, year, keys);
    if (!declared)
        return declared.status();
    yearend::BookInputs in;
    in.year = year;
    in.figures = std::move(*figures);
    in.declarations = std::move(*declared);
    in.settlements = std::move(*settlements);
    in.onlyKey = onlyKey;
    in.withTrace = withTrace;
    return yearend::computeBook(std::move(in), rules);
}

// Returns an empty string whenever something cannot be read, so the notice never reports a
// failure.
std::string staleNotice(const CompanyPlace &place, int year)
{
    auto db = companydb::Database::openForReading(place.dataDir);
    if (!db)
        return {};
    auto s = (*db)->settlements(year);
    // Without settlements for the year nothing can be stale, so the rules and files are not loaded
    // at all.
    if (!s || s->empty())
        return {};
    auto rules = loadYearEndRules(place, year);
    auto files = yearend::loadYearFiles(place.dataDir, year);
    if (!rules || !files)
        return {};
    auto book = computeYearEnd(year, *files, **db, *rules);
    // The notice counts the book's stale employees: a count of 2 ends the sentence with （2人）.
    if (!book || book->totals.stale == 0)
        return {};
    return "年末調整の精算後に支給または申告内容が変わった社員がいます（" +
           std::to_string(book->totals.stale) + "人）。再度精算してください。";
}

Result<yearend::Rules> loadYearEndRules(const CompanyPlace &place, int year)
{
    return yearend::Rules::load(place.progDir, year, place.downloadedTables);
}

Result<yearend::YearFigures> loadYearFigures(const CompanyPlace &place, int year)
{
    auto files = yearend::loadYearFiles(place.dataDir, year);
    if (!files)
        return files.status();
    return yearend::collectYear(year, *files);
}

Result<yearend::DeclarationState> readDeclaration(const CompanyPlace &place, int year,
                                                  const std::string &key)
{
    auto db = companydb::Database::openForReading(place.dataDir);
    if (!db)
        return db.status();
    return companydb::declarationFor(**db, key, year);
}

// A declaration is savable only when its own checks find no problem and its JSON text parses back,
// so what is stored can be read again.
Status declarationSavable(const yearend::Declaration &d, int year)
{
    if (auto problem = yearend::checkDeclaration(d, year))
        return Status::error(problem->message);
    if (auto parsed = companydb::parseDeclaration(companydb::declarationJson(d)); !parsed)
        return Status::error("申告内容を保存できません: " + parsed.message());
    return Status::ok();
}

std::string declarationText(const yearend::Declaration &d) { return companydb::declarationJson(d); }

Status saveDeclaration(const CompanyPlace &place, int year, const std::string &key,
                       const yearend::Declaration &d)
{
    // The writers' lock is held until return, covering both the database open and the write.
    SingleInstanceLock lock = SingleInstanceLock::forWriting(place.settingsDir);
    if (!lock.acquired())
        return Status::error(lock.message());
    auto db = companydb::Database::openForWriting(place.dataDir, lock);
    if (!db)
        return db.status();
    return (*db)->putDeclaration(key, year, companydb::declarationJson(d), true);
}

YearEndWorkspace::YearEndWorkspace(const CompanyPlace &place, int year, yearend::Rules rules,
                                   yearend::YearFiles files,
                                   std::unique_ptr<companydb::Database> db)
    : m_place(place), m_year(year), m_rules(std::move(rules)), m_files(std::move(files)),
      m_db(std::move(db))
{
}

Result<std::unique_ptr<YearEndWorkspace>> YearEndWorkspace::open(const CompanyPlace &place,
                                                                 int year)
{
    auto db = companydb::Database::openForReading(place.dataDir);
    if (!db)
        return db.status();
    return openWith(place, year, std::move(*db));
}

Result<std::unique_ptr<YearEndWorkspace>>
YearEndWorkspace::openWith(const CompanyPlace &place, int year,
                           std::unique_ptr<companydb::Database> db)
{
    auto rules = loadYearEndRules(place, year);
    if (!rules)
        return rules.status();
    auto files = yearend::loadYearFiles(place.dataDir, year);
    if (!files)
        return files.status();
    // Rule and file load errors are returned first; a workspace is then made only when the year's
    // current file exists.
    if (!files->current)
        return Status::error(std::to_string(year) + "年のデータファイル（" + files->currentName +
                             "）がありません。");
    return std::unique_ptr<YearEndWorkspace>(new YearEndWorkspace(
        place, year, std::move(*rules), std::move(*files), std::move(db)));
}

// Collected once, on the first call; the returned pointer stays valid until reload drops the
// cache.
Result<const yearend::YearFigures *> YearEndWorkspace::figures()
{
    if (!m_figures) {
        auto f = yearend::collectYear(m_year, m_files);
        if (!f)
            return f.status();
        m_figures = std::move(*f);
    }
    return &*m_figures;
}

// The cached book covers every employee without trace; compute gives narrower or traced books,
// uncached.
Result<const yearend::YearEndBook *> YearEndWorkspace::book()
{
    if (!m_book) {
        auto b = compute({}, false);
        if (!b)
            return b.status();
        m_book = std::move(*b);
    }
    return &*m_book;
}

Result<yearend::YearEndBook> YearEndWorkspace::compute(const std::string &onlyKey,
                                                      bool withTrace) const
{
    return computeYearEnd(m_year, m_files, *m_db, m_rules, onlyKey, withTrace);
}

// On a failed read the old files and caches stay. Rules and the database are kept and only the
// files are reread; dropping both caches leaves pointers from figures and book no longer pointing
// to a live value.
Status YearEndWorkspace::reload()
{
    auto files = yearend::loadYearFiles(m_place.dataDir, m_year);
    if (!files)
        return files.status();
    m_files = std::move(*files);
    m_figures.reset();
    m_book.reset();
    return Status::ok();
}

// Goes through book, so the first call computes and caches the full book.
Result<std::vector<yearend::Slip>> YearEndWorkspace::slips()
{
    auto b = book();
    if (!b)
        return b.status();
    return slipsOf(**b);
}

Result<std::vector<yearend::Slip>> YearEndWorkspace::slipsOf(const yearend::YearEndBook &book) const
{
    std::vector<yearend::Slip> slips;
    for (const yearend::EmployeeYearEnd &e : book.employees) {
        auto payee = companydb::slipPayee(*m_db, e.figures.UniqueKey, book.year);
        if (!payee)
            return payee.status();
        // Only a confirmed declaration reaches the slip, otherwise makeSlip gets null; one
        // unreadable payee fails the whole list.
        const yearend::Declaration *d =
            e.declaration.confirmed ? &e.declaration.declaration : nullptr;
        slips.push_back(yearend::makeSlip(book.year, e.figures, e.adjustment, d, *payee, m_rules));
    }
    return slips;
}

Result<yearend::SlipTotals> YearEndWorkspace::totals(const std::vector<yearend::Slip> &slips) const
{
    auto munis = m_db->municipalities();
    if (!munis)
        return munis.status();
    // Names and designations are keyed by municipality code; a repeated code keeps the last row's
    // values.
    std::map<std::string, std::string> names;
    std::map<std::string, std::optional<std::string>> designations;
    for (const companydb::Municipality &m : *munis) {
        names[m.Code] = m.Name;
        designations[m.Code] = m.Designation;
    }
    return yearend::totalSlips(slips, names, designations, m_rules);
}

// The payer is read from the year's files and the database, not from the book.
Result<reports::SlipPayer> YearEndWorkspace::payer() const
{
    return reports::yearSlipPayer(m_files, *m_db);
}

} // namespace orv
