#include "reports/files/xlsxfile.h"

#include "core/util/fileio.h"
#include "core/util/numtext.h"
#include "reports/files/safename.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

namespace orv::reports {

namespace {

std::string cellDisplay(const LedgerCell &c)
{
    switch (c.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Amount:
        return FmtKingaku(0, static_cast<double>(c.amount)); // as #,##0 shows it
    default:
        return c.text;
    }
}

Status failed(const std::string &path, lxw_error e)
{
    return Status::error("ファイル " + path + " を書き込めません（" + lxw_strerror(e) + "）。");
}

} // namespace

double textWidth(const std::string &text)
{
    double w = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        len = std::min(len, text.size() - i);
        // Half-width katakana (U+FF61..U+FF9F: EF BD A1..EF BE 9F) are narrow.
        const bool halfKana = len == 3 && b == 0xEF &&
                              ((static_cast<unsigned char>(text[i + 1]) == 0xBD &&
                                static_cast<unsigned char>(text[i + 2]) >= 0xA1) ||
                               static_cast<unsigned char>(text[i + 1]) == 0xBE);
        w += (len == 1 || halfKana) ? 1 : 2;
        i += len;
    }
    return w;
}

WorkbookSheet ledgerSheet(const LedgerTable &table, std::string name)
{
    WorkbookSheet s;
    s.name = std::move(name);
    std::vector<LedgerCell> head{LedgerCell{}};
    for (const std::string &h : table.headings)
        head.push_back(LedgerCell::ofText(h));
    s.rows.push_back(std::move(head));
    s.boldRows.push_back(false);
    for (const LedgerLine *l : table.writtenLines()) {
        std::vector<LedgerCell> row{LedgerCell::ofText(l->label)};
        const int n = l->hasTotal ? kLedgerColumns : kLedgerColumns - 1;
        row.insert(row.end(), l->cells.begin(), l->cells.begin() + n);
        s.rows.push_back(std::move(row));
        s.boldRows.push_back(l->bold);
    }
    return s;
}

WorkbookSheet monthlyListSheet(const MonthlyTable &table, std::string name)
{
    WorkbookSheet s;
    s.name = safeSheetName(name);
    std::vector<LedgerCell> head{LedgerCell{}};
    for (const MonthlyColumn &c : table.columns)
        head.push_back(LedgerCell::ofText(c.heading));
    s.rows.push_back(std::move(head));
    s.boldRows.push_back(false);
    for (const LedgerLine *l : table.writtenLines()) {
        const auto i = static_cast<std::size_t>(table.lineIndex(l->number));
        const bool amount = l->number >= kFirstAmountLine;
        std::vector<LedgerCell> row{LedgerCell::ofText(l->label)};
        for (const MonthlyColumn &c : table.columns)
            if (amount || c.kind != MonthlyColumnKind::Total)
                row.push_back(c.cells[i]);
        s.rows.push_back(std::move(row));
        s.boldRows.push_back(l->bold);
    }
    return s;
}

WorkbookSheet grandTotalSheet(const LedgerTable &table, std::string name)
{
    return ledgerSheet(table, safeSheetName(name));
}

Status writeWorkbook(const std::string &path, const std::vector<WorkbookSheet> &sheets,
                     int timeStyle)
{
    namespace fs = std::filesystem;
    // libxlsxwriter writes to a named file, created with the umask's mode: it goes into a
    // private folder (0700) of its own, and the target is replaced from it only once complete.
    std::error_code ec;
    std::string dir = (fs::temp_directory_path(ec) / "orvane2-book-XXXXXX").string();
    if (ec || !::mkdtemp(dir.data()))
        return Status::error("ファイル " + path + " を作成できません（一時フォルダーを作れません）。");
    struct RemoveDir {
        std::string dir;
        ~RemoveDir()
        {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } removeDir{dir};
    const fs::path tmp = fs::path(dir) / "book.xlsx";
    lxw_workbook *wb = workbook_new(tmp.string().c_str());
    if (!wb)
        return Status::error("ファイル " + path + " を作成できません。");

    lxw_format *fmt[2][4]; // [bold][text, decimal, time, amount]
    for (int b = 0; b < 2; ++b) {
        for (int k = 0; k < 4; ++k) {
            fmt[b][k] = workbook_add_format(wb);
            if (b)
                format_set_bold(fmt[b][k]);
        }
        format_set_num_format(fmt[b][1], "0.00");
        format_set_num_format(fmt[b][2], "[h]:mm");
        format_set_num_format(fmt[b][3], "#,##0");
    }

    for (const WorkbookSheet &sheet : sheets) {
        // Checked first: a refused name is reported here, not printed by the library.
        lxw_worksheet *ws = workbook_validate_sheet_name(wb, sheet.name.c_str()) == LXW_NO_ERROR
                                ? workbook_add_worksheet(wb, sheet.name.c_str())
                                : nullptr;
        if (!ws) {
            workbook_close(wb);
            return Status::error("シート名「" + sheet.name + "」は使えません。");
        }
        // The headings and the labels stay in view while the figures scroll.
        if (sheet.rows.size() > 1)
            worksheet_freeze_panes(ws, 1, 1);
        std::vector<double> widths;
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            const int bold = r < sheet.boldRows.size() && sheet.boldRows[r] ? 1 : 0;
            const auto row = static_cast<lxw_row_t>(r);
            for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
                const LedgerCell &cell = sheet.rows[r][c];
                const auto col = static_cast<lxw_col_t>(c);
                switch (cell.kind) {
                case CellKind::Empty:
                    break;
                case CellKind::Amount:
                    worksheet_write_number(ws, row, col, static_cast<double>(cell.amount),
                                           fmt[bold][3]);
                    break;
                case CellKind::Attendance:
                    if (cell.hours && timeStyle == 1)
                        worksheet_write_number(ws, row, col, cell.value / 24.0, fmt[bold][2]);
                    else
                        worksheet_write_number(ws, row, col, cell.value, fmt[bold][1]);
                    break;
                case CellKind::PayDate:
                case CellKind::Text:
                    worksheet_write_string(ws, row, col, cell.text.c_str(),
                                           bold ? fmt[1][0] : nullptr);
                    break;
                }
                if (widths.size() <= c)
                    widths.resize(c + 1, 0);
                widths[c] = std::max(widths[c], textWidth(cellDisplay(cell)));
            }
        }
        for (std::size_t c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::max(4.0, widths[c] + 1.5), nullptr);
    }

    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return failed(path, e);
    Result<std::string> bytes = readWholeFile(tmp.string());
    if (!bytes)
        return bytes.status();
    return writeOutputFile(path, *bytes);
}

} // namespace orv::reports
