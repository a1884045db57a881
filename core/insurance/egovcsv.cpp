/*
 * Builds the CSV text of e-Gov electronic filing files for the 算定基礎届, 月額変更届 and 賞与支払届, and the
 * header block that precedes their data lines. Each record is assembled by a Line, which appends
 * fields in layout order and keeps only the first validation fault, prefixed with the person or
 * office. done() then returns either the comma-joined line or that single error. Shared helpers
 * write the office code, person head, personal numbers and former standard in the order every
 * record needs. egovFile joins header and data lines with CRLF and converts the whole text to
 * Shift-JIS once.
 */
#include "core/insurance/egovcsv.h"

#include "core/util/fileio.h"
#include "core/util/jischeck.h"
#include "core/util/kana.h"
#include "core/util/sjis.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace orv {
namespace {

// Upper limit of a seven-digit amount field; amount() clamps to it, while thousands() refuses
// values beyond it.
constexpr std::int64_t kAmountMax = 9999999;

// Left-pads with zeros up to `width` and never truncates: zeroPad(7, 2) gives "07", zeroPad(123,
// 2) stays "123".
std::string zeroPad(std::int64_t v, int width)
{
    std::string s = std::to_string(v);
    if (static_cast<int>(s.size()) < width)
        s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

// Clamps into 0..9,999,999, so 12,345,678 is written as 9999999.
std::int64_t capped(std::int64_t v) { return std::clamp<std::int64_t>(v, 0, kAmountMax); }

bool allDigits(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The era code the file uses (明治 1, 大正 3, 昭和 5, 平成 7, 令和 9) and the two-digit era year.
std::string eraCode(const Date &d) { return std::to_string(eraOfDate(d).eraCode * 2 - 1); }
// Two-digit year within the era, e.g. era year 6 gives "06".
std::string eraYear(const Date &d) { return zeroPad(eraOfDate(d).eraYear, 2); }
// Day 1 of a year-month, so a month alone can be turned into an era code and era year.
Date firstOf(const YearMonth &m) { return Date{m.year, m.month, 1}; }

// Builds one line, checking each field as it is added. The first fault is kept.
class Line {
public:
    // `who` is the prefix of the error message, already wrapped in 「」 by who().
    explicit Line(std::string who) : m_who(std::move(who)) {}

    // Appends a field unchecked; all other writers end here or in fault().
    Line &raw(const std::string &v)
    {
        m_fields.push_back(v);
        return *this;
    }
    Line &blank() { return raw(""); }
    // A flag field is "1" when set and empty otherwise.
    Line &flag(bool on) { return raw(on ? "1" : ""); }
    // Needs lo..hi ASCII digits; an empty string fails whenever lo is at least 1.
    Line &digits(const std::string &field, const std::string &v, std::size_t lo, std::size_t hi)
    {
        if (v.size() < lo || v.size() > hi || !allDigits(v))
            return fault(field, lo == hi ? "数字" + std::to_string(lo) + "桁で入力してください"
                                         : "数字" + std::to_string(lo) + "〜" + std::to_string(hi) +
                                               "桁で入力してください");
        return raw(v);
    }
    // A text of at most `maxBytes` CP932 bytes without half-width symbols; `fullBlank` turns
    // half-width blanks into full-width ones (names written with a full-width blank).
    Line &text(const std::string &field, std::string v, std::size_t maxBytes, bool required,
               bool fullBlank = false)
    {
        // Blanks are replaced before the checks, so each one counts as two CP932 bytes towards
        // maxBytes.
        if (fullBlank)
            for (std::size_t p; (p = v.find(' ')) != std::string::npos;)
                v.replace(p, 1, "　");
        if (required && v.empty())
            return fault(field, "入力されていません");
        // Bytes of 0x80 and above are parts of multibyte UTF-8 characters and pass here; only
        // ASCII controls, DEL and ASCII symbols are refused.
        for (char c : v) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || (u < 0x80 && std::strchr("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", c)))
                return fault(field, "使えない半角記号または制御文字があります");
        }
        // The portal takes JIS X 0208 only: the CP932 extensions (髙, 﨑, ①, ㈱) are refused
        // with their standard replacement offered.
        for (const JisProblem &p : jisProblems(v, JisWidth::Full))
            if (p.kind == JisProblem::Kind::OutsideJis)
                return fault(field, jisProblemText(p));
        // The limit is on CP932 bytes, not characters: 12 kanji are 24 bytes and just fill the
        // 24-byte 氏名.
        auto bytes = utf8ToSjis(v);
        if (!bytes)
            return fault(field, "Shift-JISで表せない文字があります");
        if (bytes->size() > maxBytes)
            return fault(field, std::to_string(maxBytes) + "バイトを超えています");
        return raw(v);
    }
    Line &kana(const std::string &field, const std::string &v, std::size_t maxBytes)
    {
        // A nullopt result means characters other than katakana and blanks, and an empty one means
        // nothing was given; the message tells the two apart.
        auto half = halfWidthKana(v);
        if (!half || half->empty())
            return fault(field, half ? "入力されていません" : "カタカナと空白のほかの文字があります");
        auto bytes = utf8ToSjis(*half);
        // Counted in half-width bytes, where a voiced kana such as ガ becomes two bytes.
        if (!bytes || bytes->size() > maxBytes)
            return fault(field, "半角で" + std::to_string(maxBytes) + "バイトを超えています");
        return raw(*half);
    }
    // Width 7 zero-pads, as the 算定 record does; width 0 writes the bare number, as the 月変 and
    // bonus records do. Negative amounts are refused and too-large ones clamped.
    Line &amount(const std::string &field, std::int64_t v, int width)
    {
        if (v < 0)
            return fault(field, "負の額は書けません");
        return raw(width ? zeroPad(capped(v), width) : std::to_string(capped(v)));
    }
    // Absent writes an empty field; present writes thousands of yen in four digits, truncating:
    // 280,500 yen becomes "0280".
    Line &thousands(const std::string &field, const std::optional<std::int64_t> &yen)
    {
        if (!yen)
            return blank();
        if (*yen < 1000 || *yen > kAmountMax)
            return fault(field, "1,000円〜9,999,999円で入力してください");
        return raw(zeroPad(*yen / 1000, 4));
    }
    // Month 0 writes an empty field; otherwise two digits.
    Line &month(int m) { return raw(m ? zeroPad(m, 2) : ""); }
    // Still appends an empty field, so later fields keep their positions and only the first fault
    // reaches the message.
    Line &fault(const std::string &field, const std::string &problem)
    {
        if (m_error.empty())
            m_error = m_who + "の" + field + "：" + problem + "。";
        m_fields.emplace_back();
        return *this;
    }
    // Any fault wins; otherwise the fields are joined with commas and no quoting.
    Result<std::string> done() const
    {
        if (!m_error.empty())
            return Status::error(m_error);
        std::string out;
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            out += (i ? "," : "") + m_fields[i];
        return out;
    }

private:
    std::string m_who;
    std::vector<std::string> m_fields;
    std::string m_error;
};

// Falls back to the kana name when the name is empty.
std::string who(const EgovPerson &p) { return "「" + (p.name.empty() ? p.kana : p.name) + "」"; }

// Writes three fields: prefecture code, district code and office symbol.
Line &officeCode(Line &l, const EgovOffice &o)
{
    l.digits("都道府県コード", o.pref, 2, 2).digits("郡市区符号", o.district, 2, 2);
    // The symbol is taken as half-width kana when it converts and as given otherwise. ASCII
    // characters must be alphanumeric, and the result may be at most 4 CP932 bytes.
    auto symbol = halfWidthKana(o.symbol);
    const std::string s = symbol ? *symbol : o.symbol;
    bool ok = !s.empty();
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u))
            ok = false;
    }
    auto bytes = utf8ToSjis(s);
    if (!ok || !bytes || bytes->size() > 4)
        return l.fault("事業所記号", "数字・英字・カタカナの1〜4バイトで入力してください");
    return l.raw(s);
}

