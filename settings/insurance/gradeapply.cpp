/*
 * Plans and applies health-insurance grade changes to the saved salary periods of the year files.
 * Each of the three planners (定時決定, 随時改定, 終了時改定) turns its determinations into GradeChange
 * entries. planPeriods then gives each change the saved periods from its effective premium month
 * onward, for as long as the employee keeps the grade held in that first period. applyGradePlan
 * groups the changes by period. A period open on screen is changed in memory through the
 * OpenGradePeriod callbacks; any other period is opened from its file, has its grades and premiums
 * set, is recalculated and is saved. A plan must be made before it is applied, because
 * previousRow, taken when planning, is compared again at apply time.
 */
#include "settings/insurance/gradeapply.h"

#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/insurance/leaveend.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"
#include "settings/companydb/leavestore.h"
#include "settings/options.h"
#include "settings/slipitemsio.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace orv {
namespace {

// A saved salary period of the loaded files with its image as saved.
struct SavedPeriod {
    // ref holds the file year, the period number and the premium month; img points into the year's
    // snapshot; closed comes from the head's Sime flag.
    GradePeriod ref;
    const PayImage *img = nullptr;
    bool closed = false;
};

// Only periods whose Sakusei flag is set are taken (period k uses flag k-1). Each period's premium
// month is derived from its own SikyuKbn. The stable sort keeps years and periods in load order
// when their premium months are equal.
std::vector<SavedPeriod> savedSalaryPeriods(const std::vector<YearData> &years)
{
    std::vector<SavedPeriod> out;
    for (const YearData &y : years) {
        const THeadRec &head = y.snapshot->head();
        for (int k = 1; k <= 12; ++k)
            if (head.Sakusei[k - 1]) {
                const PayImage *img = y.snapshot->period(k);
                out.push_back({{y.year, k, salaryPeriodMonths(y.year, k, img->Kihon.SikyuKbn).premium},
                               img,
                               bool(head.Sime[k - 1])});
            }
    }
    std::stable_sort(out.begin(), out.end(), [](const SavedPeriod &a, const SavedPeriod &b) {
        return a.ref.premium < b.ref.premium;
    });
    return out;
}

// Slot numbers run from 1 to kSlots, and 0 means the key is not in use, so callers test for zero.
int slotOf(const PayImage &img, const std::string &key)
{
    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a) && img.Syain[a].UniqueKey.view() == key)
            return a;
    return 0;
}

// Paths are compared lexically, without touching the file system: "a/./b" matches "a/b", but two
// different spellings of one file through a link do not match.
bool samePath(const std::string &a, const std::string &b)
{
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

// A null master gives an empty name.
std::string simeiOf(const TSyainRec *m) { return m ? trim(sjisToUtf8(m->Simei.view())) : ""; }

// Fills in the periods of each change: the one whose premium month is the effective month,
// then every later one that still carries the grade that one had. Closed ones are skipped.
GradePlan planPeriods(const DeterminationRun &run, int year, std::vector<GradeChange> changes)
{
    GradePlan plan;
    plan.year = year;
    const std::vector<SavedPeriod> periods = savedSalaryPeriods(run.years);
    for (GradeChange &c : changes) {
        // This entry starts with no period; skip entries for particular periods are copied from
        // it.
        GradeSkip who{c.key, c.slot, c.simei, c.effective, std::nullopt, {}};
        // The first period in premium order whose premium month is the effective month.
        auto first = std::find_if(periods.begin(), periods.end(),
                                  [&](const SavedPeriod &p) { return p.ref.premium == c.effective; });
        if (first == periods.end()) {
            who.reason = "保険料の月 " + formatYearMonth(c.effective) + " の期間がまだ作成されていません";
            plan.skipped.push_back(who);
            continue;
        }
        const int firstSlot = slotOf(*first->img, c.key);
        if (!firstSlot) {
            who.reason = first->ref.text() + " にこの社員がいません";
            plan.skipped.push_back(who);
            continue;
        }
        // The grade held at the first period becomes previousRow, and later periods are followed
        // only while they still carry it. For example, with grade 20 in September, 20 in October
        // and 22 in November, the change covers September and October and stops at November. The
        // first period is always included, whatever its grade.
        c.previousRow = first->img->Syain[firstSlot].KenhoTokyu;
        for (auto p = first; p != periods.end(); ++p) {
            const int a = slotOf(*p->img, c.key);
            // A gap stops the chain, whether it is a period without the employee or one with
            // another grade, so periods after the gap are never touched.
            if (!a || (p != first && p->img->Syain[a].KenhoTokyu != c.previousRow))
                break;
            // A closed period is never changed: listed, and the later ones still follow.
            if (p->closed) {
                GradeSkip closed = who;
                closed.period = p->ref;
                closed.reason = kClosedPeriodRefused;
                plan.skipped.push_back(closed);
                continue;
            }
            c.periods.push_back(p->ref);
        }
        plan.changes.push_back(std::move(c));
    }
    return plan;
}

// Sets the grade and the premiums it gives in one master.
Status setGrade(TSyainRec &m, const GradeTable &grades, const TKihonRec &kihon, int row,
                const YearMonth &premium, const std::string &simei)
{
    // Premiums are computed from the grade table, the row, the period's rates, the Kaigo flag and
    // the premium month. On failure the master is left as it was, because the assignments come
    // only after the check.
    auto p = TokyuSettei(grades, row, ratesOf(kihon), m.Kaigo, premium);
    if (!p)
        return Status::error(simei + ": " + p.message());
    m.KenhoTokyu = static_cast<std::uint16_t>(row);
    m.KenhoRyo = p->KenhoRyo;
    m.KaigoRyo = p->KaigoRyo;
    m.KoseiRyo = p->KoseiRyo;
    m.Kakekin = p->Kakekin;
    m.SienRyo = p->SienRyo;
    return Status::ok();
}

} // namespace

