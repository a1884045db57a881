/*
 * Runs one employee's year-end tax adjustment and provides the helpers it uses for ages, relative
 * status, pay income, insurance formulas, carry-over and settlement. `adjust` builds a Context
 * holding the input, the declaration (or an empty one), a People judged on one date, the rules and
 * an optional trace. It then calls the step functions in a fixed order, and each one writes its
 * fields into the Adjustment and can record trace lines. The order matters because later steps
 * read fields set by earlier ones: a.pay, a.totalIncome, a.payIncomeAdjusted and every deduction
 * that ㉑ adds up.
 */
#include "core/yearend/adjustment.h"

#include <algorithm>

namespace orv::yearend {
namespace {

// Rounds a quotient up when a is not negative and b is positive. For example, ceilDiv(10001, 4) =
// 10004 / 4 = 2501.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// Builds the band's range text: "from以上", plus "upto以下" when the band has an upper bound. It
// returns an empty string when no band was hit.
std::string bandText(const BandHit &h)
{
    if (!h.band)
        return "";
    std::string s = yenText(h.from) + "以上";
    if (h.band->upto)
        s += yenText(*h.band->upto) + "以下";
    return s;
}

// The trace table always points at kRulesFile for the rules' year. A row range is filled only when
// a band was hit. `to` is one past the band's upto, or 0 when the band has no upper bound.
TraceTable table(const Rules &r, const BandHit &h, std::string column, std::string formula = {})
{
    TraceTable t;
    t.file = kRulesFile;
    t.year = r.year;
    if (h.band) {
        t.row = true;
        t.from = h.from;
        t.to = h.band->upto ? *h.band->upto + 1 : 0;
    }
    t.column = std::move(column);
    t.formula = std::move(formula);
    return t;
}

// Who the law counts as what, from the declaration.
struct People {
    const Rules &r;
    Date day; // judged on: 31 December, or the day of death
    // Both Dependant and Young count, so relatives who are under the minimum dependant age are
    // included. Refused relatives and 特定親族 are not.
    bool isDependant(const Person &p) const
    {
        const RelativeKind k = relativeStatus(p, day, r).kind;
        return k == RelativeKind::Dependant || k == RelativeKind::Young;
    }
    int age(const Person &p) const { return ageOn(p.Birth, day); }
    // Dereferences spouseDeduction.upto, so that band must have an upper bound. A spouse whose
    // income is above it is not treated as same-livelihood.
    bool spouseSameLivelihood(const Declaration &d) const // 同一生計配偶者
    {
        return d.Spouse && d.Spouse->Income <= *r.spouseDeduction.upto;
    }
    bool hasDependantUnderAge(const Declaration &d) const
    {
        return std::any_of(d.Relatives.begin(), d.Relatives.end(), [&](const Person &p) {
            return isDependant(p) && age(p) < r.underAge;
        });
    }
    // A spouse counts only when same-livelihood, and a relative counts only when a dependant.
    // Either case, or the employee, can meet the special-disability condition.
    bool anySpecialDisability(const Declaration &d) const
    {
        if (d.Self.disability == Disability::Special)
            return true;
        if (spouseSameLivelihood(d) && d.Spouse->disability == Disability::Special)
            return true;
        return std::any_of(d.Relatives.begin(), d.Relatives.end(), [&](const Person &p) {
            return isDependant(p) && p.disability == Disability::Special;
        });
    }
};

// When both kinds are present, the sum is capped but never falls below the old amount alone. For
// example, fresh 40,000 and old 50,000 with cap 40,000 give min(90,000, 40,000) = 40,000, then
// max(40,000, 50,000) = 50,000. When only one kind is present, its own amount is used. When
// neither is present, `old` is returned, which is 0 when it came from lifeFormula with nothing
// paid.
std::int64_t combine(std::int64_t fresh, bool hasFresh, std::int64_t old, bool hasOld,
                     std::int64_t cap)
{
    if (hasFresh && hasOld)
        return std::max(std::min(fresh + old, cap), old);
    return hasFresh ? fresh : old;
}

} // namespace

// Nenrei is passed the day after `day`, not `day` itself.
int ageOn(const Date &birth, const Date &day) { return Nenrei(addDays(day, 1), birth); }

int ageAtYearEnd(const Date &birth, int year) { return ageOn(birth, {year, 12, 31}); }

// The day of death is used only when the employee is deceased and the leave date is valid and
// falls in `year`. Any other case, such as a leave date in another year, gives 31 December.
Date judgingDate(int year, bool deceased, const Date &leftOn)
{
    if (deceased && leftOn.year == year && isValidDate(leftOn))
        return leftOn;
    return {year, 12, 31};
}

RelativeStatus relativeStatus(const Person &p, int year, const Rules &r)
{
    return relativeStatus(p, Date{year, 12, 31}, r);
}

// Age is taken on `day`. When income is over the dependant limit, the kind is set only when the
// age is in the specific range and the income falls in a specificRelative band; otherwise the kind
// keeps RelativeStatus's default. When income is at or under the limit, the kind is Young below
// minDependantAge and Dependant otherwise.
RelativeStatus relativeStatus(const Person &p, const Date &day, const Rules &r)
{
    RelativeStatus st;
    st.age = ageOn(p.Birth, day);
    const bool specificAge = st.age >= r.specificFrom && st.age <= r.specificTo;
    if (p.Income > r.dependantIncomeLimit) {
        if (specificAge && Rules::find(r.specificRelative, p.Income).band)
            st.kind = RelativeKind::SpecificRelative;
    } else {
        st.kind = st.age < r.minDependantAge ? RelativeKind::Young : RelativeKind::Dependant;
    }
    // Residents, and relatives with no kind, return here with no nonresident code.
    if (!p.Nonresident || st.kind == RelativeKind::None)
        return st;
    // Code "01" stays for a nonresident 特定親族, a Young dependant, and a Dependant outside the
    // nonresident age range. It also stays for any dependant when nonresidentFrom is 0.
    st.nonresidentCode = "01";
    // Only a Dependant whose age is within nonresidentFrom..nonresidentTo has to meet one of the
    // reasons below.
    const bool conditioned = r.nonresidentFrom > 0 && st.kind == RelativeKind::Dependant &&
                             st.age >= r.nonresidentFrom && st.age <= r.nonresidentTo;
    if (!conditioned)
        return st;
    const bool remitted = p.Remittance >= r.nonresidentRemittance;
    // Study gives "02" and Disabled gives "03". Remittance gives "04" only when the remittance
    // reaches the threshold. No declared reason gives "03" when the person has any disability.
    // Every other case breaks out of the switch and is refused.
    switch (p.nonresidentReason) {
    case NonresidentReason::Study:
        st.nonresidentCode = "02";
        return st;
    case NonresidentReason::Disabled:
        st.nonresidentCode = "03";
        return st;
    case NonresidentReason::Remittance:
        if (remitted) {
            st.nonresidentCode = "04";
            return st;
        }
        break;
    case NonresidentReason::None:
        if (p.disability != Disability::None) {
            st.nonresidentCode = "03";
            return st;
        }
        break;
    }
    // A refused relative loses its kind and code. The message gives the age range as
    // nonresidentFrom以上 and (nonresidentTo + 1)未満. It then shows the remitted amount when the
    // declared reason was remittance, and "no reason" otherwise.
    st.kind = RelativeKind::None;
    st.nonresidentCode.clear();
    st.refused = p.Name + "（" + std::to_string(st.age) + "歳）: 国外に住む" +
                 std::to_string(r.nonresidentFrom) + "歳以上" + std::to_string(r.nonresidentTo + 1) +
                 "歳未満の親族は、留学・障害者・生活費又は教育費の送金（年" +
                 yenText(r.nonresidentRemittance) + "以上）のいずれかに当たらなければ扶養控除の対象外です" +
                 (p.nonresidentReason == NonresidentReason::Remittance
                      ? "（送金額 " + yenText(p.Remittance) + "）"
                      : "（理由の申告なし）");
    return st;
}

// The order of the checks decides overlaps. Below minDependantAge is Young first; an age in the
// specific range is Specific, even when it also reaches elderlyAge. ElderlyTogether needs both
// Lineal and Together.
DependantClass dependantClass(const Person &p, int age, const Rules &r)
{
    if (age < r.minDependantAge)
        return DependantClass::Young;
    if (age >= r.specificFrom && age <= r.specificTo)
        return DependantClass::Specific;
    if (age >= r.elderlyAge)
        return p.Lineal && p.Together ? DependantClass::ElderlyTogether : DependantClass::Elderly;
    return DependantClass::General;
}

const char *dependantClassName(DependantClass c)
{
    switch (c) {
    case DependantClass::Young:
        return "年少扶養親族";
    case DependantClass::Specific:
        return "特定扶養親族";
    case DependantClass::Elderly:
        return "老人扶養親族";
    case DependantClass::ElderlyTogether:
        return "同居老親等";
    case DependantClass::General:
        break;
    }
    // General, and any value not named above, get the general dependant name.
    return "一般の扶養親族";
}

// A refusal takes priority over every kind.
std::string relativeCategoryText(const Person &p, const Date &day, const Rules &r)
{
    const RelativeStatus rs = relativeStatus(p, day, r);
    if (!rs.refused.empty())
        return "対象外（国外居住で留学・障害者・年" + yenText(r.nonresidentRemittance) +
               "以上の送金のいずれにも当たらない）";
    std::string text;
    switch (rs.kind) {
    case RelativeKind::None:
        // The note about exceeding the 特定親族 limit is added only when the age is in the specific
        // range. Only at those ages could the kind have been SpecificRelative.
        return "対象外（所得の見積額が" + yenText(r.dependantIncomeLimit) + "を超える" +
               (rs.age >= r.specificFrom && rs.age <= r.specificTo ? "。特定親族の上限も超える" : "") +
               "）";
    case RelativeKind::SpecificRelative:
        text = "特定親族";
        break;
    case RelativeKind::Young:
    case RelativeKind::Dependant:
        text = dependantClassName(dependantClass(p, rs.age, r));
        break;
    }
    // Codes "02", "03" and "04" get a label. Code "01" shows the code alone.
    if (!rs.nonresidentCode.empty()) {
        text += "・非居住 " + rs.nonresidentCode;
        if (rs.nonresidentCode == "02")
            text += " 留学";
        else if (rs.nonresidentCode == "03")
            text += " 障害者";
        else if (rs.nonresidentCode == "04")
            text += " 送金";
    }
    return text;
}

// Copies last year's declaration and keeps its people, spouse and other fields. It unconfirms the
// copy and clears the previous employer, the insurance amounts, the housing credit, every
// remittance and every loan balance.
Declaration carryOver(const Declaration &lastYear)
{
    Declaration d = lastYear;
    d.Confirmed = false;
    d.Previous = {};
    d.insurance = {};
    // Yearly amounts: the credit and the balance it comes from are the new year's.
    d.HousingCredit = 0;
    for (Person &p : d.Relatives)
        p.Remittance = 0;
    for (HousingLoan &h : d.Housing)
        h.Balance = 0;
    return d;
}

// The band's method chooses the formula. "quarter" cuts pay ÷ 4 down to the thousand before
// applying b / c − d: pay 1,850,999 gives 462,749, cut to 462,000. "percent" applies pay × b / c −
// d. A method not listed here, such as "zero", leaves v at 0. The result is never negative.
// Falling back to kyuyo.back() needs a non-empty table.
std::int64_t payIncomeOf(const Rules &rules, std::int64_t pay, BandHit *hitOut)
{
    BandHit hit = Rules::find(rules.kyuyo, pay);
    if (!hit.band) // above the table: its last band's formula continues
        hit = {&rules.kyuyo.back(), hit.from};
    if (hitOut)
        *hitOut = hit;
    const Band &b = *hit.band;
    std::int64_t v = 0;
    if (b.method == "minus")
        v = pay - b.b;
    else if (b.method == "fixed")
        v = b.b;
    else if (b.method == "quarter")
        v = (pay / 4 / 1000 * 1000) * b.b / b.c - b.d;
    else if (b.method == "percent")
        v = pay * b.b / b.c - b.d;
    return std::max<std::int64_t>(v, 0);
}

// Nothing paid, or a payment beyond every band, gives 0. A band with a = 0 is a fixed amount b.
// Otherwise the result is ceil(paid / a) + b: with a = 4 and b = 10,000, paid 50,001 gives 12,501
// + 10,000 = 22,501.
std::int64_t lifeFormula(const std::vector<Band> &bands, std::int64_t paid)
{
    if (paid <= 0)
        return 0;
    BandHit h = Rules::find(bands, paid);
    if (!h.band)
        return 0;
    if (h.band->a == 0)
        return h.band->b;
    return ceilDiv(paid, h.band->a) + h.band->b; // each result rounded up to the yen
}

// Multiplies, divides, then cuts down to a multiple of surtaxUnit. With num 1021, den 1000 and
// unit 100, 123,456 gives 126,048,576 / 1000 = 126,048, which is cut to 126,000.
std::int64_t annualTaxOf(const Rules &rules, std::int64_t taxAfterCredit)
{
    return taxAfterCredit * rules.surtaxNum / rules.surtaxDen / rules.surtaxUnit * rules.surtaxUnit;
}

// A difference of zero or more is collected in full. An excess is first set against runTax, with a
// negative runTax counted as 0, and the rest is refunded. For example, difference −30,000 with
// runTax 12,000 sets 12,000 against it and refunds 18,000.
SettlementSplit splitSettlement(std::int64_t difference, std::int64_t runTax)
{
    SettlementSplit s;
    if (difference >= 0) {
        s.collected = difference;
        return s;
    }
    const std::int64_t excess = -difference;
    s.setAgainstRunTax = std::min(excess, std::max<std::int64_t>(runTax, 0));
    s.refunded = excess - s.setAgainstRunTax;
    return s;
}

namespace {

// What every step of the adjustment reads: the year's figures, the declaration (an empty one
// when none is confirmed), who counts as what, the rules, and the trace (null when not traced).
struct Context {
    const AdjustmentInput &in;
    const Declaration &d;
    const People &people;
    const Rules &r;
    CalcTrace *trace;
};

// ⑦ ⑧ with a previous employer's pay and tax.
void sumYearPay(Adjustment &a, const Context &x)
{
    const AdjustmentInput &in = x.in;
    const Declaration &d = x.d;
    a.pay = in.pay + d.Previous.Pay;
    a.taxWithheld = in.taxWithheld + d.Previous.Tax;
    a.socialDeducted = in.social + d.Previous.Social;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearPay, "Pay", a.pay,
              "⑦ 給与等の総額: 支給日がその年の給与・賞与の課税支給額の合計（前職分を含む）")
            .in("この会社の支給", in.pay)
            .in("前職の支払金額", d.Previous.Pay);
        t.add(TraceGroup::YearPay, "TaxWithheld", a.taxWithheld,
              "⑧ 徴収税額: その年の給与・賞与から徴収した所得税の合計（前職分を含む）")
            .in("この会社の徴収税額", in.taxWithheld)
            .in("前職の源泉徴収税額", d.Previous.Tax);
    });
}

