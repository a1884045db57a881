#pragma once

// What the yearend commands share: choosing an employee by --slot or --key, and loading the
// year's rules, yearly files and company database.

#include "app/cli/clicommon.h"
#include "core/yearend/slip.h"
#include "reports/layout/taxslip.h"
#include "session/yearend/workspace.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::cli {

// --slot N or --key UNIQUEKEY: the slot is the employee's slot in the latest saved run of the
// year that holds them.
class EmployeeChoice {
public:
    // With `required` one of the two must be given; never both.
    static Result<EmployeeChoice> read(Args &args, bool required = true);
    bool given() const { return m_slot || m_key; }
    Result<const yearend::EmployeeFigures *> find(const yearend::YearFigures &figures) const;

private:
    std::optional<int> m_slot;
    std::optional<std::string> m_key;
};

// The year-end workspace of a command: the year's rules, files and database loaded once.
struct YearEndInputs {
    int year = 0;
    std::optional<SingleInstanceLock> lock;
    std::unique_ptr<YearEndWorkspace> ws;
    companydb::Database *writable = nullptr; // with writing: the database opened under the lock
    const companydb::Database *db = nullptr;
    const yearend::Rules *rules = nullptr;
    const yearend::YearFiles *files = nullptr;

    // kExitOk, or the exit code with the message printed (prefixed by `command`). With
    // `writing` the settings folder's lock is taken first and the database opened for writing.
    int load(const Context &ctx, int year, const std::string &command, bool writing);
    // The year's figures (computed once; empty when the files cannot be read).
    const yearend::YearFigures &figures();
    Result<yearend::YearEndBook> compute(const std::string &onlyKey, bool trace) const;
};

// The payee data of the slips of `year` from the company database: the profile and the yearly
// row of 1 January `year` + 1.
Result<yearend::SlipPayee> payeeOf(const companydb::Database &db, const std::string &key, int year);
// The slips of the year (of the employee `onlyKey`, or everyone when it is empty), the book's
// warnings printed on standard error.
Result<std::vector<yearend::Slip>> slipsOf(YearEndInputs &in, const std::string &onlyKey);

// The payer printed on the slips: the company's name from the latest run of the year, its
// address, telephone and 法人番号 from the company database.
Result<reports::SlipPayer> slipPayerOf(YearEndInputs &in);

int cmdYearSettle(const Context &ctx, Args &args);
int cmdYearSlip(const Context &ctx, Args &args);
int cmdYearTotals(const Context &ctx, Args &args);
int cmdYearSlips(const Context &ctx, Args &args);
int cmdYearEfile(const Context &ctx, Args &args);
int cmdYearPayees(const Context &ctx, Args &args);

} // namespace orv::cli
