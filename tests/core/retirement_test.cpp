// The 退職所得 withholding: the worked examples with every intermediate figure, the routes and
// the refusals, on the generated tables of 2026 and 2027.
#include "core/retirement/calc.h"

#include <gtest/gtest.h>

namespace orv::test
{
namespace
{

using namespace orv::retirement;

Rules rulesOf(int year)
{
    auto r = Rules::load(ORV_BIN_DIR, year);
    EXPECT_TRUE(r) << r.message();
    return r ? *r : Rules{};
}

Date day(const char *iso)
{
    return *parseIsoDate(iso);
}

Declaration served(const char *from, const char *to, Kind kind = Kind::General)
{
    Declaration d;
    d.kind = kind;
    d.From = day(from);
    d.To = day(to);
    return d;
}

// The value of the last step that sets `item`; -1 when none does.
std::int64_t lastStep(const Outcome &o, const std::string &item)
{
    for (auto it = o.steps.rbegin(); it != o.steps.rend(); ++it)
        if (it->item == item)
            return it->value;
    return -1;
}

struct Case {
    const char *name;
    Payment payment;
    const char *route;
    Category category;
    int years;
    std::int64_t deduction, taxable, incomeTax, municipal, prefectural;
};

TEST(Retirement, WorkedExamples)
{
    Declaration e3 = served("2022-06-01", "2026-05-31");
    e3.OfficerFrom = e3.From;
    e3.OfficerTo = e3.To;
    Declaration e9 = served("2004-04-01", "2027-03-31");
    e9.Overlap = 14;
    e9.Earlier.push_back({3'000'000, 0, 14, 0, 0});
    Payment e8{day("2026-05-31"), 10'000'000, std::nullopt, day("2016-04-01"), day("2026-05-31")};
    const Case cases[] = {
        {"E1",
         {day("2026-05-31"), 10'000'000, served("2016-04-01", "2026-05-31"), {}, {}},
         "1-1",
         Category::General,
         11,
         4'400'000,
         2'800'000,
         186'332,
         168'000,
         112'000},
        {"E2",
         {day("2026-03-31"), 15'000'000, served("2001-04-01", "2026-03-31"), {}, {}},
         "1-1",
         Category::General,
         25,
         11'500'000,
         1'750'000,
         89'337,
         105'000,
         70'000},
        {"E3",
         {day("2026-05-31"), 5'000'000, e3, {}, {}},
         "1-1",
         Category::Officer,
         4,
         1'600'000,
         3'400'000,
         257'802,
         204'000,
         136'000},
        {"E4",
         {day("2026-03-31"), 4'000'000, served("2023-04-01", "2026-03-31"), {}, {}},
         "1-1",
         Category::ShortTerm,
         3,
         1'200'000,
         1'400'000,
         71'470,
         84'000,
         56'000},
        {"E5",
         {day("2026-03-31"), 6'000'000, served("2023-04-01", "2026-03-31"), {}, {}},
         "1-1",
         Category::ShortTerm,
         3,
         1'200'000,
         3'300'000,
         237'382,
         198'000,
         132'000},
        {"E6",
         {day("2026-11-30"), 1'000'000, served("2026-04-01", "2026-11-30"), {}, {}},
         "1-1",
         Category::ShortTerm,
         1,
         800'000,
         100'000,
         5'105,
         6'000,
         4'000},
        {"E7",
         {day("2026-05-31"),
          10'000'000,
          served("2016-04-01", "2026-05-31", Kind::Disability),
          {},
          {}},
         "1-1",
         Category::General,
         11,
         5'400'000,
         2'300'000,
         135'282,
         138'000,
         92'000},
        // No 申告書: the flat rate; the 住民税 with the usual deduction on the known service.
        {"E8", e8, "3", Category::General, 11, 0, 0, 2'042'000, 168'000, 112'000},
        {"E9",
         {day("2027-04-10"), 20'000'000, e9, {}, {}},
         "1-1",
         Category::General,
         23,
         4'500'000,
         7'750'000,
         1'170'576,
         465'000,
         310'000},
        // The municipal example: 25年3か月 → 26年.
        {"Tsuchiura",
         {day("2026-06-30"), 15'000'000, served("2001-04-01", "2026-06-30"), {}, {}},
         "1-1",
         Category::General,
         26,
         12'200'000,
         1'400'000,
         71'470,
         84'000,
         56'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = calculate(c.payment, rulesOf(c.payment.PaidOn.year));
        ASSERT_TRUE(r) << r.message();
        EXPECT_EQ(r->Route, c.route);
        EXPECT_EQ(r->category, c.category);
        EXPECT_EQ(r->Years, c.years);
        EXPECT_EQ(r->Deduction, c.deduction);
        EXPECT_EQ(r->Taxable, c.taxable);
        EXPECT_EQ(r->IncomeTax, c.incomeTax);
        EXPECT_EQ(r->MunicipalTax, c.municipal);
        EXPECT_EQ(r->PrefecturalTax, c.prefectural);
        // The steps end on the figures the result gives.
        EXPECT_EQ(lastStep(*r, "IncomeTax"), c.incomeTax);
        EXPECT_EQ(lastStep(*r, "MunicipalTax"), c.municipal);
        EXPECT_EQ(lastStep(*r, "PrefecturalTax"), c.prefectural);
        if (c.payment.declaration) {
            EXPECT_EQ(lastStep(*r, "Deduction"), c.deduction);
            EXPECT_EQ(lastStep(*r, "Taxable"), c.taxable);
        }
    }
}

// The intermediate figures the examples give: E5's taxable by the 300万 split, E9's overlap, the
// 速算表 row and the tax before truncation.
TEST(Retirement, StepsShowTheIntermediateFigures)
{
    auto e5 = calculate({day("2026-03-31"), 6'000'000, served("2023-04-01", "2026-03-31"), {}, {}},
                        rulesOf(2026));
    ASSERT_TRUE(e5) << e5.message();
    const Step *tax = nullptr, *taxable = nullptr;
    for (const Step &s : e5->steps) {
        if (s.item == "IncomeTax")
            tax = &s;
        if (s.item == "Taxable")
            taxable = &s;
    }
    ASSERT_TRUE(tax && taxable);
    EXPECT_NE(taxable->rule.find("短期退職手当等"), std::string::npos) << taxable->rule;
    EXPECT_NE(taxable->rule.find("1,500,000円"), std::string::npos) << taxable->rule;
    ASSERT_TRUE(tax->band);
    EXPECT_EQ(tax->band->from, 1'950'001);
    EXPECT_EQ(tax->band->upto, 3'300'000);
    EXPECT_EQ(tax->band->percent, 10);
    EXPECT_EQ(tax->band->subtract, 97'500);
    EXPECT_NE(tax->band->source.find("2732"), std::string::npos);
    bool base = false;
    for (const auto &[name, value] : tax->inputs)
        base |= name == "算出税額" && value == "232,500円";
    EXPECT_TRUE(base);

    Declaration e9 = served("2004-04-01", "2027-03-31");
    e9.Overlap = 14;
    auto r9 = calculate({day("2027-04-10"), 20'000'000, e9, {}, {}}, rulesOf(2027));
    ASSERT_TRUE(r9) << r9.message();
    std::vector<std::int64_t> deductions;
    for (const Step &s : r9->steps)
        if (s.item == "Deduction")
            deductions.push_back(s.value);
    EXPECT_EQ(deductions, (std::vector<std::int64_t>{10'100'000, 4'500'000}));
}

// From 2027 the same amount, under the label that names 防衛特別所得税.
TEST(Retirement, DefenseSurtaxKeepsTheAmountAndChangesTheLabel)
{
    const Declaration e1 = served("2016-04-01", "2026-05-31");
    auto y26 = calculate({day("2026-05-31"), 10'000'000, e1, {}, {}}, rulesOf(2026));
    auto y27 = calculate({day("2027-01-15"), 10'000'000, e1, {}, {}}, rulesOf(2027));
    ASSERT_TRUE(y26 && y27);
    EXPECT_EQ(y26->IncomeTax, 186'332);
    EXPECT_EQ(y27->IncomeTax, 186'332);
    EXPECT_EQ(y26->TaxLabel, "所得税及び復興特別所得税");
    EXPECT_EQ(y27->TaxLabel, "所得税及び防衛特別所得税及び復興特別所得税");
}

// Route 1-2: computed on the total with the longest service, less what was withheld, never below 0.
TEST(Retirement, OtherPaymentsThisYear)
{
    Declaration d = served("2016-04-01", "2026-05-31");
    d.OtherThisYear.push_back({2'000'000, 10'000, 15, 0, 0});
    auto r = calculate({day("2026-05-31"), 10'000'000, d, {}, {}}, rulesOf(2026));
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(r->Route, "1-2");
    EXPECT_EQ(r->Years, 15);
    EXPECT_EQ(r->Income, 12'000'000);
    EXPECT_EQ(r->Deduction, 6'000'000);
    EXPECT_EQ(r->Taxable, 3'000'000);
    // (3,000,000 × 10 % − 97,500) × 102.1 % = 206,752 − 10,000 withheld.
    EXPECT_EQ(r->IncomeTax, 196'752);
    EXPECT_EQ(r->MunicipalTax, 180'000);

    d.OtherThisYear = {{9'000'000, 900'000, 15, 0, 0}};
    auto none = calculate({day("2026-05-31"), 100'000, d, {}, {}}, rulesOf(2026));
    ASSERT_TRUE(none) << none.message();
    EXPECT_EQ(none->IncomeTax, 0);
}

TEST(Retirement, NoDeclarationResidentTaxReadings)
{
    Payment p{day("2026-05-31"), 10'000'000, std::nullopt, {}, {}};
    auto missing = calculate(p, rulesOf(2026));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message().rfind("Service:", 0), 0u) << missing.message();
    auto whole = calculate(p, rulesOf(2026), NoDeclarationResident::WholePayment);
    ASSERT_TRUE(whole) << whole.message();
    EXPECT_EQ(whole->IncomeTax, 2'042'000);
    EXPECT_EQ(whole->MunicipalTax, 600'000);
    EXPECT_EQ(whole->PrefecturalTax, 400'000);
}

TEST(Retirement, ServiceYearsRoundPartYearsUp)
{
    struct {
        const char *from, *to;
        int years;
    } cases[] = {
        {"2016-04-01", "2026-03-31", 10}, {"2016-04-01", "2026-04-01", 11},
        {"2026-04-01", "2026-04-01", 1},  {"2020-02-29", "2025-02-28", 5},
        {"2020-02-29", "2025-03-01", 6},  {"2020-03-01", "2025-02-28", 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        EXPECT_EQ(serviceYears(day(c.from), day(c.to)), c.years);
    }
}

// Bad input is refused naming the key; a mixed officer period is not guessed.
TEST(Retirement, RefusalsNameTheKey)
{
    const Rules r26 = rulesOf(2026);
    Declaration backwards = served("2026-05-31", "2016-04-01");
    Declaration overlap = served("2016-04-01", "2026-05-31");
    overlap.Overlap = 12;
    Declaration mixed = served("2016-04-01", "2026-05-31");
    mixed.OfficerFrom = day("2023-04-01");
    mixed.OfficerTo = day("2026-05-31");
    Declaration outside = served("2016-04-01", "2026-05-31");
    outside.OfficerFrom = day("2015-04-01");
    outside.OfficerTo = day("2026-05-31");
    struct {
        Payment p;
        const char *key;
    } cases[] = {
        {{day("2026-05-31"), -1, served("2016-04-01", "2026-05-31"), {}, {}}, "Amount:"},
        {{day("2025-05-31"), 1, served("2016-04-01", "2025-05-31"), {}, {}}, "PaidOn:"},
        {{day("2026-05-31"), 1, backwards, {}, {}}, "Declaration.To:"},
        {{day("2026-05-31"), 1, overlap, {}, {}}, "Declaration.Overlap:"},
        {{day("2026-05-31"), 1, mixed, {}, {}}, "Declaration.OfficerFrom:"},
        {{day("2026-05-31"), 1, outside, {}, {}}, "Declaration.OfficerFrom:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        auto o = calculate(c.p, r26);
        ASSERT_FALSE(o);
        EXPECT_EQ(o.message().rfind(c.key, 0), 0u) << o.message();
    }
    // A year without its table file is refused, never served by another year's.
    auto none = Rules::load(ORV_BIN_DIR, 2025);
    ASSERT_FALSE(none);
    EXPECT_NE(none.message().find("2025年分の退職所得の表データ"), std::string::npos);
}

} // namespace
} // namespace orv::test
