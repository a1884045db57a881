// yearend slips: every slip of the year in one CSV file (docs/formats/taxslip_csv.md), for the
// clerk's checks and for typing into the filing software. The 個人番号 columns are filled only
// with --mynumber: the file is meant to be opened, copied and mailed around, and a number that
// is not in it cannot leak from it.
#include "app/cli/clicommon.h"
#include "app/cli/yearendcommon.h"
#include "core/exchange/slipcsv.h"
#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearend/slip.h"
#include "core/yearend/slipnotes.h"

#include <iostream>

namespace orv::cli {
namespace {

using namespace orv::companydb;
using yearend::EmployeeYearEnd;
using yearend::YearEndBook;
using yearend::YearEndTotals;

// A file name without an extension gets ".csv", as the report files do.
std::string withCsvExtension(const std::string &file)
{
    const std::size_t slash = file.find_last_of('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.find('.') == std::string::npos ? file + ".csv" : file;
}

} // namespace

int cmdYearSlips(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend slips: " + year.message());
    const std::optional<std::string> csvFile = args.value("--csv");
    const bool myNumber = args.flag("--mynumber");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend slips: " + s.message());
    if (!csvFile || csvFile->empty())
        return fail(kExitUsage, "yearend slips: --csv FILE is required");
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend slips", false); rc != kExitOk)
        return rc;
    auto slips = slipsOf(in, {});
    if (!slips)
        return fail(kExitFail, "yearend slips: " + slips.message());

    // 個人番号 go into the file only as one number per person.
    if (myNumber)
        if (Status agree = yearend::checkMyNumbersAgree(*slips); !agree)
            return fail(kExitFail, "yearend slips: " + agree.message());
    // The payer as every other paper of the year gives it.
    auto from = in.ws->payer();
    if (!from)
        return fail(kExitFail, "yearend slips: " + from.message());
    if (!from->houNoWarning.empty())
        std::cerr << "orvane2-cli: " << from->houNoWarning << "\n";
    exchange::SlipPayer payer;
    payer.HouNo = from->houNo.value_or("");
    payer.Address = from->address.value_or("");
    payer.Tel = from->tel.value_or("");
    payer.Name = from->name;

    auto bytes = exchange::slipCsvBytes(exchange::slipCsv(*slips, payer, myNumber));
    if (!bytes)
        return fail(kExitFail, "yearend slips: " + bytes.message());
    const std::string file = withCsvExtension(*csvFile);
    if (Status s = writeOutputFile(file, *bytes); !s)
        return fail(kExitFail, "yearend slips: " + s.message());
    // The e-filing duty counts the slips: said here too, since this file is no e-filing file.
    if (auto totals = in.ws->totals(*slips); !totals)
        return fail(kExitFail, "yearend slips: " + totals.message());
    else if (const std::string notice = yearend::eFilingNotice(*totals, *in.rules); !notice.empty())
        std::cerr << "orvane2-cli: " << notice << "\n";
    std::cout << "written: " << file << " (" << slips->size() << " slips"
              << (myNumber ? ", with 個人番号" : "") << ")\n";
    return kExitOk;
}

} // namespace orv::cli
