/*
 * Builds a file with one comma-separated line per slip and one cell per numbered item. A static
 * table pairs each item's layout (number, name, kind, width, required) with a getter that reads
 * the slip, the payer and the options. Each getter yields either text or a reason the value cannot
 * be written. makeEltaxFile runs every getter in table order, checks each text by its item's kind
 * and width, and collects problems and character replacements. eltaxBytes refuses to write while
 * any problem is listed; otherwise it joins the cells with bare commas, converts each line to
 * Shift-JIS and ends it with CRLF.
 */
#include "core/exchange/eltaxcsv.h"

#include "core/util/jischeck.h"
#include "core/util/kana.h"
#include "core/util/sjis.h"
#include "core/yearend/payeefields.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>

namespace orv::exchange {
namespace {

using yearend::Slip;
using yearend::SlipPerson;

// What every getter reads for one slip. The members are references, so a Ctx is only good while
// the slip, payer and options it was made from still live.
struct Ctx {
    const Slip &s;
    const SlipPayer &payer;
    const EltaxOptions &opt;
    // True when the slip's flag list holds an element equal to f; getters test flags such as 乙欄
    // and 寡婦 this way.
    bool hasFlag(const char *f) const
    {
        return std::find(s.flags.begin(), s.flags.end(), f) != s.flags.end();
    }
};

// What an item gives for one slip: its text, or the reason it cannot be written.
struct Cell {
    std::string text;
    // A nonempty problem takes the place of the item's checks: makeEltaxFile records it against
    // the item and writes the empty text.
    std::string problem;
};

// One row of the layout table: the item as eltaxLayout reports it, and the function that computes
// its cell.
struct Entry {
    EltaxItem item;
    std::function<Cell(const Ctx &)> get;
};

Cell text(const std::string &t) { return {t, {}}; }
Cell empty() { return {}; }

// Zero is written as "0". A negative amount yields no text and a problem; for example, -500 gives
// "負の金額 -500 は記録できません".
Cell number(std::int64_t v)
{
    if (v < 0)
        return {{}, "負の金額 " + std::to_string(v) + " は記録できません"};
    return {std::to_string(v), {}};
}
// Amounts and counts of nothing are left empty, as on the paper form.
Cell amount(std::int64_t v) { return v == 0 ? empty() : number(v); }
// Absent and zero both give an empty cell, whereas shown writes a present zero as "0".
Cell optAmount(const std::optional<std::int64_t> &v) { return v ? amount(*v) : empty(); }
// An item printed only after an adjustment, written even when 0 so that the adjustment shows.
Cell shown(const std::optional<std::int64_t> &v) { return v ? number(*v) : empty(); }
// Counts go through amount, so a count of 0 is left empty.
Cell count(int n) { return amount(n); }
// Flags always write "1" or "0", never an empty cell.
Cell flag(bool on) { return text(on ? "1" : "0"); }

// Keeps the last two digits, with a leading zero: 7 gives "07" and 2025 gives "25".
std::string two(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

// One part of a date as the file writes it: the era year, the month or the day, two digits.
enum class Part { Year, Month, Day };
// An absent date leaves all three parts empty. The year is the era year from eraOfDate, not the
// Gregorian year.
Cell datePart(const std::optional<Date> &d, Part part)
{
    if (!d)
        return empty();
    switch (part) {
    case Part::Year:
        return text(two(eraOfDate(*d).eraYear));
    case Part::Month:
        return text(two(d->month));
    default:
        return text(two(d->day));
    }
}

// A missing k-th person gives nullptr, which every people getter turns into an empty cell.
const SlipPerson *person(const std::vector<SlipPerson> &list, std::size_t k)
{
    return k < list.size() ? &list[k] : nullptr;
}

// An absent or empty number gives an empty cell; otherwise the text comes from eltaxMyNumber.
Cell myNumber(const std::optional<std::string> &no)
{
    return no && !no->empty() ? text(eltaxMyNumber(*no)) : empty();
}

// 区分 of a 控除対象扶養親族 (or 特定親族): 00 living in Japan, else the slip's code (01 under 30
// or 70 and over, 02 留学, 03 障害者, 04 送金).
Cell dependantCode(const SlipPerson &p)
{
    if (!p.nonresident)
        return text("00");
    // A nonresident's code is taken from the slip only when it is one of these four. Anything
    // else, including an empty kind, becomes a problem naming the person.
    if (p.kind == "01" || p.kind == "02" || p.kind == "03" || p.kind == "04")
        return text(p.kind);
    return {{}, p.Name + "は非居住者ですが、区分（01～04）が分かりません"};
}

// The numbers of the people beyond the four boxes (the slip's 5人目以降, in the order 摘要 names
// them), of the dependants or of the 16歳未満.
Cell beyondTheBoxes(const Slip &s, bool young)
{
    std::string out;
    // Only people of the asked group with a nonempty number are listed, joined by single spaces.
    // With no one to list, the text is empty, which checkItem lets pass because the item is not
    // required.
    for (const SlipPerson &p : s.beyondBoxes)
        if (p.young == young && p.MyNo && !p.MyNo->empty())
            out += (out.empty() ? "" : " ") + eltaxMyNumber(*p.MyNo);
    return text(out);
}

// The file's 住宅借入金等特別控除区分 of the slip's 区分 (1 住, 2 認, 3 増, 4 震, 5 住(特), 6 認(特),
// 7 震(特), 8 住(特特), 9 認(特特), 10 震(特特), 11 住(特特特), 12 認(特特特), 13 震(特特特)): 01
// 措法41条1項, 02 同10項, 03 特定増改築, 04 震災再取得; 特定取得 11, 12; 特別特定取得 21, 22, 24;
// 特例特別特例取得 31, 32, 34. 0: the record has no code for it (震(特)) or it is no 区分.
int loanCode(int kind)
{
    // Indexed by the slip's 区分, with positions 0 and 7 holding 0. Example: kind 8 gives 21 and
    // kind 13 gives 34, while 0, 7, a negative kind or anything from 14 up gives 0.
    static constexpr int codes[] = {0, 1, 2, 3, 4, 11, 12, 0, 21, 22, 24, 31, 32, 34};
    return kind >= 1 && kind < static_cast<int>(std::size(codes)) ? codes[kind] : 0;
}

// The k-th housing loan's 居住開始年月日 part, 区分 or 年末残高.
Cell loanDate(const Ctx &c, std::size_t k, Part part)
{
    // A loan index past the slip's list leaves the cell empty.
    return k < c.s.housing.size() ? datePart(c.s.housing[k].Start, part) : empty();
}
Cell loanKind(const Ctx &c, std::size_t k)
{
    if (k >= c.s.housing.size())
        return empty();
    const int kind = c.s.housing[k].Kind;
    // Kind 0 means no 区分 and is left empty without a problem. Only a nonzero kind without a code,
    // such as kind 7, is reported.
    if (kind == 0)
        return empty();
    const int code = loanCode(kind);
    if (code == 0)
        return {{}, "住宅借入金等特別控除区分 " + std::to_string(kind) + " の記録する番号が分かりません"};
    // Codes are written as two digits: 1 becomes "01" and 21 stays "21".
    return text(two(code));
}
Cell loanBalance(const Ctx &c, std::size_t k)
{
    // A zero balance is left empty through amount.
    return k < c.s.housing.size() ? amount(c.s.housing[k].Balance) : empty();
}

std::optional<Date> previousLeft(const Slip &s)
{
    // With no previous payer, or one without a leaving date, the three date cells are empty.
    return s.previous ? s.previous->Left : std::nullopt;
}

// 中途就・退職: leaving is written when the employee both joined and left in the year.
std::optional<Date> moved(const Slip &s) { return s.left ? s.left : s.joined; }

void addPeople(std::vector<Entry> &e, int first, const char *kind, bool young)
{
    for (std::size_t k = 0; k < yearend::kSlipNameBoxes; ++k) {
        // Each person takes four consecutive item numbers. With first at 100, person k = 1 uses
        // 104..107, and its names read "控除対象扶養親族(2)－…".
        const int no = first + static_cast<int>(k) * 4;
        const std::string n = std::string(kind) + "(" + std::to_string(k + 1) + ")－";
        // at picks from youngDependants or dependants according to young. It is captured by value
        // in each getter, so the four closures stay valid after addPeople returns.
        auto at = [k, young](const Ctx &c) {
            return person(young ? c.s.youngDependants : c.s.dependants, k);
        };
        e.push_back({{no, n + "フリガナ", EltaxKind::Full, 30, false}, [at](const Ctx &c) {
                         const SlipPerson *p = at(c);
                         return p ? text(p->Kana) : empty();
                     }});
        e.push_back({{no + 1, n + "氏名", EltaxKind::Full, 30, false}, [at](const Ctx &c) {
                         const SlipPerson *p = at(c);
                         return p ? text(p->Name) : empty();
                     }});
        e.push_back({{no + 2, n + "区分", EltaxKind::Digits, 2, false},
                     [at, young](const Ctx &c) {
                         const SlipPerson *p = at(c);
                         if (!p)
                             return empty();
                         // 16歳未満: 01 for one without a domestic address.
                         return young ? text(p->nonresident ? "01" : "00") : dependantCode(*p);
                     }});
        e.push_back({{no + 3, n + "個人番号", EltaxKind::Digits, 13, false},
                     [at](const Ctx &c) {
                         const SlipPerson *p = at(c);
                         return p ? myNumber(p->MyNo) : empty();
                     }});
    }
}

const std::vector<Entry> &entries()
{
    // Built on the first call and kept for the program's life; C++ runs the initialiser only once,
    // even with concurrent callers. Items must stay in number order from 1 with none skipped,
    // because eltaxProblemLine finds item n at position n - 1.
    static const std::vector<Entry> all = [] {
        using K = EltaxKind;
        std::vector<Entry> e = {
            {{1, "法定資料の種類", K::Digits, 3, true}, [](const Ctx &) { return text("315"); }},
            {{2, "整理番号１", K::Digits, 10, false}, [](const Ctx &) { return empty(); }},
            {{3, "本支店等区分番号", K::Digits, 5, false}, [](const Ctx &) { return empty(); }},
            {{4, "提出義務者の住所（居所）又は所在地", K::Full, 60, true},
             [](const Ctx &c) { return text(c.payer.Address); }},
            {{5, "提出義務者の氏名又は名称", K::Full, 30, true},
             [](const Ctx &c) { return text(c.payer.Name); }},
            {{6, "提出義務者の電話番号", K::Half, 15, false},
             [](const Ctx &c) { return text(c.payer.Tel); }},
            {{7, "整理番号２", K::Digits, 13, false}, [](const Ctx &) { return empty(); }},
            {{8, "提出者の住所（居所）又は所在地", K::Full, 60, false},
             [](const Ctx &) { return empty(); }},
            {{9, "提出者の氏名又は名称", K::Full, 30, false}, [](const Ctx &) { return empty(); }},
            {{10, "提出区分", K::Digits, 1, true}, [](const Ctx &) { return text("0"); }},
            {{11, "年分", K::Digits, 2, true},
             [](const Ctx &c) { return text(two(eraOfDate({c.opt.year, 12, 31}).eraYear)); }},
            {{12, "支払を受ける者－住所又は居所", K::Full, 60, true},
             [](const Ctx &c) { return text(c.s.Address); }},
            {{13, "支払を受ける者－国外住所表示", K::Digits, 1, false},
             [](const Ctx &) { return text("0"); }},
            {{14, "支払を受ける者－氏名", K::Full, 30, true},
             [](const Ctx &c) { return text(c.s.Simei); }},
            {{15, "支払を受ける者－役職名", K::Full, 15, false},
             [](const Ctx &c) { return text(c.s.Post); }},
            {{16, "種別", K::Full, 10, false}, [](const Ctx &) { return text("給料・賞与"); }},
            {{17, "支払金額", K::Digits, 10, false}, [](const Ctx &c) { return number(c.s.payment); }},
            {{18, "未払金額", K::Digits, 10, false}, [](const Ctx &c) { return amount(c.s.unpaid); }},
            {{19, "給与所得控除後の給与等の金額（調整控除後）", K::Digits, 10, false},
             [](const Ctx &c) { return shown(c.s.payIncomeAdjusted); }},
            {{20, "所得控除の額の合計額", K::Digits, 10, false},
             [](const Ctx &c) { return shown(c.s.deductionsTotal); }},
            {{21, "源泉徴収税額", K::Digits, 10, false}, [](const Ctx &c) { return number(c.s.tax); }},
            {{22, "未徴収税額", K::Digits, 10, false}, [](const Ctx &) { return empty(); }},
            {{23, "（源泉）控除対象配偶者の有無", K::Digits, 1, false},
             [](const Ctx &c) {
                 // 乙欄 pay is 従たる給与: 3 有 / 4 無; else 1 有 / 2 無.
                 const bool otsu = c.hasFlag("乙欄");
                 // Example: a spouse present on 乙欄 pay writes "3", and no spouse on other pay
                 // writes "2".
                 return text(c.s.spousePresent ? (otsu ? "3" : "1") : (otsu ? "4" : "2"));
             }},
            {{24, "老人控除対象配偶者", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.s.spouseElderly); }},
            {{25, "配偶者（特別）控除の額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.spouseDeduction); }},
            {{26, "控除対象扶養親族の数－特定－主", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.dependantsSpecific); }},
            {{27, "控除対象扶養親族の数－特定－従", K::Digits, 2, false},
             [](const Ctx &) { return empty(); }},
            {{28, "控除対象扶養親族の数－老人－主", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.dependantsElderly); }},
            {{29, "控除対象扶養親族の数－老人－上の内訳", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.dependantsElderlyTogether); }},
            {{30, "控除対象扶養親族の数－老人－従", K::Digits, 2, false},
             [](const Ctx &) { return empty(); }},
            {{31, "控除対象扶養親族の数－その他－主", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.dependantsOther); }},
            {{32, "控除対象扶養親族の数－その他－従", K::Digits, 2, false},
             [](const Ctx &) { return empty(); }},
            {{33, "障害者の数－特別障害者", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.disabledSpecial); }},
            {{34, "障害者の数－上の内訳", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.disabledSpecialTogether); }},
            {{35, "障害者の数－その他", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.disabledOther); }},
            {{36, "社会保険料等の金額", K::Digits, 10, false},
             [](const Ctx &c) { return number(c.s.social); }},
            {{37, "上の内訳（小規模企業共済等掛金）", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.smallBusiness); }},
            {{38, "生命保険料の控除額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.lifeInsurance); }},
            {{39, "地震保険料の控除額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.earthquakeInsurance); }},
            {{40, "住宅借入金等特別控除等の額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.housingCredit); }},
            {{41, "旧個人年金保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.pensionOld); }},
            {{42, "配偶者の合計所得", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.spouseIncome); }},
            {{43, "旧長期損害保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.longTermOld); }},
            {{44, "受給者の生年月日－元号", K::Digits, 1, false},
             [](const Ctx &c) {
                 // The era digit comes from eltaxEraCode; without a birth date the cell is empty.
                 return c.s.birth ? text(std::to_string(eltaxEraCode(*c.s.birth))) : empty();
             }},
            {{45, "受給者の生年月日－年", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.s.birth, Part::Year); }},
            {{46, "受給者の生年月日－月", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.s.birth, Part::Month); }},
            {{47, "受給者の生年月日－日", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.s.birth, Part::Day); }},
            {{48, "夫あり", K::Digits, 1, false}, [](const Ctx &) { return empty(); }},
            {{49, "未成年者", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("未成年者")); }},
            {{50, "乙欄適用", K::Digits, 1, false}, [](const Ctx &c) { return flag(c.hasFlag("乙欄")); }},
            {{51, "本人が－特別障害者", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("本人特別障害者")); }},
            {{52, "本人が－その他の障害者", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("本人その他障害者")); }},
            {{53, "老年者", K::Digits, 1, false}, [](const Ctx &) { return empty(); }},
            {{54, "寡婦", K::Digits, 1, false}, [](const Ctx &c) { return flag(c.hasFlag("寡婦")); }},
            {{55, "寡夫", K::Digits, 1, false}, [](const Ctx &) { return empty(); }},
            {{56, "勤労学生", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("勤労学生")); }},
            {{57, "死亡退職", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("死亡退職")); }},
            {{58, "災害者", K::Digits, 1, false}, [](const Ctx &c) { return flag(c.hasFlag("災害者")); }},
            {{59, "外国人", K::Digits, 1, false}, [](const Ctx &c) { return flag(c.hasFlag("外国人")); }},
            {{60, "中途就・退職－中途就職・退職の区分", K::Digits, 1, false},
             [](const Ctx &c) { return text(c.s.left ? "2" : c.s.joined ? "1" : "0"); }},
            {{61, "中途就・退職－年", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(moved(c.s), Part::Year); }},
            {{62, "中途就・退職－月", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(moved(c.s), Part::Month); }},
            {{63, "中途就・退職－日", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(moved(c.s), Part::Day); }},
            {{64, "他の支払者－住所（居所）又は所在地", K::Full, 60, false},
             [](const Ctx &c) { return c.s.previous ? text(c.s.previous->Address) : empty(); }},
            {{65, "他の支払者－国外住所表示", K::Digits, 1, false},
             [](const Ctx &c) { return c.s.previous ? text("0") : empty(); }},
            {{66, "他の支払者－氏名又は名称", K::Full, 30, false},
             [](const Ctx &c) { return c.s.previous ? text(c.s.previous->Name) : empty(); }},
            {{67, "他の支払者－給与等の金額", K::Digits, 10, false},
             [](const Ctx &c) { return c.s.previous ? amount(c.s.previous->Pay) : empty(); }},
            {{68, "他の支払者－徴収した金額", K::Digits, 10, false},
             [](const Ctx &c) { return c.s.previous ? amount(c.s.previous->Tax) : empty(); }},
            {{69, "他の支払者－控除した社会保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return c.s.previous ? amount(c.s.previous->Social) : empty(); }},
            {{70, "災害者に係る徴収猶予税額", K::Digits, 10, false}, [](const Ctx &) { return empty(); }},
            {{71, "他の支払者のもとを退職した年月日－年", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(previousLeft(c.s), Part::Year); }},
            {{72, "他の支払者のもとを退職した年月日－月", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(previousLeft(c.s), Part::Month); }},
            {{73, "他の支払者のもとを退職した年月日－日", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(previousLeft(c.s), Part::Day); }},
            {{74, "住宅借入金等特別控除等適用家屋居住年月日（１回目）－年", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 0, Part::Year); }},
            {{75, "住宅借入金等特別控除等適用家屋居住年月日（１回目）－月", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 0, Part::Month); }},
            {{76, "住宅借入金等特別控除等適用家屋居住年月日（１回目）－日", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 0, Part::Day); }},
            {{77, "住宅借入金等特別控除適用数", K::Digits, 1, false},
             [](const Ctx &c) -> Cell {
                 // Only two sets of loan columns (items 74..85) exist, so a third loan is reported
                 // here rather than written.
                 if (c.s.housing.size() > 2)
                     return {{}, "住宅借入金等が3件以上あります（3件目以降の摘要への記録には対応していません）"};
                 return count(static_cast<int>(c.s.housing.size()));
             }},
            {{78, "住宅借入金等特別控除可能額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.housingCreditAvailable); }},
            {{79, "住宅借入金等特別控除区分（１回目）", K::Digits, 2, false},
             [](const Ctx &c) { return loanKind(c, 0); }},
            {{80, "住宅借入金等の額（１回目）", K::Digits, 8, false},
             [](const Ctx &c) { return loanBalance(c, 0); }},
            {{81, "住宅借入金等特別控除等適用家屋居住年月日（２回目）－年", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 1, Part::Year); }},
            {{82, "住宅借入金等特別控除等適用家屋居住年月日（２回目）－月", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 1, Part::Month); }},
            {{83, "住宅借入金等特別控除等適用家屋居住年月日（２回目）－日", K::Digits, 2, false},
             [](const Ctx &c) { return loanDate(c, 1, Part::Day); }},
            {{84, "住宅借入金等特別控除区分（２回目）", K::Digits, 2, false},
             [](const Ctx &c) { return loanKind(c, 1); }},
            {{85, "住宅借入金等の額（２回目）", K::Digits, 8, false},
             [](const Ctx &c) { return loanBalance(c, 1); }},
            // 摘要 is the slip's own text (amounts, codes, names): written full-width.
            {{86, "摘要", K::Full, 300, false},
             [](const Ctx &c) { return text(jisWidened(c.s.remarks)); }},
            {{87, "新生命保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.lifeNew); }},
            {{88, "旧生命保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.lifeOld); }},
            {{89, "介護医療保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.medicalCare); }},
            {{90, "新個人年金保険料の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.pensionNew); }},
            {{91, "16歳未満扶養親族の数", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.under16); }},
            {{92, "国民年金保険料等の金額", K::Digits, 10, false},
             [](const Ctx &c) { return amount(c.s.nationalPension); }},
            {{93, "非居住者である親族の数", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.nonresidents); }},
            {{94, "提出義務者の個人番号又は法人番号", K::Digits, 13, false},
             [](const Ctx &c) { return text(c.payer.HouNo); }},
            {{95, "支払を受ける者の個人番号", K::Digits, 13, false},
             [](const Ctx &c) -> Cell {
                 // When the slip's myNoConflict is set, the cell carries yearend::kMyNoConflict as
                 // its problem instead of any number.
                 if (c.s.myNoConflict)
                     return {{}, yearend::kMyNoConflict};
                 return myNumber(c.s.MyNo);
             }},
            {{96, "（源泉・特別）控除対象配偶者－フリガナ", K::Full, 30, false},
             [](const Ctx &c) { return c.s.spouse ? text(c.s.spouse->Kana) : empty(); }},
            {{97, "（源泉・特別）控除対象配偶者－氏名", K::Full, 30, false},
             [](const Ctx &c) { return c.s.spouse ? text(c.s.spouse->Name) : empty(); }},
            {{98, "（源泉・特別）控除対象配偶者－区分", K::Digits, 2, false},
             [](const Ctx &c) {
                 // The spouse's 区分 is "01" when nonresident and "00" otherwise; unlike dependants,
                 // there is no problem case.
                 return c.s.spouse ? text(c.s.spouse->nonresident ? "01" : "00") : empty();
             }},
            {{99, "（源泉・特別）控除対象配偶者－個人番号", K::Digits, 13, false},
             [](const Ctx &c) { return c.s.spouse ? myNumber(c.s.spouse->MyNo) : empty(); }},
        };
        // The people's items follow item 99, and the second group starts at 116. The vector has to
        // stay in item-number order for eltaxProblemLine.
        addPeople(e, 100, "控除対象扶養親族", false);
        addPeople(e, 116, "16歳未満の扶養親族", true);
        const std::vector<Entry> rest = {
            {{132, "5人目以降の控除対象扶養親族の個人番号", K::Half, 0, false},
             [](const Ctx &c) { return beyondTheBoxes(c.s, false); }},
            {{133, "5人目以降の16歳未満の扶養親族の個人番号", K::Half, 0, false},
             [](const Ctx &c) { return beyondTheBoxes(c.s, true); }},
            {{134, "普通徴収", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.s.ordinary.has_value()); }},
            {{135, "青色専従者", K::Digits, 1, false}, [](const Ctx &) { return text("0"); }},
            {{136, "条約免除", K::Digits, 1, false}, [](const Ctx &) { return text("0"); }},
            {{137, "支払を受ける者のフリガナ", K::Kana, 60, true},
             [](const Ctx &c) -> Cell {
                 // An empty kana leaves the cell empty even though the item is required; checkItem
                 // then reports it as 未入力です.
                 if (c.s.Kana.empty())
                     return empty();
                 if (auto half = halfWidthKana(c.s.Kana))
                     return text(*half);
                 return {{}, "フリガナ「" + c.s.Kana + "」をカタカナとして読めません"};
             }},
            {{138, "受給者番号", K::Half, 25, false}, [](const Ctx &) { return empty(); }},
            {{139, "提出先市町村コード", K::Digits, 6, true},
             [](const Ctx &c) -> Cell {
                 // An absent or empty code gives an empty cell, which checkItem reports because
                 // the item is required. A code that isMunicipalityCode rejects becomes a problem.
                 if (!c.s.municipality || c.s.municipality->empty())
                     return empty();
                 if (!yearend::isMunicipalityCode(*c.s.municipality))
                     return {{}, "市町村コード " + *c.s.municipality + " の検査数字が合いません"};
                 return text(*c.s.municipality);
             }},
            {{140, "指定番号", K::Half, 12, false},
             [](const Ctx &c) {
                 // The designation is looked up by municipality code. A code missing from
                 // opt.designations, or mapped to no value, gives an empty cell.
                 if (!c.s.municipality)
                     return empty();
                 auto it = c.opt.designations.find(*c.s.municipality);
                 return it != c.opt.designations.end() && it->second ? text(*it->second)
                                                                     : empty();
             }},
            {{141, "基礎控除の額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.basicDeduction); }},
            {{142, "所得金額調整控除額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.incomeAdjustment); }},
            {{143, "ひとり親", K::Digits, 1, false},
             [](const Ctx &c) { return flag(c.hasFlag("ひとり親")); }},
            {{144, "控除対象扶養親族等の数－特親－主", K::Digits, 2, false},
             [](const Ctx &c) { return count(c.s.specificRelatives); }},
            {{145, "控除対象扶養親族等の数－特親－従", K::Digits, 2, false},
             [](const Ctx &) { return empty(); }},
            {{146, "特定親族特別控除の額", K::Digits, 10, false},
             [](const Ctx &c) { return optAmount(c.s.specificRelative); }},
            {{147, "作成区分", K::Digits, 1, true},
             [](const Ctx &c) { return text(c.opt.both ? "2" : "1"); }},
        };
        // Appending puts items 132 onward after the people's items.
        e.insert(e.end(), rest.begin(), rest.end());
        return e;
    }();
    return all;
}

// These four items come from the payer, so they are the same on every line.
bool isPayerItem(int no) { return no == 4 || no == 5 || no == 6 || no == 94; }

// The characters problems of one item as one message, each character named once.
std::string charactersMessage(const std::vector<JisProblem> &problems)
{
    // Only the first problem for each character is kept, in the order problems lists them, so a
    // character repeated in a name is named once.
    std::set<std::string> seen;
    std::string out;
    for (const JisProblem &p : problems) {
        if (!seen.insert(p.character).second)
            continue;
        out += (out.empty() ? "" : "、") + jisProblemText(p);
    }
    return out;
}

// The checks of one item's text by its kind; the text may be replaced (with `replace`).
void checkItem(const EltaxItem &item, std::string &value, const std::string &who,
               const EltaxOptions &opt, EltaxFile &file)
{
    // Each problem is filed with the given label and the item's number; replaceable is false
    // unless passed.
    auto problem = [&](const std::string &what, bool replaceable = false) {
        file.problems.push_back({who, item.no, what, replaceable});
    };
    // An empty value is never checked further: a required item reports 未入力です, and any other item
    // passes.
    if (value.empty()) {
        if (item.required)
            problem("未入力です");
        return;
    }
    switch (item.kind) {
    case EltaxKind::Full: {
        const std::vector<JisProblem> chars = jisProblems(value, JisWidth::Full);
        if (!chars.empty()) {
            // A replacement happens only when every bad character has one and the options allow
            // it. The value is then replaced through jisReplaced and the change listed in
            // file.replaced, not in file.problems. Otherwise the problem is marked replaceable
            // when only the option was missing.
            const bool all = std::all_of(chars.begin(), chars.end(),
                                         [](const JisProblem &p) { return p.replacement.has_value(); });
            if (all && opt.replace) {
                file.replaced.push_back({who, item.no, charactersMessage(chars), true});
                value = *jisReplaced(value, JisWidth::Full);
            } else {
                problem(charactersMessage(chars), all);
                return;
            }
        }
        break;
    }
    case EltaxKind::Half:
        // Half-width items allow only printable ASCII and no comma, since cells are later joined
        // with bare commas.
        for (char ch : value)
            if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E ||
                ch == ',') {
                problem("半角の英数字と記号（カンマを除く）のほかは使えません: " + value);
                return;
            }
        break;
    case EltaxKind::Digits:
        // Only ASCII digits pass: a minus sign, spaces or full-width digits are refused.
        if (!std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
            problem("数字のほかは使えません: " + value);
            return;
        }
        break;
    case EltaxKind::Kana: {
        const std::vector<JisProblem> chars = jisProblems(value, JisWidth::Half);
        // Kana needs both no JIS problem at half width and a successful halfWidthKana reading.
        const bool onlyKana = chars.empty() && halfWidthKana(value).has_value();
        if (!onlyKana) {
            problem("半角カタカナのほかは使えません: " + value);
            return;
        }
        break;
    }
    }
    // Reached only by values that passed their kind's check, and after a replacement the new value
    // is measured. Length counts UTF-8 characters, not bytes, and width 0 (items 132 and 133) sets
    // no limit.
    const std::size_t length = utf8Length(value);
    if (item.width > 0 && length > static_cast<std::size_t>(item.width))
        problem(std::to_string(length) + "文字あり、" + std::to_string(item.width) +
                "文字を超えています");
}

} // namespace

const std::vector<EltaxItem> &eltaxLayout()
{
    // A copy of the table's items in the same order, made once; eltaxProblemLine reads item n at
    // index n - 1.
    static const std::vector<EltaxItem> layout = [] {
        std::vector<EltaxItem> out;
        for (const Entry &e : entries())
            out.push_back(e.item);
        return out;
    }();
    return layout;
}

// Runs the same checks as makeEltaxFile on one value, with every option except replace at its
// default. The value may be changed, and problems go into file.
void checkEltaxItem(const EltaxItem &item, std::string &value, const std::string &who,
                    bool replace, EltaxFile &file)
{
    EltaxOptions opt;
    opt.replace = replace;
    checkItem(item, value, who, opt, file);
}

std::string eltaxMyNumber(const std::string &twelveDigits)
{
    // A published sample file writes the 12 digits as they are (the tax office's own record puts
    // a 0 before them): the one place to change should the portal ask for 13.
    return twelveDigits;
}

// Maps the era from eraOfDate to the file's digit: Showa 1, Taisho 2, Meiji 3, Heisei 4, Reiwa 5;
// any other era gives 9.
int eltaxEraCode(const Date &d)
{
    switch (eraOfDate(d).eraCode) {
    case kEraShowa:
        return 1;
    case kEraTaisho:
        return 2;
    case kEraMeiji:
        return 3;
    case kEraHeisei:
        return 4;
    case kEraReiwa:
        return 5;
    default:
        return 9;
    }
}

// Each slip becomes one line with a cell for every table entry, in table order. Problems and
// replacements for all slips are gathered in the one returned file.
EltaxFile makeEltaxFile(const std::vector<Slip> &slips, const SlipPayer &payer,
                        const EltaxOptions &options)
{
    EltaxFile file;
    // Numbers of the payer items already checked, kept across all slips.
    std::set<int> payerChecked;
    for (const Slip &s : slips) {
        const Ctx ctx{s, payer, options};
        std::vector<std::string> line;
        line.reserve(kEltaxItemCount);
        for (const Entry &e : entries()) {
            Cell cell = e.get(ctx);
            const bool payerItem = isPayerItem(e.item.no);
            // Problems are labelled with the slip's Simei, or with 支払者 for payer items.
            const std::string who = payerItem ? std::string("支払者") : s.Simei;
            // The payer's items are the same on every line: checked once.
            const bool check = !payerItem || payerChecked.insert(e.item.no).second;
            // A repeated payer item is checked into a throwaway EltaxFile. Its messages are
            // dropped, but checkItem still applies any replacement to the cell's text.
            EltaxFile sink;
            EltaxFile &into = check ? file : sink;
            if (!cell.problem.empty())
                into.problems.push_back({who, e.item.no, cell.problem, false});
            else
                checkItem(e.item, cell.text, who, options, into);
            // The cell's text goes into the line even when it had a problem; a getter's problem
            // cell carries empty text.
            line.push_back(std::move(cell.text));
        }
        // A line of the wrong length is reported with item 0, which eltaxProblemLine prints
        // without an item name.
        if (line.size() != static_cast<std::size_t>(kEltaxItemCount))
            file.problems.push_back({s.Simei, 0,
                                     "項目数が" + std::to_string(line.size()) + "です（" +
                                         std::to_string(kEltaxItemCount) + "項目）",
                                     false});
        file.lines.push_back(std::move(line));
    }
    return file;
}

Result<std::string> eltaxBytes(const EltaxFile &file)
{
    // Any problem stops the whole file, and only the first one is put in the error.
    if (!file.problems.empty())
        return Status::error(eltaxProblemLine(file.problems.front()));
    std::string out;
    for (const std::vector<std::string> &line : file.lines) {
        // Each line's length is checked again here, and one wrong line stops the whole file.
        if (line.size() != static_cast<std::size_t>(kEltaxItemCount))
            return Status::error("項目数が" + std::to_string(line.size()) + "の行があります");
        std::string utf8;
        // Cells are joined with bare commas, without quoting.
        for (std::size_t i = 0; i < line.size(); ++i)
            utf8 += (i ? "," : "") + line[i];
        // Conversion is done per line, so one character Shift-JIS cannot hold fails the whole
        // result; the error shows that line's UTF-8 text.
        std::optional<std::string> sj = utf8ToSjis(utf8);
        if (!sj)
            return Status::error("Shift-JISで書けない文字があります: " + utf8);
        out += *sj;
        // Every line, the last one included, ends with CRLF; a file with no lines gives an empty
        // string.
        out += "\r\n";
    }
    return out;
}

std::string eltaxProblemLine(const EltaxProblem &p)
{
    // Item 0 marks a problem of a whole line, shown with its label only.
    if (p.item == 0)
        return p.who + ": " + p.problem;
    // Item n is read from layout index n - 1, so p.item must lie between 1 and the layout's size.
    const EltaxItem &item = eltaxLayout()[static_cast<std::size_t>(p.item - 1)];
    return p.who + ": item " + std::to_string(p.item) + " (" + item.name + "): " + p.problem;
}

} // namespace orv::exchange
