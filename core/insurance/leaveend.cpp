/*
 * For each employee with saved payments, turns every leave whose following day falls in the given
 * year into a GetsuhenEntry. It picks the payment in force at the start month, gathers the three
 * pay months from there, averages those that meet the day threshold and compares the resulting
 * grades with the current row's. Entries that cannot be decided are still returned, with the
 * reason in their text, and the list is ordered by slot, then change month.
 */
#include "core/insurance/leaveend.h"

#include <algorithm>

namespace orv {
namespace {

// Renders a month for the reasons, e.g. {2024, 6} gives "2024年6月".
std::string ymText(const YearMonth &m)
{
    return std::to_string(m.year) + "年" + std::to_string(m.month) + "月";
}

} // namespace

std::vector<GetsuhenEntry>
leaveEndCandidates(const DeterminationInput &in,
                   const std::map<std::string, std::vector<leave::Leave>, std::less<>> &leaves,
                   int year)
{
    std::vector<GetsuhenEntry> out;
    for (const auto &[key, list] : leaves) {
        const std::vector<Payment> &p = in.history.payments(key);
        if (p.empty())
            continue;
        auto infoIt = in.info.find(key);
        // An employee without insured information is judged with a default-constructed
        // InsuredInfo.
        const InsuredInfo info = infoIt == in.info.end() ? InsuredInfo{} : infoIt->second;
        for (const leave::Leave &l : list) {
            // A leave ending 2024-05-31 gives after 2024-06-01, so start is June 2024 and, below,
            // effective is September 2024.
            const Date after = addDays(l.to, 1);
            const YearMonth start{after.year, after.month};
            if (start.year != year)
                continue;
            // A maternity leave is skipped only when a childcare leave in the same list begins
            // exactly on its day after; a gap of even one day keeps it.
            if (l.kind == leave::LeaveKind::Maternity &&
                std::any_of(list.begin(), list.end(), [&](const leave::Leave &o) {
                    return o.kind == leave::LeaveKind::Childcare && o.from == after;
                }))
                continue; // the 育休 that follows has its own
            // The payment in force when the leave ended: the latest up to the start month.
            const Payment *current = nullptr;
            // Keeps the last match in list order, so this is the latest only when payments are
            // stored by ascending pay month.
            for (const Payment &x : p)
                if (x.pay <= start)
                    current = &x;
            if (!current)
                continue;
            GetsuhenEntry e;
            e.key = key;
            e.slot = current->slot;
            e.master = current->master;
            e.changeMonth = start;
            e.effective = addMonths(start, 3);
            e.rule = dayRule(*current->master, info, in.office);
            for (int i = 0; i < 3; ++i)
                for (const Payment &x : p)
                    if (x.pay == addMonths(start, i))
                        e.months.push_back({x.pay, x.amount, x.days, false});
            // The master's row is turned into a grade through each scale as of the effective
            // month; a row outside 1..count leaves the previous grades and standards at their
            // defaults.
            const int row = current->master->KenhoTokyu;
            const GradeScale health(in.grades, false, e.effective);
            const GradeScale pension(in.grades, true, e.effective);
            if (row >= 1 && row <= in.grades.count()) {
                e.previousHealthGrade = health.gradeOfRow(row);
                e.previousPensionGrade = pension.gradeOfRow(row);
                e.previousHealthStandard = health.standard(e.previousHealthGrade);
                e.previousPensionStandard = pension.standard(e.previousPensionGrade);
            }
            e.reason = std::string(l.kind == leave::LeaveKind::Maternity ? "産前産後休業"
                                                                         : "育児休業等") +
                       "終了時改定: ";
            if (e.months.size() < 3) {
                e.reason += ymText(start) + "から3か月分の支払いがまだ保存されていません";
                out.push_back(std::move(e));
                continue;
            }
            // When no month reaches the rule's threshold and the rule allows the fallback, 15 days
            // is used instead: with threshold 17 and days 12, 14 and 16, only the 16-day month
            // counts.
            int threshold = e.rule.threshold;
            const bool anyFull = std::any_of(e.months.begin(), e.months.end(),
                                             [&](const DeterminationMonth &m) { return m.days >= threshold; });
            if (!anyFull && e.rule.partTimeFallback)
                threshold = 15;
            std::int64_t sum = 0;
            int count = 0;
            for (DeterminationMonth &m : e.months) {
                m.counted = m.days >= threshold;
                if (m.counted) {
                    sum += m.pay;
                    ++count;
                }
            }
            if (count == 0) {
                e.reason += "支払基礎日数が" + std::to_string(threshold) + "日以上の月がありません";
                out.push_back(std::move(e));
                continue;
            }
            // Integer division drops the remainder: 300,001 yen over two counted months gives
            // 150,000.
            e.average = sum / count;
            e.healthGrade = health.gradeOf(e.average);
            e.pensionGrade = pension.gradeOf(e.average);
            e.healthStandard = health.standard(e.healthGrade);
            e.pensionStandard = pension.standard(e.pensionGrade);
            // Without a valid current row nothing can be compared, so the revise flags and
            // direction stay at their defaults.
            if (row < 1 || row > in.grades.count()) {
                e.reason += "現在の等級が設定されていません";
            } else {
                e.healthRevise = e.healthGrade != e.previousHealthGrade;
                e.pensionRevise = e.pensionGrade != e.previousPensionGrade;
                e.direction = e.healthStandard > e.previousHealthStandard ? 1
                              : e.healthStandard < e.previousHealthStandard ? -1 : 0;
                e.reason += e.revise() ? ymText(e.effective) + "から改定（1等級以上の差）"
                                       : "等級の差がないため改定なし";
            }
            out.push_back(std::move(e));
        }
    }
    // Stable, so entries of one slot and month keep the order of the map and its lists.
    std::stable_sort(out.begin(), out.end(), [](const GetsuhenEntry &a, const GetsuhenEntry &b) {
        return a.slot != b.slot ? a.slot < b.slot : a.changeMonth < b.changeMonth;
    });
    return out;
}

} // namespace orv