// Why the employee is not adjusted; empty when adjusted.
std::string notAdjustedReason(const Adjustment &a, const Context &x)
{
    if (x.in.otsu)
        return kReasonOtsu;
    if (x.in.leftEarlierYear)
        return kReasonLeftEarlier;
    if (x.d.Self.Disaster)
        return kReasonDisaster;
    if (x.in.leftMidYear && !x.d.Self.Deceased)
        return kReasonLeft;
    if (a.pay > x.r.payLimit)
        return std::string(kReasonPayLimitPrefix) + yenText(x.r.payLimit) +
               "を超えるため年末調整の対象外です";
    return {};
}

// Not adjusted for a.reason, shown by `what`: the figures are this employer's own; a previous
// employer's pay counted only to the pay limit.
void markNotAdjusted(Adjustment &a, const Context &x, const std::string &what, std::int64_t shown)
{
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearTax, "Eligible", 0, a.reason).in(what, shown);
    });
    a.pay = x.in.pay;
    a.taxWithheld = x.in.taxWithheld;
    a.socialDeducted = x.in.social;
}

// ⑨ 別表第五.
void computePayIncome(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    BandHit kyuyoHit;
    a.payIncome = payIncomeOf(r, a.pay, &kyuyoHit);
    traceStep(x.trace, [&](CalcTrace &t) {
        const Band &b = *kyuyoHit.band;
        std::string formula;
        if (b.method == "zero")
            formula = "0円";
        else if (b.method == "minus")
            formula = "A − " + yenText(b.b);
        else if (b.method == "fixed")
            formula = "定額 " + yenText(b.b);
        else if (b.method == "quarter")
            formula = "A ÷ 4（1,000円未満切捨て）× " + std::to_string(b.b) + " ÷ " +
                      std::to_string(b.c) + " − " + yenText(b.d);
        else
            formula = "A × " + std::to_string(b.b) + " ÷ " + std::to_string(b.c) +
                      "（1円未満切捨て） − " + yenText(b.d);
        t.add(TraceGroup::YearIncome, "PayIncome", a.payIncome,
              "⑨ 給与所得控除後の給与等の金額: 所得税法別表第五（" + std::to_string(r.year) +
                  "年分）")
            .in("給与等の総額 A", a.pay)
            .rounded(b.method == "quarter" ? "A ÷ 4 を1,000円未満切捨て" : "")
            .table = table(r, kyuyoHit, bandText(kyuyoHit), formula);
    });
}

