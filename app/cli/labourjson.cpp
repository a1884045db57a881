/*
 * Builds the ordered JSON of the labour insurance settings, wage summary and return from one
 * LabourBook, keeping keys in the order written. Small helpers render a premium line, a premium
 * set, the five wage categories with their Rosai and Koyou sums, and a string list. The summary
 * and the return reuse these helpers, so the same figures carry the same keys in each. The
 * return's JSON also folds in the summary's completeness, warnings and notes, and isoDate is
 * shared through the header.
 */
#include "app/cli/labourjson.h"

#include <cstdio>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;
using namespace orv::labour;

// Absent becomes null, present its value.
Json optInt(const std::optional<std::int64_t> &v) { return v ? Json(*v) : Json(nullptr); }

// The rate in thousandths is rendered by permilleText and read back with std::stod, so the JSON
// number follows the text the lists show; std::stod throws when the text does not start with a
// number.
double rateNumber(std::int64_t milli) { return std::stod(permilleText(milli)); }

Json lineJson(const PremiumLine &l)
{
    return {{"Wages", l.wages}, {"Rate", rateNumber(l.rate.milli)}, {"Premium", l.premium},
            {"RateFiscal", l.rate.dataFiscal}, {"Provisional", l.rate.provisional},
            {"Source", l.rate.source}};
}

Json premiumsJson(const Premiums &p)
{
    // Combined is null when the premiums are not combined, otherwise the both line.
    return {{"Rosai", lineJson(p.rosai)},
            {"Koyou", lineJson(p.koyou)},
            {"Combined", p.combined ? lineJson(p.both) : Json(nullptr)},
            {"Premium", p.total}};
}

Json amounts(const Amounts &a)
{
    // Rosai sums the three Rosai categories and Koyou the two Koyou ones: Regular 100,
    // OfficerWorker 20 and Casual 5 give Rosai 125.
    return {{"Regular", a[RosaiRegular]},  {"OfficerWorker", a[RosaiOfficer]},
            {"Casual", a[RosaiCasual]},
            {"Rosai", a[RosaiRegular] + a[RosaiOfficer] + a[RosaiCasual]},
            {"Insured", a[KoyouInsured]},  {"InsuredOfficer", a[KoyouOfficer]},
            {"Koyou", a[KoyouInsured] + a[KoyouOfficer]}};
}

Json strings(const std::vector<std::string> &v)
{
    Json a = Json::array();
    for (const std::string &s : v)
        a.push_back(s);
    return a;
}

std::string businessName(const LabourBook &b)
{
    // Empty when no business is set or the rate lookup finds no Rosai rate for that business in
    // the book's fiscal year.
    if (!b.settings.Business)
        return {};
    auto r = b.rates.rate(RateKind::Rosai, *b.settings.Business, b.fiscal);
    return r ? r->name : std::string();
}

} // namespace

