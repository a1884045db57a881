// The slip's figures for every kind of slip, each compared with the year-end figures it comes
// from, and the totals of the 合計表 and the 総括表.
#include "core/yearend/slip.h"
#include "yearendrules.h"

#include <gtest/gtest.h>

namespace orv::yearend {
namespace {

using test::rules2026;

EmployeeFigures employee(std::int64_t pay, std::int64_t tax, std::int64_t social)
{
    EmployeeFigures f;
    f.UniqueKey = "k1";
    f.Simei = "山田　太郎";
    f.slot = 3;
    f.birth = {1980, 4, 1};
    f.pay = pay;
    f.tax = tax;
    f.social = social;
    return f;
}

Person person(const char *name, Date birth, std::int64_t income = 0)
{
    Person p;
    p.Name = name;
    p.Birth = birth;
    p.Income = income;
    return p;
}

Adjustment adjustFor(const EmployeeFigures &f, const Declaration *d, bool left = false)
{
    AdjustmentInput in;
    in.year = 2026;
    in.pay = f.pay;
    in.taxWithheld = f.tax;
    in.social = f.social;
    in.declaration = d;
    in.otsu = f.otsu;
    in.leftMidYear = left;
    return adjust(in, rules2026());
}

TEST(Slip, AdjustedCarriesTheAdjustmentBoxes)
{
    Declaration d;
    d.Spouse = person("山田　花子", {1950, 5, 1});
    d.Relatives.push_back(person("一般", {1990, 4, 1}));
    d.Relatives.push_back(person("特定", {2006, 4, 1}));
    d.Relatives.push_back(person("年少", {2015, 4, 1}));
    Person parent = person("同居老親", {1940, 4, 1});
    parent.Lineal = parent.Together = true;
    parent.disability = Disability::Special;
    d.Relatives.push_back(parent);
    d.insurance.LifeNew = 80000;
    d.insurance.Earthquake = 30000;
    d.insurance.Social = 50000;
    d.insurance.SmallBusiness = 24000;
    d.Self.Student = true;
    const EmployeeFigures f = employee(6000000, 150000, 900000);
    const Adjustment a = adjustFor(f, &d);
    ASSERT_TRUE(a.eligible) << a.reason;
    SlipPayee payee;
    payee.Kana = "ヤマダ　タロウ";
    payee.Municipality = "131016";
    payee.Hired = "2010-04-01";
    const Slip s = makeSlip(2026, f, a, &d, payee, rules2026());
    EXPECT_TRUE(s.adjusted);
    EXPECT_EQ(s.payment, a.pay);
    EXPECT_EQ(s.tax, a.annualTax);
    EXPECT_EQ(s.social, a.socialDeducted + a.socialDeclared + a.smallBusiness);
    EXPECT_EQ(s.social, 900000 + 50000 + 24000);
    EXPECT_EQ(s.smallBusiness, 24000);
    EXPECT_EQ(s.payIncomeAdjusted, a.payIncomeAdjusted);
    EXPECT_EQ(s.deductionsTotal, a.deductionsTotal);
    EXPECT_EQ(s.spouseDeduction, a.spouseDeduction);
    EXPECT_EQ(s.lifeInsurance, a.lifeInsurance);
    EXPECT_EQ(s.earthquakeInsurance, a.earthquakeInsurance);
    EXPECT_EQ(s.basicDeduction, a.basicDeduction);
    EXPECT_EQ(s.incomeAdjustment, a.incomeAdjustment);
    EXPECT_EQ(s.specificRelative, a.specificRelative);
    EXPECT_EQ(s.housingCredit, 0);
    EXPECT_FALSE(s.housingCreditAvailable);
    EXPECT_TRUE(s.spousePresent);
    EXPECT_TRUE(s.spouseElderly);
    EXPECT_EQ(s.dependantsSpecific, 1);
    EXPECT_EQ(s.dependantsElderly, 1); // 老人 counts the 同居老親 too
    EXPECT_EQ(s.dependantsElderlyTogether, 1);
    EXPECT_EQ(s.dependantsOther, 1);
    EXPECT_EQ(s.under16, 1);
    EXPECT_EQ(s.disabledSpecial, 1);
    EXPECT_EQ(s.disabledSpecialTogether, 1);
    // 勤労学生 declared, but refused for the income (6,000,000 of pay): no mark.
    EXPECT_TRUE(s.flags.empty());
    EXPECT_EQ(s.birth, (Date{1980, 4, 1}));
    EXPECT_FALSE(s.joined); // hired before the year
    EXPECT_EQ(s.municipality, "131016");
    EXPECT_EQ(s.Kana, "ヤマダ　タロウ");
    EXPECT_EQ(s.ownPayment, 6000000);
    EXPECT_EQ(s.ownTax, a.annualTax);
    EXPECT_EQ(s.remarks, "");
}

TEST(Slip, LeftMidYearIsUnadjustedWithTheTaxWithheld)
{
    Declaration d;
    d.Spouse = person("配偶者", {1982, 1, 1}, 500000);
    d.Relatives.push_back(person("子", {2012, 4, 1}));
    d.Relatives.push_back(person("親族", {1995, 4, 1}));
    d.insurance.LifeNew = 80000; // declared, but not applied on an unadjusted slip
    EmployeeFigures f = employee(1800000, 21000, 270000);
    f.retired = true;
    f.retiredOn = {2026, 6, 30};
    const Adjustment a = adjustFor(f, &d, true);
    ASSERT_FALSE(a.eligible);
    SlipPayee payee;
    payee.Hired = "2026-02-01";
    payee.Ordinary = "普F";
    const Slip s = makeSlip(2026, f, a, &d, payee, rules2026());
    EXPECT_FALSE(s.adjusted);
    EXPECT_EQ(s.payment, 1800000);
    EXPECT_EQ(s.tax, 21000);
    EXPECT_EQ(s.social, 270000);
    EXPECT_FALSE(s.payIncomeAdjusted);
    EXPECT_FALSE(s.deductionsTotal);
    EXPECT_FALSE(s.lifeInsurance);
    EXPECT_FALSE(s.basicDeduction);
    EXPECT_FALSE(s.housingCredit);
    // The 扶養控除等申告書 still counts its people: 源泉控除対象配偶者, the child, the relative.
    EXPECT_TRUE(s.spousePresent);
    EXPECT_EQ(s.under16, 1);
    EXPECT_EQ(s.dependantsOther, 1);
    EXPECT_EQ(s.joined, (Date{2026, 2, 1}));
    EXPECT_EQ(s.left, (Date{2026, 6, 30}));
    EXPECT_EQ(s.ordinary, "普F");
    EXPECT_EQ(s.remarks, "普F");
    EXPECT_EQ(s.ownTax, 21000);
}

TEST(Slip, OtsuHasTheFlagAndNoPeople)
{
    Declaration d;
    d.Relatives.push_back(person("子", {2000, 4, 1}));
    EmployeeFigures f = employee(900000, 45000, 0);
    f.otsu = true;
    const Adjustment a = adjustFor(f, &d);
    ASSERT_FALSE(a.eligible);
    const Slip s = makeSlip(2026, f, a, &d, {}, rules2026());
    EXPECT_FALSE(s.adjusted);
    EXPECT_EQ(s.payment, 900000);
    EXPECT_EQ(s.tax, 45000);
    EXPECT_EQ(s.dependantsOther, 0);
    EXPECT_FALSE(s.spousePresent);
    EXPECT_EQ(s.flags, std::vector<std::string>{"乙欄"});
}

TEST(Slip, OverThePayLimitIsUnadjusted)
{
    const EmployeeFigures f = employee(rules2026().payLimit + 1, 3000000, 1500000);
    const Adjustment a = adjustFor(f, nullptr);
    ASSERT_FALSE(a.eligible);
    const Slip s = makeSlip(2026, f, a, nullptr, {}, rules2026());
    EXPECT_FALSE(s.adjusted);
    EXPECT_EQ(s.payment, rules2026().payLimit + 1);
    EXPECT_EQ(s.tax, 3000000);
    EXPECT_EQ(s.social, 1500000);
    EXPECT_FALSE(s.deductionsTotal);
}

TEST(Slip, PreviousEmployerIsIncludedAndNamedInRemarks)
{
    Declaration d;
    d.Previous.Pay = 1200000;
    d.Previous.Tax = 30000;
    d.Previous.Social = 180000;
    const EmployeeFigures f = employee(2400000, 50000, 360000);
    const Adjustment a = adjustFor(f, &d);
    ASSERT_TRUE(a.eligible);
    SlipPayee payee;
    payee.Hired = "2026-05-01";
    const Slip s = makeSlip(2026, f, a, &d, payee, rules2026());
    EXPECT_EQ(s.payment, 3600000);
    EXPECT_EQ(s.payment, a.pay);
    EXPECT_EQ(s.social, 540000);
    EXPECT_EQ(s.tax, a.annualTax);
    EXPECT_EQ(s.remarks, "前職分 支払金額1,200,000円 源泉徴収税額30,000円 社会保険料等180,000円");
    EXPECT_EQ(s.joined, (Date{2026, 5, 1}));
    // The 合計表 counts this employer's share only.
    EXPECT_EQ(s.ownPayment, 2400000);
    EXPECT_EQ(s.ownTax, std::max<std::int64_t>(a.annualTax - 30000, 0));
}

TEST(Slip, HousingCreditLargerThanTheTaxShowsWhatWasPossible)
{
    Declaration d;
    d.HousingCredit = 300000;
    d.Housing.push_back({{2024, 3, 20}, 1, 25000000});
    d.insurance.LifeOld = 120000;
    const EmployeeFigures f = employee(5000000, 100000, 750000);
    const Adjustment a = adjustFor(f, &d);
    ASSERT_TRUE(a.eligible);
    ASSERT_GT(a.computedTax, 0);
    ASSERT_LT(a.computedTax, 300000);
    const Slip s = makeSlip(2026, f, a, &d, {}, rules2026());
    EXPECT_EQ(s.housingCredit, a.computedTax);
    EXPECT_EQ(s.housingCreditAvailable, 300000);
    ASSERT_EQ(s.housing.size(), 1u);
    EXPECT_EQ(s.housing[0].Balance, 25000000);
    EXPECT_EQ(s.lifeOld, 120000);
    EXPECT_EQ(s.tax, 0);
    EXPECT_EQ(s.ownTax, 0);

    // A credit the tax covers has no 可能額.
    d.HousingCredit = 10000;
    const Adjustment b = adjustFor(f, &d);
    const Slip t = makeSlip(2026, f, b, &d, {}, rules2026());
    EXPECT_EQ(t.housingCredit, 10000);
    EXPECT_FALSE(t.housingCreditAvailable);
}

TEST(Slip, SelfFlagsInTheSlipOrder)
{
    Declaration d;
    d.Self.Foreigner = d.Self.Deceased = d.Self.Disaster = true;
    d.Self.disability = Disability::General;
    d.Self.widow = Widow::SingleParent;
    EmployeeFigures f = employee(1000000, 0, 0);
    f.birth = {2010, 1, 1}; // 16 at the end of 2026
    const Adjustment a = adjustFor(f, &d);
    const Slip s = makeSlip(2026, f, a, &d, {}, rules2026());
    EXPECT_EQ(s.flags, (std::vector<std::string>{"未成年者", "外国人", "死亡退職", "災害者",
                                                 "本人その他障害者", "ひとり親"}));
}

TEST(Slip, NamesThePeopleAndPutsTheFifthAndLaterInRemarks)
{
    Declaration d;
    d.MyNo = "123456789018";
    d.Spouse = person("山田　花子", {1985, 5, 1});
    d.Spouse->MyNo = "234567890123";
    d.Spouse->Nonresident = true;
    for (const char *name : {"一", "二", "三", "四", "五", "六"}) {
        Person p = person(name, {1990, 4, 1});
        if (name == std::string("二")) {
            p.Nonresident = true;
            p.nonresidentReason = NonresidentReason::Study;
        }
        d.Relatives.push_back(p);
    }
    for (const char *name : {"幼一", "幼二", "幼三", "幼四", "幼五"})
        d.Relatives.push_back(person(name, {2018, 4, 1}));
    d.Relatives.push_back(person("所得超過", {1990, 4, 1}, 5000000)); // not a dependant
    const EmployeeFigures f = employee(6000000, 150000, 900000);
    const Adjustment a = adjustFor(f, &d);
    ASSERT_TRUE(a.eligible) << a.reason;
    const Slip s = makeSlip(2026, f, a, &d, {}, rules2026());
    ASSERT_TRUE(s.spouse);
    EXPECT_EQ(s.spouse->Name, "山田　花子");
    EXPECT_EQ(s.spouse->MyNo, "234567890123");
    EXPECT_TRUE(s.spouse->nonresident);
    EXPECT_EQ(s.spouseIncome, 0);
    ASSERT_EQ(s.dependants.size(), 6u);
    EXPECT_EQ(s.dependants[1].Name, "二");
    EXPECT_TRUE(s.dependants[1].nonresident);
    EXPECT_EQ(s.dependants[1].kind, "02");
    EXPECT_EQ(s.spouse->kind, "○");
    EXPECT_EQ(s.youngDependants.size(), 5u);
    EXPECT_EQ(static_cast<int>(s.dependants.size()), s.dependantsOther);
    EXPECT_EQ(static_cast<int>(s.youngDependants.size()), s.under16);
    EXPECT_EQ(s.nonresidents, 2);
    EXPECT_EQ(s.MyNo, "123456789018");
    EXPECT_EQ(s.remarks, "(1) 五　(2) 六　(3) 幼五（年少）");
    ASSERT_EQ(s.beyondBoxes.size(), 3u);
    EXPECT_TRUE(s.beyondBoxes[2].young);
    EXPECT_TRUE(s.housing.empty()); // no credit, no breakdown

    // A spouse with too much income for any spouse deduction is not named; 乙欄 names nobody.
    d.Spouse->Income = 2000000;
    const Adjustment b = adjustFor(f, &d);
    EXPECT_FALSE(makeSlip(2026, f, b, &d, {}, rules2026()).spouse);
    EmployeeFigures otsu = f;
    otsu.otsu = true;
    const Adjustment c = adjustFor(otsu, &d);
    const Slip t = makeSlip(2026, otsu, c, &d, {}, rules2026());
    EXPECT_TRUE(t.dependants.empty());
    EXPECT_TRUE(t.youngDependants.empty());
    EXPECT_EQ(t.nonresidents, 0);
}

TEST(SlipTotals, LedgerAndMunicipalities)
{
    auto slip = [](int slot, std::int64_t pay, std::int64_t tax, std::optional<std::string> code,
                   std::optional<std::string> ordinary) {
        Slip s;
        s.slot = slot;
        s.Simei = "社員" + std::to_string(slot);
        s.ownPayment = pay;
        s.ownTax = tax;
        s.municipality = std::move(code);
        s.ordinary = std::move(ordinary);
        return s;
    };
    const std::vector<Slip> slips = {slip(1, 3000000, 50000, "131016", std::nullopt),
                                     slip(2, 1000000, 0, "131016", "普C"),
                                     slip(3, 2000000, 20000, "141003", "普F"),
                                     slip(4, 500000, 0, std::nullopt, std::nullopt)};
    const SlipTotals t = totalSlips(slips, {{"131016", "千代田区"}, {"141003", "横浜市"}},
                                    {{"131016", "00012345"}, {"141003", std::nullopt}},
                                    rules2026());
    EXPECT_EQ(t.people, 4);
    EXPECT_EQ(t.payment, 6500000);
    EXPECT_EQ(t.tax, 70000);
    EXPECT_EQ(t.peopleWithoutTax, 2);
    ASSERT_EQ(t.municipalities.size(), 2u);
    const MunicipalityTotals &c = t.municipalities[0];
    EXPECT_EQ(c.code, "131016");
    EXPECT_EQ(c.designation, "00012345");
    EXPECT_EQ(c.reported, 2);
    EXPECT_EQ(c.special, 1);
    EXPECT_EQ(c.ordinary, 1);
    EXPECT_EQ(c.reasons.at("普C"), 1);
    const MunicipalityTotals &y = t.municipalities[1];
    EXPECT_EQ(y.reported, 1);
    EXPECT_FALSE(y.designation);
    EXPECT_EQ(t.warnings, (std::vector<std::string>{"社員4（4）の1月1日の市町村コードが未入力です",
                                                    "横浜市（141003）の指定番号が未入力です"}));
    EXPECT_FALSE(t.efileRequired);
}

TEST(SlipTotals, EFilingFromTheYearsCount)
{
    ASSERT_GT(rules2026().efileSlips, 0);
    std::vector<Slip> slips(static_cast<std::size_t>(rules2026().efileSlips) - 1);
    EXPECT_FALSE(totalSlips(slips, {}, {}, rules2026()).efileRequired);
    slips.emplace_back();
    EXPECT_TRUE(totalSlips(slips, {}, {}, rules2026()).efileRequired);
}

TEST(Slip, KanaAndDates)
{
    EXPECT_TRUE(isFullWidthKatakana("ヤマダ　タロウ"));
    EXPECT_TRUE(isFullWidthKatakana("ジョン・スミス"));
    EXPECT_FALSE(isFullWidthKatakana("ﾔﾏﾀﾞ"));
    EXPECT_FALSE(isFullWidthKatakana("やまだ"));
    EXPECT_FALSE(isFullWidthKatakana("YAMADA"));
    EXPECT_FALSE(isFullWidthKatakana(""));
    EXPECT_TRUE(parseIsoDate("2024-02-29"));
    EXPECT_FALSE(parseIsoDate("2026-02-29"));
    EXPECT_FALSE(parseIsoDate("2026-2-1"));
}

} // namespace
} // namespace orv::yearend