// ⑩ 所得金額調整控除, ⑪, and the 合計所得金額 the deductions are judged by.
void computeIncomeAdjustment(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    const Declaration &d = x.d;
    const bool adjCase = x.people.anySpecialDisability(d) || x.people.hasDependantUnderAge(d);
    if (a.pay > r.adjThreshold && adjCase)
        a.incomeAdjustment = std::min(
            ceilDiv((std::min(a.pay, r.adjPayCap) - r.adjThreshold) * r.adjPercent, 100), r.adjMax);
    // a.totalIncome, which includes other income, is what the spouse, own-status and
    // basic-deduction steps judge by. ㉒ uses a.payIncomeAdjusted instead.
    a.payIncomeAdjusted = std::max<std::int64_t>(a.payIncome - a.incomeAdjustment, 0);
    a.totalIncome = a.payIncomeAdjusted + d.OtherIncome;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearIncome, "IncomeAdjustment", a.incomeAdjustment,
              "⑩ 所得金額調整控除: 給与等の総額が" + yenText(r.adjThreshold) +
                  "を超え、本人・同一生計配偶者・扶養親族が特別障害者か" +
                  std::to_string(r.underAge) + "歳未満の扶養親族がいるとき（min(A, " +
                  yenText(r.adjPayCap) + ") − " + yenText(r.adjThreshold) + "）× " +
                  std::to_string(r.adjPercent) + "%、上限" + yenText(r.adjMax))
            .in("給与等の総額 A", a.pay)
            .in("要件", adjCase ? "あり" : "なし")
            .rounded(a.incomeAdjustment ? "1円未満切上げ" : "");
        t.add(TraceGroup::YearIncome, "PayIncomeAdjusted", a.payIncomeAdjusted,
              "⑪ 給与所得控除後の給与等の金額（調整控除後）= ⑨ − ⑩")
            .in("⑨", a.payIncome)
            .in("⑩", a.incomeAdjustment);
        t.add(TraceGroup::YearIncome, "TotalIncome", a.totalIncome,
              "合計所得金額の見積額 = ⑪ + 給与所得以外の所得（基礎控除・配偶者控除等の判定に使う）")
            .in("⑪", a.payIncomeAdjusted)
            .in("給与所得以外の所得", d.OtherIncome);
    });
}

