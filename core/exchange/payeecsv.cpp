#include "core/exchange/payeecsv.h"

#include "core/exchange/csvfield.h"

#include <algorithm>
#include <iterator>

namespace orv::exchange {
namespace {

std::string quoted(const std::string &v) { return csvField(v, false); }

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

Result<PayeeCsv> parsePayeeCsv(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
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
                lines[n][i].empty() ? std::nullopt : std::optional<std::string>(lines[n][i]);
        out.rows.push_back(std::move(row));
    }
    return out;
}

} // namespace orv::exchange
