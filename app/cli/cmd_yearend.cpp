// yearend: the year-end adjustment — declarations, the year's calculation, its working and the
// settlement in the last pay of the year.
#include "app/cli/clicommon.h"
#include "app/cli/tracejson.h"
#include "app/cli/yearendcommon.h"
#include "core/yearend/declarationcheck.h"
#include "core/util/dates.h"
#include "settings/companydb/declarationjson.h"
#include "settings/companydb/declarationstates.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <iterator>

namespace orv::cli {
namespace {

using nlohmann::ordered_json;
using namespace orv::companydb;
using yearend::EmployeeYearEnd;
using yearend::YearEndBook;
using yearend::YearEndTotals;

// Null for figures that do not apply, so JSON readers can tell "not computed" from zero.
ordered_json orNull(bool present, std::int64_t v) { return present ? ordered_json(v) : ordered_json(nullptr); }

// One employee's year-end result. Pay and TaxWithheld are always numbers, while the computed
// figures are null unless the employee is eligible. Social is the sum of the deducted and the
// declared amounts.
ordered_json employeeJson(const EmployeeYearEnd &e)
{
    const yearend::Adjustment &a = e.adjustment;
    const bool el = a.eligible;
    ordered_json o = {
        {"Slot", e.figures.slot},
        {"UniqueKey", e.figures.UniqueKey},
        {"Simei", e.figures.Simei},
        {"Eligible", el},
        {"Reason", a.reason.empty() ? ordered_json(nullptr) : ordered_json(a.reason)},
        {"Pay", a.pay},
        {"TaxWithheld", a.taxWithheld},
        {"PayIncome", orNull(el, a.payIncome)},
        {"IncomeAdjustment", orNull(el, a.incomeAdjustment)},
        {"PayIncomeAdjusted", orNull(el, a.payIncomeAdjusted)},
        {"Social", orNull(el, a.socialDeducted + a.socialDeclared)},
        {"SmallBusiness", orNull(el, a.smallBusiness)},
        {"LifeInsurance", orNull(el, a.lifeInsurance)},
        {"EarthquakeInsurance", orNull(el, a.earthquakeInsurance)},
        {"SpouseDeduction", orNull(el, a.spouseDeduction)},
        {"SpecificRelative", orNull(el, a.specificRelative)},
        {"DependantDeduction", orNull(el, a.dependantDeduction)},
        {"BasicDeduction", orNull(el, a.basicDeduction)},
        {"DeductionsTotal", orNull(el, a.deductionsTotal)},
        {"TaxableIncome", orNull(el, a.taxableIncome)},
        {"ComputedTax", orNull(el, a.computedTax)},
        {"HousingCredit", orNull(el, a.housingCredit)},
        {"TaxAfterCredit", orNull(el, a.taxAfterCredit)},
        {"AnnualTax", orNull(el, a.annualTax)},
        {"Difference", orNull(el, a.difference)},
        {"SettledIn", e.inRun ? ordered_json(e.inRun->Period) : ordered_json(nullptr)},
        {"SeparateSettlement", e.separate.has_value()},
        {"Settled", orNull(e.inRun || e.separate, e.settled())},
        {"Stale", e.stale},
        {"Declared", e.declaration.confirmed},
        {"Warnings", e.warnings},
    };
    return o;
}

ordered_json totalsJson(const YearEndTotals &t)
{
    return {{"Employees", t.employees},   {"Eligible", t.eligible},
            {"Pay", t.pay},               {"TaxWithheld", t.taxWithheld},
            {"AnnualTax", t.annualTax},   {"Refunds", t.refunds},
            {"Shortfalls", t.shortfalls}, {"Stale", t.stale}};
}

std::string yen(std::int64_t v) { return yenText(v); }

// Prints one employee's stored declaration for a year as JSON, read only.
int cmdDeclaration(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend declaration: " + year.message());
    auto who = EmployeeChoice::read(args);
    if (!who)
        return fail(kExitUsage, "yearend declaration: " + who.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend declaration: " + s.message());
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend declaration", false); rc != kExitOk)
        return rc;
    auto e = who->find(in.figures());
    if (!e)
        return fail(kExitFail, "yearend declaration: " + e.message());
    auto state = companydb::declarationFor(*in.db, (*e)->UniqueKey, *year);
    if (!state)
        return fail(kExitFail, state.message());
    // The Slot, UniqueKey and Year keys come first. update() then adds the declaration's own
    // fields, and a field with the same name overwrites the one already there.
    ordered_json out = {{"Slot", (*e)->slot}, {"UniqueKey", (*e)->UniqueKey}, {"Year", *year}};
    out.update(ordered_json::parse(declarationJson(state->declaration)));
    std::cout << out.dump(2) << "\n";
    // The JSON is printed either way; the note on standard error says whether it is a carried-over
    // draft or no declaration was stored.
    if (state->carried)
        std::cerr << "orvane2-cli: " << (*year - 1)
                  << "年の申告内容から作った下書きです（未確認）。\n";
    else if (!state->stored)
        std::cerr << "orvane2-cli: " << yearend::kNoDeclarationWarning << "\n";
    return kExitOk;
}

// Reads a declaration as JSON from standard input and stores it for one employee when --save is
// given. Without --save it is only validated.
int cmdDeclare(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend declare: " + year.message());
    auto who = EmployeeChoice::read(args);
    if (!who)
        return fail(kExitUsage, "yearend declare: " + who.message());
    const bool save = args.flag("--save");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend declare: " + s.message());
    auto text = readStandardInput();
    if (!text)
        return fail(kExitUsage, "yearend declare: " + text.message());
    // Parsing and the content check run before any year data is loaded, so bad input fails without
    // opening anything.
    auto parsed = parseDeclaration(*text);
    if (!parsed)
        return fail(kExitUsage, "yearend declare: " + parsed.message());
    if (auto problem = yearend::checkDeclaration(parsed->declaration, *year))
        return fail(kExitUsage, "yearend declare: " + problem->key + ": " + problem->message);
    YearEndInputs in;
    // `save` is passed to load, and `in.writable` is used below only on the save path.
    if (int rc = in.load(ctx, *year, "yearend declare", save); rc != kExitOk)
        return rc;
    auto e = who->find(in.figures());
    if (!e)
        return fail(kExitFail, "yearend declare: " + e.message());
    // Year, UniqueKey and Slot in the JSON are optional, but when present each must match --year
    // and the chosen employee; a mismatch is refused as a usage error.
    if (parsed->year && *parsed->year != *year)
        return fail(kExitUsage, "yearend declare: Year: " + std::to_string(*parsed->year) +
                                    " is not --year " + std::to_string(*year));
    if (parsed->uniqueKey && *parsed->uniqueKey != (*e)->UniqueKey)
        return fail(kExitUsage, "yearend declare: UniqueKey: '" + *parsed->uniqueKey +
                                    "' is not the employee's " + (*e)->UniqueKey);
    if (parsed->slot && *parsed->slot != (*e)->slot)
        return fail(kExitUsage, "yearend declare: Slot: " + std::to_string(*parsed->slot) +
                                    " is not the employee's slot " + std::to_string((*e)->slot));
    const yearend::Declaration &d = parsed->declaration;
    if (!save) {
        std::cout << "checked: " << (*e)->Simei << " (slot " << (*e)->slot << ")"
                  << (d.Confirmed ? "" : " draft") << "\n";
        return kExitOk;
    }
    // The declaration is stored under the employee's UniqueKey and the year, re-serialized from
    // the parsed form, with its confirmed flag.
    if (Status s = in.writable->putDeclaration((*e)->UniqueKey, *year, declarationJson(d),
                                               d.Confirmed);
        !s)
        return fail(kExitFail, s.message());
    std::cout << "saved: " << (*e)->Simei << " (slot " << (*e)->slot << ")"
              << (d.Confirmed ? "" : " draft") << "\n";
    return kExitOk;
}

// Runs the year-end calculation and prints it as text or JSON. Warnings from the year's figures go
// to standard error first in both forms.
int cmdYearCalc(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend calc: " + year.message());
    // `false` here pairs with the given() check below: without an employee choice the key stays
    // empty.
    auto who = EmployeeChoice::read(args, false);
    if (!who)
        return fail(kExitUsage, "yearend calc: " + who.message());
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend calc: " + s.message());
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend calc", false); rc != kExitOk)
        return rc;
    std::string key;
    // A chosen employee narrows the calculation to that UniqueKey.
    if (who->given()) {
        auto e = who->find(in.figures());
        if (!e)
            return fail(kExitFail, "yearend calc: " + e.message());
        key = (*e)->UniqueKey;
    }
    auto book = in.compute(key, false);
    if (!book)
        return fail(kExitFail, "yearend calc: " + book.message());
    for (const std::string &w : book->figures.warnings)
        std::cerr << "orvane2-cli: " << w << "\n";
    if (json) {
        ordered_json list = ordered_json::array();
        for (const EmployeeYearEnd &e : book->employees)
            list.push_back(employeeJson(e));
        ordered_json out = {{"Year", *year},
                            {"Rules", in.rules->path.string()},
                            {"Employees", list},
                            {"Totals", totalsJson(book->totals)},
                            {"Warnings", book->figures.warnings}};
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    for (const EmployeeYearEnd &e : book->employees) {
        const yearend::Adjustment &a = e.adjustment;
        std::cout << e.figures.slot << " " << e.figures.Simei << ": ";
        // Ineligible employees show the reason with only pay and tax withheld. For eligible ones,
        // a negative difference is shown as the 超過額 amount made positive (−3000 prints 3000), and
        // zero or more as 不足額.
        if (!a.eligible)
            std::cout << a.reason << " (給与 " << yen(a.pay) << ", 徴収税額 " << yen(a.taxWithheld)
                      << ")";
        else
            std::cout << "給与 " << yen(a.pay) << ", 徴収税額 " << yen(a.taxWithheld) << ", 年税額 "
                      << yen(a.annualTax) << ", "
                      << (a.difference < 0 ? "超過額 " + yen(-a.difference)
                                           : "不足額 " + yen(a.difference));
        // Settlement markers may combine, for example settled in a run and also 要再精算.
        if (e.inRun)
            std::cout << ", 精算済み(" << e.inRun->Period << ")";
        if (e.separate)
            std::cout << ", 別途精算済み";
        if (e.stale)
            std::cout << ", 要再精算";
        std::cout << "\n";
        for (const std::string &w : e.warnings)
            std::cout << "  warning: " << w << "\n";
    }
    // Totals line: counts, then refund and shortfall sums, then the number of stale employees.
    const YearEndTotals &t = book->totals;
    std::cout << "total: " << t.employees << " employees, " << t.eligible << " adjusted, refunds "
              << yen(t.refunds) << ", shortfalls " << yen(t.shortfalls) << ", stale " << t.stale
              << "\n";
    return kExitOk;
}

// Shows how one employee's year-end figures were reached: payments, warnings, then each trace
// step.
int cmdYearExplain(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend explain: " + year.message());
    auto who = EmployeeChoice::read(args);
    if (!who)
        return fail(kExitUsage, "yearend explain: " + who.message());
    const bool json = args.flag("--json");
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend explain: " + s.message());
    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend explain", false); rc != kExitOk)
        return rc;
    auto e = who->find(in.figures());
    if (!e)
        return fail(kExitFail, "yearend explain: " + e.message());
    // Passes `true`, where calc passes `false`, and reads `trace` below.
    auto book = in.compute((*e)->UniqueKey, true);
    if (!book)
        return fail(kExitFail, "yearend explain: " + book.message());
    // Takes the first employee in the book, relying on compute returning the chosen employee
    // there.
    const EmployeeYearEnd &ye = book->employees.front();
    if (json) {
        ordered_json steps = ordered_json::array();
        // The JSON form carries only the trace steps and warnings; the per-payment lines appear
        // only in the text form.
        for (const TraceStep &s : ye.trace->steps())
            steps.push_back(traceStepJson(s));
        ordered_json out = {{"Slot", ye.figures.slot},
                            {"UniqueKey", ye.figures.UniqueKey},
                            {"Simei", ye.figures.Simei},
                            {"Year", *year},
                            {"Warnings", ye.warnings},
                            {"steps", steps}};
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    // One line per payment, labelled by file year, period and pay date.
    for (const yearend::Payment &p : ye.figures.payments)
        std::cout << "[支給] " << yearend::runLabel(p.fileYear, p.period, p.payDate) << ": 課税支給額 "
                  << yen(p.pay) << ", 所得税 " << yen(p.tax) << ", 社会保険料 " << yen(p.social)
                  << "\n";
    for (const std::string &w : ye.warnings)
        std::cout << "warning: " << w << "\n";
    for (const TraceStep &s : ye.trace->steps())
        std::cout << "[" << traceGroupName(s.group) << "] " << traceStepText(s) << "\n";
    return kExitOk;
}

} // namespace

// Routes on the first word and passes the remaining words as that subcommand's Args; an unknown
// word is a usage error.
int cmdYearEnd(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "yearend: declaration, declare, calc, settle, explain, slip, slips, efile, totals or payees expected");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "declaration")
        return cmdDeclaration(ctx, args);
    if (sub == "declare")
        return cmdDeclare(ctx, args);
    if (sub == "calc")
        return cmdYearCalc(ctx, args);
    if (sub == "explain")
        return cmdYearExplain(ctx, args);
    if (sub == "settle")
        return cmdYearSettle(ctx, args);
    if (sub == "slip")
        return cmdYearSlip(ctx, args);
    if (sub == "totals")
        return cmdYearTotals(ctx, args);
    if (sub == "slips")
        return cmdYearSlips(ctx, args);
    if (sub == "efile")
        return cmdYearEfile(ctx, args);
    if (sub == "payees")
        return cmdYearPayees(ctx, args);
    return fail(kExitUsage, "yearend: unknown subcommand '" + sub + "'");
}

} // namespace orv::cli