// ⑫–⑭ 社会保険料等.
void takeSocialInsurance(Adjustment &a, const Context &x)
{
    const Declaration &d = x.d;
    a.socialDeclared = d.insurance.Social;
    a.smallBusiness = d.insurance.SmallBusiness;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearDeductions, "SocialDeducted", a.socialDeducted,
              "⑫ 給与等から控除した社会保険料（子ども・子育て支援金を含む、前職分を含む）")
            .in("この会社の控除額", x.in.social)
            .in("前職の社会保険料", d.Previous.Social);
        t.add(TraceGroup::YearDeductions, "SocialDeclared", a.socialDeclared,
              "⑬ 申告による社会保険料（国民年金保険料等を含む）")
            .in("うち国民年金保険料等", d.insurance.NationalPension);
        t.add(TraceGroup::YearDeductions, "SmallBusiness", a.smallBusiness,
              "⑭ 申告による小規模企業共済等掛金");
    });
}

// ⑮ 生命保険料控除.
void computeLifeInsurance(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    const Insurance &ins = x.d.insurance;
    const bool special = ins.LifeNew > 0 && x.people.hasDependantUnderAge(x.d);
    const std::int64_t lifeNew =
        lifeFormula(special ? r.lifeSpecial : r.lifeNew, ins.LifeNew);
    const std::int64_t lifeOld = lifeFormula(r.lifeOld, ins.LifeOld);
    // Whether each kind is present depends on the premium paid, not on the formula result.
    const std::int64_t general = combine(lifeNew, ins.LifeNew > 0, lifeOld, ins.LifeOld > 0,
                                         special ? r.lifeSpecialCap : r.lifeCategoryCap);
    const std::int64_t medical = lifeFormula(r.lifeNew, ins.MedicalCare);
    const std::int64_t pension =
        combine(lifeFormula(r.lifeNew, ins.PensionNew), ins.PensionNew > 0,
                lifeFormula(r.lifeOld, ins.PensionOld), ins.PensionOld > 0, r.lifeCategoryCap);
    a.lifeInsurance = std::min(general + medical + pension, r.lifeTotalCap);
    a.lifeSpecialRule = special;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearDeductions, "LifeInsurance", a.lifeInsurance,
              "⑮ 生命保険料控除: 一般・介護医療・個人年金の各控除額（新契約・旧契約の計算式、両方あると"
              "きは合計（上限" +
                  yenText(special ? r.lifeSpecialCap : r.lifeCategoryCap) +
                  "）と旧契約だけの額の多い方）の合計、上限" + yenText(r.lifeTotalCap) +
                  (special ? "。23歳未満の扶養親族がいるため新契約の一般は租税特別措置法第41条の15の"
                             "5第1項の計算式"
                           : ""))
            .in("新一般", ins.LifeNew)
            .in("旧一般", ins.LifeOld)
            .in("介護医療", ins.MedicalCare)
            .in("新個人年金", ins.PensionNew)
            .in("旧個人年金", ins.PensionOld)
            .in("一般の控除額", general)
            .in("介護医療の控除額", medical)
            .in("個人年金の控除額", pension)
            .rounded("各計算式の結果の1円未満切上げ");
    });
}

