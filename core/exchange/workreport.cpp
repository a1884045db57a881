/*
 * Reads one employee's work report and writes its attendance into the open month's pay image.
 * importWorkReport runs the steps in order. workReportName takes the name from the file name, and
 * workReportSlot finds the single active employee with that name. The bytes are then read under
 * kWorkReportLimit, and parseWorkReport matches each line against kItems to build field–value
 * pairs. The pairs are stored into the slot's TKintaiRec before KyuyoKeisan recomputes the pay.
 * The file's text stays in Shift-JIS throughout; UTF-8 is used only for the names in the table and
 * for messages.
 */
#include "core/exchange/workreport.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"
#include "core/yearfile/yearfile.h"

#include <cmath>
#include <cstdio>

namespace orv
{

namespace
{

// One recognised item: its name in UTF-8, converted to Shift-JIS before each comparison; the
// TKintaiRec member it sets, through a pointer-to-member; and hi, the largest value accepted.
struct ItemDef {
    const char *name; // UTF-8
    double TKintaiRec::*field;
    double hi;
};

// Day counts are capped at 31, the count at 99 and hours at 744 (31 × 24); a line whose name
// matches no entry here is skipped.
const ItemDef kItems[] = {
    {"出勤日数", &TKintaiRec::SyukkinNissu, 31},
    {"有休日数", &TKintaiRec::YukyuNissu, 31},
    {"欠勤日数", &TKintaiRec::KekkinNissu, 31},
    {"休日出勤日数", &TKintaiRec::KyusyutuNissu, 31},
    {"遅刻早退回数", &TKintaiRec::ChisouKaisu, 99},
    {"実働時間", &TKintaiRec::JitudoJikan, 744},
    {"普通残業時間", &TKintaiRec::ZangyoJikan, 744},
    {"深夜残業時間", &TKintaiRec::SinyaJikan, 744},
    {"休日普通残業", &TKintaiRec::KyuZangyoJikan, 744},
    {"休日深夜残業", &TKintaiRec::KyuSinyaJikan, 744},
};

// Checks only the lead-byte patterns and that each following byte has the form 10xxxxxx; a byte
// such as 0x82 fits no lead pattern and makes the text invalid.
bool validUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        // A sequence cut off by the end of the text is invalid too.
        if (len == 0 || i + len > s.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

// Trims half-width and full-width (0x81 0x40) blanks from both ends of Shift-JIS bytes.
std::string trimBlanks(std::string_view s)
{
    std::size_t b = 0;
    while (b < s.size()) {
        if (s[b] == ' ' || s[b] == '\t')
            ++b;
        else if (b + 1 < s.size() && static_cast<unsigned char>(s[b]) == 0x81 && s[b + 1] == 0x40)
            b += 2;
        else
            break;
    }
    std::string t(s.substr(b));
    for (;;) {
        if (!t.empty() && (t.back() == ' ' || t.back() == '\t')) {
            t.pop_back();
            continue;
        }
        // A trailing 0x81 0x40 is a full-width blank only when 0x81 starts a character.
        if (t.size() >= 2 && static_cast<unsigned char>(t[t.size() - 2]) == 0x81 &&
            t.back() == 0x40) {
            // Walks the characters from the start, stepping two bytes over each lead byte; the
            // tail pair is a blank only when the walk lands exactly on its 0x81. Otherwise the
            // 0x81 is the second byte of the previous character and the pair is kept.
            std::size_t i = 0;
            while (i < t.size() - 2)
                i += IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1;
            if (i == t.size() - 2) {
                t.resize(t.size() - 2);
                continue;
            }
        }
        return t;
    }
}

// A plain decimal ("8", "7.5") or a time "h:mm"; nullopt for anything else.
std::optional<double> readValue(std::string_view text)
{
    std::string t = trim(text);
    if (t.empty())
        return std::nullopt;
    const auto colon = t.find(':');
    // Accepts only digits and, when dot is true, at most one dot, and needs at least one digit; so
    // "", "." and "-1" fail, and a value read here is never negative.
    auto digits = [](std::string_view s, bool dot) {
        bool seen = false, sawDigit = false;
        for (char c : s) {
            if (c == '.' && dot && !seen)
                seen = true;
            else if (c >= '0' && c <= '9')
                sawDigit = true;
            else
                return false;
        }
        return sawDigit;
    };
    if (colon == std::string::npos) {
        if (!digits(t, true))
            return std::nullopt;
        return std::strtod(t.c_str(), nullptr);
    }
    const std::string h = t.substr(0, colon), m = t.substr(colon + 1);
    if (!digits(h, false) || m.size() != 2 || !digits(m, false) || std::stoi(m) >= 60)
        return std::nullopt;
    // For example, "1:30" gives 1 + 30/60 = 1.5 hours; minutes must be exactly two digits below
    // 60, so "1:5" and "1:75" are refused.
    return std::stoi(h) + std::stoi(m) / 60.0;
}

} // namespace

std::optional<std::string> workReportName(const std::string &path)
{
    // With no '/' in the path, find_last_of gives npos and npos + 1 wraps to 0, so the whole path
    // is taken as the file name.
    const std::string file = path.substr(path.find_last_of('/') + 1);
    const auto open = file.find('[');
    if (open == std::string::npos)
        return std::nullopt;
    const auto close = file.find(']', open + 1);
    if (close == std::string::npos || close == open + 1)
        return std::nullopt;
    const std::string name = file.substr(open + 1, close - open - 1);
    // Valid UTF-8 is converted to Shift-JIS to match the stored names. Other bytes are kept as
    // they are, unless their conversion to UTF-8 contains the checked sequence, in which case the
    // name is refused.
    if (validUtf8(name))
        return utf8ToSjis(name);
    // Bytes that are no UTF-8: a name written by a system using CP932.
    if (sjisToUtf8(name).find("\xEF\xBF\xBD") != std::string::npos)
        return std::nullopt;
    return name;
}

Result<std::vector<WorkReportItem>> parseWorkReport(std::string_view bytes)
{
    std::vector<WorkReportItem> out;
    int lineNo = 0;
    while (!bytes.empty()) {
        const auto nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        bytes = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The item name lies in the first 12 bytes; a shorter line simply gives a shorter name.
        const std::string item = trimBlanks(line.substr(0, 12));
        const ItemDef *def = nullptr;
        for (const ItemDef &d : kItems)
            if (item == sjis(d.name))
                def = &d;
        if (!def)
            continue;
        // The value is bytes 15–20 (offsets 14..19). A line of 14 bytes or fewer gives an empty
        // value, which readValue refuses, so a recognised item without a value rejects the whole
        // file.
        const std::string_view raw = line.size() > 14 ? line.substr(14, 6) : std::string_view();
        auto v = readValue(raw);
        // Only the upper limit is checked because readValue never yields a negative number.
        if (!v || *v > def->hi) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "%d行目: ", lineNo);
            return Status::error(msg + std::string(def->name) + "の値が正しくありません。(" +
                                 sjisToUtf8(raw) + ")");
        }
        // A repeated item overwrites the earlier value in place, so it keeps the position of its
        // first line.
        bool replaced = false;
        for (WorkReportItem &w : out)
            if (w.field == def->field) {
                w.value = *v;
                replaced = true;
            }
        if (!replaced)
            out.push_back({def->field, *v});
    }
    return out;
}

