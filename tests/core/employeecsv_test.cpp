/*
 * Tests the employee CSV export and import together: `twoEmployees` builds a pay image with two
 * employees, `employeeCsv` writes it as Shift JIS text, and the helpers edit single fields or raw
 * bytes of that text before `importEmployeeCsv` reads it back. The checks cover era year
 * conversion, quote doubling, all-or-nothing refusal of bad lines, trimming of names, unknown keys
 * and Shift JIS validation. They also cover version 1.1 files that lack the levy and birth date
 * columns. Each import gets a fresh copy of the image, and `memcmp` of the `Syain` array proves
 * that nothing changed.
 */
#include "core/exchange/employeecsv.h"

#include "core/records/records.h"
#include "core/util/sjis.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>

namespace orv
{
namespace
{

// Employees go in slots 1 and 2, and slot 0 is left alone. The first name holds quotes so the
// export must double them. Only the first employee gets a birth date, so the second exports an
// empty date field.
std::unique_ptr<PayImage> twoEmployees(int kikanNo = 4)
{
    auto img = std::make_unique<PayImage>();
    img->KikanNo = kikanNo;
    const char *names[] = {"山田\"太郎\"", "佐藤花子"};
    for (int i = 0; i < 2; ++i) {
        TSyainRec r{};
        r.Simei.set(sjis(names[i]));
        r.UniqueKey.set(i == 0 ? "k1" : "k2");
        r.Keitai = 1;
        r.Chingin1 = 200000 + i;
        r.SeqNo = static_cast<std::uint16_t>(i + 1);
        r.Kenkou = true;
        r.KenhoRyo = 9000;
        r.SikUnit = 2;
        r.SienRyo = 380 + i;
        r.Tanjobi = i == 0 ? 19860601 : 0;
        img->Syain[i + 1] = r;
    }
    // The stored date is year 6, month 3, day 31, padded with spaces; with a file year of 2026 it
    // exports as "2024/ 3/31".
    img->Syain[2].TaiYMD.set(" 6 331");
    return img;
}

// Returns UTF-8 so tests can search with literal Japanese text; `withField` takes this form and
// converts back to Shift JIS.
std::string csvOf(const PayImage &img)
{
    return sjisToUtf8(employeeCsv(img, 2026));
}

// The file with one field of line `line` (1-based, header = 1) replaced.
std::string withField(const std::string &csv, int line, int field, const std::string &value)
{
    std::vector<std::string> lines;
    // The export ends every line with CRLF, so each line, the last one included, is found by the
    // search.
    for (std::size_t p = 0, q; p < csv.size(); p = q + 2) {
        q = csv.find("\r\n", p);
        lines.push_back(csv.substr(p, q - p));
    }
    std::string &l = lines[line - 1];
    std::size_t b = 0;
    for (int i = 1; i < field; ++i)
        b = l.find(',', b) + 1;
    // The last field has no comma after it, so the replacement then runs to the end of the line.
    l.replace(b, l.find(',', b) == std::string::npos ? std::string::npos : l.find(',', b) - b,
              value);
    std::string out;
    for (const auto &x : lines)
        out += x + "\r\n";
    return sjis(out);
}

// The table fixes where the era cut falls: with a file year of 2026, a stored 9 still reads as
// 2027 while 10 reads as 1998.
TEST(EmployeeCsv, RetirementYearsFollowTheEditor)
{
    struct Case {
        int stored, fileYear, gregorian;
    } cases[] = {{6, 2026, 2024},  {8, 2026, 2026},  {9, 2026, 2027}, {10, 2026, 1998},
                 {31, 2026, 2019}, {36, 2026, 2024}, {1, 2019, 2019}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(retirementYear(c.stored, c.fileYear), c.gregorian);
    }
    auto img = twoEmployees();
    EXPECT_NE(csvOf(*img).find("\"2024/ 3/31\""), std::string::npos) << csvOf(*img);
}

TEST(EmployeeCsv, AnUnchangedFileUpdatesEveryoneInPlaceAndKeepsQuotes)
{
    auto img = twoEmployees();
    const std::string csv = employeeCsv(*img, 2026);
    // Each inner quote is doubled and the whole name is quoted.
    EXPECT_NE(sjisToUtf8(csv).find("\"山田\"\"太郎\"\"\""), std::string::npos);
    auto copy = std::make_unique<PayImage>(*img);
    // Declines every prompt; both lines still update in place because their keys match existing
    // employees.
    SilentPrompter no(Prompter::Answer::No);
    auto r = importEmployeeCsv(*copy, csv, no);
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(r->count, 2);
    EXPECT_EQ(r->changed, (std::vector<int>{1, 2}));
    EXPECT_TRUE(r->added.empty());
    // Re-importing an unchanged export leaves every employee byte for byte as it was.
    EXPECT_EQ(std::memcmp(&copy->Syain, &img->Syain, sizeof img->Syain), 0);
}

TEST(EmployeeCsv, ABadLineChangesNothingAndIsNamed)
{
    auto img = twoEmployees();
    const std::string csv = csvOf(*img);
    struct Case {
        int line, field;
        const char *value, *message;
    } cases[] = {
        {3, 10, "abc", "3行目: 基本給"},
        {3, 10, "12abc", "3行目: 基本給"},
        {3, 4, "4", "3行目: 支給形態"},
        {2, 7, "\"1988/12/31\"", "2行目: 退職年月日"},
        {2, 7, "\"2025/02/29\"", "2行目: 退職年月日"},
        {3, 32, "91", "3行目: 連番"},
        {3, 25, "-2", "3行目: 健康保険料"},
        {3, 33, "-1", "3行目: 子ども・子育て支援金"},
        {2, 34, "\"1990/02/30\"", "2行目: 生年月日"},
        {2, 34, "\"昭和61年6月1日\"", "2行目: 生年月日"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto copy = std::make_unique<PayImage>(*img);
        copy->Syain[1].Chingin1 = 1; // the first line would change this
        SilentPrompter yes;
        auto r = importEmployeeCsv(*copy, withField(csv, c.line, c.field, c.value), yes);
        ASSERT_FALSE(r);
        // `rfind(..., 0) == 0` is a prefix test; the message must begin with the line number and
        // the column name.
        EXPECT_EQ(r.message().rfind(c.message, 0), 0u) << r.message();
        EXPECT_EQ(copy->Syain[1].Chingin1, 1);
    }
}

TEST(EmployeeCsv, DatesNamesAndNewEmployees)
{
    auto img = twoEmployees();
    const std::string csv = csvOf(*img);
    SilentPrompter yes;
    // 2019-04-30 is Heisei 31, 2019-05-01 Reiwa 1; a name of 11 double-byte characters is cut
    // to 10 without splitting one.
    std::string edited =
        withField(sjisToUtf8(withField(csv, 2, 7, "\"2019/4/30\"")), 3, 7, "\"2019/05/01\"");
    // The name is 11 double-byte characters and the field keeps 10 of them, which is 20 bytes.
    edited = withField(sjisToUtf8(edited), 3, 1, "\"あいうえおかきくけこさ\"");
    auto r = importEmployeeCsv(*img, edited, yes);
    ASSERT_TRUE(r) << r.message();
    // Stored dates are a two-character year, then month and day, each padded with spaces:
    // 2019/4/30 becomes 31 430 and 2019/05/01 becomes  1 5 1.
    EXPECT_EQ(img->Syain[1].TaiYMD.str(), "31 430");
    EXPECT_EQ(img->Syain[2].TaiYMD.str(), " 1 5 1");
    EXPECT_EQ(sjisToUtf8(img->Syain[2].Simei.str()), "あいうえおかきくけこ");

    // An unknown key: No skips the line; Yes adds the employee with a key of its own.
    const std::string unknown = withField(csv, 3, 30, "\"zz\"");
    SilentPrompter no(Prompter::Answer::No);
    auto skipped = importEmployeeCsv(*img, unknown, no);
    ASSERT_TRUE(skipped);
    // Only the line with a known key is counted.
    EXPECT_EQ(skipped->count, 1);
    auto added = importEmployeeCsv(*img, unknown, yes);
    ASSERT_TRUE(added);
    ASSERT_EQ(added->added, (std::vector<int>{3}));
    // The new employee gets a key of its own, not the one from the file.
    EXPECT_NE(img->Syain[3].UniqueKey.str(), "zz");
    EXPECT_EQ(img->Syain[3].SikUnit, 2);

    // Not in a bonus period.
    auto bonus = twoEmployees(13);
    auto refused = importEmployeeCsv(*bonus, unknown, yes);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message().rfind("3行目: 賞与のデータでは社員を新規登録できません。", 0), 0u);
}

// The file with the second employee's name (and, with `kubun`, class) given as raw bytes.
std::string withRawName(const PayImage &img, const std::string &name, const std::string &kubun = "")
{
    // Works on the Shift JIS bytes directly, so invalid bytes reach the importer unchanged. It
    // needs the second employee's name followed by two empty fields in the export.
    std::string csv = employeeCsv(img, 2026);
    const std::string old = sjis("\"佐藤花子\",\"\",\"\"");
    csv.replace(csv.find(old), old.size(), "\"" + name + "\",\"\",\"" + kubun + "\"");
    return csv;
}

TEST(EmployeeCsv, TextThatIsNoShiftJisOrAnEmptyNameIsRefused)
{
    auto img = twoEmployees();
    struct Case {
        const char *what;
        std::string name, kubun;
        const char *message;
    } cases[] = {
        {"bytes no character has", "\xfd\xfe\xff", "", "3行目: 氏名"},
        {"a lone lead byte", "\x82", "", "3行目: 氏名"},
        {"a lead byte with a bad trail", "\x82 A", "", "3行目: 氏名"},
        {"a class of a lone lead byte", sjis("佐藤花子"), "\x82", "3行目: 社員区分"},
        {"an empty name", "", "", "3行目: 氏名が入力されていません。"},
        {"a name of blanks", "   ", "", "3行目: 氏名が入力されていません。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto copy = std::make_unique<PayImage>(*img);
        SilentPrompter yes;
        auto r = importEmployeeCsv(*copy, withRawName(*img, c.name, c.kubun), yes);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.message().rfind(c.message, 0), 0u) << r.message();
        EXPECT_EQ(std::memcmp(&copy->Syain, &img->Syain, sizeof img->Syain), 0);
    }
    // Half-width katakana and every double-byte character stay accepted.
    SilentPrompter yes;
    // Half-width katakana and the double-byte 髙 must pass the Shift JIS check.
    auto ok = importEmployeeCsv(*img, withRawName(*img, sjis("ｻﾄｳ 髙橋"), sjis("パート")), yes);
    ASSERT_TRUE(ok) << ok.message();
    EXPECT_EQ(sjisToUtf8(img->Syain[2].Simei.str()), "ｻﾄｳ 髙橋");
}

TEST(EmployeeCsv, ANameIsCutThenTrimmedSoTheExportImportsUnchanged)
{
    auto img = twoEmployees();
    SilentPrompter yes;
    // The name is cut to 20 bytes, "ABCDEFGHIJKLMNOPQR" plus two blanks, and the blanks are then
    // trimmed, leaving 18 bytes.
    auto r = importEmployeeCsv(*img, withRawName(*img, "ABCDEFGHIJKLMNOPQR  XYZ"), yes);
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(img->Syain[2].Simei.str(), "ABCDEFGHIJKLMNOPQR");
    // The program's own export of that imports to the same bytes.
    auto again = std::make_unique<PayImage>(*img);
    ASSERT_TRUE(importEmployeeCsv(*again, employeeCsv(*img, 2026), yes));
    EXPECT_EQ(std::memcmp(&again->Syain, &img->Syain, sizeof img->Syain), 0);
}

TEST(EmployeeCsv, AClassNameWithATwiceCodedCharacterExportsAsStored)
{
    // 誾 as an NEC-selected IBM extension (EE 8B): Unicode maps it back to its other code, so an
    // export through Unicode imported to other bytes.
    auto img = twoEmployees();
    SilentPrompter yes;
    // The class name ends in the two raw bytes EE 8B; the export must write back the stored bytes
    // rather than pass them through Unicode.
    auto r = importEmployeeCsv(*img, withRawName(*img, sjis("佐藤花子"), "N/\xee\x8b"), yes);
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(img->Syain[2].KubunMei.str(), "N/\xee\x8b");
    auto again = std::make_unique<PayImage>(*img);
    ASSERT_TRUE(importEmployeeCsv(*again, employeeCsv(*img, 2026), yes));
    EXPECT_EQ(std::memcmp(&again->Syain, &img->Syain, sizeof img->Syain), 0);
}

TEST(EmployeeCsv, RefusesFilesThatAreNoEmployeeCsv)
{
    auto img = twoEmployees();
    SilentPrompter yes;
    // Text with no header marker is refused with one message; a header whose marker is altered
    // gets the other.
    EXPECT_EQ(importEmployeeCsv(*img, sjis("名前,部署\r\n"), yes).message(), kCsvBadFile);
    std::string csv = csvOf(*img);
    csv.replace(csv.find("FileVer 1.2"), 11, "Version 1.2");
    EXPECT_EQ(importEmployeeCsv(*img, sjis(csv), yes).message(), kCsvBadFormat);
}

TEST(EmployeeCsv, LevyAndBirthDateTravelAndOlderFilesLeaveThem)
{
    auto img = twoEmployees();
    const std::string csv = csvOf(*img);
    // The last two columns: the levy, then the birth date (empty when none is entered).
    EXPECT_NE(csv.find("連番,子ども・子育て支援金,生年月日,\r\n"), std::string::npos) << csv;
    // The first employee's sequence number 1, levy 380 and birth date; the second's date field is
    // empty.
    EXPECT_NE(csv.find(",1,380,\"1986/06/01\"\r\n"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,381,\"\"\r\n"), std::string::npos) << csv;

    // A new employee from a 1.2 file gets both; the care check then has a birth date.
    SilentPrompter yes;
    auto fresh = twoEmployees();
    const std::string added =
        withField(sjisToUtf8(withField(csv, 3, 30, "\"zz\"")), 3, 34, "\"1970/4/1\"");
    auto r = importEmployeeCsv(*fresh, added, yes);
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->added, (std::vector<int>{3}));
    EXPECT_FALSE(r->withoutLevyAndBirth);
    EXPECT_EQ(fresh->Syain[3].SienRyo, 381);
    EXPECT_EQ(fresh->Syain[3].Tanjobi, 19700401);

