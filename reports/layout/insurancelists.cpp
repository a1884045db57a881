#include "reports/layout/insurancelists.h"

#include "core/util/numtext.h"
#include "core/util/sjis.h"
#include "reports/draw/canvas.h"
#include "reports/files/csvfile.h"

#include <algorithm>
#include <cstdio>

namespace orv::reports {
namespace {

LedgerCell text(std::string t) { return LedgerCell::ofText(std::move(t)); }
LedgerCell amount(std::int64_t v) { return LedgerCell::ofAmount(v); }

std::string name(const TSyainRec *m) { return m ? trim(sjisToUtf8(m->Simei.view())) : ""; }

std::string monthCell(const DeterminationMonth &m)
{
    return std::to_string(m.month.month) + "月 " + FmtKingaku(0, static_cast<double>(m.pay)) + "円 " +
           std::to_string(m.days) + "日" + (m.counted ? "" : "（除外）");
}

std::string cellText(const LedgerCell &c)
{
    if (c.kind == CellKind::Amount)
        return FmtKingaku(0, static_cast<double>(c.amount));
    return c.text;
}

// The text cut into lines that each fit `width` millimetres in the canvas's font, breaking
// between characters; a single character wider than the width stays on its own line.
std::vector<std::string> wrapped(const Canvas &c, const std::string &text, double width)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0)
            n = 4;
        else if (lead >= 0xE0)
            n = 3;
        else if (lead >= 0xC0)
            n = 2;
        const std::string ch = text.substr(i, n);
        i += n;
        if (!line.empty() && c.textWidth(line + ch) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += ch;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

} // namespace

InsuranceList santeiList(const std::vector<SanteiEntry> &list, int year, const std::string &subtitle)
{
    InsuranceList out;
    out.title = std::to_string(year) + "年 算定基礎一覧（" + std::to_string(year) + "年9月から）";
    out.subtitle = subtitle;
    out.headings = {"No", "氏名", "4月", "5月", "6月", "平均額", "健保等級", "厚年等級", "標準報酬月額", "備考"};
    out.widths = {10, 34, 36, 36, 36, 22, 22, 22, 26, 33};
    for (const SanteiEntry &e : list) {
        std::vector<LedgerCell> row = {amount(e.slot), text(name(e.master))};
        for (int m = 4; m <= 6; ++m) {
            auto it = std::find_if(e.months.begin(), e.months.end(),
                                   [&](const DeterminationMonth &x) { return x.month.month == m; });
            row.push_back(text(it == e.months.end() ? "" : monthCell(*it)));
        }
        row.push_back(amount(e.average));
        row.push_back(text(std::to_string(e.previousHealthGrade) + "→" + std::to_string(e.healthGrade)));
        row.push_back(text(std::to_string(e.previousPensionGrade) + "→" + std::to_string(e.pensionGrade)));
        row.push_back(amount(e.healthStandard));
        row.push_back(text(e.excluded ? "対象外: " + *e.excluded : e.note));
        out.rows.push_back(std::move(row));
    }
    out.wrapColumn = 9;
    return out;
}

InsuranceList getsuhenList(const std::vector<GetsuhenEntry> &list, int year, const std::string &subtitle)
{
    InsuranceList out;
    out.title = std::to_string(year) + "年 月額変更の候補";
    out.subtitle = subtitle;
    out.headings = {"No", "氏名", "変動月", "1か月目", "2か月目", "3か月目", "平均額", "健保等級", "厚年等級", "改定", "理由"};
    out.widths = {10, 30, 16, 30, 30, 30, 20, 18, 18, 22, 53};
    for (const GetsuhenEntry &e : list) {
        std::vector<LedgerCell> row = {amount(e.slot), text(name(e.master)), text(formatYearMonth(e.changeMonth))};
        for (std::size_t i = 0; i < 3; ++i)
            row.push_back(text(i < e.months.size() ? monthCell(e.months[i]) : ""));
        row.push_back(amount(e.average));
        row.push_back(text(std::to_string(e.previousHealthGrade) + "→" + std::to_string(e.healthGrade)));
        row.push_back(text(std::to_string(e.previousPensionGrade) + "→" + std::to_string(e.pensionGrade)));
        row.push_back(text(e.revise() ? formatYearMonth(e.effective) + "から" : "しない"));
        row.push_back(text(e.reason));
        out.rows.push_back(std::move(row));
    }
    out.wrapColumn = 10;
    return out;
}

InsuranceList bonusList(const std::vector<BonusEntry> &list, int year, int period, const std::string &subtitle)
{
    InsuranceList out;
    out.title = std::to_string(year) + "年 賞与支払届の一覧（期間" + std::to_string(period) + "）";
    out.subtitle = subtitle;
    out.headings = {"No", "氏名", "支払日", "賞与額", "標準賞与額", "健保の標準賞与額", "厚年の標準賞与額"};
    out.widths = {10, 40, 26, 30, 30, 40, 40};
    for (const BonusEntry &e : list) {
        char day[16];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", e.payDate.year, e.payDate.month, e.payDate.day);
        out.rows.push_back({amount(e.slot), text(name(&e.master)), text(day), amount(e.bonus),
                            amount(e.standard), amount(e.healthStandard), amount(e.pensionStandard)});
    }
    return out;
}

Result<std::string> insuranceListCsv(const InsuranceList &list)
{
    std::string out;
    for (std::size_t i = 0; i < list.headings.size(); ++i)
        out += (i ? "," : "") + csvField(list.headings[i], true);
    out += "\r\n";
    for (const auto &row : list.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out += (i ? "," : "") + csvCell(row[i]);
        out += "\r\n";
    }
    return csvBytes(out);
}

WorkbookSheet insuranceListSheet(const InsuranceList &list, std::string name)
{
    WorkbookSheet s;
    s.name = std::move(name);
    std::vector<LedgerCell> head;
    for (const std::string &h : list.headings)
        head.push_back(LedgerCell::ofText(h));
    s.rows.push_back(head);
    s.boldRows.push_back(true);
    for (const auto &row : list.rows) {
        s.rows.push_back(row);
        s.boldRows.push_back(false);
    }
    return s;
}

Document insuranceListDocument(const InsuranceList &list, const std::string &face, const Date &today)
{
    // A row is kRow high; each further line of a wrapped cell adds kLine.
    constexpr double kLeft = 10, kTop = 28, kRow = 6, kLine = 4, kBottom = 200;
    Canvas c(CanvasOptions{}, 297, 210);
    c.Font.FaceName = face;
    c.PrnFontSize(9);
    double right = kLeft;
    for (double w : list.widths)
        right += w;

    // Each row's wrapped lines, then the rows of each page.
    const std::size_t wrap = list.wrapColumn < 0 ? std::size_t(-1) : std::size_t(list.wrapColumn);
    std::vector<std::vector<std::string>> lines(list.rows.size());
    std::vector<double> heights(list.rows.size(), kRow);
    for (std::size_t r = 0; r < list.rows.size(); ++r)
        if (wrap < list.rows[r].size() && wrap < list.widths.size()) {
            lines[r] = wrapped(c, cellText(list.rows[r][wrap]), list.widths[wrap] - 2);
            heights[r] = kRow + kLine * static_cast<double>(lines[r].size() - 1);
        }
    std::vector<std::pair<std::size_t, std::size_t>> pages; // [first, last)
    for (std::size_t r = 0; r < list.rows.size();) {
        std::size_t last = r;
        double y = kTop + kRow;
        while (last < list.rows.size() && (last == r || y + heights[last] <= kBottom))
            y += heights[last++];
        pages.push_back({r, last});
        r = last;
    }
    if (pages.empty())
        pages.push_back({0, 0});

    for (std::size_t p = 0; p < pages.size(); ++p) {
        const auto [first, last] = pages[p];
        c.newPage();
        c.Font.FaceName = face;
        c.Font.clearFlags();
        c.Font.Bold = true;
        c.PrnFontSize(14);
        c.PrnText(list.title, kLeft, 10);
        c.Font.Bold = false;
        c.PrnFontSize(9);
        c.PrnText(list.subtitle, kLeft, 19);
        char tail[64];
        std::snprintf(tail, sizeof tail, "%04d/%02d/%02d  Page %d / %d", today.year, today.month, today.day,
                      static_cast<int>(p + 1), static_cast<int>(pages.size()));
        c.PrnText(tail, right - c.textWidth(tail), 19);
        c.PrnShade(kLeft, kTop, right, kTop + kRow);
        double x = kLeft;
        for (std::size_t i = 0; i < list.headings.size(); ++i) {
            c.PrnTextFitted(list.headings[i], x + 1, kTop + 1.2, list.widths[i] - 2);
            x += list.widths[i];
        }
        std::vector<double> rules{kTop, kTop + kRow};
        double y = kTop + kRow;
        for (std::size_t r = first; r < last; ++r) {
            x = kLeft;
            for (std::size_t i = 0; i < list.rows[r].size() && i < list.widths.size(); ++i) {
                const LedgerCell &cell = list.rows[r][i];
                const std::string t = cellText(cell);
                if (i == wrap) {
                    for (std::size_t k = 0; k < lines[r].size(); ++k)
                        c.PrnText(lines[r][k], x + 1, y + 1.2 + kLine * static_cast<double>(k));
                } else if (cell.kind == CellKind::Amount) {
                    c.PrnText(t, x + list.widths[i] - 1 - c.textWidth(t), y + 1.2);
                } else {
                    c.PrnTextFitted(t, x + 1, y + 1.2, list.widths[i] - 2);
                }
                x += list.widths[i];
            }
            y += heights[r];
            rules.push_back(y);
        }
        const double bottom = rules.back();
        for (double ry : rules)
            c.PrnLine(kLeft, ry, right, ry);
        x = kLeft;
        c.PrnLine(x, kTop, x, bottom);
        for (double w : list.widths) {
            x += w;
            c.PrnLine(x, kTop, x, bottom);
        }
        c.setPen(Pen::Thick);
        c.PrnRect(kLeft, kTop, right, bottom);
    }
    return c.take();
}

} // namespace orv::reports
