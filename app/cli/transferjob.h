#pragma once

// What the transfer command and the transfer list share: the run's transfers with the company's
// settings and the bank table, read from the company database.

#include "app/cli/commands.h"
#include "app/cli/reportjob.h"
#include "core/transfer/transfer.h"

#include <memory>

namespace orv::cli
{

struct TransferJob {
    TransferSettings settings;
    std::shared_ptr<BankTable> banks; // null when no table could be read (a warning)
    TransferTable table;
};

// The bank table in use (a downloaded one when newer, else the program's).
Result<BankTable> bankTable(const Context &ctx);
// The run's transfers: accounts and settings from company.db; the codes the bank table lacks
// are printed as warnings on standard error.
Result<TransferJob> openTransferJob(const Context &ctx, const ReportJob &job);

} // namespace orv::cli
