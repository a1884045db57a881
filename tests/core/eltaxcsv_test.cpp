// The portal's file of the 給与支払報告書: the layout against its documentation, a line against
// a published sample file of the format (a user's template, not the portal's own), each kind of slip item by item, every refusal, and the bytes.
#include "core/exchange/eltaxcsv.h"

#include "core/util/sjis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace orv::exchange {
namespace {

using yearend::Slip;
using yearend::SlipPerson;

// Builds a spouse or dependant. myNo is optional so that std::nullopt can model a person with no
// number, as the grandchild and the refused father use.
SlipPerson person(const char *name, const char *kana, std::optional<std::string> myNo,
                  bool nonresident, const char *kind = "", bool young = false)
{
    SlipPerson p;
    p.Name = name;
    p.Kana = kana;
    p.MyNo = std::move(myNo);
    p.nonresident = nonresident;
    p.kind = kind;
    p.young = young;
    return p;
}

// The sample's first row: an adjusted employee of a company in 新宿区, 令和6年分.
Slip sampleSlip()
{
    // The sample row traces these values to their items. Payment goes to 17, the adjusted income
    // to 19, the deductions total to 20, tax to 21 and social insurance to 36. Basic deduction
    // goes to 141, MyNo to 95 and the municipality to 139, and the birth date 1985-04-10 fills
    // 44–47 as 1, 60, 04, 10.
    Slip s;
    s.slot = 1;
    s.UniqueKey = "k1";
    s.Simei = "沢庵　太郎";
    s.Kana = "タクアン　タロウ";
    s.Post = "代表取締役社長";
    s.Address = "東京都中野区中野４丁目１１番１９号";
    s.adjusted = true;
    s.payment = 3600000;
    s.payIncomeAdjusted = 2440000;
    s.deductionsTotal = 1017840;
    s.tax = 72500;
    s.social = 537840;
    s.spouseDeduction = 0;
    s.lifeInsurance = 0;
    s.earthquakeInsurance = 0;
    s.housingCredit = 0;
    s.basicDeduction = 480000;
    s.incomeAdjustment = 0;
    s.specificRelative = 0;
    s.birth = Date{1985, 4, 10};
    s.municipality = "130001";
    s.MyNo = "123456789012";
    return s;
}

// The four values land in items 94, 4, 5 and 6 of each line.
SlipPayer samplePayer()
{
    return {"8000020130001", "東京都新宿区西新宿２丁目８番１号", "浅漬株式会社", "03-5321-1111"};
}

// Only the year is set; tests that need both or replace switch them on in their own copy.
EltaxOptions options(int year)
{
    EltaxOptions o;
    o.year = year;
    return o;
}

// Items are numbered from 1 as in the documentation and lines from 0. at() throws on a short line
// instead of reading past its end.
std::string item(const EltaxFile &f, std::size_t line, int no)
{
    return f.lines.at(line).at(static_cast<std::size_t>(no - 1));
}

TEST(EltaxCsv, LayoutIsTheDocumentedTable)
{
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/docs/formats/eltax_csv.md");
    ASSERT_TRUE(in) << "docs/formats/eltax_csv.md";
    // A table row holds the item number, the name, one of four kinds, a width or an em dash, and
    // 必須 or nothing in the required column. Other lines of the document are skipped.
    const std::regex row(R"(^\| (\d+) \| ([^|]+) \| (全角|半角|数字|半角カナ) \| (\d+|—) \| (必須)? \|)");
    const std::map<EltaxKind, std::string> kinds = {{EltaxKind::Full, "全角"},
                                                    {EltaxKind::Half, "半角"},
                                                    {EltaxKind::Digits, "数字"},
                                                    {EltaxKind::Kana, "半角カナ"}};
    const std::vector<EltaxItem> &layout = eltaxLayout();
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(kEltaxItemCount));
    std::string lineText;
    std::size_t documented = 0;
    while (std::getline(in, lineText)) {
        std::smatch m;
        if (!std::regex_search(lineText, m, row))
            continue;
        const int no = std::stoi(m[1]);
        // Rows must run 1, 2, 3… with none skipped, and the final count must equal the layout's
        // size. An item added or dropped on either side therefore fails.
        ASSERT_EQ(no, static_cast<int>(documented) + 1) << lineText;
        const EltaxItem &it = layout[documented++];
        SCOPED_TRACE(lineText);
        EXPECT_EQ(it.no, no);
        EXPECT_EQ(it.name, m[2].str());
        EXPECT_EQ(kinds.at(it.kind), m[3].str());
        // A width of 0 is documented as the em dash.
        EXPECT_EQ(it.width == 0 ? std::string("—") : std::to_string(it.width), m[4].str());
        EXPECT_EQ(it.required, m[5].matched);
    }
    EXPECT_EQ(documented, layout.size());
}