    // A file of version 1.1 (32 columns) still imports, keeps what the employees had, and says
    // that it carried neither.
    std::string old;
    // Builds a version 1.1 file: the header loses the levy column and everything after it, and
    // each data line loses its last two fields.
    for (std::size_t p = 0, q; p < csv.size(); p = q + 2) {
        q = csv.find("\r\n", p);
        std::string line = csv.substr(p, q - p);
        if (p == 0) {
            line.replace(line.find("FileVer 1.2"), 11, "FileVer 1.1");
            line.erase(line.find("子ども・子育て支援金"));
        } else {
            line.erase(line.rfind(','));
            line.erase(line.rfind(','));
        }
        old += line + "\r\n";
    }
    auto kept = twoEmployees();
    // Changes only the first employee's base pay (field 10), to show that the older file still
    // updates the fields it has.
    auto o = importEmployeeCsv(*kept, withField(old, 2, 10, "300000"), yes);
    ASSERT_TRUE(o) << o.message();
    EXPECT_TRUE(o->withoutLevyAndBirth);
    EXPECT_EQ(kept->Syain[1].Chingin1, 300000);
    EXPECT_EQ(kept->Syain[1].SienRyo, 380);
    EXPECT_EQ(kept->Syain[1].Tanjobi, 19860601);
}

} // namespace
} // namespace orv
