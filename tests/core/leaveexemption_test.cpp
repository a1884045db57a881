#include "core/leave/leaveexemption.h"

#include <gtest/gtest.h>

#include <set>

using namespace orv;
using namespace orv::leave;

namespace {

Date d(int y, int m, int day) { return {y, m, day}; }
Leave care(Date from, Date to) { return {LeaveKind::Childcare, from, to, from}; }
Leave birth(Date from, Date to) { return {LeaveKind::Maternity, from, to, from}; }

// The months of [first, last] the leaves exempt, as "YYYY-MM".
std::set<std::string> exemptMonths(const std::vector<Leave> &leaves, YearMonth first, YearMonth last)
{
    std::set<std::string> out;
    for (YearMonth m = first; m <= last; m = addMonths(m, 1))
        if (monthlyExemption(leaves, m).exempt())
            out.insert(formatYearMonth(m));
    return out;
}

struct Case {
    const char *name;
    std::vector<Leave> leaves;
    std::set<std::string> months;       // exempt premium months within 2026-03..2027-10
    std::set<std::string> bonusExempt;  // bonus pay months exempt
    std::set<std::string> bonusCharged; // bonus pay months looked at and charged
};

} // namespace

TEST(LeaveExemption, WorkedExamples)
{
    const std::vector<Case> cases = {
        {"L1", {care(d(2026, 4, 10), d(2026, 6, 20))}, {"2026-04", "2026-05"},
         {"2026-04", "2026-05"}, {"2026-06"}},
        {"L2", {care(d(2026, 7, 3), d(2026, 7, 20))}, {"2026-07"}, {}, {"2026-07"}},
        {"L2' 13 days", {care(d(2026, 7, 3), d(2026, 7, 15))}, {}, {}, {"2026-07"}},
        {"L2' 7 + 7", {care(d(2026, 7, 3), d(2026, 7, 9)), care(d(2026, 7, 21), d(2026, 7, 27))},
         {"2026-07"}, {}, {"2026-07"}},
        {"L3", {care(d(2026, 6, 1), d(2026, 6, 30))}, {"2026-06"}, {}, {"2026-06"}},
        {"L4", {care(d(2026, 5, 20), d(2026, 7, 10))}, {"2026-05", "2026-06"}, {"2026-06"},
         {"2026-07"}},
        {"L5",
         {birth(d(2026, 8, 10), d(2026, 11, 15)), care(d(2026, 11, 16), d(2027, 9, 19))},
         {"2026-08", "2026-09", "2026-10", "2026-11", "2026-12", "2027-01", "2027-02", "2027-03",
          "2027-04", "2027-05", "2027-06", "2027-07", "2027-08"},
         {"2026-08", "2026-10", "2026-11", "2026-12", "2027-07"}, {"2027-09"}},
        {"L6 one day", {care(d(2026, 6, 30), d(2026, 6, 30))}, {"2026-06"}, {}, {"2026-06"}},
        // 産休 7/11–10/16: July to September; a 産休 inside one month exempts nothing.
        {"maternity by month", {birth(d(2026, 7, 11), d(2026, 10, 16))},
         {"2026-07", "2026-08", "2026-09"}, {"2026-07", "2026-09"}, {"2026-10"}},
        {"maternity within a month", {birth(d(2026, 7, 2), d(2026, 7, 30))}, {}, {}, {"2026-07"}},
        // A spell begun in an earlier month never counts towards the 14 days: 7/20–8/10 covers
        // July's end; August's 10 days do not join the 8/13–8/19 spell's 7.
        {"earlier spell not counted",
         {care(d(2026, 7, 20), d(2026, 8, 10)), care(d(2026, 8, 13), d(2026, 8, 19))},
         {"2026-07"}, {}, {"2026-08"}},
        // Parts with no working day between them are one spell: 8/1–8/10 + 8/11–9/5 covers
        // August's end, and as one spell of more than one month its bonus is exempt.
        {"adjoining parts join", {care(d(2026, 8, 1), d(2026, 8, 10)), care(d(2026, 8, 11), d(2026, 9, 5))},
         {"2026-08"}, {"2026-08"}, {"2026-09"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(exemptMonths(c.leaves, {2026, 3}, {2027, 10}), c.months);
        for (const std::string &m : c.bonusExempt)
            EXPECT_TRUE(bonusExemption(c.leaves, {std::stoi(m.substr(0, 4)), std::stoi(m.substr(5))})
                            .exempt())
                << m;
        for (const std::string &m : c.bonusCharged)
            EXPECT_FALSE(bonusExemption(c.leaves, {std::stoi(m.substr(0, 4)), std::stoi(m.substr(5))})
                             .exempt())
                << m;
    }
}

TEST(LeaveExemption, RuleAndLeaveNamed)
{
    const std::vector<Leave> l5 = {birth(d(2026, 8, 10), d(2026, 11, 15)),
                                   care(d(2026, 11, 16), d(2027, 9, 19))};
    Exemption e = monthlyExemption(l5, {2026, 10});
    EXPECT_EQ(e.rule, ExemptRule::Maternity);
    EXPECT_EQ(e.leave, 0);
    e = monthlyExemption(l5, {2026, 11});
    EXPECT_EQ(e.rule, ExemptRule::MonthEnd);
    EXPECT_EQ(e.leave, 1);
    EXPECT_EQ(ruleName(e.rule), "育児休業等（月末を含む）");

    const std::vector<Leave> split = {care(d(2026, 7, 21), d(2026, 7, 27)),
                                      care(d(2026, 7, 3), d(2026, 7, 9))};
    e = monthlyExemption(split, {2026, 7});
    EXPECT_EQ(e.rule, ExemptRule::FourteenDays);
    EXPECT_EQ(e.days, 14);
    EXPECT_EQ(e.leave, 1); // the earlier part, though listed second
}

TEST(LeaveExemption, NothingWithoutTheRequestOrBefore2022Rules)
{
    Leave noRequest = care(d(2026, 4, 10), d(2026, 6, 20));
    noRequest.requested.reset();
    EXPECT_FALSE(monthlyExemption({noRequest}, {2026, 4}).exempt());
    EXPECT_FALSE(bonusExemption({noRequest}, {2026, 4}).exempt());

    // Started before October 2022: no 14-day test, and a bonus in an exempt month is exempt.
    const Leave old = care(d(2022, 9, 1), d(2022, 9, 30));
    EXPECT_TRUE(monthlyExemption({old}, {2022, 9}).exempt());
    EXPECT_TRUE(bonusExemption({old}, {2022, 9}).exempt());
    EXPECT_FALSE(monthlyExemption({care(d(2022, 9, 2), d(2022, 9, 20))}, {2022, 9}).exempt());
}

TEST(LeaveExemption, OneMonthByCalendar)
{
    const struct {
        Date start, end;
    } cases[] = {
        {d(2026, 12, 15), d(2027, 1, 14)}, {d(2027, 1, 31), d(2027, 2, 28)},
        {d(2028, 1, 31), d(2028, 2, 29)},  {d(2026, 6, 1), d(2026, 6, 30)},
        {d(2026, 4, 10), d(2026, 5, 9)},   {d(2026, 5, 20), d(2026, 6, 19)},
        {d(2026, 3, 30), d(2026, 4, 29)},  {d(2026, 12, 1), d(2026, 12, 31)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(oneMonthEnd(c.start), c.end) << c.start.year << "-" << c.start.month << "-" << c.start.day;
    // A spell from 1/31 must run to 3/1 for its bonus in February to be exempt.
    EXPECT_FALSE(bonusExemption({care(d(2027, 1, 31), d(2027, 2, 28))}, {2027, 2}).exempt());
    EXPECT_TRUE(bonusExemption({care(d(2027, 1, 31), d(2027, 3, 1))}, {2027, 2}).exempt());
    EXPECT_EQ(daysIncluded(d(2026, 11, 5), d(2026, 11, 19)), 15);
    EXPECT_EQ(daysIncluded(d(2026, 12, 30), d(2027, 1, 2)), 4);
}
