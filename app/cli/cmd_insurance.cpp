// insurance: the standard remuneration determinations (定時決定, 随時改定), the 賞与支払届
// figures, applying new grades to the pay periods and the pension office's SHFD0006.CSV.
#include "app/cli/clicommon.h"
#include "app/cli/insurancesetup.h"
#include "app/cli/reportjob.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/insurance/determination.h"
#include "core/insurance/leaveend.h"
#include "settings/companydb/leavestore.h"
#include "core/insurance/egovcsv.h"
#include "core/syslog/syslog.h"
#include "core/util/fileio.h"
#include "core/util/kana.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/insurance/insurancedata.h"
#include "reports/files/csvfile.h"
#include "reports/files/xlsxfile.h"
#include "reports/layout/insurancelists.h"
#include "reports/qt/output.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <set>

namespace orv::cli {

// Returns an empty string when there is no master record, so callers can pass entries whose master
// pointer is null. Otherwise the Shift-JIS name field is converted to UTF-8 and trimmed.
std::string simeiOf(const TSyainRec *m) { return m ? trim(sjisToUtf8(m->Simei.view())) : ""; }

// Builds the one-line statement of how payment base days are counted. It is printed above each
// text listing, passed to the list files and stored as "Rule" in the JSON output.
std::string baseDaysRule(const InsuranceOffice &o)
{
    // A closing day of 31 or more means closing at month end. Otherwise the period runs from the
    // day after the closing day in the previous month, so a closing day of 20 gives
    // 前月21日から当月20日まで.
    return o.closing >= 31 ? "支払基礎日数: 支払の対象となる月の暦日数（末日締め）"
                           : "支払基礎日数: 前月" + std::to_string(o.closing + 1) + "日から当月" +
                                 std::to_string(o.closing) + "日までの暦日数（" +
                                 std::to_string(o.closing) + "日締め）";
}

// Loads the grade and statutory tables and the determination run for the year into s. It returns
// kExitOk, or the exit code after the message is printed. Each subcommand that reads s calls this
// first and stops on any other result.
int prepareInsurance(const Context &ctx, int year, InsuranceSetup &s, const std::string &command)
{
    const std::string what = "insurance " + command + ": ";
    s.tables = loadTables(ctx, year);
    // Without a grade table nothing can be determined; the message shown is the health insurance
    // table's load status.
    if (!s.tables.grades())
        return fail(kExitFail, what + s.tables.info(TableKind::Kenho).status.message());
    if (!s.tables.statutory())
        return fail(kExitFail, what + statutoryRatesProblem(s.tables));
    // The run is built against the grade table, so dereferencing grades() here relies on the check
    // above.
    auto run = loadDeterminationRun(dataDir(ctx), year, *s.tables.grades());
    if (!run)
        return fail(kExitFail, what + run.message());
    // The run is moved into s before the fields below are taken from it. history and input are raw
    // pointers obtained with get() on the run's members, so they stay valid only while s.run keeps
    // that run.
    s.run = std::move(*run);
    // The statutory rates checked above are attached to the run that the later determination,
    // planning and e-Gov calls receive.
    s.run->law = s.tables.statutory();
    s.years = s.run->years;
    s.path = s.run->path;
    s.history = s.run->history.get();
    s.data = s.run->data;
    s.input = s.run->input.get();
    return kExitOk;
}

// Scans every key in the history and returns the first whose latest payment in the year sits in
// the given slot. When two keys share a slot, the first in keys() order wins. An empty string
// means the slot is empty that year, which callers report as an error.
std::string keyOfSlot(const InsuranceSetup &s, int year, int slot)
{
    for (const std::string &key : s.history->keys())
        if (const Payment *p = s.history->latestIn(key, year); p && p->slot == slot)
            return key;
    return "";
}

namespace {

using Json = nlohmann::ordered_json;


// Each month keeps its pay, base days and whether it was counted. The JSON therefore shows which
// months fed the average, matching the (除外) mark in the text output.
Json monthsJson(const std::vector<DeterminationMonth> &months)
{
    Json list = Json::array();
    for (const DeterminationMonth &m : months)
        list.push_back({{"Month", formatYearMonth(m.month)},
                        {"Pay", m.pay},
                        {"Days", m.days},
                        {"Counted", m.counted}});
    return list;
}

// Serialises one 定時決定 row. Excluded is null for employees who were determined and holds the reason
// otherwise.
Json santeiJson(const SanteiEntry &e)
{
    // DayThreshold reports 15 when the entry fell back to the 15-day rule, and the rule's own
    // threshold otherwise.
    return {{"Slot", e.slot},
            {"UniqueKey", e.key},
            {"Simei", simeiOf(e.master)},
            {"Months", monthsJson(e.months)},
            {"Average", e.average},
            {"HealthGrade", e.healthGrade},
            {"PensionGrade", e.pensionGrade},
            {"HealthStandard", e.healthStandard},
            {"PensionStandard", e.pensionStandard},
            {"PreviousHealthGrade", e.previousHealthGrade},
            {"PreviousPensionGrade", e.previousPensionGrade},
            {"Excluded", e.excluded ? Json(*e.excluded) : Json(nullptr)},
            {"DayThreshold", e.fallback15 ? 15 : e.rule.threshold},
            {"Note", e.note}};
}

// Serialises one 随時改定 or 休業終了時改定 candidate. Revise is the overall decision, while HealthRevise and
// PensionRevise keep each insurance's own flag. Effective is the month the new grades start.
Json getsuhenJson(const GetsuhenEntry &e)
{
    return {{"Slot", e.slot},
            {"UniqueKey", e.key},
            {"Simei", simeiOf(e.master)},
            {"ChangeMonth", formatYearMonth(e.changeMonth)},
            {"Months", monthsJson(e.months)},
            {"Average", e.average},
            {"HealthGrade", e.healthGrade},
            {"PensionGrade", e.pensionGrade},
            {"PreviousHealthGrade", e.previousHealthGrade},
            {"PreviousPensionGrade", e.previousPensionGrade},
            {"Revise", e.revise()},
            {"HealthRevise", e.healthRevise},
            {"PensionRevise", e.pensionRevise},
            {"Effective", formatYearMonth(e.effective)},
            {"Reason", e.reason}};
}

// Common options: --year Y, --json, and the list files --pdf, --csv, --xlsx.
struct YearOptions {
    // Stays zero until yearOptions parses --year.
    int year = 0;
    bool json = false;
    // Each list file is written only when its option is given, with the option's value as the
    // path.
    std::optional<std::string> pdf, csv, xlsx;
};

// Parses the options shared by santei, getsuhen, leave-end and bonus, taking --year in 2004 to
// 2038 with no default passed; a bad value ends the command with a usage exit. It does not call
// finish(), so a caller can read its own options first, as bonus does with --period, and then
// reject leftovers.
int yearOptions(Args &args, YearOptions &o, const char *command)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, std::string("insurance ") + command + ": " + year.message());
    o.year = *year;
    o.json = args.flag("--json");
    o.pdf = args.value("--pdf");
    o.csv = args.value("--csv");
    o.xlsx = args.value("--xlsx");
    return kExitOk;
}