// For example, file year 2024, period 3 gives "2024年 期間3".
std::string GradePeriod::text() const
{
    return std::to_string(fileYear) + "年 期間" + std::to_string(period);
}

bool GradePlan::anyPeriod() const
{
    return std::any_of(changes.begin(), changes.end(),
                       [](const GradeChange &c) { return !c.periods.empty(); });
}

// Only entries that are not excluded and have a positive health grade are planned. Every one takes
// effect in September of the year, with its health grade as the row.
GradePlan planSanteiGrades(const DeterminationRun &run, int year)
{
    std::vector<GradeChange> changes;
    for (const SanteiEntry &e : santeiDetermination(*run.input, year))
        if (!e.excluded && e.healthGrade > 0)
            changes.push_back({e.key, e.slot, simeiOf(e.master), YearMonth{year, 9}, e.healthGrade, 0,
                               e.healthGrade, e.pensionGrade, e.previousPensionGrade, {}});
    return planPeriods(run, year, std::move(changes));
}

Result<GradePlan> planGetsuhenGrades(const DeterminationRun &run, int year,
                                     const std::vector<std::string> &keys)
{
    // Any key without a revising candidate fails the whole plan. Otherwise the last revising
    // candidate for the key in list order is used.
    const auto candidates = getsuhenCandidates(*run.input, year);
    std::vector<GradeChange> changes;
    for (const std::string &key : keys) {
        const GetsuhenEntry *chosen = nullptr;
        for (const GetsuhenEntry &e : candidates)
            if (e.key == key && e.revise())
                chosen = &e; // the latest change of the year
        if (!chosen)
            return Status::error(key + ": no 月額変更 to apply in " + std::to_string(year) +
                                 " (see insurance getsuhen)");
        // Health moves with its own judgement; a change of pension alone keeps the health
        // grade, the pension grade following it by the table.
        const int row = chosen->healthRevise ? chosen->healthGrade : chosen->previousHealthGrade;
        changes.push_back({key, chosen->slot, simeiOf(chosen->master), chosen->effective, row, 0,
                           chosen->healthGrade, chosen->pensionGrade, chosen->previousPensionGrade, {}});
    }
    return planPeriods(run, year, std::move(changes));
}

Result<GradePlan> planLeaveEndGrades(const DeterminationRun &run, int year,
                                     const std::vector<std::string> &keys,
                                     const std::map<std::string, std::vector<leave::Leave>, std::less<>> &leaves)
{
    // Built the same way as the 随時改定 plan, but from the leave-end candidates, and the row is
    // always the new health grade.
    const auto candidates = leaveEndCandidates(*run.input, leaves, year);
    std::vector<GradeChange> changes;
    for (const std::string &key : keys) {
        const GetsuhenEntry *chosen = nullptr;
        for (const GetsuhenEntry &e : candidates)
            if (e.key == key && e.revise())
                chosen = &e; // the latest leave of the year
        if (!chosen)
            return Status::error(key + ": no 終了時改定 to apply in " + std::to_string(year) +
                                 " (see insurance leave-end)");
        changes.push_back({key, chosen->slot, simeiOf(chosen->master), chosen->effective,
                           chosen->healthGrade, 0, chosen->healthGrade, chosen->pensionGrade,
                           chosen->previousPensionGrade, {}});
    }
    return planPeriods(run, year, std::move(changes));
}

