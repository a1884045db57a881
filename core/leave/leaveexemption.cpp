/*
 * Decides whether the social-insurance premium of a month, or of a bonus paid in a month, is
 * exempt because of leave. Only requested leaves with a valid range count. Leaves of one kind are
 * merged into spells, so leaves that touch or overlap are judged as one. Maternity spells are
 * checked before childcare ones. Results carry the index of the leave a spell starts with.
 */
#include "core/leave/leaveexemption.h"

#include <algorithm>

namespace orv::leave {
namespace {

// Days since 1970-01-01 (civil calendar).
long dayNumber(const Date &d)
{
    // Counting years from March puts the leap day at the end of the year; 1970-01-01 gives 0.
    int y = d.year - (d.month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned mp = static_cast<unsigned>(d.month > 2 ? d.month - 3 : d.month + 9);
    const unsigned doy = (153 * mp + 2) / 5 + static_cast<unsigned>(d.day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

YearMonth monthOf(const Date &d) { return {d.year, d.month}; }
Date lastDay(const YearMonth &m) { return {m.year, m.month, daysInMonth(m.year, m.month)}; }

// Leaves started before this day follow the earlier rules: no 14-day test, and a bonus is
// exempt whenever its month is.
constexpr Date kRules2022{2022, 10, 1};

// A run of childcare leave without a working day in between: spells that touch or overlap are
// one spell. `first` is the index of the leave the spell starts with.
struct Spell {
    Date from, to;
    int first = -1;
};

std::vector<Spell> spellsOf(const std::vector<Leave> &leaves, LeaveKind kind)
{
    std::vector<Spell> spells;
    for (int i = 0; i < static_cast<int>(leaves.size()); ++i) {
        const Leave &l = leaves[static_cast<std::size_t>(i)];
        // A leave without a requested date, or with from after to, never forms a spell.
        if (l.kind == kind && l.requested && l.from <= l.to)
            spells.push_back({l.from, l.to, i});
    }
    std::sort(spells.begin(), spells.end(),
              [](const Spell &a, const Spell &b) { return a.from < b.from; });
    std::vector<Spell> joined;
    for (const Spell &s : spells) {
        // A leave that starts no later than the day after the current spell's end joins it:
        // 4/1–4/10 and 4/11–4/20 become 4/1–4/20.
        if (!joined.empty() && s.from <= addDays(joined.back().to, 1))
            joined.back().to = std::max(joined.back().to, s.to);
        else
            joined.push_back(s);
    }
    return joined;
}

bool coversMonthEnd(const Spell &s, const YearMonth &m)
{
    const Date end = lastDay(m);
    return s.from <= end && end <= s.to;
}

} // namespace

std::string ruleName(ExemptRule rule)
{
    switch (rule) {
    case ExemptRule::None: return {};
    case ExemptRule::Maternity: return "産前産後休業";
    case ExemptRule::MonthEnd: return "育児休業等（月末を含む）";
    case ExemptRule::FourteenDays: return "育児休業等（同月内14日以上）";
    case ExemptRule::MaternityBonus: return "産前産後休業（賞与）";
    case ExemptRule::ChildcareBonus: return "育児休業等（賞与・1か月超）";
    }
    return {};
}

const char *kindName(LeaveKind kind)
{
    return kind == LeaveKind::Maternity ? "Maternity" : "Childcare";
}

int daysIncluded(const Date &from, const Date &to)
{
    const long n = dayNumber(to) - dayNumber(from) + 1;
    return n > 0 ? static_cast<int>(n) : 0;
}

Date oneMonthEnd(const Date &start)
{
    // Examples: 3/15 gives 4/14; 1/31 in 2026 gives 2/28, since February has no 31st.
    if (start.day == 1)
        return lastDay(monthOf(start));
    const YearMonth next = addMonths(monthOf(start), 1);
    if (start.day > daysInMonth(next.year, next.month))
        return lastDay(next);
    return addDays(Date{next.year, next.month, start.day}, -1);
}

Exemption monthlyExemption(const std::vector<Leave> &leaves, const YearMonth &month)
{
    // A spell that covers the month's last day exempts the month; maternity is tried first, so it
    // wins when both apply.
    for (const Spell &s : spellsOf(leaves, LeaveKind::Maternity))
        if (coversMonthEnd(s, month))
            return {ExemptRule::Maternity, s.first, 0};
    const std::vector<Spell> care = spellsOf(leaves, LeaveKind::Childcare);
    for (const Spell &s : care)
        if (coversMonthEnd(s, month))
            return {ExemptRule::MonthEnd, s.first, 0};
    // Spells that both start and end (the day after the last day) within the month add up.
    int days = 0, first = -1;
    for (const Spell &s : care) {
        // A spell counts when it started on or after 2022-10-01 and both its first day and the day
        // after its last day fall in the month. 6/10–6/29 counts its 20 days, while 6/10–6/30
        // already covers the month end.
        if (s.from < kRules2022 || monthOf(s.from) != month || monthOf(addDays(s.to, 1)) != month)
            continue;
        days += daysIncluded(s.from, s.to);
        if (first < 0)
            first = s.first;
    }
    if (days >= 14)
        return {ExemptRule::FourteenDays, first, days};
    return {};
}

Exemption bonusExemption(const std::vector<Leave> &leaves, const YearMonth &payMonth)
{
    for (const Spell &s : spellsOf(leaves, LeaveKind::Maternity))
        if (coversMonthEnd(s, payMonth))
            return {ExemptRule::MaternityBonus, s.first, 0};
    for (const Spell &s : spellsOf(leaves, LeaveKind::Childcare)) {
        if (!coversMonthEnd(s, payMonth))
            continue;
        // Childcare frees a bonus only when the spell runs past one month from its start: a spell
        // from 7/15 must end after 8/14. Spells begun before 2022-10-01 need only cover the month
        // end.
        if (s.from < kRules2022 || s.to > oneMonthEnd(s.from))
            return {ExemptRule::ChildcareBonus, s.first, 0};
    }
    return {};
}

} // namespace orv::leave