// `insuredNoRequired`: the record needs the 被保険者整理番号 (all but a 70歳以上被用者届のみ one).
Line &personHead(Line &l, const EgovOffice &o, const char *code, const EgovPerson &p,
                 bool insuredNoRequired = false)
{
    // `code` is the record kind, written as the first field.
    l.raw(code);
    officeCode(l, o);
    // An empty 被保険者整理番号 is written blank unless the record requires it.
    if (p.insuredNo.empty() && insuredNoRequired)
        l.fault("被保険者整理番号", "入力されていません");
    else if (p.insuredNo.empty())
        l.blank();
    else
        l.digits("被保険者整理番号", p.insuredNo, 1, 6);
    l.kana("氏名カナ", p.kana, 25).text("氏名", p.name, 24, false, true);
    // Fault plus blank stands in for the two birth fields, era code and era date.
    if (!p.birth || !isValidDate(*p.birth))
        return l.fault("生年月日", "入力されていません").blank();
    const Date &b = *p.birth;
    // Era code, then the era year, month and day as six digits YYMMDD.
    return l.raw(eraCode(b)).raw(eraYear(b) + zeroPad(b.month, 2) + zeroPad(b.day, 2));
}

// Writes the 個人番号 and, when `pensionNo` is set, the two parts of the 基礎年金番号. An absent number
// gives two blanks; the split is at the first dash, so any further dash fails the six-digit check.
Line &personNumbers(Line &l, const EgovPerson &p, bool pensionNo)
{
    if (p.myNo.empty())
        l.blank();
    else
        l.digits("個人番号", p.myNo, 12, 12);
    if (!pensionNo)
        return l;
    if (p.pensionNo.empty())
        return l.blank().blank();
    const std::size_t dash = p.pensionNo.find('-');
    if (dash == std::string::npos)
        return l.fault("基礎年金番号", "NNNN-NNNNNNの形で入力してください").blank();
    l.digits("基礎年金番号（課所符号）", p.pensionNo.substr(0, dash), 4, 4);
    return l.digits("基礎年金番号（一連番号）", p.pensionNo.substr(dash + 1), 6, 6);
}