// ⑯ 地震保険料控除.
void computeEarthquakeInsurance(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    const Insurance &ins = x.d.insurance;
    a.earthquakeInsurance =
        std::min(std::min(ins.Earthquake, r.earthquakeCap) + lifeFormula(r.longTermOld, ins.LongTermOld),
                 r.earthquakeTotalCap);
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearDeductions, "EarthquakeInsurance", a.earthquakeInsurance,
              "⑯ 地震保険料控除: 地震保険料（上限" + yenText(r.earthquakeCap) +
                  "）と旧長期損害保険料の計算式の合計、上限" + yenText(r.earthquakeTotalCap))
            .in("地震保険料", ins.Earthquake)
            .in("旧長期損害保険料", ins.LongTermOld)
            .rounded("1円未満切上げ");
    });
}

// ⑰ 配偶者控除・配偶者特別控除.
void computeSpouseDeduction(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    const Declaration &d = x.d;
    int column = -1;
    for (std::size_t i = 0; i < r.spouseColumns.size(); ++i)
        if (a.totalIncome <= r.spouseColumns[i]) {
            column = static_cast<int>(i);
            break;
        }
    auto byColumn = [&](const Band &b) {
        return column == 0 ? b.a : column == 1 ? b.b : column == 2 ? b.c : 0;
    };
    BandHit spouseHit;
    std::string spouseKind = "配偶者の申告なし";
    if (d.Spouse) {
        const Person &s = *d.Spouse;
        // Set whenever a spouse is declared, even when no deduction is granted.
        a.spouseElderly = x.people.age(s) >= r.elderlyAge;
        if (column < 0) {
            spouseKind = "本人の合計所得金額が" + yenText(r.spouseColumns.back()) + "超";
        } else if (s.Income <= *r.spouseDeduction.upto) {
            const Band &b = a.spouseElderly ? r.spouseElderly : r.spouseDeduction;
            a.spouseDeduction = byColumn(b);
            spouseHit = {&b, 0};
            spouseKind = a.spouseElderly ? "配偶者控除（老人控除対象配偶者）" : "配偶者控除";
        } else {
            // Above the 配偶者控除 limit, the special table decides. The row start is raised to one
            // past that limit so the traced range does not overlap 配偶者控除.
            spouseHit = Rules::find(r.spouseSpecial, s.Income);
            if (spouseHit.band) {
                spouseHit.from = std::max(spouseHit.from, *r.spouseDeduction.upto + 1);
                a.spouseDeduction = byColumn(*spouseHit.band);
                spouseKind = "配偶者特別控除";
            } else {
                spouseKind = "配偶者の合計所得金額が" + yenText(*r.spouseSpecial.back().upto) + "超";
            }
        }
    }
    traceStep(x.trace, [&](CalcTrace &t) {
        TraceStep &st =
            t.add(TraceGroup::YearDeductions, "SpouseDeduction", a.spouseDeduction,
                  "⑰ 配偶者控除・配偶者特別控除: 本人の合計所得金額の区分（" +
                      yenText(r.spouseColumns[0]) + "以下／" + yenText(r.spouseColumns[1]) +
                      "以下／" + yenText(r.spouseColumns[2]) + "以下）と配偶者の合計所得金額による: " +
                      spouseKind);
        st.in("本人の合計所得金額", a.totalIncome);
        if (d.Spouse)
            st.in("配偶者の合計所得金額", d.Spouse->Income)
                .in("配偶者の年齢（12月31日、死亡退職は死亡の日）", std::to_string(x.people.age(*d.Spouse)));
        if (spouseHit.band)
            st.table = table(r, spouseHit, "本人区分" + std::to_string(column + 1));
    });
}