// Writes the list files asked for; kExitOk or the exit code with the message printed.
int writeListFiles(const Context &ctx, const YearOptions &o, const reports::InsuranceList &list,
                   const std::string &sheet, const char *command)
{
    const std::string what = std::string("insurance ") + command + ": ";
    // Files are written in the order CSV, workbook, PDF, and the first failure returns at once.
    // Files written before that failure stay on disk.
    if (o.csv) {
        auto bytes = reports::insuranceListCsv(list);
        if (!bytes)
            return fail(kExitFail, what + bytes.message());
        if (Status st = writeOutputFile(*o.csv, *bytes); !st)
            return fail(kExitFail, what + st.message());
    }
    // The calculation settings give the workbook's time style and the PDF's font. They are loaded
    // even when neither of those files is asked for.
    const CalcSettings settings = loadCalcSettings(ctx, 1);
    if (o.xlsx)
        if (Status st = reports::writeWorkbook(*o.xlsx, {reports::insuranceListSheet(list, sheet)},
                                               settings.opt.TimeStyle);
            !st)
            return fail(kExitFail, what + st.message());
    if (o.pdf) {
        // The GUI application is set up before the PDF document is built and written through the
        // Qt output layer.
        guiApplication();
        // The document is stamped with today's system date.
        const auto doc = reports::insuranceListDocument(list, settings.opt.FontName, systemToday());
        if (Status st = reports::writePdf(doc, *o.pdf); !st)
            return fail(kExitFail, what + st.message());
    }
    return kExitOk;
}