TEST(EltaxCsv, SampleRowWrittenTheSameWay)
{
    EltaxOptions o = options(2024);
    o.both = true; // the sample's records go to both recipients
    const EltaxFile f = makeEltaxFile({sampleSlip()}, samplePayer(), o);
    // The streamed message is evaluated only when the assertion fails, so front() is not reached
    // on an empty list.
    ASSERT_TRUE(f.problems.empty()) << eltaxProblemLine(f.problems.front());
    // All kEltaxItemCount items are compared, so any item not set below must be written empty.
    std::vector<std::string> want(kEltaxItemCount);
    auto set = [&](int no, const char *v) { want[static_cast<std::size_t>(no - 1)] = v; };
    // The sample's non-empty items, 作成区分 moved from 144 to 147; 138 (受給者番号, "1" in the
    // sample) stays empty: the program keeps no employee number of the employer's own.
    set(1, "315");
    set(4, "東京都新宿区西新宿２丁目８番１号");
    set(5, "浅漬株式会社");
    set(6, "03-5321-1111");
    set(10, "0");
    set(11, "06");
    set(12, "東京都中野区中野４丁目１１番１９号");
    set(14, "沢庵　太郎");
    set(15, "代表取締役社長");
    set(17, "3600000");
    set(19, "2440000");
    set(20, "1017840");
    set(21, "72500");
    set(36, "537840");
    set(44, "1");
    set(45, "60");
    set(46, "04");
    set(47, "10");
    set(94, "8000020130001");
    set(95, "123456789012");
    set(134, "0");
    set(137, "ﾀｸｱﾝ ﾀﾛｳ");
    set(139, "130001");
    set(147, "2");
    // What the record's rules require where the sample leaves the item empty: 国外住所表示 0,
    // 種別, 配偶者の有無 2 (無), the flags 0, 中途就・退職 0, the 令和2年分 items.
    set(13, "0");
    set(16, "給料・賞与");
    set(23, "2");
    for (int no : {24, 49, 50, 51, 52, 54, 56, 57, 58, 59, 60, 135, 136, 143})
        set(no, "0");
    set(141, "480000");
    EXPECT_EQ(f.lines.at(0), want);
}

