#include "session/yearend/settle.h"
#include "session/periodsetup.h"

#include "core/calc/premiums.h"
#include "core/report/runlabel.h"
#include "core/report/yearsnapshot.h"
#include "core/syslog/syslog.h"
#include "core/util/dates.h"
#include "core/util/prompter.h"
#include "core/yearend/rules.h"
#include "core/yearfile/yearfile.h"
#include "platform/singleinstance.h"
#include "session/session.h"
#include "session/sessiondetail.h"
#include "session/yearend/workspace.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <ctime>
#include <limits>
#include <map>
#include <set>

namespace orv {
namespace {

using namespace orv::companydb;
using yearend::EmployeeYearEnd;
using yearend::YearEndBook;


// The list a kind's deduction items are kept in, as messages name it.
std::string listName(SlipKind kind)
{
    return kind == SlipKind::Kyuyo ? "給与の控除項目" : "賞与の控除項目";
}

SettleResult own(const std::string &message)
{
    SettleResult r;
    r.fault.messages = {message};
    return r;
}

SettleResult given(const std::string &message)
{
    SettleResult r = own(message);
    r.fault.own = false;
    return r;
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

SettleResult planSeparately(const Database &db, const yearend::Rules &rules,
                            const yearend::YearFiles &files, const SettleRequest &req)
{
    auto book = computeYearEnd(req.year, files, db, rules, req.onlyKey, false);
    if (!book)
        return own(book.message());
    SettlementPlan plan;
    plan.request = req;
    for (const EmployeeYearEnd &e : book->employees) {
        SettleLine line;
        line.slot = e.figures.slot;
        line.UniqueKey = e.figures.UniqueKey;
        line.Simei = e.figures.Simei;
        const std::int64_t rest = e.adjustment.difference - (e.inRun ? e.inRun->Difference : 0);
        if (!e.adjustment.eligible)
            line.reason = e.adjustment.reason;
        else if (e.figures.missingFrom && !req.confirmMissing)
            line.reason = yearend::missingWarning(*e.figures.missingFrom);
        else if ((e.inRun || e.separate) && !e.stale)
            line.reason = e.separate ? "別途精算済みです"
                                     : yearend::runLabel(e.inRun->PayFileYear, e.inRun->Period, Date{}) +
                                           "で精算済みです";
        line.settled = line.reason.empty();
        if (line.settled) {
            line.annualTax = e.adjustment.annualTax;
            line.taxWithheld = e.adjustment.taxWithheld;
            line.difference = rest;
            if (rest < 0)
                plan.refunds -= rest;
            else
                plan.shortfalls += rest;
            plan.records.push_back(settlementOf(e, req.year, true, 0, false, rest));
        }
        plan.employees.push_back(line);
    }
    return SettleResult{std::move(plan), {}};
}

SettleResult planInRun(const CompanyPlace &place, const Database &db,
                       const yearend::Rules &rules, yearend::YearFiles files,
                       const SettleRequest &req)
{
    const int year = req.year;
    const int k = req.period;
    const bool omit = req.omit;
    SettlementPlan plan;
    plan.request = req;
    plan.yearFile = place.dataDir + files.currentName;
    if (!files.current->head().Sakusei[k - 1])
        return own(yearend::runLabel(year, k, {}) + "は保存されていません");
    if (files.current->head().Sime[k - 1])
        return given(kSettleClosedRefused);

    // The run is worked on in a copy of the year's file; the figures are read from the copy.
    std::shared_ptr<YearSnapshot> copy = YearSnapshot::blank();
    for (int j = 1; j <= kPeriods; ++j)
        copy->edit(j) = *files.current->period(j);
    PayImage &img = copy->edit(k);
    files.current = copy;

    // The deduction list of the run's kind must show the settlement.
    const SlipKind kind = k > 12 ? SlipKind::Syoyo : SlipKind::Kyuyo;
    PeriodSettings settings = loadPeriodSettings(place, k);
    SlipItems &items = settings.items;
    SlipItems stored = LoadSlipItems(place.corpIni, kind, false);
    const Placement placed = placeNentyoItem(stored.KoujoItems);
    if (placed == Placement::NoRoom)
        return own(listName(kind) +
                   "に年調過不足を置く空きがありません。項目の設定で空きを作ってください。");
    if (placed == Placement::Placed) {
        items.KoujoItems = stored.KoujoItems;
        items.derive();
    }
    // The run's withholding tables are those of the year it is paid in.
    const PeriodTables tables = loadPeriodTables(place, year, img);
    if (Status s = tables.check(); !s)
        return given(s.message());
    CalcContext cc = periodContext(settings, tables, plan.yearFile, oldDataStop(place, plan.yearFile));

    auto before = computeYearEnd(year, files, db, rules, req.onlyKey, false);
    if (!before)
        return own(before.message());
    // Who is settled in this run: eligible employees whose last payment of the year it is.
    std::map<std::string, std::string> refused; // key -> reason
    std::set<std::string> settled;
    std::map<std::string, int> slotOf;
    for (const EmployeeYearEnd &e : before->employees) {
        bool inRun = false;
        for (const yearend::Payment &p : e.figures.payments)
            if (p.fileYear == year && p.period == k) {
                inRun = true;
                slotOf[e.figures.UniqueKey] = p.slot;
            }
        if (!inRun)
            continue;
        const yearend::Run &last = e.figures.lastRun;
        if (!(last.fileYear == year && last.period == k))
            refused[e.figures.UniqueKey] =
                "この支給は年の最後の支給ではありません（後の支給: " +
                yearend::runLabel(last.fileYear, last.period, last.payDate) + "）";
        else if (!e.adjustment.eligible)
            refused[e.figures.UniqueKey] = e.adjustment.reason;
        else if (e.figures.missingFrom && !req.confirmMissing)
            refused[e.figures.UniqueKey] = yearend::missingWarning(*e.figures.missingFrom);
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
    // Someone settled in this run before and no longer: the record goes with the item.
    for (const EmployeeYearEnd &e : before->employees)
        if (e.inRun && e.inRun->Period == k && !settled.count(e.figures.UniqueKey))
            plan.dropped.push_back(e.figures.UniqueKey);
    // The run's own figures first (its tax), then the year's difference on them.
    ZenKeisan(img, cc);
    auto book = computeYearEnd(year, files, db, rules, req.onlyKey, false);
    if (!book)
        return own(book.message());
    for (const EmployeeYearEnd &e : book->employees) {
        if (!settled.count(e.figures.UniqueKey))
            continue;
        const int a = slotOf[e.figures.UniqueKey];
        const std::int64_t diff = e.adjustment.difference - (e.separate ? e.separate->Difference : 0);
        if (diff < std::numeric_limits<std::int32_t>::min() / 2 ||
            diff > std::numeric_limits<std::int32_t>::max() / 2)
            return own(e.figures.Simei + ": 過不足額が大きすぎます");
        img.Koujo[a].NentyoKafusoku = static_cast<std::int32_t>(diff);
        img.Koujo[a].Manual[22] = true;
        plan.records.push_back(settlementOf(e, year, false, k, omit, diff));
    }
    ZenKeisanResult r = ZenKeisan(img, cc);
    if (!r.errors.empty()) {
        SettleResult fault;
        fault.fault.messages = r.errors;
        fault.fault.own = false;
        return fault;
    }

    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a))
            plan.runTaxWithheld += img.Koujo[a].Syotoku;
    for (const EmployeeYearEnd &e : book->employees) {
        auto it = slotOf.find(e.figures.UniqueKey);
        if (it == slotOf.end())
            continue;
        const int a = it->second;
        SettleLine line;
        line.slot = a;
        line.UniqueKey = e.figures.UniqueKey;
        line.Simei = e.figures.Simei;
        line.settled = settled.count(e.figures.UniqueKey) > 0;
        if (!line.settled) {
            line.reason = refused[e.figures.UniqueKey];
        } else {
            const std::int64_t diff = img.Koujo[a].NentyoKafusoku;
            const yearend::SettlementSplit split =
                yearend::splitSettlement(diff, omit ? 0 : img.Koujo[a].Syotoku);
            line.annualTax = e.adjustment.annualTax;
            line.taxWithheld = e.adjustment.taxWithheld;
            line.difference = diff;
            line.runTax = img.Koujo[a].Syotoku;
            line.setAgainstRunTax = split.setAgainstRunTax;
            line.refunded = split.refunded;
            line.collected = split.collected;
            line.netPay = SasihikiSikyu(img, a, items);
            if (diff < 0)
                plan.refunds -= diff;
            else
                plan.shortfalls += diff;
        }
        plan.employees.push_back(line);
    }
    plan.listPlaced = placed == Placement::Placed;
    plan.kind = kind;
    plan.opt = settings.opt;
    plan.storedItems = stored;
    plan.image = std::make_unique<PayImage>(img);
    return SettleResult{std::move(plan), {}};
}

// What the system log says of a saved settlement.
std::string logDetail(const SettlementPlan &plan)
{
    const SettleRequest &req = plan.request;
    const std::string who = std::to_string(plan.records.size()) + "人";
    if (req.separate)
        return std::to_string(req.year) + "年分 別途精算 " + who;
    return std::to_string(req.year) + "年分 " + yearend::runLabel(req.year, req.period, {}) + " " +
           (req.omit ? kSettleMethodOmit : kSettleMethodNormal) + " " + who;
}

// The session's run is the one settled.
bool holdsRun(const Session &s, const CompanyPlace &place, const SettleRequest &req)
{
    return !req.separate && s.periodOpen && s.img && s.img->KikanNo == req.period &&
           s.curFile == place.dataDir + yearFileNameForYear(req.year);
}

// The main window's run is settled only as the file holds it: never over what the user typed.
std::optional<SettleResult> refuseOpenRun(const Session &s, const CompanyPlace &place,
                                          const SettleRequest &req)
{
    if (!holdsRun(s, place, req))
        return std::nullopt;
    if (s.closed())
        return given(kSettleClosedRefused);
    if (s.readOnly())
        return given(kReadOnlySaveRefused + sessiondetail::inBrackets(s.readOnlyFile));
    if (s.unsavedChanges(false, true, nullPrompter()) != Prompter::Answer::No)
        return given(kSettleUnsavedRefused);
    return std::nullopt;
}

} // namespace

std::string SettleFault::text() const
{
    std::string out;
    for (const std::string &m : messages)
        out += (out.empty() ? "" : "\n") + m;
    return out;
}

int SettlementPlan::settledCount() const
{
    int n = 0;
    for (const SettleLine &l : employees)
        n += l.settled ? 1 : 0;
    return n;
}


SettleResult planSettlement(const CompanyPlace &place, const Database &db,
                            const yearend::Rules &rules, const yearend::YearFiles &files,
                            const SettleRequest &request)
{
    if (!files.current)
        return own(std::to_string(request.year) + "年のデータファイル（" + files.currentName +
                   "）がありません。");
    if (request.separate)
        return planSeparately(db, rules, files, request);
    if (request.period < 1 || request.period > kPeriods)
        return own("期間番号が正しくありません（" + std::to_string(request.period) + "）。");
    return planInRun(place, db, rules, files, request);
}

SettleResult planSettlement(const CompanyPlace &place, const Database &db,
                            const SettleRequest &request)
{
    auto rules = yearend::Rules::load(place.progDir, request.year, place.downloadedTables);
    if (!rules)
        return own(rules.message());
    auto files = yearend::loadYearFiles(place.dataDir, request.year);
    if (!files)
        return own(files.message());
    return planSettlement(place, db, *rules, *files, request);
}

Status saveSettlement(const CompanyPlace &place, Database &db, const SettlementPlan &plan)
{
    const SettleRequest &req = plan.request;
    if (!req.separate && plan.listPlaced) {
        SlipItems items = plan.storedItems;
        if (Status s = SaveSlipItems(place.corpIni, plan.kind, plan.opt, items, true); !s)
            return s;
    }
    // The records and the run are two files. The records are committed first, together with
    // the run as it is to be written and the rows they replace; once the run is saved that
    // record goes. An opening after a crash in between keeps the settlement when the yearly file
    // holds the run and puts the rows back when it does not (Database::resolvePendingRun).
    PayImage img;
    PendingRun pending;
    if (!req.separate) {
        img = *plan.image;
        pending.Year = req.year;
        pending.Period = req.period;
        pending.YearFile = plan.yearFile.substr(plan.yearFile.find_last_of('/') + 1);
        pending.Block = periodBlockBytes(img);
    }
    if (Status s = db.begin(); !s)
        return s;
    Status s = Status::ok();
    if (!req.separate) {
        std::vector<std::string> keys = plan.dropped;
        for (const Settlement &rec : plan.records)
            keys.push_back(rec.UniqueKey);
        s = db.recordPendingRun(pending, keys);
    }
    for (const Settlement &rec : plan.records)
        if (s)
            s = db.putSettlement(rec);
    for (const std::string &key : plan.dropped)
        if (s)
            s = db.deleteSettlement(key, req.year, false);
    if (s)
        s = db.commit();
    if (!s) {
        db.rollback();
        return s;
    }
    if (req.separate)
        return Status::ok();
    SilentPrompter yes(Prompter::Answer::Yes);
    YearFileRun run;
    auto saved = SavePeriod(plan.yearFile, img, yes, run);
    // Whatever the save reported, the file decides: a run it holds keeps the settlement, one it
    // does not puts the records back. A failure is reported only when nothing changed; when even
    // that cannot be written the next opening does it.
    auto outcome = db.resolvePendingRun();
    if (outcome) {
        if (*outcome == PendingOutcome::Finished)
            return Status::ok();
        return saved ? Status::error(plan.yearFile + ": 精算した支給を保存できませんでした。")
                     : saved.status();
    }
    if (saved)
        return Status::ok(); // saved and recorded; the next opening drops the pending record
    return Status::error(saved.message() + "\n" + outcome.message() +
                         "\n精算の記録は次に会社データベースを開くときに元に戻ります。");
}

Status logSettlement(const CompanyPlace &place, const SettlementPlan &plan, const LogTime &now)
{
    if (plan.records.empty() && plan.dropped.empty())
        return Status::ok();
    return SysLog(place.dataDir, kLogYearEndSettled, now, logDetail(plan));
}

std::vector<yearend::Run> savedRunsOfYear(const std::string &dataDir, int year)
{
    std::vector<yearend::Run> out;
    auto files = yearend::loadYearFiles(dataDir, year);
    if (!files || !files->current)
        return out;
    auto figures = yearend::collectYear(year, *files);
    if (!figures)
        return out;
    // The runs are in pay-date order; a December salary paid in January belongs to the next
    // year and is not among them.
    for (const yearend::Run &run : figures->runs)
        if (run.saved && run.fileYear == year)
            out.push_back(run);
    return out;
}

int lastRunOfYear(const std::string &dataDir, int year)
{
    const std::vector<yearend::Run> runs = savedRunsOfYear(dataDir, year);
    return runs.empty() ? 0 : runs.back().period;
}

SettleResult planSettlement(const Session &session, const SettleRequest &request)
{
    const CompanyPlace place = CompanyPlace::of(session);
    if (auto refused = refuseOpenRun(session, place, request))
        return std::move(*refused);
    auto db = Database::openForReading(place.dataDir);
    if (!db)
        return own(db.message());
    return planSettlement(place, **db, request);
}

SettleResult settle(Session &session, const SettleRequest &request)
{
    const CompanyPlace place = CompanyPlace::of(session);
    std::optional<SingleInstanceLock> taken;
    const SingleInstanceLock *lock = session.writeLock;
    if (!lock) {
        taken.emplace(SingleInstanceLock::forWriting(session.loc.BaseDir));
        if (!taken->acquired())
            return given(taken->message());
        lock = &*taken;
    }
    // Planned again under the lock: nothing else writes between reading and saving.
    if (auto refused = refuseOpenRun(session, place, request))
        return std::move(*refused);
    auto db = Database::openForWriting(place.dataDir, *lock);
    if (!db)
        return own(db.message());
    SettleResult r = planSettlement(place, **db, request);
    if (!r)
        return r;
    if (Status s = saveSettlement(place, **db, *r.plan); !s)
        return given(s.message());
    // The main window shows the run as saved, with the list that now holds 年調過不足 (a
    // period of the same kind open instead takes the list too).
    if (holdsRun(session, place, request)) {
        *session.img = *r.plan->image;
        session.preparePeriod(session.curFile, request.period);
    } else if (r.plan->listPlaced && session.periodOpen && session.img &&
               (session.img->KikanNo > 12) == (r.plan->kind == SlipKind::Syoyo)) {
        session.items = LoadSlipItems(session.corpIni, r.plan->kind, true);
    }
    // Saved: a log line that cannot be written is told with the plan, not a failure.
    if (Status s = logSettlement(place, *r.plan, session.now()); !s)
        r.fault = SettleFault{{s.message()}, false};
    return r;
}

} // namespace orv
