/*
 * Turns the year's retirement slips into e-filing lines. A table built once pairs each item's
 * layout (number, name, kind, length, required) with a getter that reads the item's text from a
 * Ctx holding one slip, the payer and the year. makeRetirementEfile runs every slip through every
 * entry in table order, checks each value with checkEltaxItem and keeps it in that slip's line.
 * retirementEfileBytes then refuses the file if any problem was recorded or a line is short, and
 * otherwise joins the items with commas, converts each line to Shift-JIS and ends it with CR LF.
 * retirementEfileLayout shares the same table, so problem messages can name an item by its number.
 */
#include "core/exchange/retirementefile.h"

#include "core/util/dates.h"
#include "core/util/jischeck.h"
#include "core/util/sjis.h"

#include <cstdio>
#include <functional>

namespace orv::exchange {
namespace {

// The references are borrowed, and a Ctx lives only while makeRetirementEfile builds one slip's
// line.
struct Ctx {
    const retirement::Slip &slip;
    const SlipPayer &payer;
    int year;
};

// A getter that returns an empty string leaves the item blank on the line.
struct Entry {
    EltaxItem item;
    std::function<std::string(const Ctx &)> get;
};

// Keeps the last two digits and pads them with a zero, so 7 gives "07" and 2024 gives "24".
std::string two(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

// One part of a date in the era's years: the year, the month or the day, two digits.
enum class Part { Year, Month, Day };
// A missing date leaves all three parts blank, and the year is the era year: an era year of 6
// gives "06".
std::string datePart(const std::optional<Date> &d, Part part)
{
    if (!d)
        return {};
    return part == Part::Year ? two(eraOfDate(*d).eraYear)
                              : two(part == Part::Month ? d->month : d->day);
}

// A row's figures: written where the row has a payment, left empty otherwise.
std::string rowFigure(const Ctx &c, int row, std::int64_t retirement::SlipRow::*field)
{
    // Assumes slip.rows has at least three rows, since row runs 0..2. A row with a Payment of 0
    // blanks all four of its figures, so a row with Payment 0 and IncomeTax 500 writes an empty
    // tax.
    const retirement::SlipRow &r = c.slip.rows[static_cast<std::size_t>(row)];
    return r.Payment == 0 ? std::string() : std::to_string(r.*field);
}

// A 13-digit number item: a 法人番号 as it is, a 個人番号 (12 digits) with a 0 before it.
std::string thirteen(const std::optional<std::string> &digits)
{
    // A 12-digit number gets a leading 0, a number of any other length is written as it is, and a
    // missing or empty number gives an empty item.
    if (!digits || digits->empty())
        return {};
    return digits->size() == 12 ? "0" + *digits : *digits;
}

// The vector's order must match EltaxItem.no 1..38, because retirementEfileLayout is indexed by no
// - 1. The vector is built once, on the first call.
const std::vector<Entry> &entries()
{
    using K = EltaxKind;
    auto none = [](const Ctx &) { return std::string(); };
    static const std::vector<Entry> all = [&] {
        std::vector<Entry> e = {
            {{1, "法定資料の種類", K::Digits, 3, true}, [](const Ctx &) { return std::string("316"); }},
            {{2, "整理番号1", K::Digits, 10, false}, none},
            {{3, "本支店等区分番号", K::Digits, 5, false}, none},
            {{4, "提出義務者の住所（居所）又は所在地", K::Full, 60, true},
             [](const Ctx &c) { return c.payer.Address; }},
            {{5, "提出義務者の氏名又は名称", K::Full, 30, true},
             [](const Ctx &c) { return c.payer.Name; }},
            {{6, "提出義務者の電話番号", K::Half, 15, false}, [](const Ctx &c) { return c.payer.Tel; }},
            {{7, "整理番号2", K::Digits, 13, false}, none},
            {{8, "提出者の住所（居所）又は所在地", K::Full, 60, false}, none},
            {{9, "提出者の氏名又は名称", K::Full, 30, false}, none},
            {{10, "訂正表示", K::Digits, 1, true}, [](const Ctx &) { return std::string("0"); }},
            {{11, "年分", K::Digits, 2, true},
             [](const Ctx &c) { return two(eraOfDate(Date{c.year, 12, 31}).eraYear); }},
            {{12, "受給者の住所又は居所", K::Full, 60, true},
             [](const Ctx &c) { return c.slip.Address.value_or(""); }},
            {{13, "国外住所表示", K::Digits, 1, false}, none},
            {{14, "受給者の氏名", K::Full, 30, true}, [](const Ctx &c) { return c.slip.Name; }},
        };
        // Items 15–26: the three rows of the form, each 支払金額, 源泉徴収税額, 特別徴収税額
        // (市町村民税, 道府県民税).
        const char *rows[3] = {"法201条1項1号", "法201条1項2号", "法201条3項"};
        const std::pair<const char *, std::int64_t retirement::SlipRow::*> figures[4] = {
            {"支払金額", &retirement::SlipRow::Payment},
            {"源泉徴収税額", &retirement::SlipRow::IncomeTax},
            {"特別徴収税額（市町村民税）", &retirement::SlipRow::MunicipalTax},
            {"特別徴収税額（道府県民税）", &retirement::SlipRow::PrefecturalTax}};
        // Three rows of four figures number items 15..26. The 源泉徴収税額 of row 1 (法201条1項2号) is item
        // 15 + 4×1 + 1 = 20. The lambda copies field under its own name because it captures the
        // structured binding.
        int no = 15;
        for (int row = 0; row < 3; ++row)
            for (const auto &[name, field] : figures)
                e.push_back({{no++, std::string(rows[row]) + "分 " + name, K::Digits, 10, false},
                             [row, field = field](const Ctx &c) { return rowFigure(c, row, field); }});
        const std::vector<Entry> rest = {
            // The form shows the deduction in 万円; every deduction is a multiple of 10,000.
            {{27, "退職所得控除額（万円）", K::Digits, 4, false},
             [](const Ctx &c) {
                 // Integer division: a deduction of 8,000,000 is written as "800", and 0 leaves
                 // the item blank.
                 return c.slip.Deduction ? std::to_string(c.slip.Deduction / 10'000) : std::string();
             }},
            {{28, "勤続年数", K::Digits, 2, false},
             [](const Ctx &c) { return c.slip.Years ? std::to_string(c.slip.Years) : std::string(); }},
            {{29, "就職年月日（年）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Hired, Part::Year); }},
            {{30, "就職年月日（月）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Hired, Part::Month); }},
            {{31, "就職年月日（日）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Hired, Part::Day); }},
            {{32, "退職年月日（年）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Retired, Part::Year); }},
            {{33, "退職年月日（月）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Retired, Part::Month); }},
            {{34, "退職年月日（日）", K::Digits, 2, false},
             [](const Ctx &c) { return datePart(c.slip.Retired, Part::Day); }},
            {{35, "役職名", K::Full, 15, false}, none},
            // 摘要 is the slip's own text (amounts, names): written full-width.
            {{36, "摘要", K::Full, 100, false}, [](const Ctx &c) { return jisWidened(c.slip.Note); }},
            {{37, "提出義務者の個人番号又は法人番号", K::Digits, 13, true},
             [](const Ctx &c) {
                 return thirteen(c.payer.HouNo.empty() ? std::nullopt
                                                       : std::optional<std::string>(c.payer.HouNo));
             }},
            {{38, "受給者の個人番号", K::Digits, 13, true},
             [](const Ctx &c) { return thirteen(c.slip.MyNo); }},
        };
        e.insert(e.end(), rest.begin(), rest.end());
        return e;
    }();
    return all;
}

// Items 4..6 and 37 come only from the payer, so they are the same on every line.
bool isPayerItem(int no) { return (no >= 4 && no <= 6) || no == 37; }

} // namespace

const std::vector<EltaxItem> &retirementEfileLayout()
{
    static const std::vector<EltaxItem> layout = [] {
        std::vector<EltaxItem> out;
        for (const Entry &e : entries())
            out.push_back(e.item);
        return out;
    }();
    return layout;
}

EltaxFile makeRetirementEfile(const std::vector<retirement::Slip> &slips, const SlipPayer &payer,
                              int year, bool replace)
{
    EltaxFile file;
    // After the first slip, the payer items are checked into a throwaway sink, so a payer problem
    // is reported once and not once per slip. With no slips, the file has no lines and no
    // problems.
    bool payerChecked = false;
    for (const retirement::Slip &s : slips) {
        const Ctx ctx{s, payer, year};
        std::vector<std::string> line;
        line.reserve(kRetirementEfileItemCount);
        for (const Entry &e : entries()) {
            std::string value = e.get(ctx);
            const bool payerItem = isPayerItem(e.item.no);
            // The payer's items are the same on every line: checked on the first.
            EltaxFile sink;
            EltaxFile &into = payerItem && payerChecked ? sink : file;
            // A problem is attributed to "支払者" for payer items and to the slip's Name otherwise.
            checkEltaxItem(e.item, value, payerItem ? std::string("支払者") : s.Name, replace, into);
            line.push_back(std::move(value));
        }
        payerChecked = true;
        file.lines.push_back(std::move(line));
    }
    return file;
}

Result<std::string> retirementEfileBytes(const EltaxFile &file)
{
    // Only the first problem is reported.
    if (!file.problems.empty())
        return Status::error(retirementEfileProblemLine(file.problems.front()));
    std::string out;
    for (const std::vector<std::string> &line : file.lines) {
        if (line.size() != static_cast<std::size_t>(kRetirementEfileItemCount))
            return Status::error("項目数が" + std::to_string(line.size()) + "の行があります");
        std::string utf8;
        for (std::size_t i = 0; i < line.size(); ++i)
            utf8 += (i ? "," : "") + line[i];
        // The whole line is converted at once, and the error quotes the line in UTF-8 so that the
        // slip can be found.
        std::optional<std::string> sj = utf8ToSjis(utf8);
        if (!sj)
            return Status::error("Shift-JISで書けない文字があります: " + utf8);
        out += *sj;
        out += "\r\n";
    }
    return out;
}

std::string retirementEfileProblemLine(const EltaxProblem &p)
{
    if (p.item < 1 || p.item > kRetirementEfileItemCount)
        return p.who + ": " + p.problem;
    // An item number outside 1..38 gives a message without an item name. Item 14 reads layout[13].
    const EltaxItem &item = retirementEfileLayout()[static_cast<std::size_t>(p.item - 1)];
    return p.who + ": item " + std::to_string(p.item) + " (" + item.name + "): " + p.problem;
}

} // namespace orv::exchange
