// retirement: the withholding on a 退職金 (calc, save, list) and its 源泉徴収票 (slip).
#include "app/cli/clicommon.h"
#include "app/cli/retirementcli.h"
#include "core/exchange/retirementefile.h"
#include "core/util/fileio.h"
#include "session/retirementwork.h"
#include "settings/companydb/retirementslip.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

namespace orv::cli
{
namespace
{

using nlohmann::ordered_json;

Result<retirement::NoDeclarationResident> noDeclarationRule(Args &args)
{
    // An absent option or "deduction" selects Deduction, "whole" selects WholePayment, and any
    // other value is an error.
    const auto v = args.value("--resident-without-declaration");
    if (!v || *v == "deduction")
        return retirement::NoDeclarationResident::Deduction;
    if (*v == "whole")
        return retirement::NoDeclarationResident::WholePayment;
    return Status::error("--resident-without-declaration: '" + *v +
                         "' is neither deduction nor whole");
}

void printSteps(const retirement::Outcome &o)
{
    // Each step prints one line: item = value, its rule, then "; name value" for each input, and
    // the rounding note when there is one.
    for (const retirement::Step &s : o.steps) {
        std::cout << s.item << " = " << s.value << "  " << s.rule;
        for (const auto &[name, value] : s.inputs)
            std::cout << "; " << name << " " << value;
        if (!s.rounding.empty())
            std::cout << "; " << s.rounding;
        std::cout << "\n";
    }
}

int cmdCalcOrSave(const Context &ctx, Args &args, bool save)
{
    const char *name = save ? "retirement save" : "retirement calc";
    const bool json = args.flag("--json");
    auto rule = noDeclarationRule(args);
    if (!rule)
        return fail(kExitUsage, std::string(name) + ": " + rule.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, std::string(name) + ": " + s.message());
    // All of standard input up to end of file becomes the request text for both calc and save.
    const std::string text((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    const CompanyPlace at = placeOf(ctx);
    // calc parses and computes without taking the lock or opening the database.
    if (!save) {
        auto req = companydb::parseRetirementRequest(text);
        if (!req)
            return fail(kExitUsage, std::string(name) + ": " + req.message());
        auto o = computeRetirement(at, req->payment, *rule);
        if (!o)
            return fail(o.error.badInput ? kExitUsage : kExitFail,
                        std::string(name) + ": " + o.error.message);
        if (json)
            std::cout << outcomeJson(*o.value).dump(2) << "\n";
        else
            printSteps(*o.value);
        return kExitOk;
    }
    std::optional<SingleInstanceLock> lock;
    // save takes the write lock before opening the database, and saveRetirement parses the text
    // itself.
    if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
        return rc;
    auto db = companydb::Database::openForWriting(dataDir(ctx), *lock);
    if (!db)
        return fail(kExitFail, std::string(name) + ": " + db.message());
    auto saved = saveRetirement(at, **db, text, *rule);
    if (!saved)
        return fail(saved.error.badInput ? kExitUsage : kExitFail,
                    std::string(name) + ": " + saved.error.message);
    if (json) {
        // The JSON form is the stored record with the computation's Steps added to it.
        ordered_json out = storedJson(saved.value->stored);
        out["Steps"] = outcomeJson(saved.value->outcome)["Steps"];
        std::cout << out.dump(2) << "\n";
    } else {
        const auto &s = saved.value->stored;
        // "(unconfirmed)" is added when the stored payment is not confirmed.
        std::cout << "saved: " << s.UniqueKey << " " << s.PaidOn << " route " << s.Route
                  << " income tax " << s.IncomeTax << " municipal " << s.MunicipalTax
                  << " prefectural " << s.PrefecturalTax << (s.Confirmed ? "" : " (unconfirmed)")
                  << "\n";
    }
    return kExitOk;
}

int cmdList(const Context &ctx, Args &args)
{
    // --year is required, from 2004 to 2038. An empty year prints an empty JSON array.
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "retirement list: " + year.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "retirement list: " + s.message());
    auto db = companydb::Database::openForReading(dataDir(ctx));
    if (!db)
        return fail(kExitFail, "retirement list: " + db.message());
    auto list = companydb::retirements(**db, *year);
    if (!list)
        return fail(kExitFail, "retirement list: " + list.message());
    auto out = ordered_json::array();
    for (const companydb::RetirementPayment &p : *list)
        out.push_back(storedJson(p));
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

int cmdSlip(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "retirement slip: " + year.message());
    const auto key = args.value("--key");
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "retirement slip: " + s.message());
    // --key is required. It is checked after finish so that unknown options are reported first.
    if (!key)
        return fail(kExitUsage, "retirement slip: --key UNIQUEKEY is required");
    auto slip = loadRetirementSlips(ctx, *year, *key);
    // Success needs at least one slip and no message, and only the first slip is shown.
    if (!slip.slips.empty() && slip.message.empty()) {
        const retirement::Slip &s = slip.slips.front();
        if (json)
            std::cout << slipJson(s, slip.payer).dump(2) << "\n";
        else
            printSlipText(s);
        return kExitOk;
    }
    return fail(slip.badInput ? kExitUsage : kExitFail, "retirement slip: " + slip.message);
}

// The tax office's copies of the year's slips as the e-filing record 316: every item checked
// first, a problem printed per line and nothing written while one remains.
int cmdEfile(const Context &ctx, Args &args)
{
    const std::string cmd = "retirement efile";
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, cmd + ": " + year.message());
    const std::optional<std::string> out = args.value("--out");
    const bool replace = args.flag("--replace");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, cmd + ": " + s.message());
    if (!out)
        return fail(kExitUsage, cmd + ": --out FILE is required");
    // --replace is passed to the builder, which then applies the replacements it offers.
    auto made = retirementEfile(placeOf(ctx), *year, replace);
    if (!made)
        return fail(made.error.badInput ? kExitUsage : kExitFail, cmd + ": " + made.error.message);
    // Unconfirmed payments are only warned about and never stop the file.
    for (const std::string &name : made.value->pending)
        std::cerr << "orvane2-cli: " << name << ": 未確認の退職金があります。\n";
    const exchange::EltaxFile &file = made.value->file;
    // Each replacement that was applied is echoed to standard error.
    for (const exchange::EltaxProblem &r : file.replaced)
        std::cerr << "replaced: " << exchange::retirementEfileProblemLine(r) << "\n";
    // If any problem remains, every one is printed, nothing is written, and the exit is usage. The
    // --replace hint is added only when some problem is replaceable.
    if (!file.problems.empty()) {
        bool offer = false;
        for (const exchange::EltaxProblem &p : file.problems) {
            std::cerr << exchange::retirementEfileProblemLine(p) << "\n";
            offer = offer || p.replaceable;
        }
        std::cerr << cmd << ": " << file.problems.size() << " problem(s), nothing written"
                  << (offer ? "; --replace writes the offered replacements" : "") << "\n";
        return kExitUsage;
    }
    auto bytes = exchange::retirementEfileBytes(file);
    if (!bytes)
        return fail(kExitFail, cmd + ": " + bytes.message());
    if (Status s = writeOutputFile(*out, *bytes); !s)
        return fail(kExitFail, cmd + ": " + s.message());
    // The record count comes from the file's lines after a successful write.
    std::cout << "records: " << file.lines.size() << "\n";
    return kExitOk;
}

} // namespace

int cmdRetirement(const Context &ctx)
{
    // The first argument chooses the subcommand, and the rest become its Args.
    if (ctx.args.empty())
        return fail(kExitUsage, "retirement: calc, save, list, slip or efile expected");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "calc")
        return cmdCalcOrSave(ctx, args, false);
    if (sub == "save")
        return cmdCalcOrSave(ctx, args, true);
    if (sub == "list")
        return cmdList(ctx, args);
    if (sub == "slip")
        return cmdSlip(ctx, args);
    if (sub == "efile")
        return cmdEfile(ctx, args);
    return fail(kExitUsage, "retirement: unknown subcommand " + sub);
}

} // namespace orv::cli