Result<int> workReportSlot(const PayImage &img, const std::string &sjisName)
{
    int found = 0, count = 0;
    for (int a = 1; a <= kSlots; ++a) {
        // Unused slots and retired employees are never matched; the loop goes on after a match so
        // that namesakes are counted.
        if (!SlotInUse(img, a) || IsRetired(img, a))
            continue;
        if (NoSpaces(img.Syain[a].Simei.str()) == sjisName) {
            found = a;
            ++count;
        }
    }
    if (count == 0)
        return Status::error("該当者のデータ無し [" + sjisToUtf8(sjisName) + "]");
    if (count > 1)
        return Status::error("同じ氏名の社員が複数います [" + sjisToUtf8(sjisName) + "]");
    return found;
}

Result<int> importWorkReport(PayImage &img, const std::string &path, const CalcContext &ctx)
{
    auto name = workReportName(path);
    if (!name)
        return Status::error("ファイル名に社員の氏名([氏名])が有りません。【" + path + "】");
    auto slot = workReportSlot(img, *name);
    if (!slot)
        return slot.status();
    // The name and slot are checked before the file is read, so a file for an unknown employee is
    // refused unread.
    auto bytes = readInputFile(path, kWorkReportLimit);
    if (!bytes)
        return bytes.status();
    auto items = parseWorkReport(*bytes);
    if (!items)
        return Status::error(items.message() + "【" + path + "】");
    const int a = *slot;
    // The recomputation may rewrite the other two records as well, so all three are copied first
    // and restored together if KyuyoKeisan fails.
    const TKintaiRec keptKintai = img.Kintai[a];
    const TSikyuRec keptSikyu = img.Sikyu[a];
    const TKoujoRec keptKoujo = img.Koujo[a];
    for (const WorkReportItem &w : *items)
        img.Kintai[a].*w.field = w.value;
    if (Status s = KyuyoKeisan(img, a, ctx); !s) {
        img.Kintai[a] = keptKintai;
        img.Sikyu[a] = keptSikyu;
        img.Koujo[a] = keptKoujo;
        return s;
    }
    // YukyuZan is set only after the recomputation, from the previous period's balance; a result
    // of -999 leaves it as it was.
    const double left = PrevYukyuZan(ctx.curFile, img.KikanNo, img.Syain[a].UniqueKey.str());
    if (left != -999)
        img.Kintai[a].YukyuZan = left - img.Kintai[a].YukyuNissu;
    return a;
}

} // namespace orv