// The map is keyed by (file year, period), so periods are handled in year order, then period
// order. The stored pointers point into plan.changes, so the plan must outlive this loop.
Result<GradeApplyOutcome> applyGradePlan(const GradePlan &plan, const GradeApplyPlaces &places,
                                         const LogTime &now, OpenGradePeriod *open)
{
    // The changes of each period, periods in file order.
    std::map<std::pair<int, int>, std::pair<GradePeriod, std::vector<const GradeChange *>>> byPeriod;
    for (const GradeChange &c : plan.changes)
        for (const GradePeriod &p : c.periods) {
            auto &slot = byPeriod[{p.fileYear, p.period}];
            slot.first = p;
            slot.second.push_back(&c);
        }

    GradeApplyOutcome out;
    std::map<int, TableSet> tablesOf;
    for (const auto &[id, entry] : byPeriod) {
        const auto &[ref, list] = entry;
        const std::string path = places.dataDir + yearFileNameForYear(ref.fileYear);
        // The open image is matched by normalized path and period number.
        if (open && open->img && samePath(open->path, path) && open->img->KikanNo == ref.period) {
            // The period on screen: changed in memory, what the user typed kept.
            PayImage &img = *open->img;
            bool changed = false;
            for (const GradeChange *c : list) {
                const int a = slotOf(img, c->key);
                GradeSkip skip{c->key, c->slot, c->simei, c->effective, ref, {}};
                if (!a) {
                    skip.reason = "画面で開いている期間にこの社員がいません";
                    out.skipped.push_back(skip);
                    continue;
                }
                // When the on-screen grade is no longer the one the plan started from, the user's
                // value is kept and the change is listed as skipped.
                if (img.Syain[a].KenhoTokyu != c->previousRow) {
                    skip.reason = "画面で入力中の等級（" + std::to_string(img.Syain[a].KenhoTokyu) +
                                  "）を残しました";
                    out.skipped.push_back(skip);
                    continue;
                }
                // This check is reached only for a change about to be made. Returning here leaves
                // any earlier changes in this loop on the open image.
                if (!open->grades)
                    return Status::error(c->simei + ": 健康保険料額表がありません");
                if (Status st = setGrade(img.Syain[a], *open->grades, img.Kihon, c->row, ref.premium,
                                         c->simei);
                    !st)
                    return st;
                changed = true;
            }
            // When nothing changed on screen, there is no recalculation and no save.
            if (!changed)
                continue;
            out.openChanged = true;
            if (open->recalc)
                open->recalc();
            // With unsaved edits on screen, or no save callback, the image stays changed in memory
            // but unsaved, and openPending is set.
            if (open->unsaved || !open->save) {
                out.openPending = true;
                continue;
            }
            // The save callback returns a bool result: true counts the period as written, false
            // leaves it pending.
            auto saved = open->save();
            if (!saved)
                return saved.status();
            if (*saved)
                out.written.push_back(ref);
            else
                out.openPending = true;
            continue;
        }

        auto img = std::make_unique<PayImage>();
        if (Status st = OpenPeriod(path, ref.period, *img); !st)
            return st;
        // Each file year's TableSet is loaded once and cached in tablesOf for the later periods of
        // that year.
        auto t = tablesOf.find(ref.fileYear);
        if (t == tablesOf.end())
            t = tablesOf.emplace(ref.fileYear, TableSet::load(places.progDir, ref.fileYear, places.tablesDir))
                    .first;
        const TableSet &tables = t->second;
        if (!tables.grades())
            return tables.info(TableKind::Kenho).status;
        for (const GradeChange *c : list) {
            const int a = slotOf(*img, c->key);
            if (!a)
                continue; // the plan was made from this file: only a change since then gets here
            if (Status st = setGrade(img->Syain[a], *tables.grades(), img->Kihon, c->row, ref.premium,
                                     c->simei);
                !st)
                return st;
        }
        // The period's figures follow its masters, as after any change of an employee.
        TOption opt = LoadOptions(places.corpIni, !findWithholdingFile(places.dataDir).empty());
        readRounding(places.corpIni, ref.period, opt);
        const SlipItems items = LoadSlipItems(places.corpIni, SlipKind::Kyuyo, true);
        CalcContext cc{opt, items, tables, path, false};
        // Leaves and the year's resident tax count as in any other calculation of the run.
        const auto months = periodMonthsOf(*img, ref.fileYear);
        auto company = companydb::loadCompanyCalcData(
            places.dataDir, months ? residenttax::levyYearOfPay(months->pay) : 0);
        if (!company)
            return company.status();
        cc.company = &*company;
        ZenKeisanResult r = ZenKeisan(*img, cc);
        // Calculation errors end the run as an outcome, not as an error status. This period is not
        // saved, the periods written before it stay written, and no log entry is made.
        if (!r.errors.empty()) {
            out.calcErrors = r.errors;
            return out;
        }
        // Every question SavePeriod asks is answered Yes.
        SilentPrompter yes(Prompter::Answer::Yes);
        YearFileRun run;
        auto saved = SavePeriod(path, *img, yes, run);
        if (!saved)
            return saved.status();
        out.written.push_back(ref);
    }
    // The log entry is written only when the outcome reports something.
    if (out.any())
        if (Status st = SysLog(places.dataDir, kLogGradesApplied, now); !st)
            return st;
    return out;
}

} // namespace orv