// The 障害者控除 of a person (living with the employee or not), counted for the slips.
std::int64_t disabilityAmount(Adjustment &a, const Rules &r, const Person &p, bool together)
{
    if (p.disability == Disability::Special) {
        if (together) {
            ++a.disabledSpecialTogether;
            return r.disabilitySpecialTogether;
        }
        ++a.disabledSpecial;
        return r.disabilitySpecial;
    }
    if (p.disability == Disability::General) {
        ++a.disabledOther;
        return r.disabilityGeneral;
    }
    return 0;
}

// The 扶養控除 of a dependant of class `dc`, counted for the slips.
std::int64_t dependantAmount(Adjustment &a, const Rules &r, DependantClass dc)
{
    switch (dc) {
    case DependantClass::Young:
        ++a.under16;
        return 0;
    case DependantClass::Specific:
        ++a.dependantsSpecific;
        return r.dependantSpecific;
    case DependantClass::ElderlyTogether:
        ++a.dependantsElderlyTogether;
        return r.dependantParentTogether;
    case DependantClass::Elderly:
        ++a.dependantsElderly;
        return r.dependantElderly;
    case DependantClass::General:
        ++a.dependantsOther;
        return r.dependantGeneral;
    }
    return 0;
}

// ⑱ and the relatives' part of ⑲: each relative refused, a 特定親族 or a dependant with its
// 障害者控除. `notes` gets a line for each.
void addRelatives(Adjustment &a, const Context &x, std::vector<std::string> &notes)
{
    const Rules &r = x.r;
    for (const Person &p : x.d.Relatives) {
        const RelativeStatus rs = relativeStatus(p, x.people.day, r);
        const int age = rs.age;
        if (!rs.refused.empty()) {
            a.warnings.push_back(rs.refused);
            notes.push_back(rs.refused);
            continue;
        }
        if (rs.kind == RelativeKind::SpecificRelative) {
            // The band is not null: relativeStatus gave SpecificRelative only after finding a band
            // for this same income.
            const std::int64_t v = Rules::find(r.specificRelative, p.Income).band->a;
            a.specificRelative += v;
            ++a.specificRelatives;
            notes.push_back(p.Name + ": 特定親族 " + yenText(v));
            continue;
        }
        if (rs.kind == RelativeKind::None)
            continue;
        const DependantClass dc = dependantClass(p, age, r);
        const std::string kind = dependantClassName(dc);
        const std::int64_t v = dependantAmount(a, r, dc);
        const std::int64_t dis = disabilityAmount(a, r, p, p.Together);
        a.dependantDeduction += v + dis;
        notes.push_back(p.Name + "（" + std::to_string(age) + "歳）: " + kind + " " + yenText(v) +
                        (dis ? "、障害者控除 " + yenText(dis) : ""));
    }
}

