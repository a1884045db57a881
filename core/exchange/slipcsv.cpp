/*
 * Writes the year-end slips as one CSV table. A column list built once pairs each header name with
 * a getter that turns a Row (a slip, the payer, and whether 個人番号 are written) into a Cell that is
 * empty, text or number. slipCsv writes the header, then one line per slip with a field for every
 * column. Text cells go through csvField with true, while numbers, dates and codes go with false,
 * written unguarded as the comment on date says. slipCsvBytes converts the finished UTF-8 text to
 * Shift-JIS, naming the first line that cannot be converted. slipCsvColumns lists the same names
 * in the same order.
 */
#include "core/exchange/slipcsv.h"

#include "core/exchange/csvfield.h"

#include "core/util/sjis.h"
#include "core/yearend/declarationcheck.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace orv::exchange
{
namespace
{

using yearend::Slip;

// What one column gives for one slip: nothing, a text, or a number written as it is.
struct Cell {
    // The kind decides how slipCsv writes the text: Empty writes nothing between the commas, Text
    // is guarded, and Number is written plain.
    enum class Kind { Empty, Text, Number } kind = Kind::Empty;
    std::string text;
};

Cell text(const std::string &t)
{
    // An empty string becomes an empty cell, so a blank text and an absent one are written the
    // same way.
    return t.empty() ? Cell{} : Cell{Cell::Kind::Text, t};
}
Cell number(std::int64_t v)
{
    // Always gives a cell, so 0 is written as "0". optNumber writes "0" too, but leaves nullopt
    // empty.
    return {Cell::Kind::Number, std::to_string(v)};
}
Cell optNumber(const std::optional<std::int64_t> &v)
{
    return v ? number(*v) : Cell{};
}
Cell mark(bool on, const char *what = "○")
{
    // An unset flag leaves the field empty; a set one writes "○" or the given text, as with "有"
    // for the spouse.
    return on ? text(what) : Cell{};
}

std::string isoDate(const Date &d)
{
    char buf[16];
    // Zero-padded, so 2024-3-5 gives "2024-03-05".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}
// Dates and codes are texts that never start with a formula character: written unguarded.
Cell date(const std::optional<Date> &d)
{
    return d ? Cell{Cell::Kind::Number, isoDate(*d)} : Cell{};
}
Cell code(const std::optional<std::string> &c)
{
    // Both nullopt and an empty string give an empty cell.
    return c && !c->empty() ? Cell{Cell::Kind::Number, *c} : Cell{};
}

struct Row {
    const Slip &s;
    const SlipPayer &payer;
    // When false, every 個人番号 column, the spouse's and the dependants' included, is left empty.
    bool myNo;
    bool hasFlag(const char *f) const
    {
        // An exact string match against the slip's flags.
        return std::find(s.flags.begin(), s.flags.end(), f) != s.flags.end();
    }
};

struct Column {
    std::string name;
    std::function<Cell(const Row &)> get;
};

// A breakdown printed only after an adjustment.
Cell adjustedAmount(const Row &r, std::int64_t Slip::*field)
{
    // When the slip was not adjusted, the field stays empty even if it holds an amount.
    return r.s.adjusted ? number(r.s.*field) : Cell{};
}

// The k-th housing loan: 居住開始年月日 (0), 区分 (1), 年末残高 (2).
Cell housing(const Row &r, std::size_t k, int what)
{
    // A loan index past the list blanks all three of its columns, so the 2回目 columns are empty for
    // a slip with one loan.
    if (k >= r.s.housing.size())
        return {};
    const yearend::HousingLoan &h = r.s.housing[k];
    switch (what) {
    case 0:
        return date(h.Start);
    case 1:
        // Writes the kind's text where housingKindText has one. Otherwise it falls back to the
        // number itself, and leaves the field empty for a 0 with no text.
        if (const std::string t = yearend::housingKindText(h.Kind); !t.empty())
            return text(t);
        return h.Kind ? number(h.Kind) : Cell{};
    default:
        // The balance is written whenever the loan exists, even when it is 0.
        return number(h.Balance);
    }
}

// The four boxes of each kind of dependant: name, kana, 個人番号, 区分 (the code of one living
// abroad) and, for the 控除対象扶養親族 boxes, whether the person is a 特定親族.
void addPeople(std::vector<Column> &cols, const char *kind, bool young)
{
    // Each box k gives columns named kind plus k+1, for example "控除対象扶養親族1の氏名". A person missing
    // at index k leaves every column of that box empty.
    for (std::size_t k = 0; k < yearend::kSlipNameBoxes; ++k) {
        const std::string n = kind + std::to_string(k + 1);
        // young chooses the 16歳未満 list. The pointer is valid only while the Row's slip is alive.
        auto person = [k, young](const Row &r) -> const yearend::SlipPerson * {
            const auto &list = young ? r.s.youngDependants : r.s.dependants;
            return k < list.size() ? &list[k] : nullptr;
        };
        cols.push_back({n + "の氏名", [person](const Row &r) {
                            const auto *p = person(r);
                            return p ? text(p->Name) : Cell{};
                        }});
        cols.push_back({n + "のフリガナ", [person](const Row &r) {
                            const auto *p = person(r);
                            return p ? text(p->Kana) : Cell{};
                        }});
        cols.push_back({n + "の個人番号", [person](const Row &r) {
                            const auto *p = person(r);
                            return p && r.myNo ? code(p->MyNo) : Cell{};
                        }});
        cols.push_back({n + "の区分", [person](const Row &r) {
                            const auto *p = person(r);
                            return p ? code(p->kind) : Cell{};
                        }});
        // Only the 控除対象扶養親族 boxes get a fifth column, so they have one column more per box than
        // the 16歳未満 boxes.
        if (!young)
            cols.push_back({n + "の特定親族", [person](const Row &r) {
                                const auto *p = person(r);
                                return mark(p && p->specificRelative);
                            }});
    }
}

const std::vector<Column> &columns()
{
    // The order of this list is both the header order and the field order of every line.
    static const std::vector<Column> all = [] {
        std::vector<Column> cols = {
            {"番号", [](const Row &r) { return number(r.s.slot); }},
            {"識別キー", [](const Row &r) { return text(r.s.UniqueKey); }},
            {"住所（居所）", [](const Row &r) { return text(r.s.Address); }},
            {"個人番号", [](const Row &r) { return r.myNo ? code(r.s.MyNo) : Cell{}; }},
            {"役職名", [](const Row &r) { return text(r.s.Post); }},
            {"氏名", [](const Row &r) { return text(r.s.Simei); }},
            {"フリガナ", [](const Row &r) { return text(r.s.Kana); }},
            {"種別", [](const Row &) { return text("給料・賞与"); }},
            {"支払金額", [](const Row &r) { return number(r.s.payment); }},
            {"内未払金額", [](const Row &r) { return number(r.s.unpaid); }},
            {"給与所得控除後の金額（調整控除後）",
             [](const Row &r) { return optNumber(r.s.payIncomeAdjusted); }},
            {"所得控除の額の合計額", [](const Row &r) { return optNumber(r.s.deductionsTotal); }},
            {"源泉徴収税額", [](const Row &r) { return number(r.s.tax); }},
            {"控除対象配偶者の有無", [](const Row &r) { return mark(r.s.spousePresent, "有"); }},
            {"老人控除対象配偶者", [](const Row &r) { return mark(r.s.spouseElderly); }},
            {"配偶者（特別）控除の額", [](const Row &r) { return optNumber(r.s.spouseDeduction); }},
            {"控除対象扶養親族の数（特定）",
             [](const Row &r) { return number(r.s.dependantsSpecific); }},
            {"控除対象扶養親族の数（老人）",
             [](const Row &r) { return number(r.s.dependantsElderly); }},
            {"控除対象扶養親族の数（老人 内同居）",
             [](const Row &r) { return number(r.s.dependantsElderlyTogether); }},
            {"控除対象扶養親族の数（その他）",
             [](const Row &r) { return number(r.s.dependantsOther); }},
            {"控除対象扶養親族等の数（特親）",
             [](const Row &r) { return number(r.s.specificRelatives); }},
            {"16歳未満扶養親族の数", [](const Row &r) { return number(r.s.under16); }},
            {"障害者の数（特別）", [](const Row &r) { return number(r.s.disabledSpecial); }},
            {"障害者の数（特別 内同居）",
             [](const Row &r) { return number(r.s.disabledSpecialTogether); }},
            {"障害者の数（その他）", [](const Row &r) { return number(r.s.disabledOther); }},
            {"非居住者である親族の数", [](const Row &r) { return number(r.s.nonresidents); }},
            {"社会保険料等の金額", [](const Row &r) { return number(r.s.social); }},
            {"内小規模企業共済等掛金", [](const Row &r) { return number(r.s.smallBusiness); }},
            {"生命保険料の控除額", [](const Row &r) { return optNumber(r.s.lifeInsurance); }},
            {"地震保険料の控除額", [](const Row &r) { return optNumber(r.s.earthquakeInsurance); }},
            {"住宅借入金等特別控除の額", [](const Row &r) { return optNumber(r.s.housingCredit); }},
            {"特定親族特別控除の額", [](const Row &r) { return optNumber(r.s.specificRelative); }},
            {"摘要", [](const Row &r) { return text(r.s.remarks); }},
            {"新生命保険料の金額", [](const Row &r) { return adjustedAmount(r, &Slip::lifeNew); }},
            {"旧生命保険料の金額", [](const Row &r) { return adjustedAmount(r, &Slip::lifeOld); }},
            {"介護医療保険料の金額",
             [](const Row &r) { return adjustedAmount(r, &Slip::medicalCare); }},
            {"新個人年金保険料の金額",
             [](const Row &r) { return adjustedAmount(r, &Slip::pensionNew); }},
            {"旧個人年金保険料の金額",
             [](const Row &r) { return adjustedAmount(r, &Slip::pensionOld); }},
            {"住宅借入金等特別控除適用数",
             [](const Row &r) {
                 return r.s.housing.empty() ? Cell{}
                                            : number(static_cast<std::int64_t>(r.s.housing.size()));
             }},
            {"住宅借入金等特別控除可能額",
             [](const Row &r) { return optNumber(r.s.housingCreditAvailable); }},
            {"居住開始年月日（1回目）", [](const Row &r) { return housing(r, 0, 0); }},
            {"住宅借入金等特別控除区分（1回目）", [](const Row &r) { return housing(r, 0, 1); }},
            {"住宅借入金等年末残高（1回目）", [](const Row &r) { return housing(r, 0, 2); }},
            {"居住開始年月日（2回目）", [](const Row &r) { return housing(r, 1, 0); }},
            {"住宅借入金等特別控除区分（2回目）", [](const Row &r) { return housing(r, 1, 1); }},
            {"住宅借入金等年末残高（2回目）", [](const Row &r) { return housing(r, 1, 2); }},
            {"控除対象配偶者の氏名",
             [](const Row &r) { return r.s.spouse ? text(r.s.spouse->Name) : Cell{}; }},
            {"控除対象配偶者のフリガナ",
             [](const Row &r) { return r.s.spouse ? text(r.s.spouse->Kana) : Cell{}; }},
            {"控除対象配偶者の個人番号",
             [](const Row &r) { return r.myNo && r.s.spouse ? code(r.s.spouse->MyNo) : Cell{}; }},
            {"控除対象配偶者の区分",
             [](const Row &r) { return r.s.spouse ? code(r.s.spouse->kind) : Cell{}; }},
            {"配偶者の合計所得", [](const Row &r) { return optNumber(r.s.spouseIncome); }},
            {"国民年金保険料等の金額",
             [](const Row &r) { return adjustedAmount(r, &Slip::nationalPension); }},
            {"旧長期損害保険料の金額",
             [](const Row &r) { return adjustedAmount(r, &Slip::longTermOld); }},
            {"基礎控除の額", [](const Row &r) { return optNumber(r.s.basicDeduction); }},
            {"所得金額調整控除額", [](const Row &r) { return optNumber(r.s.incomeAdjustment); }},
        };
        // The dependant boxes follow 所得金額調整控除額, then come the 16歳未満 boxes, then the 5人目以降 column
        // and then the remaining columns.
        addPeople(cols, "控除対象扶養親族", false);
        addPeople(cols, "16歳未満の扶養親族", true);
        cols.push_back({"5人目以降の個人番号", [](const Row &r) {
                            // "(1) 123456789012　(2) …", numbered as 摘要 names them.
                            std::string out;
                            if (!r.myNo)
                                return Cell{};
                            // The numbering follows the index in beyondBoxes, including people
                            // without a number, so it stays in step with that list. With [no
                            // number, "123456789012"] the field is "(2) 123456789012". With no
                            // numbers at all it is empty.
                            for (std::size_t i = 0; i < r.s.beyondBoxes.size(); ++i)
                                if (r.s.beyondBoxes[i].MyNo)
                                    out += (out.empty() ? "(" : "　(") + std::to_string(i + 1) +
                                           ") " + *r.s.beyondBoxes[i].MyNo;
                            return text(out);
                        }});
        const std::vector<Column> rest = {
            {"未成年者", [](const Row &r) { return mark(r.hasFlag("未成年者")); }},
            {"外国人", [](const Row &r) { return mark(r.hasFlag("外国人")); }},
            {"死亡退職", [](const Row &r) { return mark(r.hasFlag("死亡退職")); }},
            {"災害者", [](const Row &r) { return mark(r.hasFlag("災害者")); }},
            {"乙欄", [](const Row &r) { return mark(r.hasFlag("乙欄")); }},
            {"本人が障害者（特別）",
             [](const Row &r) { return mark(r.hasFlag("本人特別障害者")); }},
            {"本人が障害者（その他）",
             [](const Row &r) { return mark(r.hasFlag("本人その他障害者")); }},
            {"寡婦", [](const Row &r) { return mark(r.hasFlag("寡婦")); }},
            {"ひとり親", [](const Row &r) { return mark(r.hasFlag("ひとり親")); }},
            {"勤労学生", [](const Row &r) { return mark(r.hasFlag("勤労学生")); }},
            {"中途就職年月日", [](const Row &r) { return date(r.s.joined); }},
            {"中途退職年月日", [](const Row &r) { return date(r.s.left); }},
            {"受給者生年月日", [](const Row &r) { return date(r.s.birth); }},
            {"提出先市町村コード", [](const Row &r) { return code(r.s.municipality); }},
            {"普通徴収", [](const Row &r) { return text(r.s.ordinary.value_or("")); }},
            {"支払者法人番号", [](const Row &r) { return code(r.payer.HouNo); }},
            {"支払者住所", [](const Row &r) { return text(r.payer.Address); }},
            {"支払者氏名又は名称", [](const Row &r) { return text(r.payer.Name); }},
            {"支払者電話番号", [](const Row &r) { return text(r.payer.Tel); }},
        };
        cols.insert(cols.end(), rest.begin(), rest.end());
        return cols;
    }();
    return all;
}

} // namespace

std::vector<std::string> slipCsvColumns()
{
    std::vector<std::string> out;
    for (const Column &c : columns())
        out.emplace_back(c.name);
    return out;
}

std::string slipCsv(const std::vector<Slip> &slips, const SlipPayer &payer, bool withMyNumber)
{
    std::string out;
    for (const Column &c : columns())
        out += (out.empty() ? "" : ",") + csvField(c.name, true);
    out += "\r\n";
    for (const Slip &slip : slips) {
        const Row row{slip, payer, withMyNumber};
        bool first = true;
        for (const Column &c : columns()) {
            if (!first)
                out += ',';
            first = false;
            const Cell cell = c.get(row);
            // An empty cell still keeps its comma, so every line has as many fields as the header.
            if (cell.kind != Cell::Kind::Empty)
                out += csvField(cell.text, cell.kind == Cell::Kind::Text);
        }
        // Lines end in CR LF, including the last.
        out += "\r\n";
    }
    return out;
}

Result<std::string> slipCsvBytes(const std::string &utf8)
{
    // The whole text is converted in one go first, and the line-by-line search below runs only
    // when that fails.
    if (std::optional<std::string> b = utf8ToSjis(utf8))
        return std::move(*b);
    // Name the first line that cannot be written, so that the clerk can find the name.
    std::size_t start = 0;
    int line = 1;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        const std::string_view l(utf8.data() + start, end - start);
        if (!utf8ToSjis(l))
            return Status::error(
                std::to_string(line) +
                "行目にShift-JISで書けない文字があります: " + std::string(trimView(l)));
        start = end + 1;
        ++line;
    }
    // Reached when no single line fails on its own although the whole text did, so the message
    // names no line.
    return Status::error("Shift-JISで書けない文字があります。");
}

} // namespace orv::exchange