int cmdSantei(const Context &ctx, Args &args)
{
    YearOptions o;
    if (int rc = yearOptions(args, o, "santei"); rc != kExitOk)
        return rc;
    // Leftover or unknown arguments are rejected before any data is loaded.
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance santei: " + s.message());
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, o.year, s, "santei"); rc != kExitOk)
        return rc;
    const auto list = santeiDetermination(*s.input, o.year);
    // The list files are written before the JSON or text output. So --json still writes any --csv,
    // --xlsx or --pdf file, and a failure there stops the command with nothing printed.
    if (int rc = writeListFiles(ctx, o, reports::santeiList(list, o.year, baseDaysRule(s.data.office)),
                                "算定基礎", "santei");
        rc != kExitOk)
        return rc;
    // JSON and text output are exclusive; with --json the text listing is skipped.
    if (o.json) {
        Json out = {{"Year", o.year}, {"Rule", baseDaysRule(s.data.office)}, {"Employees", Json::array()}};
        for (const SanteiEntry &e : list)
            out["Employees"].push_back(santeiJson(e));
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    // The heading marks the determined grades as applying from September of the year.
    std::cout << o.year << "年 算定基礎（" << o.year << "年9月から）\n" << baseDaysRule(s.data.office) << "\n";
    for (const SanteiEntry &e : list) {
        std::cout << e.slot << "\t" << simeiOf(e.master) << "\t";
        for (const DeterminationMonth &m : e.months)
            std::cout << m.month.month << "月 " << m.pay << "円 " << m.days << "日" << (m.counted ? "" : "(除外)")
                      << "  ";
        // Excluded employees show only the reason, with no average or grades.
        if (e.excluded)
            std::cout << "対象外: " << *e.excluded << "\n";
        else
            std::cout << "平均 " << e.average << "円  健保 " << e.previousHealthGrade << "→"
                      << e.healthGrade << "級  厚年 " << e.previousPensionGrade << "→" << e.pensionGrade
                      << "級" << (e.note.empty() ? "" : "  " + e.note) << "\n";
    }
    return kExitOk;
}

// Lists the 随時改定 candidates of the year in the same order of steps as cmdSantei: options, run,
// list files, then JSON or text.
int cmdGetsuhen(const Context &ctx, Args &args)
{
    YearOptions o;
    if (int rc = yearOptions(args, o, "getsuhen"); rc != kExitOk)
        return rc;
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance getsuhen: " + s.message());
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, o.year, s, "getsuhen"); rc != kExitOk)
        return rc;
    const auto list = getsuhenCandidates(*s.input, o.year);
    if (int rc = writeListFiles(ctx, o, reports::getsuhenList(list, o.year, baseDaysRule(s.data.office)),
                                "月額変更", "getsuhen");
        rc != kExitOk)
        return rc;
    if (o.json) {
        Json out = {{"Year", o.year}, {"Rule", baseDaysRule(s.data.office)}, {"Candidates", Json::array()}};
        for (const GetsuhenEntry &e : list)
            out["Candidates"].push_back(getsuhenJson(e));
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    std::cout << o.year << "年 月額変更の候補\n" << baseDaysRule(s.data.office) << "\n";
    // Candidates that lead to no revision are still listed, marked 対象外, together with the reason.
    for (const GetsuhenEntry &e : list)
        std::cout << e.slot << "\t" << simeiOf(e.master) << "\t変動 " << formatYearMonth(e.changeMonth)
                  << "  平均 " << e.average << "円  健保 " << e.previousHealthGrade << "→" << e.healthGrade
                  << "級  厚年 " << e.previousPensionGrade << "→" << e.pensionGrade << "級  "
                  << (e.revise() ? "改定 " + formatYearMonth(e.effective) + "から" : std::string("対象外"))
                  << "  " << e.reason << "\n";
    return kExitOk;
}

// The employees' leaves from the company database, by UniqueKey.
Result<LeavesByKey> storedLeaves(const Context &ctx)
{
    auto data = companydb::loadCompanyCalcData(dataDir(ctx), 0);
    if (!data)
        return data.status();
    return std::move(data->leaves);
}

