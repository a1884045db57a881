// Bank business days: the shipped holiday list, the default transfer date moved back over
// weekends, holidays and the New Year, and the dates a user may not choose.
#include "core/transfer/bankdays.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orv
{
namespace
{

const HolidayCalendar &shipped()
{
    static const HolidayCalendar cal = [] {
        auto c = HolidayCalendar::load(std::filesystem::path(ORV_BIN_DIR) / "tables" / "祝日.csv");
        EXPECT_TRUE(c) << c.message();
        return c ? *c : HolidayCalendar{};
    }();
    return cal;
}

TEST(BankDays, ShippedListKnowsTheYearsAndTheirSources)
{
    const HolidayCalendar &cal = shipped();
    ASSERT_TRUE(cal.covers(2026));
    ASSERT_TRUE(cal.covers(2027));
    EXPECT_NE(cal.source(2027).find("syukujitsu.csv"), std::string::npos);
    EXPECT_EQ(*cal.holiday({2026, 9, 22}), "休日");  // between 敬老の日 and 秋分の日
    EXPECT_EQ(*cal.holiday({2027, 3, 22}), "休日");  // 春分の日 on a Sunday
    EXPECT_EQ(cal.holiday({2026, 9, 24}), nullptr);
}

TEST(BankDays, LastBusinessDayOnOrBefore)
{
    const struct {
        Date in, out;
        const char *why; // the reason the pay date is no business day; "" when it is one
    } cases[] = {
        {{2026, 4, 24}, {2026, 4, 24}, ""},           // a Friday
        {{2026, 4, 25}, {2026, 4, 24}, "土曜日"},
        {{2026, 4, 26}, {2026, 4, 24}, "日曜日"},
        {{2026, 5, 6}, {2026, 5, 1}, "休日"},         // Golden Week with its substitute day
        {{2026, 9, 23}, {2026, 9, 18}, "秋分の日"},   // 19–23 September closed
        {{2027, 1, 3}, {2026, 12, 30}, "年末年始"},   // back into the year before
        {{2026, 12, 31}, {2026, 12, 30}, "年末年始"},
        {{2027, 1, 4}, {2027, 1, 4}, ""},
        {{2027, 3, 22}, {2027, 3, 19}, "休日"},
    };
    for (const auto &c : cases) {
        auto why = bankClosedReason(shipped(), c.in);
        ASSERT_TRUE(why) << formatDate(c.in) << ": " << why.message();
        EXPECT_EQ(*why, c.why) << formatDate(c.in);
        auto got = lastBankBusinessDayOnOrBefore(shipped(), c.in);
        ASSERT_TRUE(got) << formatDate(c.in) << ": " << got.message();
        EXPECT_EQ(formatDate(*got), formatDate(c.out)) << formatDate(c.in);
    }
    auto moved = defaultTransferDate(shipped(), {2026, 4, 25});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->note, "振込指定日 2026-04-24（支給日 2026-04-25 は土曜日のため前の銀行営業日）");
    EXPECT_EQ(defaultTransferDate(shipped(), {2026, 4, 24})->note, "");
}

TEST(BankDays, YearWithoutTheListIsRefused)
{
    const int after = shipped().lastYear() + 1;
    auto got = lastBankBusinessDayOnOrBefore(shipped(), {after, 6, 10});
    ASSERT_FALSE(got);
    EXPECT_NE(got.message().find(std::to_string(after) + "年分"), std::string::npos) << got.message();
    // Even where the search back would reach a listed year, a day it cannot judge stops it.
    EXPECT_FALSE(lastBankBusinessDayOnOrBefore(shipped(), {after, 1, 2}));
}

TEST(BankDays, ChosenDateChecks)
{
    const Date today{2026, 12, 14};
    EXPECT_TRUE(checkTransferDate(shipped(), {2026, 12, 25}, today));
    EXPECT_TRUE(checkTransferDate(shipped(), today, today));
    const struct {
        Date date;
        const char *text;
    } refused[] = {
        {{2026, 12, 26}, "振込指定日 2026-12-26 は土曜日で、銀行の営業日ではありません。"},
        {{2027, 1, 11}, "振込指定日 2027-01-11 は成人の日で、銀行の営業日ではありません。"},
        {{2026, 12, 11}, "振込指定日 2026-12-11 は過ぎています（今日は 2026-12-14）。"},
    };
    for (const auto &r : refused) {
        Status st = checkTransferDate(shipped(), r.date, today);
        EXPECT_EQ(st.message(), r.text);
    }
}

TEST(BankDays, FileFaultsNameTheLine)
{
    const std::string head = std::string(kHolidayFormat) + "\n";
    const struct {
        std::string text, fault;
    } cases[] = {
        {head + "day,2026-01-01,元日\n", "line 2: 2026-01-01 is not in the year above it (0)"},
        {head + "year,2026,src\nday,2026-02-30,x\n", "line 3: \"2026-02-30\" is not a date"},
        {head + "year,2026,src\nday,2026-02-11,a\nday,2026-01-01,b\n", "line 4: 2026-01-01 out of order"},
        {head + "year,2026,src\nyear,2027,src\nday,2027-01-01,元日\n", "line 3: year 2026 has no holiday"},
        {head + "year,2026,\n", "line 2: year 2026 has no source"},
        {head + "year,2026\n", "line 2: a line has a kind"},
        {"year,2026,src\n", "line 1: the first line is not"},
    };
    for (const auto &c : cases) {
        auto got = HolidayCalendar::parse(c.text, "祝日.csv");
        ASSERT_FALSE(got) << c.text;
        EXPECT_NE(got.message().find(c.fault), std::string::npos) << got.message();
    }
}

} // namespace
} // namespace orv
