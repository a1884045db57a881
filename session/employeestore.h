#pragma once

// What the employee editor keeps in the company database beside the record of the yearly file:
// the payee data (profile and yearly rows), the bank accounts and the leaves of one employee,
// read and written under the session's write lock.

#include "core/leave/leaveexemption.h"
#include "core/transfer/accounts.h"
#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class Session;

struct PayeeRecords {
    companydb::EmployeeProfile profile;           // UniqueKey set (empty for a new employee)
    std::map<int, companydb::EmployeeYear> years; // the rows read so far, by year
    std::vector<companydb::Municipality> municipalities;
};
// The payee data of `key` (empty: a new employee, only the municipalities) with the yearly row of
// `year`. What could be read is in `out` whatever the status says.
Status loadPayeeRecords(const Session &s, const std::string &key, int year, PayeeRecords &out);
// The yearly row of `key` for `year` as stored (none when there is none or it cannot be read).
std::optional<companydb::EmployeeYear> storedEmployeeYear(const std::string &dataDir,
                                                          const std::string &key, int year);

// The two payee records hold the same (the insurance particulars included).
bool sameProfile(const companydb::EmployeeProfile &a, const companydb::EmployeeProfile &b);
bool sameInsured(const companydb::EmployeeProfile &a, const companydb::EmployeeProfile &b);
// `profile` and `years` differ from what the database holds for `key` (or cannot be compared).
bool payeeDiffers(const Session &s, const std::string &key,
                  const companydb::EmployeeProfile &profile,
                  const std::vector<companydb::EmployeeYear> &years);
// Stores what differs of `profile` and `years` for `key` in one transaction; a new employee's
// profile only when any of it is filled, a yearly row only when it differs or is not empty.
Status savePayeeRecords(const Session &s, const std::string &key,
                        const companydb::EmployeeProfile &profile,
                        const std::vector<companydb::EmployeeYear> &years);

// The bank accounts of `key`.
Result<EmployeeAccounts> storedAccounts(const Session &s, const std::string &key);
// Replaces the accounts of `key`.
Status saveAccounts(const Session &s, const std::string &key, const EmployeeAccounts &accounts);

// The leaves of `key`.
Result<std::vector<leave::Leave>> storedLeaves(const Session &s, const std::string &key);
// Replaces the leaves `before` of `key` by `now` in one transaction.
Status replaceLeaves(const Session &s, const std::string &key,
                     const std::vector<leave::Leave> &before, const std::vector<leave::Leave> &now);

} // namespace orv
