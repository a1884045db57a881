#include "reports/files/csvfile.h"
#include "reports/files/safename.h"
#include "reports/files/xlsxfile.h"

#include "core/util/fileio.h"
#include "core/util/sjis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace orv::reports {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "orv-ledger-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// A year with January and the summer bonus of one employee, and user item names that a
// spreadsheet would take for formulas or split.
struct HostileYear {
    std::shared_ptr<YearSnapshot> year = YearSnapshot::blank();
    TOption opt;
    SlipItems salary = SlipItems::defaults(SlipKind::Kyuyo);
    SlipItems bonus = SlipItems::defaults(SlipKind::Syoyo);

    HostileYear()
    {
        opt.FixTeate1 = "a,b";
        opt.FixTeate2 = "=1+1";
        opt.FixTeate3 = "\"q\"";
        opt.VarTeate1 = "-x";
        opt.TimeStyle = 1;
        for (int k : {1, 13}) {
            PayImage &p = year->edit(k);
            p.Syain[1].UniqueKey.set("K1");
            p.Sikyu[1].Kihonkyu = k == 1 ? 200000 : 300000;
            p.Sikyu[1].Teate[0] = -1200;
            p.Sikyu[1].SikyuTotal = p.Sikyu[1].Kihonkyu - 1200;
        }
        year->edit(1).Kintai[1].JitudoJikan = 7.5;
        year->edit(1).Kintai[1].SyoteiNissu = 20;
        THeadRec &h = year->edit(1).Head;
        h.Sakusei[0] = h.Sakusei[12] = true;
        h.PrnSikyuM[0] = 2;
        h.PrnSikyuD[0] = 25;
    }

    LedgerTable table() const
    {
        const LedgerSource src{*year, opt, salary, bonus,
                               LedgerFlags::fromStrings("10000001000000001", "")};
        return buildLedger(src, "K1");
    }
};

std::string run(const std::string &cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;)
        out.append(buf, n);
    return out;
}

bool have(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Cells of CSV text (quotes honoured), each trimmed, trailing empty cells dropped; a leading
// ' that guards a text cell and the separators of an amount are dropped so that the CSV and
// the workbook compare.
std::vector<std::vector<std::string>> csvRows(const std::string &text)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    auto endCell = [&] {
        std::string c = trim(cell);
        if (c.size() > 1 && c[0] == '\'' && std::string("=+-@").find(c[1]) != std::string::npos)
            c.erase(0, 1);
        // An amount as the workbook shows it (#,##0): the number without its separators.
        if (c.find(',') != std::string::npos &&
            c.find_first_not_of("-0123456789,") == std::string::npos)
            c.erase(std::remove(c.begin(), c.end(), ','), c.end());
        rows.back().push_back(c);
        cell.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"')
                cell += text[++i];
            else if (ch == '"')
                quoted = false;
            else
                cell += ch;
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            endCell();
        } else if (ch == '\n') {
            endCell();
            rows.emplace_back();
        } else if (ch != '\r') {
            cell += ch;
        }
    }
    if (!cell.empty())
        endCell();
    for (auto &r : rows)
        while (!r.empty() && r.back().empty())
            r.pop_back();
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

TEST(Workbook, TypedCellsNoFormulaSafeUniqueSheets)
{
    if (!have("unzip"))
        GTEST_SKIP() << "unzip is not installed: the workbook's parts cannot be read";
    TempDir dir;
    const LedgerTable t = HostileYear().table();
    UniqueNames names;
    std::vector<WorkbookSheet> sheets;
    for (const char *n :
         {"山田/営業", "山田/営業", "[x]:*?", "あいうえおかきくけこさしすせそたちつてとなにぬね"})
        sheets.push_back(ledgerSheet(t, names.sheet(n)));
    const std::string file = (dir.path / "給与台帳.xlsx").string();
    ASSERT_TRUE(writeWorkbook(file, sheets, 1));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);

    const std::string q = "'" + file + "'";
    const std::string book = run("unzip -p " + q + " xl/workbook.xml");
    for (const char *n : {"name=\"山田_営業\"", "name=\"山田_営業 (2)\"", "name=\"_x____\"",
                          "name=\"あいうえおかきくけこさしすせそたちつてとなにぬね\""})
        EXPECT_NE(book.find(n), std::string::npos) << n;
    const std::string sheet = run("unzip -p " + q + " xl/worksheets/sheet1.xml");
    const std::string strings = run("unzip -p " + q + " xl/sharedStrings.xml");
    EXPECT_EQ(sheet.find("<f>"), std::string::npos);
    EXPECT_NE(sheet.find("<v>-1200</v>"), std::string::npos);  // a number
    EXPECT_NE(sheet.find("<v>0.3125</v>"), std::string::npos); // 7:30 as a time value
    EXPECT_NE(sheet.find("<v>500000</v>"), std::string::npos); // year total
    for (const char *s : {"<t>a,b</t>", "<t>=1+1</t>", "<t>-x</t>", "<t>\"q\"</t>",
                          "<t xml:space=\"preserve\">  2/25</t>"})
        EXPECT_NE(strings.find(s), std::string::npos) << s;
}

