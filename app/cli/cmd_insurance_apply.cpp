// insurance apply: the new grades of a 定時決定 or of chosen 随時改定 into the pay periods whose
// premium month is the effective month and the later periods that carried the old grade.
#include "app/cli/insurancesetup.h"
#include "core/calc/calc.h"
#include "core/calc/premiums.h"
#include "core/syslog/syslog.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <ctime>
#include <iostream>
#include <map>

namespace orv::cli {
namespace {

using Json = nlohmann::ordered_json;

// One employee's new grade from a month on.
struct GradeChange {
    std::string key;
    int slot = 0;
    std::string simei;
    YearMonth effective;
    int row = 0; // the health grade (row of the grade table)
    int previousRow = 0;
    int healthGrade = 0, pensionGrade = 0;
};

// A saved salary period of one of the loaded files.
struct PeriodRef {
    int fileYear = 0;
    int period = 0;
    YearMonth premium;
    const PayImage *img = nullptr;
    auto operator<=>(const PeriodRef &o) const
    {
        return std::pair(fileYear, period) <=> std::pair(o.fileYear, o.period);
    }
    bool operator==(const PeriodRef &o) const { return fileYear == o.fileYear && period == o.period; }
};

std::vector<PeriodRef> savedSalaryPeriods(const std::vector<YearData> &years)
{
    std::vector<PeriodRef> out;
    for (const YearData &y : years)
        for (int k = 1; k <= 12; ++k)
            if (y.snapshot->head().Sakusei[k - 1]) {
                const PayImage *img = y.snapshot->period(k);
                out.push_back({y.year, k, salaryPeriodMonths(y.year, k, img->Kihon.SikyuKbn).premium, img});
            }
    std::sort(out.begin(), out.end(),
              [](const PeriodRef &a, const PeriodRef &b) { return a.premium < b.premium; });
    return out;
}

bool periodClosed(const THeadRec &head, int k) { return bool(head.Sime[k - 1]); }

int slotOf(const PayImage &img, const std::string &key)
{
    for (int a = 1; a <= kSlots; ++a)
        if (SlotInUse(img, a) && img.Syain[a].UniqueKey.view() == key)
            return a;
    return 0;
}

std::string periodText(const PeriodRef &p)
{
    return std::to_string(p.fileYear) + "年 期間" + std::to_string(p.period);
}

LogTime logNow()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LogTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

} // namespace

int cmdInsuranceApply(const Context &ctx, Args &args)
{
    auto year = args.intValue("--year", 2004, 2038, std::nullopt);
    if (!year)
        return fail(kExitUsage, "insurance apply: " + year.message());
    const bool santei = args.flag("--santei");
    const bool getsuhen = args.flag("--getsuhen");
    const bool save = args.flag("--save");
    std::vector<std::string> keys;
    while (auto k = args.value("--key"))
        keys.push_back(*k);
    std::vector<int> slots;
    for (const std::string &a : args.positional()) {
        int v = 0;
        auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), v);
        if (ec != std::errc() || p != a.data() + a.size() || v < 1 || v > kSlots)
            return fail(kExitUsage, "insurance apply: '" + a + "' is not a slot (1..90)");
        slots.push_back(v);
    }
    if (santei == getsuhen)
        return fail(kExitUsage, "insurance apply: --santei or --getsuhen SLOT... (one of them)");
    if (getsuhen && slots.empty() && keys.empty())
        return fail(kExitUsage, "insurance apply: --getsuhen needs the slots (or --key UNIQUEKEY)");
    if (santei && (!slots.empty() || !keys.empty()))
        return fail(kExitUsage, "insurance apply: --santei takes no slots");

    std::optional<SingleInstanceLock> lock;
    if (save)
        if (int rc = lockForWriting(ctx, lock); rc != kExitOk)
            return rc;
    InsuranceSetup s;
    if (int rc = prepareInsurance(ctx, *year, s, "apply"); rc != kExitOk)
        return rc;
    for (int slot : slots) {
        const std::string key = keyOfSlot(s, *year, slot);
        if (key.empty())
            return fail(kExitUsage, "insurance apply: no employee in slot " + std::to_string(slot) +
                                        " in " + std::to_string(*year));
        keys.push_back(key);
    }

    std::vector<GradeChange> changes;
    if (santei) {
        for (const SanteiEntry &e : santeiDetermination(*s.input, *year))
            if (!e.excluded && e.healthGrade > 0)
                changes.push_back({e.key, e.slot, simeiOf(e.master), YearMonth{*year, 9}, e.healthGrade,
                                   0, e.healthGrade, e.pensionGrade});
    } else {
        const auto candidates = getsuhenCandidates(*s.input, *year);
        for (const std::string &key : keys) {
            const GetsuhenEntry *chosen = nullptr;
            for (const GetsuhenEntry &e : candidates)
                if (e.key == key && e.revise())
                    chosen = &e; // the latest change of the year
            if (!chosen)
                return fail(kExitUsage, "insurance apply: " + key + ": no 月額変更 to apply in " +
                                            std::to_string(*year) + " (see insurance getsuhen)");
            // Health moves with its own judgement; a change of pension alone keeps the health
            // grade, the pension grade following it by the table.
            const int row = chosen->healthRevise ? chosen->healthGrade : chosen->previousHealthGrade;
            changes.push_back({key, chosen->slot, simeiOf(chosen->master), chosen->effective, row, 0,
                               chosen->healthGrade, chosen->pensionGrade});
        }
    }

    // The periods each change sets: the one whose premium month is the effective month, then
    // every later one that still carries the grade that one had.
    const std::vector<PeriodRef> periods = savedSalaryPeriods(s.years);
    std::map<PeriodRef, std::vector<const GradeChange *>> plan;
    Json applied = Json::array(), skipped = Json::array();
    for (GradeChange &c : changes) {
        auto first = std::find_if(periods.begin(), periods.end(),
                                  [&](const PeriodRef &p) { return p.premium == c.effective; });
        Json who = {{"Slot", c.slot}, {"UniqueKey", c.key}, {"Simei", c.simei},
                    {"Effective", formatYearMonth(c.effective)}};
        if (first == periods.end()) {
            who["Reason"] = "保険料の月 " + formatYearMonth(c.effective) + " の期間がまだ作成されていません";
            skipped.push_back(who);
            continue;
        }
        const int firstSlot = slotOf(*first->img, c.key);
        if (!firstSlot) {
            who["Reason"] = periodText(*first) + " にこの社員がいません";
            skipped.push_back(who);
            continue;
        }
        c.previousRow = first->img->Syain[firstSlot].KenhoTokyu;
        Json touched = Json::array();
        for (auto p = first; p != periods.end(); ++p) {
            const int a = slotOf(*p->img, c.key);
            if (!a || (p != first && p->img->Syain[a].KenhoTokyu != c.previousRow))
                break;
            // A closed period is never changed: listed, and the later ones still follow.
            const YearData *file = nullptr;
            for (const YearData &y : s.years)
                if (y.year == p->fileYear)
                    file = &y;
            if (file && periodClosed(file->snapshot->head(), p->period)) {
                Json closed = who;
                closed["Period"] = periodText(*p);
                closed["Reason"] = "締め済みの期間は変更できません。";
                skipped.push_back(closed);
                continue;
            }
            plan[*p].push_back(&c);
            touched.push_back(periodText(*p));
        }
        who["PreviousHealthGrade"] = c.previousRow;
        who["HealthGrade"] = c.healthGrade;
        who["PensionGrade"] = c.pensionGrade;
        who["Periods"] = touched;
        applied.push_back(who);
    }

    Json out = {{"Year", *year}, {"Applied", applied}, {"Skipped", skipped}, {"Saved", false}};
    if (!save) {
        std::cout << out.dump(2) << "\n";
        if (!applied.empty())
            std::cerr << "orvane2-cli: nothing saved: check the list, then run again with --save\n";
        return kExitOk;
    }

    std::map<int, TableSet> tablesOf;
    for (const auto &[ref, list] : plan) {
        const std::string path = yearFilePath(ctx, ref.fileYear);
        auto img = std::make_unique<PayImage>();
        if (Status st = OpenPeriod(path, ref.period, *img); !st)
            return fail(kExitFail, "insurance apply: " + st.message());
        auto t = tablesOf.find(ref.fileYear);
        if (t == tablesOf.end())
            t = tablesOf.emplace(ref.fileYear, loadTables(ctx, ref.fileYear)).first;
        const TableSet &tables = t->second;
        if (!tables.grades())
            return fail(kExitFail, "insurance apply: " + tables.info(TableKind::Kenho).status.message());
        for (const GradeChange *c : list) {
            const int a = slotOf(*img, c->key);
            TSyainRec &m = img->Syain[a];
            auto p = TokyuSettei(*tables.grades(), c->row, ratesOf(img->Kihon), m.Kaigo, ref.premium);
            if (!p)
                return fail(kExitFail, "insurance apply: " + c->simei + ": " + p.message());
            m.KenhoTokyu = static_cast<std::uint16_t>(c->row);
            m.KenhoRyo = p->KenhoRyo;
            m.KaigoRyo = p->KaigoRyo;
            m.KoseiRyo = p->KoseiRyo;
            m.Kakekin = p->Kakekin;
            m.SienRyo = p->SienRyo;
        }
        // The period's figures follow its masters, as after any change of an employee.
        auto [opt, items] = loadCalcSettings(ctx, ref.period);
        CalcContext cc{opt, items, tables, path, false};
        ZenKeisanResult r = ZenKeisan(*img, cc);
        for (const std::string &e : r.errors)
            std::cerr << "orvane2-cli: " << e << "\n";
        if (!r.errors.empty())
            return kExitFail;
        SilentPrompter yes(Prompter::Answer::Yes);
        YearFileRun run;
        auto saved = SavePeriod(path, *img, yes, run);
        if (!saved)
            return fail(kExitFail, "insurance apply: " + saved.message());
    }
    if (!plan.empty())
        if (Status st = SysLog(dataDir(ctx), kLogGradesApplied, logNow()); !st)
            return fail(kExitFail, "insurance apply: " + st.message());
    out["Saved"] = !plan.empty();
    std::cout << out.dump(2) << "\n";
    return kExitOk;
}

} // namespace orv::cli
