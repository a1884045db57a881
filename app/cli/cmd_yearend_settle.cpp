// yearend settle: the year-end difference settled in the last pay of the year (deduction item
// 23, 年調過不足), or separately outside any run.
#include "app/cli/yearendcommon.h"
#include "core/calc/calc.h"
#include "core/util/dates.h"
#include "core/util/prompter.h"
#include "core/yearfile/yearfile.h"
#include "settings/slipitemsio.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace orv::cli {
namespace {

using nlohmann::ordered_json;
using namespace orv::companydb;

constexpr const char kClosedMessage[] = "締め済みの期間は変更できません。";

bool periodClosed(const THeadRec &head, int k) { return bool(head.Sime[k - 1]); }

int thisYear()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm.tm_year + 1900;
}

// The list a kind's deduction items are kept in, as messages name it.
std::string listName(SlipKind kind)
{
    return kind == SlipKind::Kyuyo ? "給与の控除項目" : "賞与の控除項目";
}

Settlement settlementOf(const EmployeeYearEnd &e, int year, bool separate, int period, bool omit,
                        std::int64_t difference)
{
    Settlement s;
    s.UniqueKey = e.figures.UniqueKey;
    s.Year = year;
    s.Separate = separate;
    s.Period = separate ? 0 : period;
    s.PayFileYear = year;
    s.Omit = omit;
    s.AnnualTax = e.adjustment.annualTax;
    s.TaxWithheld = e.adjustment.taxWithheld;
    s.Difference = difference;
    s.Fingerprint = e.fingerprint;
    return s;
}