// The number format of the cell whose value is `value`: the formatCode of its style, or the
// built-in code libxlsxwriter stores by number (3 "#,##0").
std::string formatOf(const std::string &sheet, const std::string &styles, const std::string &value)
{
    const std::size_t v = sheet.find("<v>" + value + "</v>");
    if (v == std::string::npos)
        return "no cell";
    const std::size_t c = sheet.rfind("<c ", v);
    const std::string cell = sheet.substr(c, v - c);
    const std::size_t s = cell.find(" s=\"");
    const int style = s == std::string::npos ? 0 : std::atoi(cell.c_str() + s + 4);
    std::size_t xf = styles.find("<cellXfs");
    for (int i = 0; i <= style && xf != std::string::npos; ++i)
        xf = styles.find("<xf ", xf + 1);
    if (xf == std::string::npos)
        return "no style";
    const std::size_t id = styles.find("numFmtId=\"", xf);
    const int numFmt = std::atoi(styles.c_str() + id + 10);
    if (numFmt == 0)
        return "General";
    if (numFmt == 3)
        return "#,##0";
    const std::string tag = "<numFmt numFmtId=\"" + std::to_string(numFmt) + "\" formatCode=\"";
    const std::size_t f = styles.find(tag);
    return f == std::string::npos ? "numFmt " + std::to_string(numFmt)
                                  : styles.substr(f + tag.size(),
                                                  styles.find('"', f + tag.size()) - f - tag.size());
}

// Amounts show "#,##0", hours their time format, and the headings and labels stay in view.
TEST(Workbook, AmountAndTimeFormatsFrozenHeadings)
{
    if (!have("unzip"))
        GTEST_SKIP() << "unzip is not installed: the workbook's parts cannot be read";
    TempDir dir;
    const std::string file = (dir.path / "給与台帳.xlsx").string();
    ASSERT_TRUE(writeWorkbook(file, {ledgerSheet(HostileYear().table(), "山田")}, 1));
    const std::string q = "'" + file + "'";
    const std::string sheet = run("unzip -p " + q + " xl/worksheets/sheet1.xml");
    const std::string styles = run("unzip -p " + q + " xl/styles.xml");
    EXPECT_EQ(formatOf(sheet, styles, "-1200"), "#,##0");
    EXPECT_EQ(formatOf(sheet, styles, "500000"), "#,##0"); // the year total, bold
    EXPECT_EQ(formatOf(sheet, styles, "0.3125"), "[h]:mm");
    EXPECT_NE(sheet.find("<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane=\"bottomRight\" "
                         "state=\"frozen\"/>"),
              std::string::npos)
        << sheet.substr(0, 600);
}

TEST(Workbook, LongRowsUncutAndColumnsAsWideAsTheirText)
{
    if (!have("unzip"))
        GTEST_SKIP() << "unzip is not installed: the workbook's parts cannot be read";
    TempDir dir;
    WorkbookSheet s{"s", {{LedgerCell::ofText("子ども・子育て支援金")}}, {}};
    for (int i = 1; i < 150; ++i)
        s.rows[0].push_back(LedgerCell::ofAmount(i));
    const std::string file = (dir.path / "w.xlsx").string();
    ASSERT_TRUE(writeWorkbook(file, {s}, 0));
    const std::string xml = run("unzip -p '" + file + "' xl/worksheets/sheet1.xml");
    const std::size_t last = xml.find("<c r=\"ET1\""); // cell 150 of the line
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(xml.substr(xml.find('>', last) + 1, 12), "<v>149</v></");
    auto width = [&](int col) {
        const std::string tag =
            "<col min=\"" + std::to_string(col) + "\" max=\"" + std::to_string(col) + "\" width=\"";
        const std::size_t at = xml.find(tag);
        return at == std::string::npos ? 0.0 : std::atof(xml.c_str() + at + tag.size());
    };
    EXPECT_GE(width(1), 20.0); // ten wide characters
    EXPECT_LT(width(2), 8.0);
    EXPECT_GT(width(150), width(2));
}

TEST(Workbook, RefusedSheetNameLeavesNoFile)
{
    TempDir dir;
    const std::string file = (dir.path / "out.xlsx").string();
    Status s = writeWorkbook(file, {WorkbookSheet{"a/b", {}, {}}}, 0);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("a/b"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Workbook, ReadBackByLibreOfficeEqualsTheCsv)
{
    const char *office = have("soffice")       ? "soffice"
                         : have("libreoffice") ? "libreoffice"
                                               : nullptr;
    if (!office)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the workbook is not read back";
    TempDir dir;
    const LedgerTable t = HostileYear().table();
    const std::string file = (dir.path / "ledger.xlsx").string();
    ASSERT_TRUE(writeWorkbook(file, {ledgerSheet(t, "山田")}, 1));
    // UTF-8 (76), comma and quote, first sheet; a profile of its own keeps the user's apart.
    const std::string cmd = std::string(office) + " -env:UserInstallation=file://" +
                            (dir.path / "profile").string() +
                            " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1'"
                            " --outdir '" +
                            dir.path.string() + "' '" + file + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Result<std::string> officeCsv = readWholeFile((dir.path / "ledger.csv").string());
    ASSERT_TRUE(officeCsv) << officeCsv.message();
    Result<std::string> ours = ledgerCsv(t);
    ASSERT_TRUE(ours);
    EXPECT_EQ(csvRows(*officeCsv), csvRows(sjisToUtf8(*ours)));
}

} // namespace
} // namespace orv::reports
