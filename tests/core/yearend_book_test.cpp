// The year's book from values: who counts as declared, whether a recorded settlement is stale,
// and who is treated as having left during the year.
#include "core/yearend/book.h"
#include "core/yearend/rules.h"
#include "yearendrules.h"

#include <gtest/gtest.h>

namespace orv::yearend {
namespace {

using test::rules2026;

EmployeeFigures employee(const std::string &key, int slot, Date lastPay)
{
    EmployeeFigures e;
    e.UniqueKey = key;
    e.Simei = key;
    e.slot = slot;
    e.pay = 3600000;
    e.tax = 90000;
    e.social = 500000;
    e.lastPay = lastPay;
    return e;
}

BookInputs twoEmployees()
{
    BookInputs in;
    in.year = 2026;
    in.figures.year = 2026;
    in.figures.companyLastPay = {2026, 12, 25};
    Run dec;
    dec.period = 12;
    dec.saved = true;
    dec.payDate = {2026, 12, 25};
    in.figures.runs.push_back(dec);
    in.figures.employees.push_back(employee("a", 1, {2026, 12, 25}));
    in.figures.employees.push_back(employee("b", 2, {2026, 12, 25}));
    return in;
}

TEST(YearEndBook, OnlyAConfirmedDeclarationCounts)
{
    BookInputs in = twoEmployees();
    DeclarationState draft; // carried over from last year, not yet confirmed
    draft.carried = true;
    draft.declaration.insurance.LifeNew = 80000;
    in.declarations["a"] = draft;
    DeclarationState given = draft;
    given.carried = false;
    given.stored = given.confirmed = true;
    in.declarations["b"] = given;
    const YearEndBook book = computeBook(in, rules2026());
    ASSERT_EQ(book.employees.size(), 2u);
    EXPECT_FALSE(book.employees[0].declaration.confirmed);
    EXPECT_TRUE(book.employees[1].declaration.confirmed);
    // The draft's deduction is not given; the confirmed one is.
    EXPECT_GT(book.employees[0].adjustment.annualTax, book.employees[1].adjustment.annualTax);
    EXPECT_EQ(book.totals.employees, 2);
    EXPECT_EQ(book.totals.pay, 7200000);
}

TEST(YearEndBook, SettlementStaleWhenFiguresOrDifferenceMoved)
{
    BookInputs in = twoEmployees();
    const YearEndBook fresh = computeBook(in, rules2026());
    const EmployeeYearEnd &a = fresh.employees[0];
    struct Case {
        const char *what;
        std::string fingerprint;
        std::int64_t difference;
        bool stale;
    } cases[] = {
        {"as computed", a.fingerprint, a.adjustment.difference, false},
        {"figures changed since", "other", a.adjustment.difference, true},
        {"difference changed", a.fingerprint, a.adjustment.difference + 1, true},
    };
    for (const Case &c : cases) {
        BookInputs again = twoEmployees();
        Settlement s;
        s.UniqueKey = "a";
        s.Year = 2026;
        s.Period = 12;
        s.PayFileYear = 2026;
        s.Fingerprint = c.fingerprint;
        s.Difference = c.difference;
        again.settlements.push_back(s);
        const YearEndBook book = computeBook(again, rules2026());
        EXPECT_EQ(book.employees[0].stale, c.stale) << c.what;
        EXPECT_EQ(book.totals.stale, c.stale ? 1 : 0) << c.what;
        EXPECT_FALSE(book.employees[1].stale) << c.what;
    }
}

TEST(YearEndBook, LeaversAndOneEmployee)
{
    BookInputs in = twoEmployees();
    // Left in October, paid last then: not adjusted with the others.
    in.figures.employees[0].retired = true;
    in.figures.employees[0].retiredOn = {2026, 10, 31};
    in.figures.employees[0].lastPay = {2026, 10, 25};
    // Left in December after December's salary was paid: adjusted as one who stays.
    in.figures.employees[1].retired = true;
    in.figures.employees[1].retiredOn = {2026, 12, 31};
    const YearEndBook book = computeBook(in, rules2026());
    EXPECT_NE(book.employees[0].adjustment.eligible, book.employees[1].adjustment.eligible);
    EXPECT_TRUE(book.employees[1].adjustment.eligible);

    BookInputs one = twoEmployees();
    one.onlyKey = "b";
    const YearEndBook only = computeBook(one, rules2026());
    ASSERT_EQ(only.employees.size(), 1u);
    EXPECT_EQ(only.employees[0].figures.UniqueKey, "b");
}

} // namespace
} // namespace orv::yearend