// Five fields: the two former standards in thousands, then the era code, era year and month they
// applied from, or three blanks.
Line &oldStandard(Line &l, const std::optional<std::int64_t> &health,
                  const std::optional<std::int64_t> &pension, const std::optional<YearMonth> &since)
{
    l.thousands("従前の標準報酬月額（健保）", health).thousands("従前の標準報酬月額（厚年）", pension);
    if (!since)
        return l.blank().blank().blank();
    return l.raw(eraCode(firstOf(*since))).raw(eraYear(firstOf(*since))).month(since->month);
}

// Either number must be given for a 70歳以上被用者.
void checkOver70(Line &l, const EgovPerson &p)
{
    if (p.over70 && p.myNo.empty() && p.pensionNo.empty())
        l.fault("個人番号・基礎年金番号", "70歳以上被用者にはどちらかが必要です");
}

} // namespace

Result<std::string> egovSanteiLine(const EgovOffice &o, const EgovSantei &r)
{
    Line l(who(r.person));
    personHead(l, o, "2225700", r.person, !r.only70);
    // The 定時決定 always applies from September of the determination year.
    const Date applied{r.year, 9, 1};
    l.raw(eraCode(applied)).raw(eraYear(applied)).raw("09");
    oldStandard(l, r.oldHealth, r.oldPension, r.oldApplied);
    l.month(r.raiseMonth).raw(r.raiseKind ? std::to_string(r.raiseKind) : "");
    l.month(r.retroMonth);
    if (r.retroMonth)
        l.amount("遡及支払額", r.retroAmount, 7);
    else
        l.blank();
    // The three months are fixed as April, May and June.
    l.raw("04").raw("05").raw("06");
    for (int d : r.days)
        l.raw(zeroPad(std::clamp(d, 0, 31), 2));
    for (std::int64_t v : r.currency)
        l.amount("通貨によるものの額", v, 7);
    for (std::int64_t v : r.goods)
        l.amount("現物によるものの額", v, 7);
    std::int64_t total = 0;
    int count = 0;
    // Every month's sum is written, but only counted months enter the total. For example, 300,000
    // and 310,000 counted with June not counted give a total of 610,000 and an average of 305,000.
    // With no month counted, the average is 0.
    for (std::size_t i = 0; i < 3; ++i) {
        l.amount("合計", r.currency[i] + r.goods[i], 7);
        if (r.counted[i]) {
            total += r.currency[i] + r.goods[i];
            ++count;
        }
    }
    l.amount("総計", total, 7).amount("平均額", count ? total / count : 0, 7);
    if (r.adjustedAverage)
        l.amount("修正平均額", *r.adjustedAverage, 7);
    else
        l.blank();
    personNumbers(l, r.person, true);
    l.flag(r.person.over70);
    if (r.over70Months.empty())
        l.blank();
    else
        l.digits("70歳以上被用者 算定基礎月", r.over70Months, 2, 4);
    // Flag order follows the layout: 二以上勤務, 月額変更予定, 途中入社, 病休・育休等, then on the next line 短時間, パート
    // and 年間平均.
    l.flag(r.person.multiple).flag(r.willChange).flag(r.joinedMidMonth).flag(r.leave);
    l.flag(r.shortTime).flag(r.partTime).flag(r.annualAverage);
    l.text("備考", r.memo, 75, false).flag(r.only70);
    checkOver70(l, r.person);
    return l.done();
}