TEST(EltaxCsv, KindsOfSlipsItemByItem)
{
    Slip otsu = sampleSlip();
    otsu.adjusted = false;
    otsu.payIncomeAdjusted = otsu.deductionsTotal = otsu.basicDeduction = std::nullopt;
    otsu.flags = {"乙欄"};

    Slip left = sampleSlip();
    left.adjusted = false;
    left.payIncomeAdjusted = left.deductionsTotal = std::nullopt;
    // For this slip, which joined and then left, item 60 reads 2. Items 61–63 give the leaving
    // date as 08, 06, 30, since 2026 is the eighth year counting 令和元年 (2019) as the first.
    left.joined = Date{2026, 1, 5};
    left.left = Date{2026, 6, 30};
    left.ordinary = "普F";
    left.remarks = "普F";
    left.birth = Date{1995, 3, 5}; // 平成7年

    Slip joined = sampleSlip();
    joined.joined = Date{2026, 4, 1};
    joined.birth = Date{2019, 5, 1}; // 令和元年
    // The previous employer's payment, tax and social insurance go to items 67–69, its name to 66
    // and its address to 64. Its leaving date fills 71–73 as 08, 03, 31, and the remarks'
    // half-width digits and comma come out full-width.
    joined.previous = yearend::PreviousEmployer{900000, 20000, 130000, "前職商事", "横浜市中区本町１－１",
                                                Date{2026, 3, 31}};
    joined.remarks = "前職分 支払金額900,000円";

    Slip family = sampleSlip();
    family.spousePresent = true;
    family.spouseElderly = true;
    // The spouse's kana goes full-width into item 96, while item 137 holds the employee's kana
    // half-width. Name and number go to 97 and 99, and this nonresident spouse gives 01 in item
    // 98.
    family.spouse = person("沢庵　花子", "タクアン　ハナコ", std::string("234567890123"), true, "○");
    family.spouseIncome = 0;
    const char *children[] = {"子一", "子二", "子三", "子四", "子五", "子六"};
    // The first four dependants fill boxes of four items starting at 100: kana, name, kind and
    // number. The second, nonresident with kind 04, reads 04 in item 106, and the fourth's name
    // and number land in 113 and 115.
    for (int i = 1; i <= 6; ++i)
        family.dependants.push_back(
            person(children[i - 1], "コ", "30000000000" + std::to_string(i), false));
    family.dependants[1].nonresident = true;
    family.dependants[1].kind = "04";
    family.dependants[2].specificRelative = true;
    family.specificRelatives = 1;
    // The fifth and sixth, given as beyondBoxes, appear in item 132 as their numbers joined by a
    // space.
    family.beyondBoxes = {family.dependants[4], family.dependants[5]};
    // The grandchild without a number fills items 117 and 118 and leaves 119, 121 and 133 empty.
    family.youngDependants.push_back(person("孫", "マゴ", std::nullopt, true, "01", true));
    family.dependantsOther = 6;
    family.under16 = 1;
    family.nonresidents = 3;
    // Item 77 holds the count 2 and item 78 the available credit. The first loan's date 2020-03-01
    // fills 74–76 as 02, 03, 01, its code 1 is written 01 in item 79 and its balance goes to 80.
    // The second loan's date fills 81–83, its code 9 is written 22 in item 84 and its balance goes
    // to 85.
    family.housing = {{Date{2020, 3, 1}, 1, 20000000}, {Date{2023, 10, 10}, 9, 5000000}}; // 住, 認(特特)
    family.housingCredit = 140000;
    family.housingCreditAvailable = 175000;
    family.lifeNew = 80000;
    family.medicalCare = 40000;
    family.nationalPension = 199080;
    family.flags = {"寡婦", "勤労学生", "外国人"};

    const EltaxFile f = makeEltaxFile({otsu, left, joined, family}, samplePayer(), options(2026));
    ASSERT_TRUE(f.problems.empty()) << eltaxProblemLine(f.problems.front());
    struct Case {
        std::size_t line;
        int no;
        const char *value;
    };
    const Case cases[] = {
        {0, 11, "08"}, {0, 19, ""},   {0, 20, ""},   {0, 23, "4"},  {0, 50, "1"},  {0, 141, ""},
        {0, 147, "1"}, {1, 44, "4"},  {1, 45, "07"}, {1, 46, "03"}, {1, 47, "05"}, {1, 60, "2"},
        {1, 61, "08"}, {1, 62, "06"}, {1, 63, "30"}, {1, 86, "普Ｆ"}, {1, 134, "1"}, {1, 19, ""},
        {2, 44, "5"},  {2, 45, "01"}, {2, 60, "1"},  {2, 61, "08"}, {2, 62, "04"}, {2, 63, "01"},
        {2, 86, "前職分　支払金額９００，０００円"}, {2, 64, "横浜市中区本町１－１"}, {2, 66, "前職商事"},
        {2, 71, "08"}, {2, 72, "03"}, {2, 73, "31"}, {0, 64, ""}, {0, 66, ""}, {0, 71, ""},
        {2, 65, "0"},  {2, 67, "900000"}, {2, 68, "20000"}, {2, 69, "130000"}, {0, 65, ""},
        {3, 23, "1"},  {3, 24, "1"},  {3, 96, "タクアン　ハナコ"}, {3, 97, "沢庵　花子"},
        {3, 98, "01"}, {3, 99, "234567890123"}, {3, 42, ""}, {3, 31, "6"}, {3, 91, "1"},
        {3, 93, "3"},  {3, 100, "コ"}, {3, 101, "子一"}, {3, 102, "00"}, {3, 106, "04"}, {3, 110, "00"}, {3, 144, "1"}, {0, 144, ""}, {3, 103, "300000000001"},
        {3, 113, "子四"}, {3, 115, "300000000004"}, {3, 132, "300000000005 300000000006"},
        {3, 117, "孫"}, {3, 118, "01"}, {3, 119, ""}, {3, 121, ""}, {3, 133, ""},
        {3, 40, "140000"}, {3, 74, "02"}, {3, 75, "03"}, {3, 76, "01"}, {3, 77, "2"},
        {3, 78, "175000"}, {3, 79, "01"}, {3, 80, "20000000"}, {3, 81, "05"}, {3, 82, "10"},
        {3, 83, "10"}, {3, 84, "22"}, {3, 85, "5000000"}, {3, 87, "80000"}, {3, 88, ""},
        {3, 89, "40000"}, {3, 92, "199080"}, {3, 54, "1"}, {3, 56, "1"}, {3, 59, "1"},
        {3, 143, "0"}, {3, 49, "0"}, {0, 74, ""}, {0, 77, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(item(f, c.line, c.no), c.value) << "line " << c.line << " item " << c.no;
}

// Each case spoils the sample once and expects exactly one problem naming who and which item,
// after which the file yields no bytes. Run again with replace, a fixable problem is rewritten,
// recorded in replaced and the bytes are produced. A tab, a character with no replacement, an
// overlong value or a missing one still leaves one problem.
TEST(EltaxCsv, RefusalsNameTheEmployeeAndItemAndWriteNothing)
{
    struct Case {
        const char *what;
        void (*change)(Slip &, SlipPayer &);
        const char *who;
        int no;
        const char *problem;  // part of the message
        const char *replaced; // the item written with --replace; nullptr: still refused
    };
    const Case cases[] = {
        {"variant kanji", [](Slip &s, SlipPayer &) { s.Simei = "髙橋　一郎"; }, "髙橋　一郎", 14,
         "「高」に置き換えられます", "高橋　一郎"},
        {"circled digit", [](Slip &s, SlipPayer &) { s.Address = "東京都港区芝①"; }, "沢庵　太郎",
         12, "「（１）」に置き換えられます", "東京都港区芝（１）"},
        {"half-width", [](Slip &s, SlipPayer &) { s.Address = "東京都港区芝1-2"; }, "沢庵　太郎",
         12, "半角文字「1」", "東京都港区芝１－２"},
        {"half-width kana", [](Slip &s, SlipPayer &) { s.Post = "ｶﾞｲﾑ"; }, "沢庵　太郎", 15,
         "半角文字「ｶﾞ」", "ガイム"},
        {"comma", [](Slip &s, SlipPayer &) { s.Post = "部長,営業"; }, "沢庵　太郎", 15, "カンマ",
         "部長，営業"},
        {"bracketed", [](Slip &, SlipPayer &p) { p.Name = "㈱浅漬"; }, "支払者", 5,
         "「（株）」に置き換えられます", "（株）浅漬"},
        {"tab", [](Slip &s, SlipPayer &) { s.Post = "部長\t営業"; }, "沢庵　太郎", 15, "タブ",
         nullptr},
        {"no replacement", [](Slip &s, SlipPayer &) { s.Simei = "∮田　太郎"; }, "∮田　太郎", 14,
         "JIS第1・第2水準にない文字", nullptr},
        {"long address", [](Slip &s, SlipPayer &) {
             // 61 full-width characters against a limit of 60; the message counts characters, not
             // bytes.
             s.Address.clear();
             for (int i = 0; i < 61; ++i)
                 s.Address += "東";
         },
         "沢庵　太郎", 12, "61文字あり、60文字を超えています", nullptr},
        {"long name", [](Slip &s, SlipPayer &) {
             // The name is also who here, so the case leaves who unchecked.
             s.Simei.clear();
             for (int i = 0; i < 31; ++i)
                 s.Simei += "山";
         },
         nullptr, 14, "30文字を超えています", nullptr},
        {"long remarks", [](Slip &s, SlipPayer &) {
             s.remarks.clear();
             for (int i = 0; i < 301; ++i)
                 s.remarks += "摘";
         },
         "沢庵　太郎", 86, "300文字を超えています", nullptr},
        {"no municipality", [](Slip &s, SlipPayer &) { s.municipality.reset(); }, "沢庵　太郎",
         139, "未入力です", nullptr},
        {"bad check digit", [](Slip &s, SlipPayer &) { s.municipality = "130002"; }, "沢庵　太郎",
         139, "検査数字", nullptr},
        {"no kana", [](Slip &s, SlipPayer &) { s.Kana.clear(); }, "沢庵　太郎", 137, "未入力です",
         nullptr},
        {"no payer address", [](Slip &, SlipPayer &p) { p.Address.clear(); }, "支払者", 4,
         "未入力です", nullptr},
        {"nonresident dependant", [](Slip &s, SlipPayer &) {
             // A nonresident dependant with no kind is refused at item 102, which needs a kind
             // from 01 to 04.
             s.dependants.push_back(person("父", "チチ", std::nullopt, true)); },
         "沢庵　太郎", 102, "区分（01～04）", nullptr},
        {"two numbers", [](Slip &s, SlipPayer &) { s.myNoConflict = true; }, "沢庵　太郎", 95,
         "個人番号", nullptr},
        {"loan kind", [](Slip &s, SlipPayer &) { s.housing = {{Date{2020, 1, 1}, 7, 1000000}}; },
         "沢庵　太郎", 79, "記録する番号が分かりません", nullptr}, // 震(特)
        {"three loans", [](Slip &s, SlipPayer &) {
             // Three loans are refused at item 77. In the next case, the nine-digit balance
             // overflows item 80's eight characters.
             s.housing = {{Date{2020, 1, 1}, 1, 1}, {Date{2021, 1, 1}, 1, 1}, {Date{2022, 1, 1}, 1, 1}}; },
         "沢庵　太郎", 77, "3件以上", nullptr},
        {"balance too wide", [](Slip &s, SlipPayer &) { s.housing = {{Date{2020, 1, 1}, 1, 100000000}}; },
         "沢庵　太郎", 80, "8文字を超えています", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Slip s = sampleSlip();
        SlipPayer p = samplePayer();
        c.change(s, p);
        // Two slips: a payer's problem is named once, not per line.
        Slip other = sampleSlip();
        other.Simei = "梅干　花子";
        // A second, untouched slip shows that a payer's problem is reported once for the file and
        // that a slip's problem does not spread to its neighbour.
        const EltaxFile f = makeEltaxFile({s, other}, p, options(2026));
        ASSERT_EQ(f.problems.size(), 1u);
        const EltaxProblem &pr = f.problems.front();
        if (c.who) {
            EXPECT_EQ(pr.who, c.who);
        }
        EXPECT_EQ(pr.item, c.no);
        EXPECT_NE(pr.problem.find(c.problem), std::string::npos) << pr.problem;
        // The printed problem line carries the item number in the form ': item N ('.
        EXPECT_NE(eltaxProblemLine(pr).find(": item " + std::to_string(c.no) + " ("),
                  std::string::npos);
        EXPECT_FALSE(eltaxBytes(f)) << "written despite a problem";

        EltaxOptions o = options(2026);
        o.replace = true;
        const EltaxFile r = makeEltaxFile({s, other}, p, o);
        if (c.replaced) {
            ASSERT_TRUE(r.problems.empty()) << eltaxProblemLine(r.problems.front());
            EXPECT_EQ(item(r, 0, c.no), c.replaced);
            // Only the spoiled item is recorded as replaced; the untouched second slip adds none.
            ASSERT_EQ(r.replaced.size(), 1u);
            EXPECT_EQ(r.replaced.front().item, c.no);
            EXPECT_TRUE(eltaxBytes(r));
        } else {
            EXPECT_EQ(r.problems.size(), 1u);
        }
    }
}

TEST(EltaxCsv, BytesAreCp932LinesOf147ItemsEndedByCrLf)
{
    // Two slips give two CRLF-ended lines, each with kEltaxItemCount − 1 commas. That means no
    // value carries a comma of its own and no tab or line break sits inside a line.
    Slip second = sampleSlip();
    second.Simei = "梅干　花子";
    const EltaxFile f = makeEltaxFile({sampleSlip(), second}, samplePayer(), options(2026));
    auto bytes = eltaxBytes(f);
    ASSERT_TRUE(bytes) << bytes.message();
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
    EXPECT_EQ(bytes->find('\t'), std::string::npos);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes->size();) {
        const std::size_t end = bytes->find("\r\n", start);
        // Bytes left after the last CRLF would make find fail here, so the file must end on a line
        // end.
        ASSERT_NE(end, std::string::npos);
        lines.push_back(bytes->substr(start, end - start));
        start = end + 2;
    }
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &l : lines) {
        EXPECT_EQ(l.find('\n'), std::string::npos);
        // A CP932 trail byte is 0x40 or above: every comma byte is a separator.
        EXPECT_EQ(std::count(l.begin(), l.end(), ','), kEltaxItemCount - 1);
    }
    // The second line decodes back from CP932 with the name as a whole item between commas. The
    // first line holds the name's CP932 bytes as they are.
    EXPECT_NE(sjisToUtf8(lines[1]).find(",梅干　花子,"), std::string::npos);
    EXPECT_NE(lines[0].find(sjis("沢庵　太郎")), std::string::npos);
}

} // namespace
} // namespace orv::exchange
