#include "core/residenttax/residenttax.h"
#include "core/transfer/bankdays.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace orv;
using namespace orv::residenttax;

namespace {

const HolidayCalendar &calendar()
{
    static const HolidayCalendar cal = [] {
        auto c = HolidayCalendar::load(std::filesystem::path(ORV_BIN_DIR) / "tables" / "祝日.csv");
        EXPECT_TRUE(c) << c.message();
        return *c;
    }();
    return cal;
}

std::string iso(const Date &d)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

} // namespace

TEST(ResidentTaxYear, JuneTakesTheOddAmount)
{
    const struct {
        std::int64_t annual, june, monthly;
    } cases[] = {{100000, 8700, 8300}, {57300, 5600, 4700}, {900, 900, 0},
                 {1200, 100, 100},     {1199, 1199, 0},     {0, 0, 0}};
    for (const auto &c : cases) {
        const YearAmounts a = splitAnnual(c.annual);
        EXPECT_EQ(a.june, c.june) << c.annual;
        EXPECT_EQ(a.monthly, c.monthly) << c.annual;
        EXPECT_EQ(a.annual(), c.annual);
        EXPECT_TRUE(checkAmounts(a, c.annual));
    }
    EXPECT_FALSE(checkAmounts({8700, 8400}, 100000));
    EXPECT_FALSE(checkAmounts({-1, 8300}, std::nullopt));
    // A notice that splits differently is accepted when it adds up.
    EXPECT_TRUE(checkAmounts({0, 9100}, std::nullopt));
}

TEST(ResidentTaxYear, PayMonthDecidesTheAmount)
{
    const YearAmounts a{8700, 8300};
    EXPECT_EQ(levyYearOfPay({2026, 6}), 2026);
    EXPECT_EQ(levyYearOfPay({2027, 5}), 2026);
    EXPECT_EQ(levyYearOfPay({2026, 5}), 2025);
    EXPECT_EQ(amountForPay(a, {2026, 6}), 8700);
    EXPECT_EQ(amountForPay(a, {2026, 7}), 8300);
    EXPECT_EQ(amountForPay(a, {2027, 5}), 8300);
}

TEST(ResidentTaxYear, DueDatesMoveOffWeekendsAndHolidays)
{
    const struct {
        YearMonth deducted;
        bool special;
        const char *due;
    } cases[] = {
        {{2026, 6}, false, "2026-07-10"},  // Friday
        {{2026, 9}, false, "2026-10-13"},  // 10th Saturday, 12th スポーツの日
        {{2026, 12}, false, "2027-01-12"}, // 10th Sunday, 11th 成人の日
        {{2027, 2}, false, "2027-03-10"},
        {{2026, 6}, true, "2026-12-10"},
        {{2026, 11}, true, "2026-12-10"},
        {{2026, 12}, true, "2027-06-10"},
        {{2027, 5}, true, "2027-06-10"},
    };
    for (const auto &c : cases) {
        auto due = paymentDue(c.deducted, c.special, calendar());
        ASSERT_TRUE(due) << due.message();
        EXPECT_EQ(iso(*due), c.due) << formatYearMonth(c.deducted) << (c.special ? " special" : "");
    }
    // A year the holiday table does not hold is refused, not guessed.
    auto unknown = paymentDue({2030, 1}, false, calendar());
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.message().find("2030"), std::string::npos);
}

TEST(ResidentTaxYear, SpecialPaymentSumsTheHalfYears)
{
    // Two employees of one municipality, 100,000 and 57,300: the June–November and
    // December–May payments add up to the year.
    const YearAmounts a = splitAnnual(100000), b = splitAnnual(57300);
    std::int64_t first = 0, second = 0;
    for (YearMonth m{2026, 6}; m <= YearMonth{2027, 5}; m = addMonths(m, 1)) {
        auto due = paymentDue(m, true, calendar());
        ASSERT_TRUE(due);
        (due->month == 12 ? first : second) += amountForPay(a, m) + amountForPay(b, m);
    }
    EXPECT_EQ(first, 79300);
    EXPECT_EQ(second, 78000);
}

