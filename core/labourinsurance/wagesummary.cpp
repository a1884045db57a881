/*
 * Builds the year's wage summary from two yearly snapshots. The twelve monthly rows come first,
 * each filled from the salary run whose work month falls in it. Bonus rows of the fiscal year
 * follow, sorted by pay date. Missing files and unsaved runs become warnings. Two passes over the
 * saved rows then work out each employee's latest details and category, and add each payment's
 * wage part to its row's and its employee's columns. Totals, the bases rounded to thousands and
 * the averaged headcounts come last.
 */
#include "core/labourinsurance/wagesummary.h"

#include "core/util/sjis.h"

#include <algorithm>
#include <cstdio>

namespace orv::labour {
namespace {

std::string dateText(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

std::string monthLabel(const YearMonth &m)
{
    return std::to_string(m.year) + "年" + std::to_string(m.month) + "月";
}

// Sakusei is indexed from 0, and periods from 1 (1 to 12 salary, 13 to 15 bonus).
bool saved(const YearSnapshot &s, int k) { return s.head().Sakusei[k - 1]; }

// The SikyuKbn of salary period k: its own when saved, else the nearest saved salary run's.
int sikyuKbnOf(const YearSnapshot &s, int k)
{
    // The search runs outward from k: k itself (tried twice at d = 0), then k-1, k+1, k-2 and so
    // on, so the nearer earlier run wins a tie; with no saved salary run the result is 0.
    for (int d = 0; d < 12; ++d)
        for (int j : {k - d, k + d})
            if (j >= 1 && j <= 12 && saved(s, j))
                return s.period(j)->Kihon.SikyuKbn;
    return 0;
}

// Sikyubi of the run (or the nearest saved one), as a day of `m`.
int payDay(const YearSnapshot &s, int k, const YearMonth &m)
{
    int day = s.period(k)->Kihon.Sikyubi;
    // The loop runs only when run k is unsaved; setting d to 12 and the break together end both
    // loops at the first saved neighbour.
    for (int d = 1; !saved(s, k) && d < 12; ++d)
        for (int j : {k - d, k + d})
            if (j >= 1 && j <= 12 && saved(s, j)) {
                day = s.period(j)->Kihon.Sikyubi;
                d = 12;
                break;
            }
    // A day past the month's end falls back to its last day, so a Sikyubi of 31 in February 2026
    // gives 28.
    return std::clamp(day, 1, daysInMonth(m.year, m.month));
}

// January to March belong to the fiscal year that began the previous April, so March 2027 gives
// 2026.
int fiscalOf(const YearMonth &m) { return m.month >= 4 ? m.year : m.year - 1; }

// One payment to be counted: the index of its row in out.rows, the run image, and the employee
// slot in it.
struct Paid {
    std::size_t row;
    const PayImage *img;
    int slot;
};

} // namespace

const char *categoryName(Category c)
{
    switch (c) {
    case Category::Regular: return "Regular";
    case Category::OfficerWorker: return "OfficerWorker";
    case Category::Casual: return "Casual";
    case Category::Excluded: return "Excluded";
    }
    return "";
}

std::optional<Category> parseCategory(std::string_view name)
{
    for (Category c : {Category::Regular, Category::OfficerWorker, Category::Casual, Category::Excluded})
        if (name == categoryName(c))
            return c;
    return std::nullopt;
}

const char *categoryCaption(Category c)
{
    switch (c) {
    case Category::Regular: return "常用";
    case Category::OfficerWorker: return "役員で労働者扱い";
    case Category::Casual: return "臨時";
    case Category::Excluded: return "対象外";
    }
    return "";
}

Category defaultCategory(bool officer, bool insured)
{
    if (officer)
        return insured ? Category::OfficerWorker : Category::Excluded;
    return insured ? Category::Regular : Category::Casual;
}

Summary summarize(const SummaryInput &in)
{
    Summary out;
    out.fiscal = in.fiscal;
    out.closing = in.closing;
    // Rows 0 to 11 are April of the fiscal year to the following March; later code finds a salary
    // row by this fixed position.
    const YearMonth firstMonth{in.fiscal, 4};

    // The twelve salary rows, each found in the file whose run closes in that month.
    for (int i = 0; i < 12; ++i) {
        SummaryRow r;
        r.month = addMonths(firstMonth, i);
        r.label = monthLabel(r.month);
        // The closing day is capped at the month's length, so a closing of 31 becomes 30 in June.
        // A row that no file fills keeps fileYear 0 and saved false.
        r.closing = {r.month.year, r.month.month,
                     std::min(in.closing, daysInMonth(r.month.year, r.month.month))};
        out.rows.push_back(r);
    }
    std::vector<std::string> otherYear; // runs whose pay date falls in another fiscal year
    const struct {
        const YearSnapshot *snap;
        int year;
        const std::string &name;
    } files[] = {{in.first.get(), in.fiscal, in.firstName},
                 {in.second.get(), in.fiscal + 1, in.secondName}};
    for (const auto &f : files) {
        if (!f.snap)
            continue;
        for (int k = 1; k <= 12; ++k) {
            // salaryPeriodMonths gives the month worked and the month paid for period k of the
            // file year, using the run's SikyuKbn or its nearest saved neighbour's.
            const PeriodMonths pm = salaryPeriodMonths(f.year, k, sikyuKbnOf(*f.snap, k));
            const Date pay{pm.pay.year, pm.pay.month, payDay(*f.snap, k, pm.pay)};
            const Date closing{pm.work.year, pm.work.month,
                               std::min(in.closing, daysInMonth(pm.work.year, pm.work.month))};
            const bool inYear = fiscalOf(pm.work) == in.fiscal;
            // A note is made only for a saved run whose pay and work months fall in different
            // fiscal years, and only when the run is counted here or is paid in this year.
            if (saved(*f.snap, k) && fiscalOf(pm.pay) != fiscalOf(pm.work) &&
                (inYear || fiscalOf(pm.pay) == in.fiscal))
                otherYear.push_back(monthLabel(pm.work) + "締めの給与（" + dateText(pay) + "支給）は" +
                                    (inYear ? "この年度" : "前年度") + "に含めています");
            if (!inYear)
                continue;
            // For fiscal 2026, work in January 2027 maps to (2027 − 2026) × 12 + 1 − 4 = 9, the
            // January row; work in April 2026 maps to 0.
            SummaryRow &r = out.rows[static_cast<std::size_t>(
                (pm.work.year - in.fiscal) * 12 + pm.work.month - 4)];
            r.fileYear = f.year;
            r.period = k;
            r.payDate = pay;
            r.closing = closing;
            r.saved = saved(*f.snap, k);
        }
    }
    for (const auto &f : files) {
        if (!f.snap)
            continue;
        for (int k = 13; k <= 15; ++k) {
            // SikyuM and SikyuD hold the bonus month and day of periods 13 to 15 at indexes 0 to
            // 2; a month outside 1 to 12 means no pay date is set.
            const int m = f.snap->head().SikyuM[k - 13];
            if (m < 1 || m > 12) {
                if (saved(*f.snap, k))
                    out.warnings.push_back(std::to_string(f.year) + "年の賞与（第" + std::to_string(k) +
                                           "期）は支給日が設定されていないため集計していません");
                continue;
            }
            // Only bonuses paid in the asked fiscal year are kept, so the first file gives April
            // to December and the second January to March.
            if (fiscalOf({f.year, m}) != in.fiscal)
                continue;
            SummaryRow r;
            r.bonus = true;
            r.month = {f.year, m};
            r.fileYear = f.year;
            r.period = k;
            r.payDate = {f.year, m, std::clamp(f.snap->head().SikyuD[k - 13], 1, daysInMonth(f.year, m))};
            r.label = "賞与 " + dateText(r.payDate);
            r.saved = saved(*f.snap, k);
            out.rows.push_back(r);
        }
    }
    // Only the bonus rows after the fixed twelve are sorted; the sort is stable, so bonuses on the
    // same date keep their file order.
    std::stable_sort(out.rows.begin() + 12, out.rows.end(),
                     [](const SummaryRow &a, const SummaryRow &b) { return a.payDate < b.payDate; });

    // Missing files and runs.
    for (const auto &f : files)
        if (!f.snap)
            out.warnings.push_back(std::to_string(f.year) + "年のデータファイル（" + f.name +
                                   "）がないため、その年の給与・賞与を集計できません");
    // A row with fileYear 0 had no file, and the missing-file warning above already covers it;
    // this loop names only runs that a file holds but never saved.
    for (const SummaryRow &r : out.rows)
        if (!r.saved && r.fileYear)
            out.warnings.push_back(r.bonus ? r.label + "の賞与（" + std::to_string(r.fileYear) + "年 第" +
                                                 std::to_string(r.period) + "期）が保存されていません"
                                           : r.label + "締めの給与（" + std::to_string(r.fileYear) +
                                                 "年 第" + std::to_string(r.period) + "期）が保存されていません");

    // Every payment of a saved row; the employees as their latest run shows them.
    std::vector<Paid> paid;
    std::map<std::string, std::size_t> index;
    std::map<std::string, Date> latest;
    for (std::size_t i = 0; i < out.rows.size(); ++i) {
        const SummaryRow &r = out.rows[i];
        if (!r.saved)
            continue;
        // A saved row always came from a file that exists, so the pointer chosen here is not null.
        const YearSnapshot &s = *(r.fileYear == in.fiscal ? in.first : in.second);
        const PayImage &img = *s.period(r.period);
        for (int a = 1; a <= kSlots; ++a) {
            if (!SlotInUse(img, a))
                continue;
            if (IsRetired(img, a) && img.Sikyu[a].SikyuTotal == 0)
                continue; // a leaver's master still in the run, paid nothing
            paid.push_back({i, &img, a});
            const TSyainRec &rec = img.Syain[a];
            const std::string key(rec.UniqueKey.view());
            // An employee gets the next line of out.employees the first time their UniqueKey is
            // seen; index maps the key to that line for the second pass.
            auto [it, added] = index.try_emplace(key, out.employees.size());
            if (added)
                out.employees.push_back({});
            EmployeeLine &e = out.employees[it->second];
            // The later run (by pay date) gives the name, the slot and the flags.
            if (!added && r.payDate < latest[key])
                continue;
            latest[key] = r.payDate;
            e.key = key;
            e.name = trim(sjisToUtf8(rec.Simei.view()));
            e.slot = a;
            e.officer = rec.Kubun == 1;
            e.insured = rec.Koyou;
        }
    }
    for (EmployeeLine &e : out.employees) {
        auto c = in.choices.find(e.key);
        e.stored = c != in.choices.end();
        // Without a stored choice, the category comes from the officer and insured flags of the
        // latest run. workerPart is kept only for a stored OfficerWorker choice.
        e.category = e.stored ? c->second.category : defaultCategory(e.officer, e.insured);
        if (e.stored && e.category == Category::OfficerWorker)
            e.workerPart = c->second.workerPart;
    }

    std::map<std::string, bool> casualInsured;
    for (const Paid &p : paid) {
        SummaryRow &r = out.rows[p.row];
        const TSyainRec &rec = p.img->Syain[p.slot];
        const TSikyuRec &pay = p.img->Sikyu[p.slot];
        EmployeeLine &e = out.employees[index.at(std::string(rec.UniqueKey.view()))];
        const std::int64_t gross = pay.SikyuTotal;
        // For an excluded employee the whole gross goes to excluded and no column is touched.
        if (e.category == Category::Excluded) {
            e.excluded += gross;
            continue;
        }
        // The pay form indexes officerPay, so a Keitai outside 1 to 3 is treated as the nearest
        // form.
        const int form = std::clamp(rec.Keitai, 1, 3);
        std::int64_t w = gross;
        if (in.items.officerPay[r.bonus ? 1 : 0][static_cast<std::size_t>(form)])
            w -= pay.Yakuin;
        for (int n : in.items.notWages)
            w -= payItem(pay, n);
        // The cap applies to monthly pay only: with w of 500,000 and a workerPart of 200,000,
        // 200,000 is counted and 300,000 goes to excluded.
        if (e.category == Category::OfficerWorker && e.workerPart && !r.bonus)
            w = std::min(w, *e.workerPart);
        e.excluded += gross - w;
        const Column rosai = e.category == Category::Regular         ? RosaiRegular
                             : e.category == Category::OfficerWorker ? RosaiOfficer
                                                                     : RosaiCasual;
        std::vector<Column> cols = {rosai};
        // The 雇用 column follows the Koyou flag of this run, not the employee's latest insured
        // flag.
        if (rec.Koyou) {
            cols.push_back(e.category == Category::OfficerWorker ? KoyouOfficer : KoyouInsured);
            if (e.category == Category::Casual)
                casualInsured[e.name] = true;
        }
        for (Column c : cols) {
            r.wages[c] += w;
            e.wages[c] += w;
            // Headcounts are kept for salary rows only, so a person is counted once in each salary
            // row for each column they were paid in.
            if (!r.bonus)
                ++r.heads[c];
        }
    }
    // casualInsured is a map, so each name is noted once, in name order.
    for (const auto &[name, yes] : casualInsured)
        out.notes.push_back(name + "さんは臨時に分類されていますが、雇用保険の被保険者として保険料を控除した給与があります。その給与は雇用保険の被保険者分にも含めています");

    int workers = 0, insured = 0;
    for (const SummaryRow &r : out.rows) {
        for (int c = 0; c < kColumns; ++c)
            out.totals[c] += r.wages[c];
        if (!r.bonus) {
            workers += r.heads[RosaiRegular] + r.heads[RosaiOfficer] + r.heads[RosaiCasual];
            insured += r.heads[KoyouInsured] + r.heads[KoyouOfficer];
        }
    }
    out.rosai = out.totals[RosaiRegular] + out.totals[RosaiOfficer] + out.totals[RosaiCasual];
    out.koyou = out.totals[KoyouInsured] + out.totals[KoyouOfficer];
    // dropBelowThousand truncates, so 12,345,678 becomes 12,345,000.
    out.rosaiBase = dropBelowThousand(out.rosai);
    out.koyouBase = dropBelowThousand(out.koyou);
    // The sums are divided by 12 even when months are missing, and the division truncates: 125
    // monthly heads give 10.
    out.averageWorkers = workers / 12;
    out.averageInsured = insured / 12;
    // Stable, so employees sharing a slot keep the order they were first seen in.
    std::stable_sort(out.employees.begin(), out.employees.end(),
                     [](const EmployeeLine &a, const EmployeeLine &b) { return a.slot < b.slot; });

    // This note goes first, ahead of the casual-insured notes already added; a closing of 31 or
    // more is shown as 末日.
    out.notes.insert(out.notes.begin(),
                     std::string("月々の給与は賃金締切日（") +
                         (in.closing >= 31 ? std::string("末日") : std::to_string(in.closing) + "日") +
                         "）の月に、賞与は支給日の月に計上しています");
    for (const std::string &n : otherYear)
        out.notes.push_back(n);
    if (!in.items.notWageNames.empty()) {
        std::string names;
        for (const std::string &n : in.items.notWageNames)
            names += (names.empty() ? "" : "・") + n;
        out.notes.push_back("非課税の手当（" + names + "）は賃金に含めていません（通勤手当は非課税分も含めています）");
    }
    return out;
}

} // namespace orv::labour
