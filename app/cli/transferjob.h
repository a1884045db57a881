#pragma once

// What the transfer command and the transfer list share: the run's transfers with the company's
// settings and the bank table, read from the company database.

#include "app/cli/commands.h"
#include "app/cli/reportjob.h"
#include "core/transfer/bankdays.h"
#include "core/transfer/transfer.h"

#include <optional>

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

// The run's 振込指定日 (transferDateOf with the run's pay date): `given` when banks are open on
// it and it is not past, else refused naming it; without it the last bank business day on or
// before the run's pay date. A pay date in a year the holiday list lacks is refused.
Result<TransferDate> runTransferDate(const Context &ctx, const ReportJob &job,
                                     const std::optional<Date> &given);

} // namespace orv::cli
