/*
 * Writes the employees of a pay image as a 34-column Shift-JIS CSV and reads such a file back into
 * the image. employeeCsv writes a header row, then one line per slot in use. importEmployeeCsv
 * takes Shift-JIS bytes, or UTF-8 with a byte-order mark, which it converts first. It checks the
 * header and splits each line with splitFields, checks every column against its range, and matches
 * each line to a slot by UniqueKey. Unknown keys are confirmed through the prompter and new
 * employees get a key from newKey. All work is done on a copy, and the image is replaced only
 * after every line passed. retirementYear is shared by both directions, so an exported retirement
 * date reads back as the same year.
 */
#include "core/exchange/employeecsv.h"

#include "core/calc/agelimits.h"
#include "core/records/ranges.h"
#include "core/util/dates.h"
#include "core/util/sjis.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace orv
{

namespace
{

// Column names in file order; a 1-based column number N is named by kColumns[N - 1].
constexpr int kColumnCount = 34;
const char *const kColumns[kColumnCount] = {
    "氏名",           "部署",           "社員区分",        "支給形態",
    "現金支給",       "税額表",         "退職年月日",      "扶養人数",
    "扶養親族等の数", "基本給",         "役職手当",        "家族手当",
    "残業手当(普通)", "残業手当(深夜)", "休日残業(普通)",  "休日残業(深夜)",
    "交通費(非課税)", "交通費(課税)",   "住民税(６月)",    "住民税(以外)",
    "有休時支給額",   "欠勤控除額",     "遅刻･早退控除額", "雇用保険対象",
    "健康保険料",     "介護保険料",     "厚生年金保険料",  "厚生年金基金掛け金",
    "メールアドレス", "UniqueKey",      "FileVer 1.2",     "連番",
    "子ども・子育て支援金", "生年月日"};

// The plain amount columns 8..23 (1-based) and their fields, in column order.
struct IntColumn {
    int col;
    const char *field;
    std::int32_t TSyainRec::*member;
};
// Each entry is written as a plain number and read back as one. On import its range comes from
// fieldRange under `field`, so the name must match the record's field name there.
const IntColumn kInts[] = {
    {4, "Keitai", &TSyainRec::Keitai},      {6, "Zeigaku", &TSyainRec::Zeigaku},
    {8, "Fuyou", &TSyainRec::Fuyou},        {9, "Sinzoku", &TSyainRec::Sinzoku},
    {10, "Chingin1", &TSyainRec::Chingin1}, {11, "Yakuin", &TSyainRec::Yakuin},
    {12, "Family", &TSyainRec::Family},     {13, "Chingin2", &TSyainRec::Chingin2},
    {14, "Chingin3", &TSyainRec::Chingin3}, {15, "Chingin4", &TSyainRec::Chingin4},
    {16, "Chingin5", &TSyainRec::Chingin5}, {17, "Koutuhi0", &TSyainRec::Koutuhi0},
    {18, "Koutuhi1", &TSyainRec::Koutuhi1}, {19, "Juumin6", &TSyainRec::Juumin6},
    {20, "Juumin", &TSyainRec::Juumin},     {21, "Yukyu", &TSyainRec::Yukyu},
    {22, "Kekkin", &TSyainRec::Kekkin},     {23, "Chisou", &TSyainRec::Chisou},
};
// An insurance column holds the amount when `flag` is set and -1 when it is not; import derives
// the flag from whether the value is -1.
struct InsColumn {
    int col;
    const char *field;
    Bool TSyainRec::*flag;
    std::int32_t TSyainRec::*amount;
};
const InsColumn kInsurances[] = {
    {25, "KenhoRyo", &TSyainRec::Kenkou, &TSyainRec::KenhoRyo},
    {26, "KaigoRyo", &TSyainRec::Kaigo, &TSyainRec::KaigoRyo},
    {27, "KoseiRyo", &TSyainRec::NenHoken, &TSyainRec::KoseiRyo},
    {28, "Kakekin", &TSyainRec::NenKikin, &TSyainRec::Kakekin},
};

// Every byte sequence is a CP932 character: single bytes of ASCII or half-width katakana, or a
// lead byte with a trail byte that decodes to a character.
bool isValidSjis(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // ASCII and half-width katakana (0xA1..0xDF) are single-byte characters; everything else
        // must be a two-byte pair.
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
            ++i;
            continue;
        }
        // A lead byte as the last byte has no trail byte, so the text is cut mid-character.
        if (!IsLeadByte(c) || i + 1 >= s.size())
            return false;
        const auto t = static_cast<unsigned char>(s[i + 1]);
        // The trail byte must fall in the CP932 trail range. The pair must also decode without the
        // U+FFFD replacement character, which catches code points that have no character.
        if (t < 0x40 || t == 0x7F || t > 0xFC ||
            sjisToUtf8(s.substr(i, 2)).find("\xEF\xBF\xBD") != std::string::npos)
            return false;
        i += 2;
    }
    return true;
}

