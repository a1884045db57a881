// The year's figures by pay date across two yearly files.
#include "core/yearend/yearfigures.h"

#include <gtest/gtest.h>

namespace orv::yearend {
namespace {

// A yearly file's snapshot with one employee paid in every salary period of `saved` (amounts
// that tell the runs apart: 1,000 × period + 100,000 × (year − 2024)) and the winter bonus.
std::shared_ptr<YearSnapshot> yearFile(int year, int sikyuKbn, std::vector<int> saved,
                                       bool bonus)
{
    auto s = YearSnapshot::blank();
    THeadRec head{};
    for (int k : saved)
        head.Sakusei[k - 1] = true;
    if (bonus) {
        head.Sakusei[13] = true;
        head.SikyuM[1] = 12;
        head.SikyuD[1] = 10;
    }
    for (int k = 1; k <= kPeriods; ++k) {
        PayImage &img = s->edit(k);
        img.Head = head;
        img.KikanNo = k;
        if (!head.Sakusei[k - 1])
            continue;
        img.Kihon.SikyuKbn = sikyuKbn;
        img.Kihon.Sikyubi = 25;
        img.Syain[3].UniqueKey.set("K1");
        img.Syain[3].Simei.set("A");
        img.Sikyu[3].KazeiTotal = 1000 * k + 100000 * (year - 2024);
        img.Koujo[3].Syotoku = k;
        img.Koujo[3].SyahoTotal = 10 * k;
    }
    return s;
}

std::int64_t pay(int year, int k) { return 1000 * k + 100000 * (year - 2024); }

TEST(YearFigures, SalaryRunsBelongToTheYearOfTheirPayDate)
{
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        int sikyuKbn;
        std::int64_t expected;
        int lastPeriod;
        Date lastPay;
    };
    std::int64_t sameMonth = pay(2026, 14); // the bonus
    for (int k = 1; k <= 12; ++k)
        sameMonth += pay(2026, k);
    // Paid the month after: the previous file's December run is paid in January; this file's
    // December run belongs to next year.
    const std::int64_t nextMonth = sameMonth - pay(2026, 12) + pay(2025, 12);
    const Case cases[] = {
        {0, sameMonth, 12, {2026, 12, 25}},
        {1, nextMonth, 11, {2026, 12, 25}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sikyuKbn);
        YearFiles files{yearFile(2025, c.sikyuKbn, all, false), yearFile(2026, c.sikyuKbn, all, true),
                        "prev", "cur"};
        auto y = collectYear(2026, files);
        ASSERT_TRUE(y) << y.message();
        ASSERT_EQ(y->employees.size(), 1u);
        const EmployeeFigures &e = y->employees[0];
        EXPECT_EQ(e.slot, 3);
        EXPECT_EQ(e.pay, c.expected);
        EXPECT_EQ(e.payments.size(), 13u);
        EXPECT_EQ(e.lastRun.period, c.lastPeriod);
        EXPECT_EQ(e.lastPay, c.lastPay);
        EXPECT_TRUE(e.warnings.empty());
        // Payments in pay-date order: the first is paid in January.
        EXPECT_EQ(e.payments.front().payDate.month, 1);
        EXPECT_EQ(e.payments.front().fileYear, c.sikyuKbn == 1 ? 2025 : 2026);
    }
}

TEST(YearFigures, MissingRunsAndFilesAreNamedNeverZero)
{
    // June never saved, and no previous file although the company pays the month after.
    YearFiles files{nullptr, yearFile(2026, 1, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}, false),
                    "令和07年給与･賞与.dat", "cur"};
    auto y = collectYear(2026, files);
    ASSERT_TRUE(y) << y.message();
    ASSERT_EQ(y->warnings.size(), 1u);
    EXPECT_NE(y->warnings[0].find("令和07年給与･賞与.dat"), std::string::npos);
    ASSERT_EQ(y->employees.size(), 1u);
    ASSERT_EQ(y->employees[0].warnings.size(), 1u);
    EXPECT_NE(y->employees[0].warnings[0].find("6月分"), std::string::npos)
        << y->employees[0].warnings[0];
    // Without the year's own file there is nothing to sum.
    EXPECT_FALSE(collectYear(2026, YearFiles{nullptr, nullptr, "p", "c"}));
}

TEST(YearFigures, FingerprintFollowsPaymentsAndDeclaration)
{
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    auto cur = yearFile(2026, 0, all, false);
    YearFiles files{nullptr, cur, "p", "c"};
    auto a = collectYear(2026, files);
    ASSERT_TRUE(a);
    const std::string before = fingerprint(a->employees[0], "{}");
    EXPECT_EQ(before, fingerprint(a->employees[0], "{}"));
    EXPECT_NE(before, fingerprint(a->employees[0], R"({"OtherIncome":1})"));
    // The settlement itself is not part of it; a changed tax is.
    cur->edit(12).Koujo[3].NentyoKafusoku = -500;
    auto b = collectYear(2026, files);
    EXPECT_EQ(fingerprint(b->employees[0], "{}"), before);
    cur->edit(12).Koujo[3].Syotoku += 1;
    auto c = collectYear(2026, files);
    EXPECT_NE(fingerprint(c->employees[0], "{}"), before);
}

// Settlements stored in company databases keep their fingerprints: the value for given
// figures never changes between versions of the program.
TEST(YearFigures, FingerprintIsStable)
{
    EmployeeFigures e;
    Payment a;
    a.fileYear = 2025;
    a.period = 12;
    a.payDate = {2026, 1, 10};
    a.pay = 312345;
    a.tax = -1200;
    a.social = 45678;
    Payment b;
    b.fileYear = 2026;
    b.period = 14;
    b.payDate = {2026, 12, 10};
    b.pay = 700000;
    b.tax = 35000;
    b.otsu = true;
    Payment c;
    c.fileYear = 2026;
    c.period = 3;
    c.payDate = {2026, 3, 25};
    c.social = -5;
    e.payments = {a, b, c};
    EXPECT_EQ(fingerprint(e, R"({"OtherIncome":1})"), "295016c143db0e76");
    EXPECT_EQ(fingerprint(EmployeeFigures{}, ""), "44bda7d473cdca4d");
}

} // namespace
} // namespace orv::yearend
