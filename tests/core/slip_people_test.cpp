// Who the slip names and how: the 特定親族 in the dependant boxes and the 特親 count, relatives
// living abroad with their 区分 code (and those aged 30–69 without a reason not deducted), the
// previous employer and a disabled 同一生計配偶者 in 摘要, the people beyond the boxes, the one
// 個人番号 of the employee, and the declaration's checks.
#include "core/yearend/declarationcheck.h"
#include "core/yearend/slip.h"
#include "yearendrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace orv::yearend {
namespace {

using test::rules2026;

EmployeeFigures employee(std::int64_t pay)
{
    EmployeeFigures f;
    f.UniqueKey = "k1";
    f.Simei = "山田　太郎";
    f.slot = 3;
    f.birth = {1970, 4, 1};
    f.pay = pay;
    f.tax = pay / 20;
    f.social = pay * 15 / 100;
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

struct Made {
    Adjustment a;
    Slip s;
};
Made make(const EmployeeFigures &f, const Declaration &d, bool left = false)
{
    AdjustmentInput in;
    in.year = 2026;
    in.pay = f.pay;
    in.taxWithheld = f.tax;
    in.social = f.social;
    in.declaration = &d;
    in.leftMidYear = left;
    Made m;
    m.a = adjust(in, rules2026());
    m.s = makeSlip(2026, f, m.a, &d, {}, rules2026());
    return m;
}

TEST(SlipPeople, SpecificRelativeNamedAndCountedAsTokushin)
{
    Declaration d;
    Person student = person("山田　次郎", {2006, 5, 1}, 900000); // 20, over the dependant limit
    student.Kana = "ヤマダ　ジロウ";
    student.MyNo = "123456789018";
    d.Relatives.push_back(person("山田　三郎", {2009, 5, 1})); // 17: 一般の扶養親族
    d.Relatives.push_back(student);
    const Made m = make(employee(6000000), d);
    ASSERT_TRUE(m.a.eligible) << m.a.reason;
    EXPECT_EQ(m.a.specificRelative, 610000);
    EXPECT_EQ(m.s.specificRelatives, 1);
    EXPECT_EQ(m.s.dependantsSpecific, 0);
    EXPECT_EQ(m.s.dependantsOther, 1);
    ASSERT_EQ(m.s.dependants.size(), 2u);
    EXPECT_EQ(m.s.dependants[1].Name, "山田　次郎");
    EXPECT_EQ(m.s.dependants[1].Kana, "ヤマダ　ジロウ");
    EXPECT_EQ(m.s.dependants[1].MyNo, "123456789018");
    EXPECT_TRUE(m.s.dependants[1].specificRelative);
    EXPECT_FALSE(m.s.dependants[0].specificRelative);

    // Without an adjustment only a 特定親族 within the 源泉控除対象親族 limit is counted.
    const Made left = make(employee(3000000), d, true);
    ASSERT_FALSE(left.a.eligible);
    EXPECT_EQ(left.s.specificRelatives, 1);
    d.Relatives[1].Income = 1100000;
    const Made over = make(employee(3000000), d, true);
    EXPECT_EQ(over.s.specificRelatives, 0);
    EXPECT_EQ(over.s.dependants.size(), 1u);
    // Adjusted, 1,100,000 still gives the deduction and the name.
    const Made adjusted = make(employee(6000000), d);
    EXPECT_EQ(adjusted.a.specificRelative, 210000);
    EXPECT_EQ(adjusted.s.specificRelatives, 1);
}

TEST(SlipPeople, RelativesAbroadByAgeAndReason)
{
    struct Case {
        const char *what;
        Date birth;
        NonresidentReason reason;
        std::int64_t remittance;
        Disability disability;
        const char *code; // nullptr: not a dependant
    };
    const Case cases[] = {
        {"67, no reason", {1959, 6, 1}, NonresidentReason::None, 0, Disability::None, nullptr},
        {"67, remitted 400,000", {1959, 6, 1}, NonresidentReason::Remittance, 400000, Disability::None, "04"},
        {"67, remitted 380,000", {1959, 6, 1}, NonresidentReason::Remittance, 380000, Disability::None, "04"},
        {"67, remitted 379,999", {1959, 6, 1}, NonresidentReason::Remittance, 379999, Disability::None, nullptr},
        {"35, 留学", {1991, 6, 1}, NonresidentReason::Study, 0, Disability::None, "02"},
        {"35, 障害者 declared", {1991, 6, 1}, NonresidentReason::Disabled, 0, Disability::General, "03"},
        {"35, disabled, no reason", {1991, 6, 1}, NonresidentReason::None, 0, Disability::Special, "03"},
        {"30 on 31 December", {1996, 12, 31}, NonresidentReason::None, 0, Disability::None, nullptr},
        {"29 on 31 December", {1997, 1, 2}, NonresidentReason::None, 0, Disability::None, "01"},
        {"70", {1956, 6, 1}, NonresidentReason::None, 0, Disability::None, "01"},
        {"10 (年少)", {2016, 6, 1}, NonresidentReason::None, 0, Disability::None, "01"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Declaration d;
        Person p = person("山田　一郎", c.birth);
        p.Nonresident = true;
        p.nonresidentReason = c.reason;
        p.Remittance = c.remittance;
        p.disability = c.disability;
        d.Relatives.push_back(p);
        const Made m = make(employee(5000000), d);
        ASSERT_TRUE(m.a.eligible) << m.a.reason;
        const auto &named = m.s.dependants.empty() ? m.s.youngDependants : m.s.dependants;
        if (!c.code) {
            EXPECT_TRUE(named.empty());
            EXPECT_EQ(m.a.dependantDeduction, 0);
            EXPECT_EQ(m.s.nonresidents, 0);
            ASSERT_EQ(m.a.warnings.size(), 1u);
            EXPECT_NE(m.a.warnings[0].find("山田　一郎"), std::string::npos);
            EXPECT_NE(m.a.warnings[0].find("扶養控除の対象外"), std::string::npos);
            continue;
        }
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].kind, c.code);
        EXPECT_EQ(m.s.nonresidents, 1);
        EXPECT_TRUE(m.a.warnings.empty());
    }
}

// The category the declaration window shows beside each relative is the one the adjustment
// counts: each case is adjusted alone and its count compared.
TEST(SlipPeople, RelativeCategoryShownIsTheOneCounted)
{
    struct Case {
        Date birth;
        std::int64_t income;
        bool lineal, together, abroad;
        NonresidentReason reason;
        std::int64_t remittance;
        const char *text;
        int Adjustment::*count; // nullptr: not counted
    };
    const Case cases[] = {
        {{2016, 6, 1}, 0, false, true, false, NonresidentReason::None, 0, "年少扶養親族", &Adjustment::under16},
        {{2007, 5, 5}, 0, false, true, false, NonresidentReason::None, 0, "特定扶養親族",
         &Adjustment::dependantsSpecific},
        {{1981, 1, 1}, 0, false, false, false, NonresidentReason::None, 0, "一般の扶養親族",
         &Adjustment::dependantsOther},
        {{1950, 3, 3}, 0, true, true, false, NonresidentReason::None, 0, "同居老親等",
         &Adjustment::dependantsElderlyTogether},
        {{1950, 3, 3}, 0, true, false, false, NonresidentReason::None, 0, "老人扶養親族",
         &Adjustment::dependantsElderly},
        {{2006, 4, 1}, 1000000, false, true, false, NonresidentReason::None, 0, "特定親族",
         &Adjustment::specificRelatives},
        {{2006, 4, 1}, 1300000, false, true, false, NonresidentReason::None, 0,
         "対象外（所得の見積額が620,000円を超える。特定親族の上限も超える）", nullptr},
        {{1981, 1, 1}, 620001, false, true, false, NonresidentReason::None, 0,
         "対象外（所得の見積額が620,000円を超える）", nullptr},
        {{1959, 6, 1}, 0, true, false, true, NonresidentReason::Remittance, 400000,
         "一般の扶養親族・非居住 04 送金", &Adjustment::dependantsOther},
        {{1959, 6, 1}, 0, true, false, true, NonresidentReason::None, 0,
         "対象外（国外居住で留学・障害者・年380,000円以上の送金のいずれにも当たらない）", nullptr},
        {{2006, 4, 1}, 0, false, false, true, NonresidentReason::Study, 0, "特定扶養親族・非居住 01",
         &Adjustment::dependantsSpecific},
        {{1991, 6, 1}, 0, false, false, true, NonresidentReason::Study, 0, "一般の扶養親族・非居住 02 留学",
         &Adjustment::dependantsOther},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Person p = person("山田　一郎", c.birth, c.income);
        p.Lineal = c.lineal;
        p.Together = c.together;
        p.Nonresident = c.abroad;
        p.nonresidentReason = c.reason;
        p.Remittance = c.remittance;
        EXPECT_EQ(relativeCategoryText(p, Date{2026, 12, 31}, rules2026()), c.text);
        Declaration d;
        d.Relatives.push_back(p);
        const Adjustment a = make(employee(5000000), d).a;
        const int counted = a.under16 + a.dependantsSpecific + a.dependantsOther +
                            a.dependantsElderly + a.dependantsElderlyTogether + a.specificRelatives;
        EXPECT_EQ(counted, c.count ? 1 : 0);
        if (c.count) {
            EXPECT_EQ(a.*c.count, 1);
        }
    }
}

TEST(SlipPeople, RemarksNamePreviousEmployerPeopleBeyondTheBoxesAndSameLivelihoodSpouse)
{
    Declaration d;
    d.Previous.Pay = 1200000;
    d.Previous.Tax = 30000;
    d.Previous.Social = 180000;
    d.Previous.Name = "株式会社前職";
    d.Previous.Address = "東京都港区芝公園1-1";
    d.Previous.Left = Date{2026, 3, 31};
    for (const char *name : {"一", "二", "三", "四", "五"})
        d.Relatives.push_back(person(name, {1990, 4, 1}));
    Person abroad = person("六", {1960, 4, 1});
    abroad.Nonresident = true;
    abroad.nonresidentReason = NonresidentReason::Remittance;
    abroad.Remittance = 500000;
    d.Relatives.push_back(abroad);
    for (const char *name : {"幼一", "幼二", "幼三", "幼四", "幼五"})
        d.Relatives.push_back(person(name, {2018, 4, 1}));
    // A disabled spouse without income while the employee earns too much for a spouse deduction.
    d.Spouse = person("山田　花子", {1975, 1, 1});
    d.Spouse->disability = Disability::General;
    SlipPayee payee;
    payee.Ordinary = "普B";
    EmployeeFigures f = employee(12000000);
    AdjustmentInput in;
    in.year = 2026;
    in.pay = f.pay;
    in.taxWithheld = f.tax;
    in.social = f.social;
    in.declaration = &d;
    const Adjustment a = adjust(in, rules2026());
    ASSERT_TRUE(a.eligible) << a.reason;
    ASSERT_EQ(a.spouseDeduction, 0);
    const Slip s = makeSlip(2026, f, a, &d, payee, rules2026());
    EXPECT_FALSE(s.spouse);
    EXPECT_EQ(s.remarks,
              "前職分 支払金額1,200,000円 源泉徴収税額30,000円 社会保険料等180,000円 支払者 "
              "東京都港区芝公園1-1 株式会社前職 令和8年3月31日退職　"
              "(1) 五　(2) 六（04）　(3) 幼五（年少）　山田　花子（同配）　普B");
    EXPECT_EQ(s.disabledOther, 1); // the 同一生計配偶者 counted as a 障害者
}

TEST(SlipPeople, OneNumberPerPerson)
{
    Declaration d;
    EmployeeFigures f = employee(5000000);
    f.MyNo = "123456789018";
    // Only the employee record has it: the slip takes it.
    EXPECT_EQ(make(f, d).s.MyNo, "123456789018");
    EXPECT_FALSE(make(f, d).s.myNoConflict);
    // The declaration's is taken when given; the same number is no conflict.
    d.MyNo = "123456789018";
    EXPECT_FALSE(make(f, d).s.myNoConflict);
    d.MyNo = "234567890123";
    const Slip s = make(f, d).s;
    EXPECT_EQ(s.MyNo, "234567890123");
    EXPECT_TRUE(s.myNoConflict);
    Slip other = make(employee(4000000), Declaration{}).s;
    other.Simei = "鈴木　一郎";
    other.slot = 5;
    EXPECT_TRUE(checkMyNumbersAgree({other}));
    const Status refused = checkMyNumbersAgree({other, s});
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.message().find("山田　太郎（3）"), std::string::npos);
    EXPECT_EQ(refused.message().find("鈴木"), std::string::npos);
    const SlipTotals t = totalSlips({s}, {}, {}, rules2026());
    EXPECT_NE(std::find(t.warnings.begin(), t.warnings.end(), myNoConflictWarning("山田　太郎", 3)),
              t.warnings.end());
}

