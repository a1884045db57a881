#include "core/exchange/payeecsv.h"

#include "core/exchange/csvfield.h"
#include "core/util/sjis.h"

#include <algorithm>
#include <iterator>

namespace orv::exchange {
namespace {

// Every field is text (a name, an address, a code with its leading zeros): one a spreadsheet
// would run as a formula is written with a leading ', which reading takes off again.
bool guarded(const std::string &v)
{
    return v.size() > 1 && v[0] == '\'' &&
           (v[1] == '=' || v[1] == '+' || v[1] == '-' || v[1] == '@');
}

// A text that looks guarded already gets one more ', so that it reads back as it was.
std::string quoted(const std::string &v) { return csvField(guarded(v) ? "'" + v : v, true); }

std::string unguarded(std::string v)
{
    if (guarded(v))
        v.erase(0, 1);
    return v;
}

// The text as UTF-8: UTF-8 (with or without a byte order mark) or CP932, what a spreadsheet on a
// Japanese PC saves; anything else is refused naming the first line that is neither.
Result<std::string> decodedText(std::string_view t)
{
    const bool bom = t.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom)
        t.remove_prefix(3);
    if (isValidUtf8(t))
        return std::string(t);
    std::string out;
    int line = 1;
    for (std::size_t start = 0; start <= t.size(); ++line) {
        std::size_t end = t.find('\n', start);
        if (end == std::string_view::npos)
            end = t.size();
        std::string_view l = t.substr(start, end - start);
        std::optional<std::string> d =
            bom ? (isValidUtf8(l) ? std::optional<std::string>(l) : std::nullopt)
                : sjisToUtf8Strict(l);
        if (!d)
            return Status::error("line " + std::to_string(line) + ": the text is " +
                                 (bom ? "not UTF-8" : "neither UTF-8 nor CP932 (Shift-JIS)"));
        out += *d;
        if (end < t.size())
            out += '\n';
        start = end + 1;
    }
    return out;
}

// Splits the text into records of fields, with the line each starts on (a quoted line break
// makes a record longer than a line); false at an unclosed quote.
bool splitCsv(std::string_view t, std::vector<std::vector<std::string>> &lines,
              std::vector<int> &starts)
{
    std::vector<std::string> fields;
    std::string field;
    bool inQuotes = false, any = false;
    int line = 1, start = 1;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        any = true;
        if (inQuotes) {
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                if (c == '\n' || (c == '\r' && (i + 1 >= t.size() || t[i + 1] != '\n')))
                    ++line;
                field += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            fields.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            fields.push_back(std::move(field));
            field.clear();
            lines.push_back(std::move(fields));
            starts.push_back(start);
            fields.clear();
            any = false;
            start = ++line;
        } else {
            field += c;
        }
    }
    if (inQuotes)
        return false;
    if (any) {
        fields.push_back(std::move(field));
        lines.push_back(std::move(fields));
        starts.push_back(start);
    }
    return true;
}

} // namespace

std::string payeeCsv(const std::vector<PayeeRow> &rows)
{
    std::string out;
    for (const char *c : kPayeeColumns)
        out += std::string(out.empty() ? "" : ",") + c;
    out += "\r\n";
    for (const PayeeRow &r : rows) {
        bool first = true;
        for (const char *c : kPayeeColumns) {
            if (!first)
                out += ",";
            first = false;
            if (auto it = r.find(c); it != r.end() && it->second)
                out += quoted(*it->second);
        }
        out += "\r\n";
    }
    return out;
}

Result<PayeeCsv> parsePayeeCsv(std::string_view bytes)
{
    auto decoded = decodedText(bytes);
    if (!decoded)
        return decoded.status();
    const std::string_view text = *decoded;
    std::vector<std::vector<std::string>> lines;
    std::vector<int> starts;
    if (!splitCsv(text, lines, starts))
        return Status::error("a quote is not closed");
    auto blank = [](const std::vector<std::string> &l) { return l.size() == 1 && l[0].empty(); };
    if (lines.empty() || blank(lines[0]))
        return Status::error("line 1: the header line is missing");
    PayeeCsv out;
    for (const std::string &c : lines[0]) {
        if (std::find(std::begin(kPayeeColumns), std::end(kPayeeColumns), c) == std::end(kPayeeColumns))
            return Status::error("line 1: unknown column '" + c + "'");
        if (std::find(out.columns.begin(), out.columns.end(), c) != out.columns.end())
            return Status::error("line 1: column '" + c + "' is repeated");
        out.columns.push_back(c);
    }
    for (std::size_t n = 1; n < lines.size(); ++n) {
        if (blank(lines[n]))
            continue; // a blank line carries nothing
        if (lines[n].size() != out.columns.size())
            return Status::error("line " + std::to_string(starts[n]) + ": " +
                                 std::to_string(lines[n].size()) + " fields, the header has " +
                                 std::to_string(out.columns.size()));
        PayeeRow row;
        row["#line"] = std::to_string(starts[n]);
        for (std::size_t i = 0; i < out.columns.size(); ++i)
            row[out.columns[i]] =
                lines[n][i].empty() ? std::nullopt
                                    : std::optional<std::string>(unguarded(lines[n][i]));
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace orv::exchange