int settleSeparately(YearEndInputs &in, const std::string &onlyKey, bool save)
{
    auto book = in.compute(onlyKey, false);
    if (!book)
        return fail(kExitFail, "yearend settle: " + book.message());
    ordered_json list = ordered_json::array();
    std::vector<Settlement> records;
    for (const EmployeeYearEnd &e : book->employees) {
        ordered_json o = {{"Slot", e.figures.slot},
                          {"UniqueKey", e.figures.UniqueKey},
                          {"Simei", e.figures.Simei}};
        const std::int64_t rest = e.adjustment.difference - (e.inRun ? e.inRun->Difference : 0);
        std::string reason;
        if (!e.adjustment.eligible)
            reason = e.adjustment.reason;
        else if ((e.inRun || e.separate) && !e.stale)
            reason = e.separate ? "別途精算済みです" : std::to_string(e.inRun->Period) +
                                                       "の支給で精算済みです";
        o["Settled"] = reason.empty();
        o["Reason"] = reason.empty() ? ordered_json(nullptr) : ordered_json(reason);
        o["Difference"] = reason.empty() ? ordered_json(rest) : ordered_json(nullptr);
        list.push_back(o);
        if (reason.empty())
            records.push_back(settlementOf(e, in.year, true, 0, false, rest));
    }
    if (save) {
        if (Status s = in.writable->begin(); !s)
            return fail(kExitFail, s.message());
        for (const Settlement &s : records)
            if (Status st = in.writable->putSettlement(s); !st) {
                in.writable->rollback();
                return fail(kExitFail, st.message());
            }
        if (Status s = in.writable->commit(); !s)
            return fail(kExitFail, s.message());
    }
    ordered_json out = {{"Year", in.year}, {"Separate", true}, {"Saved", save}, {"Employees", list}};
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace

int cmdYearSettle(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "yearend settle: " + year.message());
    const bool separate = args.flag("--separate");
    auto period = args.intValue("--period", 1, 15, 0);
    if (!period)
        return fail(kExitUsage, "yearend settle: " + period.message());
    const bool omit = args.flag("--omit");
    const bool save = args.flag("--save");
    auto who = EmployeeChoice::read(args, false);
    if (!who)
        return fail(kExitUsage, "yearend settle: " + who.message());
    if (Status s = args.finish(); !s)
        return fail(kExitUsage, "yearend settle: " + s.message());
    if (separate && (*period || omit))
        return fail(kExitUsage, "yearend settle: --separate settles outside any run: no --period "
                                "or --omit");
    if (!separate && !*period)
        return fail(kExitUsage, "yearend settle: --period K (the run) or --separate is required");

    YearEndInputs in;
    if (int rc = in.load(ctx, *year, "yearend settle", save); rc != kExitOk)
        return rc;
    std::string onlyKey;
    if (who->given()) {
        auto e = who->find(in.figures());
        if (!e)
            return fail(kExitFail, "yearend settle: " + e.message());
        onlyKey = (*e)->UniqueKey;
    }
    if (separate)
        return settleSeparately(in, onlyKey, save);

    const int k = *period;
    const std::string path = yearFilePath(ctx, *year);
    if (!in.files.current->head().Sakusei[k - 1])
        return fail(kExitFail, "yearend settle: " + yearend::runLabel(*year, k, {}) +
                                   "は保存されていません");
    if (periodClosed(in.files.current->head(), k))
        return fail(kExitFail, kClosedMessage);

    // The run is worked on in a copy of the year's file; the figures are read from the copy.
    std::shared_ptr<YearSnapshot> copy = YearSnapshot::blank();
    for (int j = 1; j <= kPeriods; ++j)
        copy->edit(j) = *in.files.current->period(j);
    PayImage &img = copy->edit(k);
    in.files.current = copy;

    // The deduction list of the run's kind must show the settlement.
    auto [opt, items] = loadCalcSettings(ctx, k);
    const SlipKind kind = k > 12 ? SlipKind::Syoyo : SlipKind::Kyuyo;
    SlipItems stored = LoadSlipItems(corpIni(ctx), kind, false);
    const Placement placed = placeNentyoItem(stored.KoujoItems);
    if (placed == Placement::NoRoom)
        return fail(kExitFail, "yearend settle: " + listName(kind) +
                                   "に年調過不足を置く空きがありません。項目の設定で空きを作ってください。");
    if (placed == Placement::Placed) {
        items.KoujoItems = stored.KoujoItems;
        items.derive();
    }
    // The run's withholding tables are those of the year it is paid in.
    const TableSet tables = loadTables(ctx, *year);
    std::optional<TableSet> payYearTables;
    if (const int payYear = withholdingYear(img, *year); payYear != *year)
        payYearTables = loadTables(ctx, payYear);
    if (Status s = tables.startCheck(); !s)
        return fail(kExitFail, s.message());
    if (payYearTables)
        if (Status s = payYearTables->startCheck(); !s)
            return fail(kExitFail, s.message());
    auto id = parseYearFileName(path);
    const bool stop = id && KeisanStop(thisYear(), id->eraCode, id->eraYear);
    CalcContext cc{opt, items, tables, path, stop};
    cc.payYearTables = payYearTables ? &*payYearTables : nullptr;

    auto before = in.compute(onlyKey, false);
    if (!before)
        return fail(kExitFail, "yearend settle: " + before.message());
    // Who is settled in this run: eligible employees whose last payment of the year it is.
    std::map<std::string, std::string> refused; // key -> reason
    std::set<std::string> settled;
    std::map<std::string, int> slotOf;
    for (const EmployeeYearEnd &e : before->employees) {
        bool inRun = false;
        for (const yearend::Payment &p : e.figures.payments)
            if (p.fileYear == *year && p.period == k) {
                inRun = true;
                slotOf[e.figures.UniqueKey] = p.slot;
            }
        if (!inRun)
            continue;
        const yearend::Run &last = e.figures.lastRun;
        if (!(last.fileYear == *year && last.period == k))
            refused[e.figures.UniqueKey] =
                "この支給は年の最後の支給ではありません（後の支給: " +
                yearend::runLabel(last.fileYear, last.period, last.payDate) + "）";
        else if (!e.adjustment.eligible)
            refused[e.figures.UniqueKey] = e.adjustment.reason;
        else
            settled.insert(e.figures.UniqueKey);
    }
    // 省略する: the run's own tax is not computed for those settled; a run settled that way
    // before and now not gets its tax computed again.
    for (const EmployeeYearEnd &e : before->employees) {
        auto it = slotOf.find(e.figures.UniqueKey);
        if (it == slotOf.end())
            continue;
        const int a = it->second;
        const bool now = settled.count(e.figures.UniqueKey) > 0;
        if (now && omit) {
            img.Koujo[a].Syotoku = 0;
            img.Koujo[a].Manual[7] = true;
        } else if (e.inRun && e.inRun->Period == k && e.inRun->Omit) {
            img.Koujo[a].Manual[7] = false;
        }
        if (!now) {
            img.Koujo[a].NentyoKafusoku = 0;
            img.Koujo[a].Manual[22] = false;
        }
    }
    ZenKeisanResult first = ZenKeisan(img, cc);
    auto book = in.compute(onlyKey, false);
    if (!book)
        return fail(kExitFail, "yearend settle: " + book.message());
    std::vector<Settlement> records;
    for (const EmployeeYearEnd &e : book->employees) {
        if (!settled.count(e.figures.UniqueKey))
            continue;
        const int a = slotOf[e.figures.UniqueKey];
        const std::int64_t diff = e.adjustment.difference - (e.separate ? e.separate->Difference : 0);
        if (diff < std::numeric_limits<std::int32_t>::min() / 2 ||
            diff > std::numeric_limits<std::int32_t>::max() / 2)
            return fail(kExitFail, "yearend settle: " + e.figures.Simei + ": 過不足額が大きすぎます");
        img.Koujo[a].NentyoKafusoku = static_cast<std::int32_t>(diff);
        img.Koujo[a].Manual[22] = true;
        records.push_back(settlementOf(e, *year, false, k, omit, diff));
    }
    ZenKeisanResult r = ZenKeisan(img, cc);
    for (const std::string &e : r.errors)
        std::cerr << "orvane2-cli: " << e << "\n";
    if (!r.errors.empty())
        return kExitFail;

    ordered_json list = ordered_json::array();
    YearEndTotals t;
    std::int64_t runTaxAll = 0;
    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a))
            runTaxAll += img.Koujo[a].Syotoku;
    for (const EmployeeYearEnd &e : book->employees) {
        auto it = slotOf.find(e.figures.UniqueKey);
        if (it == slotOf.end())
            continue;
        const int a = it->second;
        ordered_json o = {{"Slot", a}, {"UniqueKey", e.figures.UniqueKey}, {"Simei", e.figures.Simei}};
        const bool ok = settled.count(e.figures.UniqueKey) > 0;
        o["Settled"] = ok;
        o["Reason"] = ok ? ordered_json(nullptr) : ordered_json(refused[e.figures.UniqueKey]);
        if (ok) {
            const std::int64_t diff = img.Koujo[a].NentyoKafusoku;
            const yearend::SettlementSplit split =
                yearend::splitSettlement(diff, omit ? 0 : img.Koujo[a].Syotoku);
            o["AnnualTax"] = e.adjustment.annualTax;
            o["TaxWithheld"] = e.adjustment.taxWithheld;
            o["Difference"] = diff;
            o["RunTax"] = img.Koujo[a].Syotoku;
            o["SetAgainstRunTax"] = split.setAgainstRunTax;
            o["Refunded"] = split.refunded;
            o["Collected"] = split.collected;
            o["NetPay"] = SasihikiSikyu(img, a, items);
            if (diff < 0)
                t.refunds -= diff;
            else
                t.shortfalls += diff;
        }
        list.push_back(o);
    }
    if (save) {
        if (placed == Placement::Placed)
            if (Status s = SaveSlipItems(corpIni(ctx), kind, opt, stored, true); !s)
                return fail(kExitFail, s.message());
        if (Status s = in.writable->begin(); !s)
            return fail(kExitFail, s.message());
        Status s = Status::ok();
        for (const Settlement &rec : records)
            if (s)
                s = in.writable->putSettlement(rec);
        // Someone settled in this run before and no longer: the record goes with the item.
        for (const EmployeeYearEnd &e : before->employees)
            if (s && e.inRun && e.inRun->Period == k && !settled.count(e.figures.UniqueKey))
                s = in.writable->deleteSettlement(e.figures.UniqueKey, *year, false);
        if (s) {
            SilentPrompter yes(Prompter::Answer::Yes);
            YearFileRun run;
            auto saved = SavePeriod(path, img, yes, run);
            if (!saved)
                s = saved.status();
        }
        if (!s) {
            in.writable->rollback();
            return fail(kExitFail, s.message());
        }
        if (Status c = in.writable->commit(); !c)
            return fail(kExitFail, c.message());
    }
    (void)first;
    ordered_json out = {{"Year", *year},
                        {"Period", k},
                        {"Method", omit ? "省略する" : "省略しない"},
                        {"Saved", save},
                        {"ListPlaced", placed == Placement::Placed},
                        {"Employees", list},
                        {"Totals",
                         {{"Refunds", t.refunds},
                          {"Shortfalls", t.shortfalls},
                          {"RunTaxWithheld", runTaxAll}}}};
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace orv::cli