// Works like getsuhen, but candidates come from the stored leaves. These are loaded after the run,
// so a missing table is reported before a database problem.
int cmdLeaveEnd(const Context &ctx, Args &args)
{
    YearOptions o;
    if (int rc = yearOptions(args, o, "leave-end"); rc != kExitOk)
        return rc;
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance leave-end: " + s.message());
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, o.year, s, "leave-end"); rc != kExitOk)
        return rc;
    auto leaves = storedLeaves(ctx);
    if (!leaves)
        return fail(kExitFail, "insurance leave-end: " + leaves.message());
    const auto list = leaveEndCandidates(*s.input, *leaves, o.year);
    // The candidates are GetsuhenEntry rows, so the 月額変更 list layout is reused under its own sheet
    // name.
    if (int rc = writeListFiles(ctx, o, reports::getsuhenList(list, o.year, baseDaysRule(s.data.office)),
                                "終了時改定", "leave-end");
        rc != kExitOk)
        return rc;
    if (o.json) {
        Json out = {{"Year", o.year}, {"Rule", baseDaysRule(s.data.office)}, {"Candidates", Json::array()}};
        for (const GetsuhenEntry &e : list)
            out["Candidates"].push_back(getsuhenJson(e));
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    std::cout << o.year << "年 休業終了時改定の候補\n" << baseDaysRule(s.data.office) << "\n";
    // Here changeMonth is printed as the month of the day after the leave ends.
    for (const GetsuhenEntry &e : list)
        std::cout << e.slot << "\t" << simeiOf(e.master) << "\t終了翌日の月 " << formatYearMonth(e.changeMonth)
                  << "  平均 " << e.average << "円  健保 " << e.previousHealthGrade << "→" << e.healthGrade
                  << "級  厚年 " << e.previousPensionGrade << "→" << e.pensionGrade << "級  "
                  << (e.revise() ? "改定 " + formatYearMonth(e.effective) + "から" : std::string("対象外"))
                  << "  " << e.reason << "\n";
    return kExitOk;
}

// Works from the year file and the tables directly rather than through prepareInsurance, so it
// needs no determination run. --period takes a bonus period from 13 to 15.
int cmdBonus(const Context &ctx, Args &args)
{
    YearOptions o;
    if (int rc = yearOptions(args, o, "bonus"); rc != kExitOk)
        return rc;
    auto period = args.intValue("--period", 13, 15, std::nullopt);
    if (!period)
        return fail(kExitUsage, "insurance bonus: " + period.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "insurance bonus: " + s.message());
    const std::string path = yearFilePath(ctx, o.year);
    const TableSet tables = loadTables(ctx, o.year);
    // The report is built from the year file for the chosen bonus period.
    auto list = bonusReport(path, o.year, *period, tables.statutory());
    if (!list)
        return fail(kExitFail, "insurance bonus: " + list.message());
    // The bonus list has no base-days rule, so an empty rule text is passed.
    if (int rc = writeListFiles(ctx, o, reports::bonusList(*list, o.year, *period, ""), "賞与支払届", "bonus");
        rc != kExitOk)
        return rc;
    if (o.json) {
        Json out = {{"Year", o.year}, {"Period", *period}, {"Employees", Json::array()}};
        // Each row gives the bonus and the standard bonus amounts for health and pension.
        for (const BonusEntry &e : *list)
            out["Employees"].push_back({{"Slot", e.slot},
                                        {"UniqueKey", e.key},
                                        {"Simei", simeiOf(&e.master)},
                                        {"Bonus", e.bonus},
                                        {"HealthStandardBonus", e.healthStandard},
                                        {"PensionStandardBonus", e.pensionStandard}});
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    }
    for (const BonusEntry &e : *list)
        std::cout << e.slot << "\t" << simeiOf(&e.master) << "\t賞与 " << e.bonus << "円  健保 "
                  << e.healthStandard << "円  厚年 " << e.pensionStandard << "円\n";
    return kExitOk;
}

} // namespace

// These three are defined in cmd_insurance_apply.cpp, cmd_insurance_egov.cpp and
// cmd_insurance_settings.cpp.
int cmdInsuranceApply(const Context &ctx, Args &args);
int cmdInsuranceEgov(const Context &ctx, Args &args);
int cmdInsuranceSettings(const Context &ctx, Args &args);

// Dispatches on the first argument and hands the rest to the subcommand as a fresh Args. With no
// arguments it fails with a usage message naming the subcommands.
int cmdInsurance(const Context &ctx)
{
    if (ctx.args.empty())
        return fail(kExitUsage, "insurance: settings, santei, getsuhen, leave-end, bonus, apply or egov (see --help)");
    const std::string sub = ctx.args.front();
    Args args(std::vector<std::string>(ctx.args.begin() + 1, ctx.args.end()));
    if (sub == "santei")
        return cmdSantei(ctx, args);
    if (sub == "getsuhen")
        return cmdGetsuhen(ctx, args);
    if (sub == "bonus")
        return cmdBonus(ctx, args);
    if (sub == "leave-end")
        return cmdLeaveEnd(ctx, args);
    if (sub == "apply")
        return cmdInsuranceApply(ctx, args);
    if (sub == "egov")
        return cmdInsuranceEgov(ctx, args);
    if (sub == "settings")
        return cmdInsuranceSettings(ctx, args);
    return fail(kExitUsage, "insurance: unknown subcommand " + sub);
}

} // namespace orv::cli
