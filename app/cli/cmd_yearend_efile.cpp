// yearend efile: the year's 給与支払報告書 as the file the municipalities' filing portal imports
// (docs/formats/eltax_csv.md). Every check runs before anything is written; a problem is printed
// as "NAME: item N (ITEM NAME): PROBLEM" and the command exits 2 with no file.
#include "app/cli/clicommon.h"
#include "app/cli/yearendcommon.h"
#include "core/util/fileio.h"
#include "core/yearend/payeefields.h"
#include "session/yearend/eltaxfile.h"

#include <iostream>

namespace orv::cli {

// Every option is read and checked before the year's inputs are loaded, so a usage error never
// touches the data. The slips are then built and handed to eltaxOutput, and bytes are written only
// when its problem list is empty. Options and problems exit with kExitUsage; failures to load,
// build, convert or write exit with kExitFail.
int cmdYearEfile(const Context &ctx, Args &args)
{
    const std::string cmd = "yearend efile";
    // The default is nullopt, so --year must be given, from 2004 to 2038.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, cmd + ": " + year.message());
    const std::optional<std::string> out = args.value("--out");
    const std::optional<std::string> city = args.value("--city");
    EltaxRequest request;
    request.year = *year;
    request.city = city;
    request.both = args.flag("--both");
    request.replace = args.flag("--replace");
    // Called once all options have been taken; a status it reports is a usage error.
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, cmd + ": " + s.message());
    if (!out || out->empty())
        return fail(kExitUsage, cmd + ": --out FILE is required");
    // --city is optional. Only a given value is checked.
    if (city && !yearend::isMunicipalityCode(*city))
        return fail(kExitUsage, cmd + ": --city " + *city + " is not a municipality code (6 digits with its check digit)");

    YearEndInputs in;
    // The last argument is false because efile only reads; payees and settle pass their --save
    // flag here.
    if (int rc = in.load(ctx, *year, cmd, false); rc != kExitOk)
        return rc;
    auto slips = slipsOf(in, {});
    if (!slips)
        return fail(kExitFail, cmd + ": " + slips.message());
    auto result = eltaxOutput(*in.ws, *slips, request);
    if (!result)
        return fail(kExitFail, cmd + ": " + result.message());

    // Replacements that were made are reported on standard error even when the file is then
    // written.
    for (const exchange::EltaxProblem &r : result->file.replaced)
        std::cerr << "replaced: " << exchange::eltaxProblemLine(r) << "\n";
    if (!result->file.problems.empty()) {
        for (const exchange::EltaxProblem &p : result->file.problems)
            std::cerr << exchange::eltaxProblemLine(p) << "\n";
        // Any single replaceable problem is enough to add the --replace hint to the summary line.
        bool offer = false;
        for (const exchange::EltaxProblem &p : result->file.problems)
            offer = offer || p.replaceable;
        std::cerr << cmd << ": " << result->file.problems.size() << " problem(s), nothing written"
                  << (offer ? "; --replace writes the offered replacements" : "") << "\n";
        // Returning before eltaxBytes is what guarantees that no file exists when a problem was
        // found.
        return kExitUsage;
    }
    // Turning the file into bytes can still fail after every check has passed; that is a failure,
    // not a usage error.
    auto bytes = exchange::eltaxBytes(result->file);
    if (!bytes)
        return fail(kExitFail, cmd + ": " + bytes.message());
    if (Status s = writeOutputFile(*out, *bytes); !s)
        return fail(kExitFail, cmd + ": " + s.message());
    // The counts go to standard output only after the write succeeded: the total of lines, then
    // each city's code, name and records.
    std::cout << "records: " << result->file.lines.size() << "\n";
    for (const EltaxCity &c : result->cities)
        std::cout << c.code << " " << c.name << ": " << c.records << "\n";
    return kExitOk;
}

} // namespace orv::cli
