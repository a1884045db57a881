#include "reports/files/csvfile.h"

#include "core/exchange/csvfield.h"
#include "core/util/sjis.h"

namespace orv::reports {

std::string csvField(std::string_view text, bool isText)
{
    return exchange::csvField(text, isText);
}

std::string csvCell(const LedgerCell &cell)
{
    switch (cell.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Amount:
        return std::to_string(cell.amount);
    case CellKind::Attendance:
    case CellKind::PayDate:
        return csvField(cell.text, false);
    case CellKind::Text:
        return csvField(cell.text, true);
    }
    return {};
}

Result<std::string> csvBytes(const std::string &utf8)
{
    std::optional<std::string> b = utf8ToSjis(utf8);
    if (!b) {
        // Name the first line that cannot be written, so that the user can find the name.
        std::size_t start = 0;
        while (start < utf8.size()) {
            std::size_t end = utf8.find('\n', start);
            if (end == std::string::npos)
                end = utf8.size();
            std::string_view line(utf8.data() + start, end - start);
            if (!utf8ToSjis(line))
                return Status::error("Shift-JISで書けない文字があります: " +
                                     std::string(trimView(line)));
            start = end + 1;
        }
        return Status::error("Shift-JISで書けない文字があります。");
    }
    return std::move(*b);
}

Result<std::string> ledgerCsv(const LedgerTable &table)
{
    std::string out = ",";
    for (int k = 0; k < kLedgerColumns - 1; ++k)
        out += csvField(table.headings[static_cast<std::size_t>(k)], true) + ",";
    out += csvField(table.headings[kLedgerColumns - 1], true);
    out += "\r\n";
    for (const LedgerLine *l : table.writtenLines()) {
        out += csvField(l->label, true) + ",";
        const int n = l->hasTotal ? kLedgerColumns : kLedgerColumns - 1;
        for (int k = 0; k < n; ++k)
            out += csvCell(l->cells[static_cast<std::size_t>(k)]) + ",";
        out += "\r\n";
    }
    return csvBytes(out);
}

Result<std::string> monthlyListCsv(const MonthlyTable &table)
{
    std::string out = ",";
    for (const MonthlyColumn &c : table.columns)
        out += csvField(c.heading, true) + ",";
    out += "\r\n";
    for (const LedgerLine *l : table.writtenLines()) {
        const auto i = static_cast<std::size_t>(table.lineIndex(l->number));
        const bool amount = l->number >= kFirstAmountLine;
        out += csvField(l->label, true) + ",";
        for (const MonthlyColumn &c : table.columns)
            if (amount || c.kind != MonthlyColumnKind::Total)
                out += csvCell(c.cells[i]) + ",";
        out += "\r\n";
    }
    return csvBytes(out);
}

Result<std::string> grandTotalCsv(const LedgerTable &table)
{
    return ledgerCsv(table);
}

} // namespace orv::reports