// Trims, wraps in double quotes and doubles each quote, so a"b becomes "a""b". Working byte by
// byte is enough because a CP932 trail byte is at least 0x40 and never equals the quote 0x22.
std::string quotedField(std::string_view sjisText)
{
    std::string out = "\"";
    for (char c : trim(sjisText)) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string num(long long v)
{
    return std::to_string(v);
}

// Prefixes an error with its 1-based line number, as "3行目: ...".
std::string lineError(int line, const std::string &what)
{
    char head[32];
    std::snprintf(head, sizeof head, "%d行目: ", line);
    return head + what;
}

// Splits a line into at most 35 fields (one more than the file has, to see a line too long).
std::vector<std::string> splitFields(std::string_view rest)
{
    std::vector<std::string> fields;
    // A trailing comma adds no empty last field, because the loop ends once `rest` is empty; the
    // header's final comma therefore still gives 34 fields.
    while (!rest.empty() && fields.size() < kColumnCount + 1) {
        std::string f;
        if (rest.front() == '"') {
            rest.remove_prefix(1);
            for (;;) {
                auto q = rest.find('"');
                // A field whose closing quote is missing takes the rest of the line.
                if (q == std::string_view::npos) {
                    f += rest;
                    rest = {};
                    break;
                }
                f += rest.substr(0, q);
                if (q + 1 < rest.size() && rest[q + 1] == '"') {
                    f += '"';
                    rest.remove_prefix(q + 2);
                    continue;
                }
                // std::min keeps a closing quote that ends the line from removing past the end of
                // the view.
                rest.remove_prefix(std::min(rest.size(), q + 2)); // the quote and the comma
                break;
            }
        } else {
            auto c = rest.find(',');
            f = std::string(rest.substr(0, c));
            rest = c == std::string_view::npos ? std::string_view() : rest.substr(c + 1);
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

std::optional<long long> wholeNumber(std::string_view t)
{
    // The whole trimmed text must be the number. Empty text, "12a", a leading "+" (which
    // from_chars does not take) or a value beyond long long all give nullopt.
    std::string s = trim(t);
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

bool isLeap(int y)
{
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// "yyyy/m/d" or "yyyy/mm/dd" to TaiYMD ("%2d%2d%2d" of era year, month, day).
std::optional<std::string> retirementField(std::string_view text, int *year)
{
    std::string t = trim(text);
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c makes any text after the day give 4 conversions, so "2024/3/31x" is refused;
    // only exactly three numbers pass.
    if (std::sscanf(t.c_str(), "%4d/%2d/%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1] + (m == 2 && isLeap(y) ? 1 : 0))
        return std::nullopt;
    const long ymd = y * 10000L + m * 100 + d;
    // 1989-01-08 is the first day of Heisei. From 2118 the Reiwa year would be 100 and no longer
    // fit the two-digit slot.
    if (ymd < 19890108 || y > 2117) // before Heisei, or a Reiwa year of three digits
        return std::nullopt;
    // 2019-04-30 gives Heisei 31, and 2019-05-01 gives Reiwa 1. For example, 2024/3/31 becomes era
    // year 6 and is formatted as " 6 331".
    const int eraYear = ymd >= 20190501 ? y - 2018 : y - 1988;
    *year = y;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%2d%2d%2d", eraYear, m, d);
    return std::string(buf);
}

// A birth date "yyyy/m/d" or "yyyy/mm/dd" as Tanjobi (yyyymmdd); nullopt when it is no date.
std::optional<std::int32_t> birthField(std::string_view text)
{
    const std::string t = trim(text);
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(t.c_str(), "%4d/%2d/%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    const Date date{y, m, d};
    // Years before 1868 and impossible dates such as 2023/2/29 are refused.
    if (y < 1868 || !isValidDate(date))
        return std::nullopt;
    return tanjobiOf(date);
}

std::string newKey(const PayImage &img, int count)
{
    // Starts from the current local time and moves one second on each attempt until the key is not
    // held by any slot; it returns an empty key after 100000 attempts.
    std::time_t now = std::time(nullptr);
    for (int attempt = 0; attempt < 100000; ++attempt, ++now) {
        std::tm tm{};
        localtime_r(&now, &tm);
        char key[32];
        // The key is: the last digit of the year, the month and the day as letters from 'A', then
        // the hour as a letter from '@', the minutes and seconds, and count modulo 1000. For
        // example, 2024-03-05 14:07:09 with count 3 gives "4CE_N0709_003".
        std::snprintf(key, sizeof key, "%d%c%c_%c%.2d%.2d_%.3d", (tm.tm_year + 1900) % 10,
                      64 + tm.tm_mon + 1, 64 + tm.tm_mday, 64 + tm.tm_hour, tm.tm_min, tm.tm_sec,
                      count % 1000);
        bool used = false;
        for (int i = 1; i <= kSlots && !used; ++i)
            used = img.Syain[i].UniqueKey.view() == key;
        if (!used)
            return key;
    }
    return {};
}

} // namespace

int retirementYear(int eraYear, int fileYear)
{
    // A stored era year is taken as Reiwa unless that would be after the year following fileYear;
    // otherwise it is Heisei. With fileYear 2024, 7 gives 2025 and 30 gives 2018.
    return 2018 + eraYear <= fileYear + 1 ? 2018 + eraYear : 1988 + eraYear;
}

std::string employeeCsv(const PayImage &img, int fileYear)
{
    std::string out;
    // Every name, including the last, is followed by a comma in the header; data lines have no
    // trailing comma.
    for (const char *c : kColumns)
        out += sjis(c) + ",";
    out += "\r\n";
    for (int a = 1; a <= kSlots; ++a) {
        if (!SlotInUse(img, a))
            continue;
        const TSyainRec &r = img.Syain[a];
        // Index 0 is unused so columns keep their 1-based numbers. Columns 4 and 6 are filled by
        // the kInts loop below.
        std::vector<std::string> f(kColumnCount + 1);
        f[1] = quotedField(r.Simei.view());
        f[2] = quotedField(r.Busyo.view());
        // A name of the user's own is written as stored: converting it to Unicode and back would
        // change a character CP932 codes twice (an NEC-selected IBM extension) into its other code.
        f[3] = r.Kubun >= 1 && r.Kubun <= 5 ? quotedField(sjis(KubunText(r)))
                                            : quotedField(r.KubunMei.view());
        f[5] = num(r.Genkin ? 1 : 0);
        const std::string tai = r.TaiYMD.str();
        // A blank or short TaiYMD is written as an empty quoted field.
        if (trim(tai).empty() || tai.size() < 6) {
            f[7] = "\"\"";
        } else {
            char buf[32];
            // Month and day are copied as stored, with their blank padding, so " 6 331" becomes
            // "2024/ 3/31". Import reads that back because %2d skips the leading blank.
            std::snprintf(buf, sizeof buf, "%4d/%2s/%2s",
                          retirementYear(std::atoi(tai.substr(0, 2).c_str()), fileYear),
                          tai.substr(2, 2).c_str(), tai.substr(4, 2).c_str());
            f[7] = "\"" + std::string(buf) + "\"";
        }
        for (const IntColumn &c : kInts)
            f[c.col] = num(r.*c.member);
        f[24] = num(r.Koyou ? 1 : 0);
        for (const InsColumn &c : kInsurances)
            f[c.col] = num((r.*c.flag) ? r.*c.amount : -1);
        f[29] = quotedField(r.MailAdrs.view());
        f[30] = quotedField(r.UniqueKey.view());
        // Data lines leave the "FileVer" column empty; only the header carries the version.
        f[31] = "\"\"";
        f[32] = num(r.SeqNo);
        f[33] = num(r.SienRyo);
        if (const auto birth = birthDateOf(r)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", birth->year, birth->month, birth->day);
            f[34] = "\"" + std::string(buf) + "\"";
        } else {
            f[34] = "\"\"";
        }
        for (int i = 1; i <= kColumnCount; ++i)
            out += f[i] + (i < kColumnCount ? "," : "\r\n");
    }
    return out;
}

Result<CsvImportResult> importEmployeeCsv(PayImage &img, std::string_view bytes, Prompter &prompter,
                                          int fileYear)
{
    std::string text;
    // Only input with the UTF-8 byte-order mark is converted; any other input is taken as
    // Shift-JIS bytes unchanged.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // UTF-8 with a byte-order mark: converted line by line so an error names its line.
        bytes.remove_prefix(3);
        int n = 0;
        while (!bytes.empty()) {
            auto nl = bytes.find('\n');
            std::string_view l =
                bytes.substr(0, nl == std::string_view::npos ? bytes.size() : nl + 1);
            bytes.remove_prefix(l.size());
            ++n;
            auto s = utf8ToSjis(l);
            if (!s)
                return Status::error(lineError(n, "Shift-JISで表せない文字が有ります。"));
            text += *s;
        }
    } else {
        text = std::string(bytes);
    }
    std::vector<std::string> lines;
    // Lines are split on LF with any CR removed; a final line ending produces no extra empty line.
    for (std::string_view rest = text; !rest.empty();) {
        auto nl = rest.find('\n');
        std::string_view l = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!l.empty() && l.back() == '\r')
            l.remove_suffix(1);
        lines.emplace_back(l);
    }
    // The 27 bytes compared are the Shift-JIS length of the first four column names with their
    // commas.
    if (lines.empty() || lines[0].compare(0, 27, sjis("氏名,部署,社員区分,支給形態")) != 0)
        return Status::error(kCsvBadFile);
    auto header = splitFields(lines[0]);
    if (header.size() < 31 || header[30].compare(0, 7, "FileVer") != 0)
        return Status::error(kCsvBadFormat);
    // The version is the four bytes after "FileVer ", so "FileVer 1.2" gives "1.2"; it is compared
    // below as a string.
    const std::string version = header[30].size() > 8 ? header[30].substr(8, 4) : std::string();

    // Everything is worked out on a copy; the image changes only when every line is sound.
    auto work = std::make_unique<PayImage>(img);
    CsvImportResult result;
    for (std::size_t li = 1; li < lines.size(); ++li) {
        const int n = static_cast<int>(li + 1);
        if (trim(lines[li]).empty())
            continue;
        auto f = splitFields(lines[li]);
        // splitFields stops at 35 fields, so a size above 34 means the line had extra columns.
        if (f.size() > kColumnCount)
            return Status::error(lineError(n, "列が34を超えています。"));
        if (f.size() < 31)
            return Status::error(lineError(n, "列が足りません。"));
        // Files before version 1.2 end at column 32: the levy and the birth date stay as they
        // are (a new employee starts without them).
        const bool levyAndBirth = version >= "1.2" && f.size() >= kColumnCount;
        if (!levyAndBirth)
            result.withoutLevyAndBirth = true;
        f.insert(f.begin(), std::string()); // 1-based
        // Files of 32 or 33 columns get empty strings for the missing ones.
        f.resize(kColumnCount + 1);
        // Text columns must be Shift-JIS: bytes that are none would be stored and shown as
        // something else (or nothing).
        for (int col : {1, 2, 3, 29, 30})
            if (!isValidSjis(f[col]))
                return Status::error(lineError(n, std::string(kColumns[col - 1]) +
                                                      ": Shift-JISではない文字が有ります。"));

        int slot = 0;
        const std::string key = trim(f[30]);
        // Only slots in use are searched; the first slot holding the key wins.
        if (!key.empty())
            for (int a = 1; a <= kSlots && !slot; ++a)
                if (SlotInUse(*work, a) && work->Syain[a].UniqueKey.view() == key)
                    slot = a;
        // A key that matches no slot is added only if the user confirms; a "No" skips the line. A
        // line with a blank key is added without asking.
        if (!key.empty() && slot == 0) {
            auto answer = prompter.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo,
                                       "存在しない社員のデータです。[氏名:" + sjisToUtf8(f[1]) +
                                           "]\rこのデータを新規登録しますか？");
            if (answer != Prompter::Answer::Yes)
                continue;
        }
        if (slot == 0 && work->isBonus()) {
            return Status::error(lineError(
                n, "賞与のデータでは社員を新規登録できません。[氏名:" + sjisToUtf8(f[1]) + "]"));
        }
        TSyainRec rec{};
        if (slot)
            rec = work->Syain[slot];
        else
            rec.SikUnit = 2;
        // Cut to the field, then trimmed: blanks the cut leaves at the end are not kept, so the
        // program's own export imports to the same bytes.
        auto fit = [](const std::string &field, std::size_t size) {
            return trim(CutBytes(trim(field), size));
        };
        // The name is the only text column that may not be empty.
        if (fit(f[1], 20).empty())
            return Status::error(lineError(n, std::string(kColumns[0]) + "が入力されていません。"));
        rec.Simei.set(fit(f[1], 20));
        rec.Busyo.set(fit(f[2], 20));
        rec.KubunMei.set(fit(f[3], 12));
        rec.MailAdrs.set(fit(f[29], 50));
        // Parses column `col` as a whole number within [lo, hi]; otherwise the whole import fails
        // with the column's name and its raw text.
        auto number = [&](int col, long long lo, long long hi) -> Result<long long> {
            auto v = wholeNumber(f[col]);
            if (!v || *v < lo || *v > hi)
                return Status::error(lineError(n, std::string(kColumns[col - 1]) + ": \"" +
                                                      sjisToUtf8(f[col]) +
                                                      "\"は正しい値ではありません。"));
            return *v;
        };
        for (const IntColumn &c : kInts) {
            const FieldRange *r = fieldRange(RecordKind::Syain, c.field);
            // Fields without a numeric range in fieldRange accept any 32-bit value.
            const long long lo = r && r->kind == FieldRange::Kind::Number
                                     ? static_cast<long long>(r->lo)
                                     : INT32_MIN;
            const long long hi = r && r->kind == FieldRange::Kind::Number
                                     ? static_cast<long long>(r->hi)
                                     : INT32_MAX;
            auto v = number(c.col, lo, hi);
            if (!v)
                return v.status();
            rec.*c.member = static_cast<std::int32_t>(*v);
        }
        for (int col : {5, 24}) {
            auto v = number(col, INT32_MIN, INT32_MAX);
            if (!v)
                return v.status();
            (col == 5 ? rec.Genkin : rec.Koyou) = *v == 1;
        }
        for (const InsColumn &c : kInsurances) {
            const FieldRange *r = fieldRange(RecordKind::Syain, c.field);
            auto v = number(c.col, -1, r ? static_cast<long long>(r->hi) : INT32_MAX);
            if (!v)
                return v.status();
            // -1 clears the flag and leaves the stored amount as it was.
            rec.*c.flag = *v != -1;
            if (*v != -1)
                rec.*c.amount = static_cast<std::int32_t>(*v);
        }
        if (trim(f[7]).empty()) {
            rec.TaiYMD.set("");
        } else {
            int y = 0;
            auto tai = retirementField(f[7], &y);
            if (!tai)
                return Status::error(lineError(n, "退職年月日: \"" + sjisToUtf8(f[7]) +
                                                      "\"は正しい日付ではありません。"));
            // The stored year has no era: a date this file would read back as another year
            // (Reiwa after next year, early Heisei) is refused rather than changed.
            if (fileYear != 0 && retirementYear(std::atoi(tai->substr(0, 2).c_str()), fileYear) != y)
                return Status::error(lineError(n, "退職年月日: \"" + sjisToUtf8(f[7]) +
                                                      "\"はこの年のファイルには記録できません。"));
            rec.TaiYMD.set(*tai);
        }
        rec.TaiYMD.normalize();
        if (levyAndBirth) {
            const FieldRange *r = fieldRange(RecordKind::Syain, "SienRyo");
            auto levy = number(33, 0, r ? static_cast<long long>(r->hi) : INT32_MAX);
            if (!levy)
                return levy.status();
            rec.SienRyo = static_cast<std::int32_t>(*levy);
            // An empty birth date stores 0.
            if (trim(f[34]).empty()) {
                rec.Tanjobi = 0;
            } else {
                auto birth = birthField(f[34]);
                if (!birth)
                    return Status::error(lineError(n, "生年月日: \"" + sjisToUtf8(f[34]) +
                                                          "\"は正しい日付ではありません。"));
                rec.Tanjobi = *birth;
            }
        }
        if (auto issue = checkRecord(RecordKind::Syain, &rec))
            return Status::error(lineError(n, issue->field + ": \"" + issue->value +
                                                  "\"は正しい値ではありません。(" + issue->allowed +
                                                  ")"));
        // The count goes up before newKey, so the first accepted line gives it 1.
        ++result.count;
        if (slot) {
            // Files from version 1.1 on carry the sequence number; it is applied only to existing
            // employees and must be 0..kSlots.
            if (version >= "1.1") {
                auto seq = number(32, 0, kSlots);
                if (!seq)
                    return seq.status();
                rec.SeqNo = static_cast<std::uint16_t>(*seq);
            }
            work->Syain[slot] = rec;
            result.changed.push_back(slot);
        } else {
            rec.UniqueKey.set(newKey(*work, result.count));
            const int added = addEmployee(*work, rec);
            // addEmployee returns 0 when no slot is free. The whole import then fails, and the
            // copy is discarded.
            if (added == 0)
                return Status::error(kCsvSlotsFull);
            result.added.push_back(added);
        }
    }
    const int k = work->KikanNo;
    // The warning is set only when an employee was added, KikanNo is 1..11 and Head.Sakusei at
    // that index is set.
    result.nextMonthWarning = !result.added.empty() && k >= 1 && k <= 11 && work->Head.Sakusei[k];
    // Reached only when every line passed; the image takes all changes at once.
    img = *work;
    return result;
}

} // namespace orv
