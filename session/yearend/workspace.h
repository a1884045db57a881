#pragma once

// The year-end work of one company and year: the year's rules, yearly files and company database
// loaded once, and from them the book (every employee's adjustment), the slips, their totals and
// the payer. The year-end windows and the yearend commands of orvane2-cli work through it; none
// of them loads rules or opens the company database for this itself.

#include "core/yearend/book.h"
#include "core/yearend/rules.h"
#include "core/yearend/slip.h"
#include "core/yearend/yearfigures.h"
#include "reports/layout/taxslip.h"
#include "session/companyplace.h"
#include "settings/companydb/companydb.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The book of `year` from the yearly files and the database: `onlyKey` restricts it to one
// employee, `withTrace` records each one's working. Errors: a damaged file, the database, a
// declaration that cannot be read.
Result<yearend::YearEndBook> computeYearEnd(int year, const yearend::YearFiles &files,
                                            const companydb::Database &db,
                                            const yearend::Rules &rules,
                                            const std::string &onlyKey = {},
                                            bool withTrace = false);

// A line for the main window's status when settlements of `year` are stale: "年末調整の精算後に
// 支給または申告内容が変わった社員がいます（2人）。再度精算してください。"; empty when none is
// (or nothing can be read).
std::string staleNotice(const CompanyPlace &place, int year);

// The year-end rules of `year` (the program's tables, or a downloaded pack's).
Result<yearend::Rules> loadYearEndRules(const CompanyPlace &place, int year);
// The year's figures by pay date from the yearly files (a missing file is a warning in them).
Result<yearend::YearFigures> loadYearFigures(const CompanyPlace &place, int year);

// The declaration of `key` for `year`: the stored one, else a draft carried over from the year
// before, else none.
Result<yearend::DeclarationState> readDeclaration(const CompanyPlace &place, int year,
                                                  const std::string &key);
// Why `d` cannot be saved for `year`: the checks `yearend declare` makes, and the stored document
// read back as strictly as the command line reads one. Ok when it can.
Status declarationSavable(const yearend::Declaration &d, int year);
// The declaration as stored (the document `yearend declaration` prints).
std::string declarationText(const yearend::Declaration &d);
// Saves `d` as the confirmed declaration of `key` for `year`, under the settings folder's lock.
Status saveDeclaration(const CompanyPlace &place, int year, const std::string &key,
                       const yearend::Declaration &d);

class YearEndWorkspace {
public:
    // Reads the year's rules, its yearly files (the year's file must exist) and the company
    // database (read only). Errors name what is missing or cannot be read.
    static Result<std::unique_ptr<YearEndWorkspace>> open(const CompanyPlace &place, int year);
    // The same with `db` opened for writing by the caller (under the settings folder's lock).
    static Result<std::unique_ptr<YearEndWorkspace>>
    openWith(const CompanyPlace &place, int year, std::unique_ptr<companydb::Database> db);

    int year() const { return m_year; }
    const CompanyPlace &place() const { return m_place; }
    const yearend::Rules &rules() const { return m_rules; }
    const yearend::YearFiles &files() const { return m_files; }
    const companydb::Database &db() const { return *m_db; }
    companydb::Database &db() { return *m_db; }

    // The year's figures by pay date (collected once).
    Result<const yearend::YearFigures *> figures();
    // The whole company's book, computed once (recompute() after a change).
    Result<const yearend::YearEndBook *> book();
    // One employee's book, or everyone's, with the working when asked (computed each time).
    Result<yearend::YearEndBook> compute(const std::string &onlyKey, bool withTrace) const;
    // Forget the book and figures (the files or the database changed); the files are read again.
    Status reload();

    // The slips of the whole book by slot (the declaration used only when confirmed).
    Result<std::vector<yearend::Slip>> slips();
    // The slips of `book` (one of this year's, e.g. one employee's).
    Result<std::vector<yearend::Slip>> slipsOf(const yearend::YearEndBook &book) const;
    // The slips' totals with the municipalities' names and 指定番号.
    Result<yearend::SlipTotals> totals(const std::vector<yearend::Slip> &slips) const;
    // The payer on every paper of the year: the name from the year's latest saved run, the rest
    // from the company information and the company database.
    Result<reports::SlipPayer> payer() const;

private:
    YearEndWorkspace(const CompanyPlace &place, int year, yearend::Rules rules,
                     yearend::YearFiles files, std::unique_ptr<companydb::Database> db);

    CompanyPlace m_place;
    int m_year = 0;
    yearend::Rules m_rules;
    yearend::YearFiles m_files;
    std::unique_ptr<companydb::Database> m_db;
    std::optional<yearend::YearFigures> m_figures;
    std::optional<yearend::YearEndBook> m_book;
};

} // namespace orv