TEST(DeclarationCheck, EachFieldTheWindowAndTheCommandRefuse)
{
    struct Case {
        const char *key;
        std::function<void(Declaration &)> set;
    };
    const Case cases[] = {
        {"Kana", [](Declaration &d) { d.Kana = "yamada taro"; }},
        {"Kana", [](Declaration &d) { d.Kana = "ﾊﾅｺ"; }},
        {"MyNo", [](Declaration &d) { d.MyNo = "123456789012"; }},
        {"MyNo", [](Declaration &d) { d.MyNo = "12345678901"; }},
        {"Spouse.Kana", [](Declaration &d) { d.Spouse->Kana = "はなこ"; }},
        {"Spouse.MyNo", [](Declaration &d) { d.Spouse->MyNo = "234567890124"; }},
        {"Relatives[1].Kana", [](Declaration &d) { d.Relatives[1].Kana = "ｼﾞﾛｳ"; }},
        {"Relatives[0].MyNo", [](Declaration &d) { d.Relatives[0].MyNo = "123456789011"; }},
        {"Insurance.NationalPension", [](Declaration &d) {
             d.insurance.Social = 100000;
             d.insurance.NationalPension = 100001;
         }},
        {"Relatives[0].NonresidentReason",
         [](Declaration &d) { d.Relatives[0].nonresidentReason = NonresidentReason::Study; }},
        {"Relatives[1].Remittance", [](Declaration &d) {
             d.Relatives[1].Nonresident = true;
             d.Relatives[1].Remittance = 400000;
         }},
        {"Previous.Left", [](Declaration &d) { d.Previous.Left = Date{2025, 12, 31}; }},
        {"Housing[0].Kind", [](Declaration &d) { d.Housing[0].Kind = kHousingKinds + 1; }},
    };
    Declaration good;
    good.Kana = "ヤマダ　タロウ";
    good.MyNo = "123456789018";
    good.Spouse = person("山田　花子", {1975, 1, 1});
    good.Spouse->Kana = "ヤマダ　ハナコ";
    good.Relatives = {person("一", {1990, 1, 1}), person("二", {1991, 1, 1})};
    good.insurance.Social = good.insurance.NationalPension = 100000;
    good.Previous.Left = Date{2026, 3, 31};
    good.Housing.push_back({{2024, 1, 1}, kHousingKinds, 0});
    EXPECT_FALSE(checkDeclaration(good, 2026));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Declaration d = good;
        c.set(d);
        const auto problem = checkDeclaration(d, 2026);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->key, c.key);
        EXPECT_FALSE(problem->message.empty());
    }
}

TEST(DeclarationCheck, HousingKindsAsPrinted)
{
    EXPECT_EQ(housingKindText(1), "住");
    EXPECT_EQ(housingKindText(3), "増");
    EXPECT_EQ(housingKindText(5), "住(特)");
    EXPECT_EQ(housingKindText(9), "認(特特)");
    EXPECT_EQ(housingKindText(13), "震(特特特)");
    EXPECT_EQ(housingKindText(0), "");
    EXPECT_EQ(housingKindText(14), "");
}

} // namespace
} // namespace orv::yearend
