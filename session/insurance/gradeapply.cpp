#include "session/insurance/gradeapply.h"

#include "core/yearfile/periodsave.h"

#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/insurance/leaveend.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <memory>

namespace orv {
namespace {

// A saved salary period of the loaded files with its image as saved.
struct SavedPeriod {
    GradePeriod ref;
    const PayImage *img = nullptr;
    bool closed = false;
};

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

int slotOf(const PayImage &img, const std::string &key)
{
    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a) && img.Syain[a].UniqueKey.view() == key)
            return a;
    return 0;
}

bool samePath(const std::string &a, const std::string &b)
{
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

std::string simeiOf(const TSyainRec *m) { return m ? trim(sjisToUtf8(m->Simei.view())) : ""; }

// Fills in the periods of each change: the one whose premium month is the effective month,
// then every later one that still carries the grade that one had. Closed ones are skipped.
GradePlan planPeriods(const DeterminationRun &run, int year, std::vector<GradeChange> changes)
{
    GradePlan plan;
    plan.year = year;
    const std::vector<SavedPeriod> periods = savedSalaryPeriods(run.years);
    for (GradeChange &c : changes) {
        GradeSkip who{c.key, c.slot, c.simei, c.effective, std::nullopt, {}};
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
        c.previousRow = first->img->Syain[firstSlot].KenhoTokyu;
        for (auto p = first; p != periods.end(); ++p) {
            const int a = slotOf(*p->img, c.key);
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

std::string GradePeriod::text() const
{
    return std::to_string(fileYear) + "年 期間" + std::to_string(period);
}

bool GradePlan::anyPeriod() const
{
    return std::any_of(changes.begin(), changes.end(),
                       [](const GradeChange &c) { return !c.periods.empty(); });
}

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

namespace {

// One period as it is to be written: its image with the new grades, computed.
struct PlannedPeriod {
    GradePeriod ref;
    std::string path;
    std::unique_ptr<PayImage> img;
    bool onScreen = false;
};

// The open window's period, when it is the one `ref` names and may be changed in memory.
bool isOnScreen(const Session *open, const std::string &path, const GradePeriod &ref)
{
    return open && open->periodOpen && open->img && !open->readOnly() && !open->closed() &&
           open->img->KikanNo == ref.period && samePath(open->curFile, path);
}

// The period's figures follow its masters, as after any change of an employee: computed with the
// context of the session holding it. Old data stays as it was saved.
Status computeWith(const Session &holder, PayImage &img, const GradePeriod &ref,
                   std::array<bool, kSlots + 1> *zeiOk = nullptr)
{
    if (holder.keisanStop())
        return Status::ok();
    if (Status st = holder.tablesCheck(); !st)
        return Status::error(ref.text() + ": " + st.message());
    ZenKeisanResult r = ZenKeisan(img, holder.calcContext());
    if (!r.errors.empty()) {
        std::string text = ref.text() + ":";
        for (const std::string &e : r.errors)
            text += " " + e;
        return Status::error(text);
    }
    if (zeiOk)
        *zeiOk = r.ZeiOk;
    return Status::ok();
}

// A session of the same company that opens the periods of one yearly file.
std::unique_ptr<Session> workerFor(const Session &company)
{
    auto s = std::make_unique<Session>();
    s->loc = company.loc;
    s->corpSuffix = company.corpSuffix;
    s->corpIni = company.corpIni;
    s->dataDir = company.dataDir;
    s->today = company.today;
    s->now = company.now;
    s->loadOptions();
    return s;
}

std::string refused(const Status &st)
{
    return st.message() + "\r標準報酬月額はどの期間にも反映していません。";
}

} // namespace

Result<GradeApplyOutcome> applyGradePlan(const GradePlan &plan, const Session &company, Session *open)
{
    // The changes of each period, periods in file order.
    std::map<std::pair<int, int>, std::pair<GradePeriod, std::vector<const GradeChange *>>> byPeriod;
    for (const GradeChange &c : plan.changes)
        for (const GradePeriod &p : c.periods) {
            auto &slot = byPeriod[{p.fileYear, p.period}];
            slot.first = p;
            slot.second.push_back(&c);
        }

    // First every period is opened, changed and computed in memory; nothing is written yet.
    GradeApplyOutcome out;
    std::vector<PlannedPeriod> planned;
    std::map<int, std::unique_ptr<Session>> workers; // by file year
    std::array<bool, kSlots + 1> openZeiOk{};
    bool openUnsaved = false;
    for (const auto &[id, entry] : byPeriod) {
        const auto &[ref, list] = entry;
        PlannedPeriod pp{ref, company.dataDir + yearFileNameForYear(ref.fileYear), nullptr, false};
        if (isOnScreen(open, pp.path, ref)) {
            // The period on screen: what the user typed is kept.
            auto img = std::make_unique<PayImage>(*open->img);
            bool changed = false;
            for (const GradeChange *c : list) {
                const int a = slotOf(*img, c->key);
                GradeSkip skip{c->key, c->slot, c->simei, c->effective, ref, {}};
                if (!a) {
                    skip.reason = "画面で開いている期間にこの社員がいません";
                    out.skipped.push_back(skip);
                    continue;
                }
                if (img->Syain[a].KenhoTokyu != c->previousRow) {
                    skip.reason = "画面で入力中の等級（" + std::to_string(img->Syain[a].KenhoTokyu) +
                                  "）を残しました";
                    out.skipped.push_back(skip);
                    continue;
                }
                if (!open->tables.grades())
                    return Status::error(refused(Status::error(ref.text() + ": " + c->simei +
                                                               ": 健康保険料額表がありません")));
                if (Status st = setGrade(img->Syain[a], *open->tables.grades(), img->Kihon, c->row,
                                         ref.premium, c->simei);
                    !st)
                    return Status::error(refused(Status::error(ref.text() + ": " + st.message())));
                changed = true;
            }
            if (!changed)
                continue;
            if (Status st = computeWith(*open, *img, ref, &openZeiOk); !st)
                return Status::error(refused(st));
            openUnsaved = open->unsavedChanges(false, true, open->ask()) == Prompter::Answer::Yes;
            pp.img = std::move(img);
            pp.onScreen = true;
            planned.push_back(std::move(pp));
            continue;
        }

        std::unique_ptr<Session> &worker = workers[ref.fileYear];
        if (!worker)
            worker = workerFor(company);
        if (Status st = worker->openPeriod(pp.path, ref.period); !st)
            return Status::error(refused(Status::error(ref.text() + ": " + st.message())));
        PayImage &img = *worker->img;
        const GradeTable *grades = worker->tables.grades();
        if (!grades)
            return Status::error(
                refused(Status::error(ref.text() + ": " + worker->tables.info(TableKind::Kenho).status.message())));
        for (const GradeChange *c : list) {
            const int a = slotOf(img, c->key);
            if (!a)
                continue; // the plan was made from this file: only a change since then gets here
            if (Status st = setGrade(img.Syain[a], *grades, img.Kihon, c->row, ref.premium, c->simei); !st)
                return Status::error(refused(Status::error(ref.text() + ": " + st.message())));
        }
        if (Status st = computeWith(*worker, img, ref); !st)
            return Status::error(refused(st));
        pp.img = std::make_unique<PayImage>(img);
        planned.push_back(std::move(pp));
    }

    // Then all are written.
    for (PlannedPeriod &pp : planned) {
        if (pp.onScreen) {
            *open->img = *pp.img;
            open->zeiOk = openZeiOk;
            out.openChanged = true;
            if (openUnsaved) {
                out.openPending = true;
                continue;
            }
            SilentPrompter yes(Prompter::Answer::Yes);
            auto saved = open->save(yes);
            if (!saved)
                return saved.status();
            if (*saved)
                out.written.push_back(pp.ref);
            else
                out.openPending = true;
            continue;
        }
    }
    // The periods of one yearly file are written in one replacement of it, so that a crash
    // leaves each file with all of its changes or none (a December paid in January is in the
    // next year's file: a crash between the two files leaves the first one done).
    std::vector<std::string> paths;
    for (const PlannedPeriod &pp : planned)
        if (!pp.onScreen && std::find(paths.begin(), paths.end(), pp.path) == paths.end())
            paths.push_back(pp.path);
    for (const std::string &path : paths) {
        std::vector<const PayImage *> imgs;
        std::vector<GradePeriod> refs;
        for (const PlannedPeriod &pp : planned)
            if (!pp.onScreen && pp.path == path) {
                imgs.push_back(pp.img.get());
                refs.push_back(pp.ref);
            }
        if (Status st = SavePeriodsTogether(path, imgs); !st)
            return Status::error(refs.front().text() + ": " + st.message());
        out.written.insert(out.written.end(), refs.begin(), refs.end());
    }
    if (out.any())
        if (Status st = SysLog(company.dataDir, kLogGradesApplied, company.now()); !st)
            return st;
    return out;
}

} // namespace orv
