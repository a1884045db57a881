/*
 * Builds one employee's 源泉徴収票 figures and totals a year's slips. makeSlip takes its amounts from
 * the adjustment when it is eligible. Otherwise it takes this employer's own pay, tax and social
 * insurance, and gets the counts of people by running adjust on a trimmed copy of the declaration
 * (peopleOnly). The named people come from relativeStatus on the same judging date, and those past
 * kSlipNameBoxes are repeated in 摘要. totalSlips adds up each slip's own share, groups slips by
 * municipality code and gathers warnings, while checkMyNumbersAgree is the check that refuses
 * output.
 */
#include "core/yearend/slip.h"


#include <algorithm>
#include <cstdio>

namespace orv::yearend {

bool isOrdinaryCode(const std::string &code)
{
    // An exact string match against the six codes; any other text, including an empty one, is not
    // a 普通徴収 reason.
    return std::find(kOrdinaryCodes.begin(), kOrdinaryCodes.end(), code) != kOrdinaryCodes.end();
}

std::optional<Date> parseIsoDate(const std::string &text)
{
    // Only the exact ten-character form is accepted, so "2025-1-05" fails on its length before any
    // digit is read.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // Every other position must be an ASCII digit, so the stoi calls below always get digits only.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    // A well-formed but impossible date such as "2025-02-30" still parses here and is refused only
    // if isValidDate rejects it.
    const Date d{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                 std::stoi(text.substr(8, 2))};
    if (!isValidDate(d))
        return std::nullopt;
    return d;
}

bool isFullWidthKatakana(std::string_view t)
{
    if (t.empty())
        return false;
    for (std::size_t i = 0; i < t.size();) {
        const auto c0 = static_cast<unsigned char>(t[i]);
        // Each character must be a complete three-byte UTF-8 sequence. ASCII, two-byte and
        // four-byte characters fail here, and so does a sequence cut off at the end of the string.
        if ((c0 & 0xF0) != 0xE0 || i + 3 > t.size())
            return false;
        const auto c1 = static_cast<unsigned char>(t[i + 1]);
        const auto c2 = static_cast<unsigned char>(t[i + 2]);
        if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80)
            return false;
        // Decodes the code point. For example, ア is E3 82 A2, which gives 0x3000 | 0x080 | 0x22 =
        // 0x30A2, inside the allowed range.
        const unsigned cp = ((c0 & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
        // Half-width katakana are also three bytes long but fall outside these ranges, so they are
        // refused here.
        if (!((cp >= 0x30A1 && cp <= 0x30F6) || cp == 0x30FB || cp == 0x30FC || cp == 0x3000))
            return false;
        i += 3;
    }
    return true;
}

namespace {

// A year of 0 marks a date that was never set, as in a default Date{}.
bool known(const Date &d) { return d.year != 0 && isValidDate(d); }

// The counts of the 扶養控除等申告書 for a slip the adjustment did not fill: the same rules run
// on the declaration alone (no pay, no previous employer), whose deductions are not printed.
Adjustment peopleOnly(int year, const Declaration &d, const Date &judgedOn, const Rules &rules)
{
    // Works on a copy so the caller's declaration is untouched. With no pay and no previous
    // employer, only the counts of the result are used, not its amounts.
    Declaration copy = d;
    copy.Previous = {};
    copy.Self.Disaster = false; // counted all the same: only the adjustment is withheld
    AdjustmentInput in;
    in.year = year;
    in.declaration = &copy;
    in.judgedOn = judgedOn;
    return adjust(in, rules);
}

// Whether the employee is a 寡婦, ひとり親 or 勤労学生 as the law counts them, income limits
// included: the adjustment's finding, or for a slip not adjusted the same limits on the
// estimated 合計所得金額 (this year's pay, a declared previous employer's, other income).
struct SelfMarks {
    bool widow = false, singleParent = false, student = false;
};
SelfMarks selfMarks(const EmployeeFigures &f, const Adjustment &a, const Declaration &d,
                    const Rules &rules)
{
    // An adjusted slip repeats the adjustment's own findings; the estimate below is used only
    // without one.
    if (a.eligible)
        return {a.widowGranted, a.singleParentGranted, a.studentGranted};
    // The estimate applies payIncomeOf to this year's pay plus the previous employer's, then adds
    // the declared other income.
    const std::int64_t income = payIncomeOf(rules, f.pay + d.Previous.Pay) + d.OtherIncome;
    return {d.Self.widow == Widow::Widow && income <= rules.widowIncomeLimit,
            d.Self.widow == Widow::SingleParent && income <= rules.singleParentIncomeLimit,
            d.Self.Student && income <= rules.studentIncomeLimit};
}

// Copies only the identity fields; kind, young and specificRelative are set by the caller.
SlipPerson slipPerson(const Person &p)
{
    SlipPerson out;
    out.Name = p.Name;
    out.Kana = p.Kana;
    out.MyNo = p.MyNo;
    out.nonresident = p.Nonresident;
    return out;
}

// 摘要's list of the people beyond the boxes: "(1) 氏名　(2) 氏名（年少）　(3) 氏名（04）".
std::string beyondTheBoxes(const std::vector<SlipPerson> &people)
{
    std::string out;
    for (std::size_t i = 0; i < people.size(); ++i) {
        const SlipPerson &p = people[i];
        out += (i ? "　(" : "(") + std::to_string(i + 1) + ") " + p.Name;
        if (p.young)
            out += "（年少）";
        if (!p.kind.empty())
            out += "（" + p.kind + "）";
    }
    return out;
}

// "令和8年6月30日".
std::string eraDateText(const Date &d)
{
    // Month and day are written without leading zeros.
    const EraYear e = eraOfDate(d);
    return eraName(e.eraCode) + std::to_string(e.eraYear) + "年" + std::to_string(d.month) + "月" +
           std::to_string(d.day) + "日";
}

// The previous employer as the 摘要 names it: the three amounts, then the payer's address,
// name and the leaving date, each when given.
std::string previousEmployerRemark(const PreviousEmployer &p)
{
    // The three amounts are always written, even when zero.
    std::string out = "前職分 支払金額" + yenText(p.Pay) + " 源泉徴収税額" + yenText(p.Tax) +
                      " 社会保険料等" + yenText(p.Social);
    if (!p.Address.empty() || !p.Name.empty()) {
        out += " 支払者";
        if (!p.Address.empty())
            out += " " + p.Address;
        if (!p.Name.empty())
            out += " " + p.Name;
    }
    if (p.Left && known(*p.Left))
        out += " " + eraDateText(*p.Left) + "退職";
    return out;
}

std::string joinRemarks(const std::vector<std::string> &parts)
{
    std::string out;
    for (const std::string &p : parts) {
        if (!out.empty())
            out += "　";
        out += p;
    }
    return out;
}

} // namespace

Slip makeSlip(int year, const EmployeeFigures &f, const Adjustment &a,
              const Declaration *declaration, const SlipPayee &payee, const Rules &rules)
{
    Slip s;
    s.slot = f.slot;
    s.UniqueKey = f.UniqueKey;
    s.Simei = f.Simei;
    // The payee record's kana wins over the declaration's; the result is empty when neither is
    // given.
    s.Kana = payee.Kana.value_or(declaration ? declaration->Kana : std::string());
    s.Post = payee.Post.value_or("");
    s.Address = payee.Address.value_or("");
    s.adjusted = a.eligible;
    s.ownPayment = f.pay;
    // A null declaration is read as an empty one, so every later read of d sees default values.
    const Declaration empty;
    const Declaration &d = declaration ? *declaration : empty;
    // The retirement date is passed only for a retired employee; otherwise a default Date is
    // passed.
    const Date judgedOn = judgingDate(year, d.Self.Deceased, f.retired ? f.retiredOn : Date{});

    // The people of the declaration: the adjustment's counts, else the same rules on the
    // declaration alone; a 乙欄 employee gives no 扶養控除等申告書 and has none.
    Adjustment people;
    if (a.eligible)
        people = a;
    else if (!f.otsu && declaration)
        people = peopleOnly(year, d, judgedOn, rules);
    // The same condition as above. A 乙欄 employee without an adjustment, or any employee without a
    // declaration, keeps every count at zero.
    if (a.eligible || (!f.otsu && declaration)) {
        s.dependantsSpecific = people.dependantsSpecific;
        // The elderly count includes those living together, who are also counted alone as its 内
        // figure; disabledSpecial at 271 works the same way.
        s.dependantsElderly = people.dependantsElderly + people.dependantsElderlyTogether;
        s.dependantsElderlyTogether = people.dependantsElderlyTogether;
        s.dependantsOther = people.dependantsOther;
        s.under16 = people.under16;
        s.disabledSpecial = people.disabledSpecial + people.disabledSpecialTogether;
        s.disabledSpecialTogether = people.disabledSpecialTogether;
        s.disabledOther = people.disabledOther;
    }

    std::vector<std::string> remarks;
    if (a.eligible) {
        s.payment = a.pay;
        s.tax = a.annualTax;
        // 社会保険料等 is the sum of the premiums deducted from pay, those declared and the
        // small-business premiums.
        s.social = a.socialDeducted + a.socialDeclared + a.smallBusiness;
        s.smallBusiness = a.smallBusiness;
        s.payIncomeAdjusted = a.payIncomeAdjusted;
        s.deductionsTotal = a.deductionsTotal;
        s.spouseDeduction = a.spouseDeduction;
        s.lifeInsurance = a.lifeInsurance;
        s.earthquakeInsurance = a.earthquakeInsurance;
        s.housingCredit = a.housingCredit;
        // 可能額 is printed only when the available credit was more than the tax could absorb.
        if (a.housingCreditAvailable > a.housingCredit)
            s.housingCreditAvailable = a.housingCreditAvailable;
        s.basicDeduction = a.basicDeduction;
        s.incomeAdjustment = a.incomeAdjustment;
        s.specificRelative = a.specificRelative;
        // 控除対象配偶者: the 配偶者控除 applies (not the 配偶者特別控除).
        s.spousePresent = d.Spouse && a.spouseDeduction > 0 &&
                          rules.spouseDeduction.upto && d.Spouse->Income <= *rules.spouseDeduction.upto;
        // The 合計表 share leaves out the previous employer's tax and is floored at zero. For
        // example, an annual tax of 50,000 with 80,000 withheld before gives 0.
        s.ownTax = std::max<std::int64_t>(a.annualTax - d.Previous.Tax, 0);
        const Insurance &ins = d.insurance;
        s.lifeNew = ins.LifeNew;
        s.lifeOld = ins.LifeOld;
        s.medicalCare = ins.MedicalCare;
        s.pensionNew = ins.PensionNew;
        s.pensionOld = ins.PensionOld;
        s.longTermOld = ins.LongTermOld;
        s.nationalPension = ins.NationalPension;
        if (a.housingCreditAvailable > 0) // the loans even when the tax left nothing to credit
            s.housing = d.Housing;
        // A previous employer appears only on an adjusted slip, both as a field and as the first
        // remark.
        if (d.Previous.any()) {
            s.previous = d.Previous;
            remarks.push_back(previousEmployerRemark(d.Previous));
        }
    } else {
        s.payment = f.pay;
        s.tax = f.tax;
        s.social = f.social;
        // 源泉控除対象配偶者: the spouse's income within the first band of the 配偶者特別控除.
        s.spousePresent = !f.otsu && d.Spouse && !rules.spouseSpecial.empty() &&
                          rules.spouseSpecial.front().upto &&
                          d.Spouse->Income <= *rules.spouseSpecial.front().upto;
        // Without an adjustment this employer's withheld tax is its own share, and a negative
        // value counts as 0.
        s.ownTax = std::max<std::int64_t>(f.tax, 0);
    }
    // Requires a spouse in the box. When no counts were computed, people is default-built and this
    // stays false.
    s.spouseElderly = s.spousePresent && people.spouseElderly;

    // The people named on the slip, counted by the same rules as the counts above.
    if (d.Spouse && (a.eligible ? a.spouseDeduction > 0 : s.spousePresent)) {
        s.spouse = slipPerson(*d.Spouse);
        if (a.eligible)
            s.spouseIncome = d.Spouse->Income;
        if (d.Spouse->Nonresident) {
            s.spouse->kind = "○";
            ++s.nonresidents;
        }
    }
    if (a.eligible || (!f.otsu && declaration)) {
        for (const Person &p : d.Relatives) {
            // The relative's 区分 code is set before the kind is known, so every kept relative
            // carries it.
            const RelativeStatus rs = relativeStatus(p, judgedOn, rules);
            SlipPerson sp = slipPerson(p);
            sp.kind = rs.nonresidentCode;
            switch (rs.kind) {
            case RelativeKind::None:
                // Skipping here also leaves the relative out of the nonresident count.
                continue;
            case RelativeKind::SpecificRelative:
                // Without an adjustment only a 源泉控除対象親族 is named (the year's limit).
                if (!a.eligible && !(rules.withholdingRelativeLimit &&
                                     p.Income <= *rules.withholdingRelativeLimit))
                    continue;
                sp.specificRelative = true;
                ++s.specificRelatives;
                s.dependants.push_back(sp);
                break;
            case RelativeKind::Young:
                sp.young = true;
                s.youngDependants.push_back(sp);
                break;
            case RelativeKind::Dependant:
                s.dependants.push_back(sp);
                break;
            }
            // Counts every named relative abroad, on top of a spouse abroad counted above.
            if (p.Nonresident)
                ++s.nonresidents;
        }
    }
    // Dependants come first, then the young ones. With six dependants, the fifth and sixth are
    // copied here.
    for (const auto *list : {&s.dependants, &s.youngDependants})
        for (std::size_t i = kSlipNameBoxes; i < list->size(); ++i)
            s.beyondBoxes.push_back((*list)[i]);
    if (!s.beyondBoxes.empty())
        remarks.push_back(beyondTheBoxes(s.beyondBoxes));
    // A disabled 同一生計配偶者 who is not the 控除対象配偶者 is named with （同配）.
    if (d.Spouse && !s.spouse && d.Spouse->disability != Disability::None &&
        rules.spouseDeduction.upto && d.Spouse->Income <= *rules.spouseDeduction.upto &&
        (a.eligible || (!f.otsu && declaration)))
        remarks.push_back(d.Spouse->Name + "（同配）");
    // The declaration's 個人番号 wins; the conflict flag is raised only when both are given and
    // differ.
    s.MyNo = d.MyNo ? d.MyNo : f.MyNo;
    s.myNoConflict = d.MyNo && f.MyNo && *d.MyNo != *f.MyNo;

    if (known(f.birth)) {
        s.birth = f.birth;
        // No 未成年者 mark is made when the year's data has no age of majority (0). Age is taken on
        // the judging date.
        if (rules.adultAge && ageOn(f.birth, judgedOn) < rules.adultAge)
            s.flags.push_back("未成年者");
    }
    if (d.Self.Foreigner)
        s.flags.push_back("外国人");
    if (d.Self.Deceased)
        s.flags.push_back("死亡退職");
    if (d.Self.Disaster)
        s.flags.push_back("災害者");
    if (f.otsu)
        s.flags.push_back("乙欄");
    // Special disability is checked first, so at most one self-disability mark is added.
    if (d.Self.disability == Disability::Special)
        s.flags.push_back("本人特別障害者");
    else if (d.Self.disability == Disability::General)
        s.flags.push_back("本人その他障害者");
    const SelfMarks marks = selfMarks(f, a, d, rules);
    // 寡婦 and ひとり親 exclude each other; 勤労学生 is judged on its own.
    if (marks.widow)
        s.flags.push_back("寡婦");
    else if (marks.singleParent)
        s.flags.push_back("ひとり親");
    if (marks.student)
        s.flags.push_back("勤労学生");

    // A hire date that does not parse, or that falls in another year, leaves joined empty without
    // any message.
    if (payee.Hired)
        if (auto h = parseIsoDate(*payee.Hired); h && h->year == year)
            s.joined = *h;
    if (f.retired && known(f.retiredOn) && f.retiredOn.year == year)
        s.left = f.retiredOn;
    s.municipality = payee.Municipality;
    // An unknown reason code is dropped, so totalSlips counts that slip under 特別徴収.
    if (payee.Ordinary && isOrdinaryCode(*payee.Ordinary)) {
        s.ordinary = payee.Ordinary;
        remarks.push_back(*payee.Ordinary);
    }
    s.remarks = joinRemarks(remarks);
    return s;
}

std::string myNoConflictWarning(const std::string &name, int slot)
{
    return name + "（" + std::to_string(slot) + "）: " + kMyNoConflict;
}

// Employee names are joined with "、"; the result is ok when no slip has a conflict.
Status checkMyNumbersAgree(const std::vector<Slip> &slips)
{
    std::string names;
    for (const Slip &s : slips)
        if (s.myNoConflict)
            names += (names.empty() ? "" : "、") + s.Simei + "（" + std::to_string(s.slot) + "）";
    if (names.empty())
        return Status::ok();
    return Status::error("申告内容の個人番号と社員情報の個人番号が違う社員がいます: " + names +
                         "。どちらかを直して同じ番号にしてください。");
}

std::string missingDesignationWarning(const MunicipalityTotals &m)
{
    // With a name this gives "横浜市（141003）…"; without one, only the code.
    return (m.name.empty() ? std::string() : m.name + "（") + m.code + (m.name.empty() ? "" : "）") +
           "の指定番号が未入力です";
}

SlipTotals totalSlips(const std::vector<Slip> &slips,
                      const std::map<std::string, std::string> &names,
                      const std::map<std::string, std::optional<std::string>> &designations,
                      const Rules &rules)
{
    SlipTotals t;
    std::map<std::string, MunicipalityTotals> byCode;
    for (const Slip &s : slips) {
        if (s.myNoConflict)
            t.warnings.push_back(myNoConflictWarning(s.Simei, s.slot));
        // Slips are counted in the totals before the municipality check, so a slip without a code
        // still counts here.
        ++t.people;
        t.payment += s.ownPayment;
        t.tax += s.ownTax;
        if (s.ownTax == 0)
            ++t.peopleWithoutTax;
        if (!s.municipality) {
            t.warnings.push_back(s.Simei + "（" + std::to_string(s.slot) +
                                 "）の1月1日の市町村コードが未入力です");
            // A slip without a municipality code is warned about and left out of every
            // municipality's figures.
            continue;
        }
        // byCode is a std::map, so municipalities come out in ascending code order.
        MunicipalityTotals &m = byCode[*s.municipality];
        m.code = *s.municipality;
        ++m.reported;
        if (s.ordinary) {
            ++m.ordinary;
            ++m.reasons[*s.ordinary];
        } else {
            ++m.special;
        }
    }
    for (auto &[code, m] : byCode) {
        if (auto it = names.find(code); it != names.end())
            m.name = it->second;
        if (auto it = designations.find(code); it != designations.end())
            m.designation = it->second;
        // An empty designation is treated like a missing one and reset to nullopt.
        if (!m.designation || m.designation->empty()) {
            m.designation.reset();
            t.warnings.push_back(missingDesignationWarning(m));
        }
        t.municipalities.push_back(std::move(m));
    }
    // efileSlips of 0 means the year has no figure, so e-filing is never required; otherwise, for
    // example, 30 slips against a limit of 30 requires it.
    t.efileRequired = rules.efileSlips > 0 && t.people >= rules.efileSlips;
    return t;
}

} // namespace orv::yearend
