// The year-end adjustment against the published examples of 令和8年分 年末調整のしかた and the
// rules' band edges, with the year's rules as the build generates them.
#include "core/yearend/adjustment.h"
#include "core/yearend/rules.h"
#include "yearendrules.h"

#include <gtest/gtest.h>

#include <fstream>

namespace orv::yearend {
namespace {

using test::rules2026;

Person person(const char *name, Date birth, std::int64_t income = 0)
{
    Person p;
    p.Name = name;
    p.Birth = birth;
    p.Income = income;
    return p;
}

AdjustmentInput input(std::int64_t pay, std::int64_t withheld, std::int64_t social,
                      const Declaration *d)
{
    AdjustmentInput in;
    in.year = 2026;
    in.pay = pay;
    in.taxWithheld = withheld;
    in.social = social;
    in.declaration = d;
    return in;
}

// 設例A (the last pay's tax not computed): every box of the published figures.
TEST(YearEndAdjustment, PublishedExampleA)
{
    Declaration d;
    d.insurance.LifeNew = 80000;
    d.insurance.LifeOld = 35000;
    d.insurance.MedicalCare = 80000;
    d.insurance.PensionNew = 30000;
    d.insurance.PensionOld = 90000;
    d.insurance.Earthquake = 42000;
    d.insurance.LongTermOld = 14800;
    d.Spouse = person("配偶者", {1975, 5, 1}, 500000);
    d.Relatives.push_back(person("一般", {1990, 4, 1}));
    d.Relatives.push_back(person("特定", {2006, 4, 1}));
    Person parent = person("同居老親", {1940, 4, 1});
    parent.Lineal = true;
    parent.Together = true;
    parent.disability = Disability::General;
    d.Relatives.push_back(parent);
    d.Relatives.push_back(person("特定親族", {2005, 6, 1}, 1000000));
    d.HousingCredit = 76500;
    CalcTrace trace;
    const Adjustment a = adjust(input(8970000, 156670, 1386102, &d), rules2026(), &trace);
    ASSERT_TRUE(a.eligible) << a.reason;
    EXPECT_EQ(a.payIncome, 7020000);
    EXPECT_EQ(a.incomeAdjustment, 47000);
    EXPECT_EQ(a.payIncomeAdjusted, 6973000);
    EXPECT_EQ(a.lifeInsurance, 120000);
    EXPECT_TRUE(a.lifeSpecialRule);
    EXPECT_EQ(a.earthquakeInsurance, 50000);
    EXPECT_EQ(a.spouseDeduction, 380000);
    EXPECT_EQ(a.specificRelative, 410000);
    EXPECT_EQ(a.dependantDeduction, 1860000);
    EXPECT_EQ(a.basicDeduction, 620000);
    EXPECT_EQ(a.deductionsTotal, 4826102);
    EXPECT_EQ(a.taxableIncome, 2146000);
    EXPECT_EQ(a.computedTax, 117100);
    EXPECT_EQ(a.housingCredit, 76500);
    EXPECT_EQ(a.taxAfterCredit, 40600);
    EXPECT_EQ(a.annualTax, 41400);
    EXPECT_EQ(a.difference, -115270);
    // The working has a step for every box, with the bands used.
    for (const char *item : {"Pay", "TaxWithheld", "PayIncome", "IncomeAdjustment",
                             "PayIncomeAdjusted", "SocialDeducted", "LifeInsurance",
                             "EarthquakeInsurance", "SpouseDeduction", "SpecificRelative",
                             "DependantDeduction", "BasicDeduction", "DeductionsTotal",
                             "TaxableIncome", "ComputedTax", "HousingCredit", "TaxAfterCredit",
                             "AnnualTax", "Difference"})
        EXPECT_NE(trace.find(item), nullptr) << item;
    ASSERT_TRUE(trace.find("PayIncome")->table);
    EXPECT_EQ(trace.find("PayIncome")->table->from, 8500000);
    ASSERT_TRUE(trace.find("ComputedTax")->table);
    EXPECT_EQ(trace.find("ComputedTax")->table->from, 1950001);
    EXPECT_EQ(trace.find("AnnualTax")->value, 41400);
}

// 設例B (the last pay's tax computed): the excess is first set against that tax.
TEST(YearEndAdjustment, PublishedExampleB)
{
    Declaration d;
    d.insurance.LifeOld = 50200;
    d.insurance.PensionNew = 56000;
    d.insurance.Earthquake = 45000;
    d.Spouse = person("配偶者", {1980, 1, 1}, 0);
    d.Relatives.push_back(person("子", {2000, 1, 1}));
    const Adjustment a = adjust(input(4390000, 51845, 641525, &d), rules2026());
    ASSERT_TRUE(a.eligible);
    EXPECT_EQ(a.payIncome, 3070400);
    EXPECT_EQ(a.incomeAdjustment, 0);
    EXPECT_EQ(a.lifeInsurance, 71550);
    EXPECT_EQ(a.earthquakeInsurance, 45000);
    EXPECT_EQ(a.spouseDeduction, 380000);
    EXPECT_EQ(a.dependantDeduction, 380000);
    EXPECT_EQ(a.basicDeduction, 1040000);
    EXPECT_EQ(a.deductionsTotal, 2558075);
    EXPECT_EQ(a.taxableIncome, 512000);
    EXPECT_EQ(a.computedTax, 25600);
    EXPECT_EQ(a.annualTax, 26100);
    EXPECT_EQ(a.difference, -25745);
    const SettlementSplit s = splitSettlement(a.difference, 6963);
    EXPECT_EQ(s.setAgainstRunTax, 6963);
    EXPECT_EQ(s.refunded, 18782);
    EXPECT_EQ(s.collected, 0);
    // An excess smaller than the run's tax: nothing refunded.
    const SettlementSplit small = splitSettlement(-5000, 10000);
    EXPECT_EQ(small.setAgainstRunTax, 5000);
    EXPECT_EQ(small.refunded, 0);
}

// A shortfall, and other income that moves only the basic deduction's band.
TEST(YearEndAdjustment, ShortfallAndOtherIncome)
{
    Declaration d;
    const Adjustment a = adjust(input(6000000, 100000, 900000, &d), rules2026());
    EXPECT_EQ(a.payIncome, 4360000);
    EXPECT_EQ(a.taxableIncome, 2420000);
    EXPECT_EQ(a.computedTax, 144500);
    EXPECT_EQ(a.annualTax, 147500);
    EXPECT_EQ(a.difference, 47500);
    d.OtherIncome = 600000;
    const Adjustment b = adjust(input(6000000, 100000, 900000, &d), rules2026());
    EXPECT_EQ(b.basicDeduction, 670000);
    EXPECT_EQ(b.taxableIncome - a.taxableIncome, 370000);
}

// 別表第五: the published points and every band edge once.
TEST(YearEndAdjustment, PayIncomeTable)
{
    const struct {
        std::int64_t pay, income;
    } cases[] = {
        {740999, 0},          {741000, 1000},       {2190999, 1450999},   {2191000, 1451000},
        {2192999, 1451000},   {2193000, 1453000},   {2195999, 1453000},   {2196000, 1456000},
        {2199999, 1456000},   {2200000, 1460000},   {3000000, 2020000},   {3599999, 2437200},
        {3600000, 2440000},   {6500000, 4760000},   {6599999, 4836800},   {6600000, 4840000},
        {7000000, 5200000},   {7654321, 5788888},   {8499999, 6549999},   {8500000, 6550000},
        {20000000, 18050000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pay);
        EXPECT_EQ(payIncomeOf(rules2026(), c.pay), c.income);
    }
}

TEST(YearEndAdjustment, BandEdges)
{
    const Rules &r = rules2026();
    // 速算表 at each upper edge, and the published example.
    const struct {
        std::int64_t taxable, tax;
    } rate[] = {{1950000, 97500},    {1951000, 97600},     {2696000, 172100},
                {3300000, 232500},   {6950000, 962500},    {9000000, 1434000},
                {18000000, 4404000}, {18050000, 4424000}};
    for (const auto &c : rate) {
        SCOPED_TRACE(c.taxable);
        BandHit h = Rules::find(r.rate, c.taxable);
        ASSERT_NE(h.band, nullptr);
        EXPECT_EQ(c.taxable * h.band->a / 100 - h.band->b, c.tax);
    }
    EXPECT_EQ(Rules::find(r.rate, 18050001).band, nullptr);
    // 基礎控除 by 合計所得金額.
    const struct {
        std::int64_t income, basic;
    } basic[] = {{4890000, 1040000}, {4890001, 670000}, {6550000, 670000}, {6550001, 620000},
                 {23500000, 620000}, {23500001, 480000}, {24000001, 320000}, {24500001, 160000},
                 {25000000, 160000}, {25000001, 0}};
    for (const auto &c : basic) {
        SCOPED_TRACE(c.income);
        EXPECT_EQ(Rules::find(r.basic, c.income).band->a, c.basic);
    }
    // 生命保険料 formulas at their edges (rounded up).
    EXPECT_EQ(lifeFormula(r.lifeNew, 20000), 20000);
    EXPECT_EQ(lifeFormula(r.lifeNew, 20001), 20001); // ⌈20001/2⌉ + 10000
    EXPECT_EQ(lifeFormula(r.lifeNew, 40001), 30001); // ⌈40001/4⌉ + 20000
    EXPECT_EQ(lifeFormula(r.lifeNew, 80001), 40000);
    EXPECT_EQ(lifeFormula(r.lifeOld, 100001), 50000);
    EXPECT_EQ(lifeFormula(r.lifeSpecial, 120000), 60000);
    EXPECT_EQ(lifeFormula(r.longTermOld, 10001), 10001);
    // 所得金額調整控除: rounded up, capped.
    Declaration d;
    d.Self.disability = Disability::Special;
    EXPECT_EQ(adjust(input(8765432, 0, 0, &d), r).incomeAdjustment, 26544);
    EXPECT_EQ(adjust(input(8500000, 0, 0, &d), r).incomeAdjustment, 0);
    EXPECT_EQ(adjust(input(15000000, 0, 0, &d), r).incomeAdjustment, 150000);
    // ㉖: ×102.1 % to the 100 yen below.
    EXPECT_EQ(annualTaxOf(r, 25600), 26100);
    EXPECT_EQ(annualTaxOf(r, 97), 0);
}

// Pay of exactly 20,000,000 is adjusted; one yen more is not; 乙欄 and those who left never are.
TEST(YearEndAdjustment, WhoIsAdjusted)
{
    Declaration d;
    EXPECT_TRUE(adjust(input(20000000, 0, 0, &d), rules2026()).eligible);
    const Adjustment over = adjust(input(20000001, 0, 0, &d), rules2026());
    EXPECT_FALSE(over.eligible);
    EXPECT_NE(over.reason.find("20,000,000円"), std::string::npos) << over.reason;
    // A previous employer's pay counts to the limit.
    d.Previous.Pay = 1;
    EXPECT_FALSE(adjust(input(20000000, 0, 0, &d), rules2026()).eligible);
    AdjustmentInput otsu = input(3000000, 0, 0, &d);
    otsu.otsu = true;
    EXPECT_EQ(adjust(otsu, rules2026()).reason, kReasonOtsu);
    AdjustmentInput left = input(3000000, 0, 0, &d);
    left.leftMidYear = true;
    EXPECT_EQ(adjust(left, rules2026()).reason, kReasonLeft);
    d.Self.Deceased = true; // 死亡退職 is adjusted
    EXPECT_TRUE(adjust(left, rules2026()).eligible);
    // No declaration: the basic deduction alone, with the warning.
    const Adjustment none = adjust(input(3000000, 0, 300000, nullptr), rules2026());
    EXPECT_TRUE(none.eligible);
    EXPECT_EQ(none.deductionsTotal, 300000 + 1040000);
    ASSERT_EQ(none.warnings.size(), 1u);
    EXPECT_EQ(none.warnings[0], kNoDeclarationWarning);
}

// Ages on 31 December as the law counts them, and the spouse and relative bands.
TEST(YearEndAdjustment, AgesAndFamilyBands)
{
    EXPECT_EQ(ageAtYearEnd({2011, 1, 1}, 2026), 16);
    EXPECT_EQ(ageAtYearEnd({2011, 1, 2}, 2026), 15);
    EXPECT_EQ(ageAtYearEnd({1957, 1, 1}, 2026), 70);
    EXPECT_EQ(ageAtYearEnd({1957, 1, 2}, 2026), 69);
    const Rules &r = rules2026();
    // Spouse: 620,000 deduction, 620,001 the special deduction's first band, 1,330,001 none;
    // the employee's income columns.
    const struct {
        std::int64_t pay, spouseIncome, expected;
    } spouse[] = {
        {5000000, 620000, 380000},  {5000000, 620001, 380000}, {5000000, 950001, 360000},
        {5000000, 1330000, 30000},  {5000000, 1330001, 0},     {10950000, 0, 380000},
        {10950001, 0, 260000},      {11450000, 0, 260000},     {11450001, 0, 130000},
        {11950000, 0, 130000},      {11950001, 0, 0},
    };
    for (const auto &c : spouse) {
        SCOPED_TRACE(std::to_string(c.pay) + " " + std::to_string(c.spouseIncome));
        Declaration d;
        d.Spouse = person("配偶者", {1980, 1, 1}, c.spouseIncome);
        EXPECT_EQ(adjust(input(c.pay, 0, 0, &d), r).spouseDeduction, c.expected);
    }
    // Relatives: 年少, 一般, 特定, 老人 and 特定親族 by income.
    const struct {
        Date birth;
        std::int64_t income, dependant, specific;
    } rel[] = {
        {{2011, 1, 2}, 0, 0, 0},           {{2011, 1, 1}, 0, 380000, 0},
        {{2008, 1, 1}, 0, 630000, 0},      {{2004, 1, 1}, 0, 380000, 0},
        {{1957, 1, 1}, 0, 480000, 0},      {{2006, 1, 1}, 620000, 630000, 0},
        {{2006, 1, 1}, 620001, 0, 630000}, {{2006, 1, 1}, 850001, 0, 610000},
        {{2006, 1, 1}, 1230000, 0, 30000}, {{2006, 1, 1}, 1230001, 0, 0},
        {{1990, 1, 1}, 620001, 0, 0},
    };
    for (const auto &c : rel) {
        SCOPED_TRACE(std::to_string(c.birth.year) + " " + std::to_string(c.income));
        Declaration d;
        d.Relatives.push_back(person("親族", c.birth, c.income));
        const Adjustment a = adjust(input(5000000, 0, 0, &d), r);
        EXPECT_EQ(a.dependantDeduction, c.dependant);
        EXPECT_EQ(a.specificRelative, c.specific);
    }
}

// An employee who died during the year: relatives judged on the day of death, the age reached
// on the day before the birthday.
TEST(YearEndAdjustment, DeathJudgesRelativesOnTheDay)
{
    EXPECT_EQ(judgingDate(2026, true, {2026, 6, 30}), (Date{2026, 6, 30}));
    EXPECT_EQ(judgingDate(2026, false, {2026, 6, 30}), (Date{2026, 12, 31}));
    EXPECT_EQ(judgingDate(2026, true, {2025, 12, 31}), (Date{2026, 12, 31}));
    const struct {
        Date birth;
        std::int64_t dependant;
    } rel[] = {
        {{2010, 7, 1}, 380000}, {{2010, 7, 2}, 0},      {{2007, 7, 1}, 630000},
        {{2007, 7, 2}, 380000}, {{1956, 7, 1}, 480000}, {{1956, 7, 2}, 380000},
    };
    for (const auto &c : rel) {
        SCOPED_TRACE(std::to_string(c.birth.year) + "-" + std::to_string(c.birth.day));
        Declaration d;
        d.Self.Deceased = true;
        d.Relatives.push_back(person("親族", c.birth, 0));
        AdjustmentInput in = input(3000000, 0, 0, &d);
        in.judgedOn = {2026, 6, 30};
        EXPECT_EQ(adjust(in, rules2026()).dependantDeduction, c.dependant);
    }
}

TEST(YearEndRules, YearWithoutDataIsRefusedAndFilesAreChecked)
{
    auto none = Rules::load(ORV_BIN_DIR, 2025);
    ASSERT_FALSE(none);
    EXPECT_NE(none.message().find("2025年分の年末調整の表データ"), std::string::npos);
    // 令和9年分 has its own figures: ひとり親 380,000.
    auto r9 = Rules::load(ORV_BIN_DIR, 2027);
    ASSERT_TRUE(r9) << r9.message();
    EXPECT_EQ(r9->singleParentAmount, 380000);
    EXPECT_EQ(rules2026().singleParentAmount, 350000);

    std::ifstream in(rules2026().path, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Rules::parse(good, "x"));
    auto without = [&](const std::string &prefix) {
        std::string out;
        std::size_t pos = 0;
        while (pos < good.size()) {
            std::size_t nl = good.find('\n', pos);
            std::string line = good.substr(pos, nl == std::string::npos ? nl : nl - pos + 1);
            if (line.rfind(prefix, 0) != 0)
                out += line;
            pos = nl == std::string::npos ? good.size() : nl + 1;
        }
        return out;
    };
    auto missing = Rules::parse(without("rate,"), "年末調整.csv");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "年末調整.csv: table rate is missing");
    auto open = Rules::parse(without("basic,,0"), "年末調整.csv");
    ASSERT_FALSE(open);
    EXPECT_NE(open.message().find("basic"), std::string::npos);
}

} // namespace
} // namespace orv::yearend