TEST(ResidentTaxYear, Leavers)
{
    const YearAmounts a{8700, 8300};
    const struct {
        const char *name;
        Date left;
        YearMonth lastPay;
        std::optional<std::int64_t> net;
        bool requested;
        Collection collection;
        std::int64_t deducted, remainder, lump, lastPayTotal;
        const char *due, *notify;
    } cases[] = {
        {"Feb: must collect", {2027, 2, 28}, {2027, 2}, 250000, false, Collection::Mandatory,
         75100, 24900, 24900, 33200, "2027-03-10", "2027-03-10"},
        {"Feb: pay too small", {2027, 2, 28}, {2027, 2}, 30000, false, Collection::Ordinary,
         75100, 24900, 0, 8300, "2027-03-10", "2027-03-10"},
        {"Sep: ordinary", {2026, 9, 30}, {2026, 9}, std::nullopt, false, Collection::Ordinary,
         33600, 66400, 0, 8300, "2026-10-13", "2026-10-13"},
        {"Sep: asked", {2026, 9, 30}, {2026, 9}, 300000, true, Collection::Requested, 33600,
         66400, 66400, 74700, "2026-10-13", "2026-10-13"},
        {"May after the May pay", {2027, 5, 31}, {2027, 5}, std::nullopt, false,
         Collection::Nothing, 100000, 0, 0, 8300, "2027-06-10", "2027-06-10"},
        // Paid the month after: left 30 April, last pay in May covers May itself.
        {"Apr paid in May", {2027, 4, 30}, {2027, 5}, 200000, false, Collection::Nothing, 100000,
         0, 0, 8300, "2027-06-10", "2027-05-10"},
        {"Jun: only June paid", {2026, 6, 15}, {2026, 6}, std::nullopt, false,
         Collection::Ordinary, 8700, 91300, 0, 8700, "2026-07-10", "2026-07-10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = leaverPlan({a, c.left, c.lastPay, c.net, c.requested}, calendar());
        ASSERT_TRUE(p) << p.message();
        EXPECT_EQ(p->collection, c.collection);
        EXPECT_EQ(p->deducted, c.deducted);
        EXPECT_EQ(p->remainder, c.remainder);
        EXPECT_EQ(p->lump, c.lump);
        EXPECT_EQ(p->ordinary, c.remainder - c.lump);
        EXPECT_EQ(p->lastPayTotal, c.lastPayTotal);
        EXPECT_EQ(iso(p->paymentDue), c.due);
        EXPECT_EQ(iso(p->notifyBy), c.notify);
        EXPECT_EQ(p->deducted + p->remainder, 100000);
        EXPECT_FALSE(p->reason.empty());
    }
    auto feb = leaverPlan({a, {2027, 2, 28}, {2027, 2}, std::nullopt, false}, calendar());
    EXPECT_EQ(formatYearMonth(feb->restFrom), "2027-03");
    EXPECT_EQ(formatYearMonth(feb->restTo), "2027-05");
    EXPECT_FALSE(leaverPlan({a, {2027, 2, 28}, {2027, 1}, std::nullopt, false}, calendar()));
}

TEST(HolidayCalendar, NamesHolidaysAndMovesADueDateOffThem)
{
    const char *text = "format,orvane2-holidays,1\nyear,2026,内閣府\nday,2026-05-04,みどりの日\n"
                       "day,2026-05-05,こどもの日\nday,2026-05-06,休日\n";
    auto ok = HolidayCalendar::parse(text, "h.csv");
    ASSERT_TRUE(ok) << ok.message();
    EXPECT_EQ(ok->holidayName({2026, 5, 4}), "みどりの日");
    EXPECT_EQ(ok->holidayName({2026, 5, 7}), "");
    // Sunday 3 May, then the three holidays: the next business day is Thursday 7 May.
    EXPECT_EQ(formatDate(*ok->onOrAfterBusinessDay({2026, 5, 3})), "2026-05-07");
    EXPECT_EQ(formatDate(*ok->onOrAfterBusinessDay({2026, 5, 8})), "2026-05-08");
    // A year the list does not hold is refused, naming it.
    auto out = ok->onOrAfterBusinessDay({2027, 1, 1});
    ASSERT_FALSE(out);
    EXPECT_NE(out.message().find("2027"), std::string::npos);
    EXPECT_FALSE(HolidayCalendar::parse("date,name,source\n2026-01-01,元日,内閣府\n", "h.csv"));
}