// The rest of ⑲: the 同一生計配偶者's 障害者控除 and the employee's own 障害者, 寡婦・ひとり親
// and 勤労学生 (these within their income limits). `notes` gets a line for each.
void addOwnStatus(Adjustment &a, const Context &x, std::vector<std::string> &notes)
{
    const Rules &r = x.r;
    const Declaration &d = x.d;
    // The spouse's disability counts only for a same-livelihood spouse. The spouse's own Together
    // flag picks the special amount.
    if (x.people.spouseSameLivelihood(d)) {
        const std::int64_t dis = disabilityAmount(a, r, *d.Spouse, d.Spouse->Together);
        if (dis) {
            a.dependantDeduction += dis;
            notes.push_back("配偶者: 障害者控除 " + yenText(dis));
        }
    }
    // The employee's own disability is added directly, not through disabilityAmount, so no slip
    // counter changes and `together` plays no part.
    if (d.Self.disability != Disability::None) {
        const bool sp = d.Self.disability == Disability::Special;
        a.dependantDeduction += sp ? r.disabilitySpecial : r.disabilityGeneral;
        notes.push_back(std::string("本人: ") + (sp ? "特別障害者 " : "障害者 ") +
                        yenText(sp ? r.disabilitySpecial : r.disabilityGeneral));
    }
    // Widow and single parent are each checked against their own income limit. At most one of the
    // two is granted.
    if (d.Self.widow == Widow::Widow && a.totalIncome <= r.widowIncomeLimit) {
        a.widowGranted = true;
        a.dependantDeduction += r.widowAmount;
        notes.push_back("本人: 寡婦 " + yenText(r.widowAmount));
    } else if (d.Self.widow == Widow::SingleParent && a.totalIncome <= r.singleParentIncomeLimit) {
        a.singleParentGranted = true;
        a.dependantDeduction += r.singleParentAmount;
        notes.push_back("本人: ひとり親 " + yenText(r.singleParentAmount));
    } else if (d.Self.widow != Widow::None) {
        notes.push_back("本人: 合計所得金額が" + yenText(r.widowIncomeLimit) +
                        "を超えるため寡婦・ひとり親控除なし");
    }
    if (d.Self.Student) {
        if (a.totalIncome <= r.studentIncomeLimit) {
            a.studentGranted = true;
            a.dependantDeduction += r.studentAmount;
            notes.push_back("本人: 勤労学生 " + yenText(r.studentAmount));
        } else {
            notes.push_back("本人: 合計所得金額が" + yenText(r.studentIncomeLimit) +
                            "を超えるため勤労学生控除なし");
        }
    }
}

// ⑱ 特定親族特別控除, ⑲ 扶養控除と障害者等の控除.
void computeDependantDeductions(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    std::vector<std::string> notes;
    addRelatives(a, x, notes);
    addOwnStatus(a, x, notes);
    traceStep(x.trace, [&](CalcTrace &t) {
        TraceStep &st = t.add(TraceGroup::YearDeductions, "SpecificRelative", a.specificRelative,
                              "⑱ 特定親族特別控除: " + std::to_string(r.specificFrom) + "〜" +
                                  std::to_string(r.specificTo) + "歳で合計所得金額が" +
                                  yenText(r.dependantIncomeLimit) +
                                  "を超える親族、その所得の区分による");
        TraceStep &dt =
            t.add(TraceGroup::YearDeductions, "DependantDeduction", a.dependantDeduction,
                  "⑲ 扶養控除と障害者・寡婦・ひとり親・勤労学生の控除（年齢は12月31日、扶養親族は合計所得金額" +
                      yenText(r.dependantIncomeLimit) + "以下）");
        for (const std::string &n : notes)
            (n.find("特定親族 ") != std::string::npos ? st : dt).in("", n);
    });
}

// ⑳ 基礎控除.
void computeBasicDeduction(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    BandHit basicHit = Rules::find(r.basic, a.totalIncome);
    a.basicDeduction = basicHit.band ? basicHit.band->a : 0;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearDeductions, "BasicDeduction", a.basicDeduction,
              "⑳ 基礎控除: 本人の合計所得金額の区分による")
            .in("合計所得金額", a.totalIncome)
            .table = table(r, basicHit, bandText(basicHit));
    });
}

// ㉑ 所得控除の合計, ㉒ 課税給与所得金額.
void computeTaxableIncome(Adjustment &a, const Context &x)
{
    a.deductionsTotal = a.socialDeducted + a.socialDeclared + a.smallBusiness + a.lifeInsurance +
                        a.earthquakeInsurance + a.spouseDeduction + a.specificRelative +
                        a.dependantDeduction + a.basicDeduction;
    a.taxableIncome = std::max<std::int64_t>(a.payIncomeAdjusted - a.deductionsTotal, 0) / 1000 * 1000;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearDeductions, "DeductionsTotal", a.deductionsTotal,
              "㉑ 所得控除の合計 = ⑫ + ⑬ + ⑭ + ⑮ + ⑯ + ⑰ + ⑱ + ⑲ + ⑳");
        t.add(TraceGroup::YearTax, "TaxableIncome", a.taxableIncome,
              "㉒ 課税給与所得金額 = ⑪ − ㉑（0円未満は0円）")
            .in("⑪", a.payIncomeAdjusted)
            .in("㉑", a.deductionsTotal)
            .rounded("1,000円未満切捨て");
    });
}