Result<std::string> egovGetsuhenLine(const EgovOffice &o, const EgovGetsuhen &r)
{
    Line l(who(r.person));
    // No insuredNoRequired argument, so a blank 被保険者整理番号 is accepted here.
    personHead(l, o, "2221700", r.person);
    const Date applied = firstOf(r.applied);
    l.raw(eraCode(applied)).raw(eraYear(applied)).month(r.applied.month);
    oldStandard(l, r.oldHealth, r.oldPension, r.oldApplied);
    l.month(r.raiseMonth).raw(r.raiseKind ? std::to_string(r.raiseKind) : "");
    l.month(r.retroMonth);
    if (r.retroMonth)
        l.amount("遡及支払額", r.retroAmount, 0);
    else
        l.blank();
    // The three months before the applied month, oldest first: applied in October writes 07, 08,
    // 09.
    for (int i = 3; i >= 1; --i)
        l.month(addMonths(r.applied, -i).month);
    // Each of the three months must reach the threshold; a month below it faults instead of being
    // written.
    const int threshold = r.shortTime ? 11 : 17;
    for (int d : r.days) {
        if (d < threshold || d > 31)
            l.fault("支払基礎日数", std::to_string(threshold) + "〜31日の月だけが届け出られます");
        else
            l.raw(zeroPad(d, 2));
    }
    for (std::int64_t v : r.currency)
        l.amount("通貨によるものの額", v, 0);
    for (std::int64_t v : r.goods)
        l.amount("現物によるものの額", v, 0);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        l.amount("合計", r.currency[i] + r.goods[i], 0);
        total += r.currency[i] + r.goods[i];
    }
    // Always divided by 3, truncating: a total of 900,001 gives 300,000.
    l.amount("総計", total, 0).amount("平均額", total / 3, 0);
    if (r.adjustedAverage)
        l.amount("修正平均額", *r.adjustedAverage, 0);
    else
        l.blank();
    personNumbers(l, r.person, true);
    l.flag(r.person.over70).flag(r.person.multiple).flag(r.shortTime);
    l.text("昇給・降給の理由", r.reason, 75, false).flag(r.healthOnly);
    l.text("備考", r.memo, 75, false).flag(r.only70);
    checkOver70(l, r.person);
    return l.done();
}

