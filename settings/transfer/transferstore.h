#pragma once

// Employees' accounts and the company's transfer settings as the company database keeps them
// (tables account and company), in the core's terms.

#include "core/transfer/accounts.h"
#include "core/util/status.h"
#include "settings/companydb/companydb.h"

namespace orv
{

// The company's transfer settings; a field never entered is empty (type 0), which the checks
// of the transfer file name.
Result<TransferSettings> loadTransferSettings(const companydb::Database &db);
// Every employee's accounts, by UniqueKey.
Result<AccountBook> loadAccountBook(const companydb::Database &db);
// Replaces the accounts of every employee `book` names, all in one transaction.
Status saveAccountBook(companydb::Database &db, const AccountBook &book);

} // namespace orv