// ㉓–㉗ the tax and what is over- or under-withheld; false (a.reason set) when ㉒ is beyond the
// rate table.
bool computeAnnualTax(Adjustment &a, const Context &x)
{
    const Rules &r = x.r;
    const Declaration &d = x.d;
    BandHit rateHit = Rules::find(r.rate, a.taxableIncome);
    // Taxable income beyond the rate table sets the reason and returns before a.eligible is set.
    if (!rateHit.band) {
        a.reason = "課税給与所得金額が" + yenText(*r.rate.back().upto) +
                   "を超えるため年末調整の対象外です";
        return false;
    }
    a.computedTax = a.taxableIncome * rateHit.band->a / 100 - rateHit.band->b;
    a.housingCreditAvailable = d.HousingCredit;
    a.housingCredit = std::min(d.HousingCredit, a.computedTax);
    a.taxAfterCredit = a.computedTax - a.housingCredit;
    a.annualTax = annualTaxOf(r, a.taxAfterCredit);
    a.difference = a.annualTax - a.taxWithheld;
    a.eligible = true;
    traceStep(x.trace, [&](CalcTrace &t) {
        t.add(TraceGroup::YearTax, "ComputedTax", a.computedTax,
              "㉓ 算出所得税額: 年末調整のための算出所得税額の速算表（㉒ × " +
                  std::to_string(rateHit.band->a) + "% − " + yenText(rateHit.band->b) + "）")
            .in("㉒", a.taxableIncome)
            .table = table(r, rateHit, bandText(rateHit));
        t.add(TraceGroup::YearTax, "HousingCredit", a.housingCredit,
              "㉔ 住宅借入金等特別控除額: 申告額、㉓が限度（控除しきれない額は可能額として源泉徴収票に）")
            .in("申告額", d.HousingCredit)
            .in("㉓", a.computedTax);
        t.add(TraceGroup::YearTax, "TaxAfterCredit", a.taxAfterCredit, "㉕ 年調所得税額 = ㉓ − ㉔");
        t.add(TraceGroup::YearTax, "AnnualTax", a.annualTax,
              "㉖ 年調年税額 = ㉕ × " + std::to_string(r.surtaxNum) + " ÷ " +
                  std::to_string(r.surtaxDen) + "（" + r.surtaxSource + "）")
            .in("㉕", a.taxAfterCredit)
            .rounded(yenText(r.surtaxUnit) + "未満切捨て");
        t.add(TraceGroup::YearTax, "Difference", a.difference,
              a.difference < 0   ? "㉗ 超過額（還付）= ㉖ − ⑧"
              : a.difference > 0 ? "㉗ 不足額（徴収）= ㉖ − ⑧"
                                 : "㉗ 過不足なし = ㉖ − ⑧")
            .in("㉖", a.annualTax)
            .in("⑧", a.taxWithheld);
    });
    return true;
}

} // namespace

// With no declaration, an empty one stands in and a warning is added. A judgedOn with year 0 means
// 31 December of in.year.
Adjustment adjust(const AdjustmentInput &in, const Rules &r, CalcTrace *trace)
{
    Adjustment a;
    const Declaration empty;
    const Declaration &d = in.declaration ? *in.declaration : empty;
    const People people{r, in.judgedOn.year ? in.judgedOn : Date{in.year, 12, 31}};
    const Context x{in, d, people, r, trace};
    if (!in.declaration)
        a.warnings.push_back(kNoDeclarationWarning);

    sumYearPay(a, x);
    // When any reason applies, the function returns early with only this employer's figures and no
    // deductions computed.
    a.reason = notAdjustedReason(a, x);
    if (!a.reason.empty()) {
        markNotAdjusted(a, x, "給与等の総額", a.pay);
        return a;
    }
    computePayIncome(a, x);
    computeIncomeAdjustment(a, x);
    takeSocialInsurance(a, x);
    computeLifeInsurance(a, x);
    computeEarthquakeInsurance(a, x);
    computeSpouseDeduction(a, x);
    computeDependantDeductions(a, x);
    computeBasicDeduction(a, x);
    computeTaxableIncome(a, x);
    // When taxable income is beyond the rate table, the figures shown are this employer's own. The
    // deductions already computed stay in `a`.
    if (!computeAnnualTax(a, x))
        markNotAdjusted(a, x, "㉒", a.taxableIncome);
    return a;
}

} // namespace orv::yearend
