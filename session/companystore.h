#pragma once

// What 会社情報の設定 and the transfer window keep in the company database: the company's row
// (address, offices, the 総括表 facts, the transfer settings), the municipalities, and the
// employees' accounts with the transfer settings, read and written under the session's lock.

#include "core/transfer/accounts.h"
#include "core/util/status.h"
#include "settings/companydb/companydb.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv {

class Session;

struct CompanyRecords {
    std::optional<companydb::CompanyInfo> company;         // none when it cannot be read
    std::vector<companydb::Municipality> municipalities;
    std::optional<TransferSettings> transfer;              // none when never entered
};
// The company's records as stored; what cannot be read is left empty.
CompanyRecords loadCompanyRecords(const std::string &dataDir);

// Changes the company's row by `edit` and the municipalities from `before` to `after` (those
// gone deleted, the rest stored), in one transaction under the session's write lock; `noLock` is
// the message when the session has none.
Status saveCompanyRecords(const Session &s, const std::function<void(companydb::CompanyInfo &)> &edit,
                          const std::vector<companydb::Municipality> &before,
                          const std::vector<companydb::Municipality> &after,
                          const std::string &noLock);

// The transfer settings and every employee's accounts.
struct TransferBook {
    TransferSettings settings;
    AccountBook accounts;
};
Result<TransferBook> loadTransferBook(const std::string &dataDir);

} // namespace orv