Result<std::string> egovBonusLine(const EgovOffice &o, const EgovBonus &r)
{
    Line l(who(r.person));
    personHead(l, o, "2265700", r.person, !r.only70);
    // Fault plus blank keeps the two date fields, era code and YYMMDD.
    if (!isValidDate(r.paid))
        l.fault("賞与支払年月日", "入力されていません").blank();
    else
        l.raw(eraCode(r.paid))
            .raw(eraYear(r.paid) + zeroPad(r.paid.month, 2) + zeroPad(r.paid.day, 2));
    l.amount("通貨によるものの額", r.currency, 0).amount("現物によるものの額", r.goods, 0);
    const std::int64_t total = r.currency + r.goods;
    // Floored to 1,000 yen; 10,000,000 or more is written as 9,999,000.
    l.amount("合計", total >= 10000000 ? 9999000 : total / 1000 * 1000, 0);
    personNumbers(l, r.person, true);
    // firstDay is the day of an earlier bonus in the same month, written as two digits or left
    // blank when 0.
    l.flag(r.person.over70).flag(r.person.multiple).month(r.firstDay).flag(r.only70);
    checkOver70(l, r.person);
    return l.done();
}

Result<std::string> egovHeader(const EgovOffice &o, const EgovHeader &h)
{
    // First line: office code, media serial, creation date as YYYYMMDD, then a fixed code.
    Line fd("事業所");
    officeCode(fd, o);
    if (h.serial < 1 || h.serial > 999)
        fd.fault("媒体通番", "1〜999で入力してください");
    else
        fd.raw(zeroPad(h.serial, 3));
    fd.raw(zeroPad(h.created.year, 4) + zeroPad(h.created.month, 2) + zeroPad(h.created.day, 2));
    fd.raw("22223");
    // Returns before the second line is built, so a fault here is reported ahead of any company
    // fault.
    auto first = fd.done();
    if (!first)
        return first.status();

    Line company("事業所");
    officeCode(company, o);
    company.digits("事業所番号", o.number, 1, 5);
    // The zip code is split at the first dash into 3 and 4 digits.
    const std::size_t zd = o.zip.find('-');
    if (zd == std::string::npos)
        company.fault("郵便番号", "NNN-NNNNの形で入力してください").blank();
    else
        company.digits("郵便番号（親番号）", o.zip.substr(0, zd), 3, 3)
            .digits("郵便番号（子番号）", o.zip.substr(zd + 1), 4, 4);
    company.text("所在地", o.address, 75, true).text("名称", o.name, 50, true);
    company.text("事業主氏名", o.owner, 25, true, true);
    std::vector<std::string> tel;
    // Splits on every dash: "03-1234-5678" gives three parts, and anything other than three parts
    // is refused.
    for (std::size_t start = 0;;) {
        const std::size_t dash = o.tel.find('-', start);
        tel.push_back(o.tel.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    if (tel.size() != 3)
        company.fault("電話番号", "市外局番-市内局番-加入者番号の形で入力してください").blank().blank();
    else
        company.digits("電話番号（市外局番）", tel[0], 2, 5)
            .digits("電話番号（市内局番）", tel[1], 1, 4)
            .digits("電話番号（加入者番号）", tel[2], 4, 5);
    auto line = company.done();
    if (!line)
        return line.status();
    // Header layout: first line, [kanri], ",001", company line, [data], each ended by CRLF.
    return *first + "\r\n[kanri]\r\n,001\r\n" + *line + "\r\n[data]\r\n";
}

Result<std::string> egovFile(const EgovOffice &office, const EgovHeader &h,
                             const std::vector<std::string> &dataLines)
{
    auto head = egovHeader(office, h);
    if (!head)
        return head.status();
    std::string text = *head;
    for (const std::string &l : dataLines)
        text += l + "\r\n";
    // Lines that passed their own checks may still hold raw fields, so the whole text is converted
    // again; a failure here refuses the file.
    auto bytes = utf8ToSjis(text);
    if (!bytes)
        return Status::error("Shift-JISで表せない文字があります。");
    return *bytes;
}

Status writeEgovFile(const std::string &path, const std::string &bytes)
{
    // A new file, the owner's alone whatever a file it replaces had; never through a link.
    return writeOutputFile(path, bytes);
}

} // namespace orv
