#include "core/residenttax/noticecsv.h"

#include "core/util/sjis.h"

#include <charconv>
#include <functional>
#include <set>

namespace orv::residenttax {
namespace {

std::vector<std::string> splitCells(std::string_view line)
{
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        std::string cell = trim(line.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                : comma - start));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"')
            cell = cell.substr(1, cell.size() - 2);
        cells.push_back(cell);
        if (comma == std::string_view::npos)
            return cells;
        start = comma + 1;
    }
}

// Whole yen, digits only (a thousands comma cannot occur in an unquoted cell).
std::optional<std::int64_t> yenCell(const std::string &cell)
{
    std::int64_t v = 0;
    if (cell.empty() || cell.size() > 12)
        return std::nullopt;
    auto r = std::from_chars(cell.data(), cell.data() + cell.size(), v);
    if (r.ec != std::errc() || r.ptr != cell.data() + cell.size() || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

Result<std::vector<NoticeRow>> parseNoticeCsv(std::string_view bytes,
                                              const std::function<bool(const std::string &)> &known)
{
    std::string text;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (isValidUtf8(bytes)) {
        text = std::string(bytes);
    } else if (auto u = sjisToUtf8Strict(bytes)) {
        text = *u;
    } else {
        return Status::error("文字コードがUTF-8でもShift-JISでもありません。");
    }
    std::vector<NoticeRow> rows;
    std::set<std::pair<int, std::string>> seen;
    std::string_view rest = text;
    int lineNo = 0;
    bool header = false;
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (trim(line).empty())
            continue;
        auto bad = [&](const std::string &why) {
            return Status::error(std::to_string(lineNo) + "行目: " + why);
        };
        const std::vector<std::string> c = splitCells(line);
        if (!header) {
            std::string joined;
            for (std::size_t i = 0; i < c.size(); ++i)
                joined += (i ? "," : "") + c[i];
            if (joined != kNoticeCsvHeader)
                return bad(std::string("見出しが「") + kNoticeCsvHeader + "」ではありません。");
            header = true;
            continue;
        }
        if (c.size() != 5)
            return bad("項目が5つではありません（" + std::to_string(c.size()) + "）。");
        NoticeRow row;
        row.line = lineNo;
        const auto year = yenCell(c[0]);
        if (!year || *year < 1989 || *year > 2100)
            return bad("年度「" + c[0] + "」が西暦の年ではありません。");
        row.year = static_cast<int>(*year);
        row.key = c[1];
        if (row.key.empty() || !known(row.key))
            return bad("キー「" + row.key + "」の社員が見つかりません。");
        const auto june = yenCell(c[2]), monthly = yenCell(c[3]);
        if (!june)
            return bad("6月分「" + c[2] + "」が0以上の金額ではありません。");
        if (!monthly)
            return bad("7月分以降「" + c[3] + "」が0以上の金額ではありません。");
        row.amounts = {*june, *monthly};
        if (!c[4].empty()) {
            row.annual = yenCell(c[4]);
            if (!row.annual)
                return bad("年税額「" + c[4] + "」が0以上の金額ではありません。");
        }
        if (Status s = checkAmounts(row.amounts, row.annual); !s)
            return bad(s.message());
        if (!seen.insert({row.year, row.key}).second)
            return bad("キー「" + row.key + "」が同じ年度に2回あります。");
        rows.push_back(std::move(row));
    }
    if (!header)
        return Status::error(std::string("見出し「") + kNoticeCsvHeader + "」がありません。");
    return rows;
}

} // namespace orv::residenttax