std::string isoDate(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

Json labourSettingsJson(const LabourBook &b)
{
    const companydb::LabourSettings &s = b.settings;
    // KindStored is the inverse of kindDerived, true when the kind was stored rather than derived.
    Json out = {{"Fiscal", b.fiscal},
                {"Number", s.Number ? Json(*s.Number) : Json(nullptr)},
                {"Business", s.Business ? Json(*s.Business) : Json(nullptr)},
                {"BusinessName", businessName(b)},
                {"Kind", koyouKindName(b.kind)},
                {"KindStored", !b.kindDerived},
                {"DeclaredEstimate", optInt(b.year.DeclaredEstimate)},
                {"Expected", {{"Rosai", optInt(b.year.ExpectedRosai)}, {"Koyou", optInt(b.year.ExpectedKoyou)}}},
                {"Instalments", s.Instalments},
                {"Employees", Json::array()}};
    for (const EmployeeLine &e : b.summary.employees)
        out["Employees"].push_back({{"Slot", e.slot},
                                    {"Key", e.key},
                                    {"UniqueKey", e.key},
                                    {"Name", e.name},
                                    {"Category", categoryName(e.category)},
                                    {"Stored", e.stored},
                                    {"WorkerPart", optInt(e.workerPart)},
                                    {"Officer", e.officer},
                                    {"Insured", e.insured}});
    return out;
}

Json labourSummaryJson(const LabourBook &b)
{
    const Summary &s = b.summary;
    Json rows = Json::array();
    for (const SummaryRow &r : s.rows) {
        // Bonus rows get a null Closing, and PayDate is given only for rows with fileYear set.
        Json row = {{"Label", r.label},
                    {"Month", formatYearMonth(r.month)},
                    {"Bonus", r.bonus},
                    {"Closing", r.bonus ? Json(nullptr) : Json(isoDate(r.closing))},
                    {"PayDate", r.fileYear ? Json(isoDate(r.payDate)) : Json(nullptr)},
                    {"Saved", r.saved}};
        // update merges the wage keys of amounts into the row after the keys above.
        row.update(amounts(r.wages));
        // Head counts are written only for non-bonus rows.
        if (!r.bonus)
            row["Heads"] = {{"Regular", r.heads[RosaiRegular]},
                            {"OfficerWorker", r.heads[RosaiOfficer]},
                            {"Casual", r.heads[RosaiCasual]},
                            {"Insured", r.heads[KoyouInsured]},
                            {"InsuredOfficer", r.heads[KoyouOfficer]}};
        rows.push_back(row);
    }
    Json employees = Json::array();
    for (const EmployeeLine &e : s.employees)
        employees.push_back({{"Slot", e.slot},
                             {"Key", e.key},
                             {"UniqueKey", e.key},
                             {"Name", e.name},
                             {"Category", categoryName(e.category)},
                             {"Stored", e.stored},
                             {"Rosai", e.wages[RosaiRegular] + e.wages[RosaiOfficer] + e.wages[RosaiCasual]},
                             {"Koyou", e.wages[KoyouInsured] + e.wages[KoyouOfficer]},
                             {"Excluded", e.excluded}});
    return {{"Fiscal", s.fiscal},
            {"Closing", s.closing},
            {"Rows", rows},
            {"Totals", amounts(s.totals)},
            {"RosaiBase", s.rosaiBase},
            {"KoyouBase", s.koyouBase},
            {"AverageWorkers", s.averageWorkers},
            {"AverageInsured", s.averageInsured},
            {"Complete", s.complete()},
            {"Employees", employees},
            {"Warnings", strings(s.warnings)},
            {"Notes", strings(s.notes)}};
}

Json labourReturnJson(const LabourBook &b)
{
    // Needs b.ret and b.settings.Business to be present, since both are dereferenced without a
    // check.
    const LabourReturn &r = *b.ret;
    Json out = {{"Fiscal", b.fiscal},
                {"Number", b.settings.Number ? Json(*b.settings.Number) : Json(nullptr)},
                {"Business", *b.settings.Business},
                {"BusinessName", businessName(b)},
                {"Kind", koyouKindName(b.kind)}};
    // The premiums' Rosai, Koyou, Combined and Premium keys are copied to the top level; the total
    // is then moved from Premium to Confirmed, which lands after them.
    out.update(premiumsJson(r.confirmed));
    out["Confirmed"] = out["Premium"];
    out.erase("Premium");
    out["General"] = lineJson(r.general);
    Json est = premiumsJson(r.estimate);
    // The estimate is for the next insurance year, so fiscal 2026's return gives Fiscal 2027;
    // FromExpected index 0 is Rosai and 1 is Koyou.
    est["Fiscal"] = b.fiscal + 1;
    est["FromExpected"] = {{"Rosai", r.estimateFromExpected[0]}, {"Koyou", r.estimateFromExpected[1]}};
    out["Estimate"] = est;
    out["Declared"] = optInt(r.declared);
    out["Difference"] = r.difference;
    out["InstalmentsWanted"] = r.instalmentsWanted;
    out["InstalmentsAllowed"] = r.instalmentsAllowed;
    Json inst = Json::array();
    for (const Instalment &i : r.instalments)
        inst.push_back({{"Number", i.number},
                        {"Due", isoDate(i.due)},
                        {"Statutory", isoDate(i.statutory)},
                        {"Estimate", i.estimate},
                        {"Amount", i.amount}});
    out["Instalments"] = inst;
    out["Payable"] = r.payable();
    out["Refund"] = r.refund;
    out["Deadline"] = isoDate(r.deadline);
    out["Provisional"] = r.provisional;
    out["Complete"] = b.summary.complete();
    out["Warnings"] = strings(b.summary.warnings);
    // The return's own notes come first, then the summary's.
    std::vector<std::string> notes = r.notes;
    notes.insert(notes.end(), b.summary.notes.begin(), b.summary.notes.end());
    out["Notes"] = strings(notes);
    return out;
}

} // namespace orv::cli
