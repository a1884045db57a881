// The e-filing record 316 of the 退職所得の源泉徴収票: the documented layout, each row of the form in
// its own items, and the checks of the 給与 e-filing file refusing what the record cannot hold.
#include "core/exchange/retirementefile.h"

#include "core/util/sjis.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

namespace orv::exchange {
namespace {

TEST(RetirementEfile, LayoutIsTheDocumentedTable)
{
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/docs/formats/retirement_efile.md");
    ASSERT_TRUE(in) << "docs/formats/retirement_efile.md";
    const std::regex row(R"(^\| (\d+) \| ([^|]+) \| (全角|半角|数字) \| (\d+) \| (必須)? \|)");
    const std::map<EltaxKind, std::string> kinds = {
        {EltaxKind::Full, "全角"}, {EltaxKind::Half, "半角"}, {EltaxKind::Digits, "数字"}};
    const std::vector<EltaxItem> &layout = retirementEfileLayout();
    ASSERT_EQ(layout.size(), static_cast<std::size_t>(kRetirementEfileItemCount));
    std::string text;
    std::size_t documented = 0;
    while (std::getline(in, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, row))
            continue;
        SCOPED_TRACE(text);
        ASSERT_LT(documented, layout.size());
        const EltaxItem &it = layout[documented++];
        EXPECT_EQ(it.no, std::stoi(m[1]));
        EXPECT_EQ(it.name, m[2].str());
        EXPECT_EQ(kinds.at(it.kind), m[3].str());
        EXPECT_EQ(std::to_string(it.width), m[4].str());
        EXPECT_EQ(it.required, m[5].matched);
    }
    EXPECT_EQ(documented, layout.size());
}

retirement::Slip slipOf(const std::string &name)
{
    retirement::Slip s;
    s.Name = name;
    s.Address = "東京都千代田区一番町二番地";
    s.MyNo = "123456789018";
    s.Deduction = 1'200'000;
    s.Years = 3;
    s.Hired = Date{2023, 4, 1};
    s.Retired = Date{2026, 3, 31};
    return s;
}

const SlipPayer kPayer{"1234567890123", "東京都港区芝公園四丁目", "退職商事株式会社", "03-1234-5678"};

TEST(RetirementEfile, EachRowOfTheFormInItsItems)
{
    retirement::Slip a = slipOf("短期　三郎");
    a.rows[0] = {6'000'000, 237'382, 198'000, 132'000};
    a.Note = "短期退職手当等 6,000,000円"; // as the slip writes it
    retirement::Slip b = slipOf("申告　なし");
    b.rows[1] = {2'000'000, 0, 0, 0}; // 1-2 with no further tax: the amounts are still written
    b.rows[2] = {1'000'000, 204'200, 6'000, 4'000};
    const EltaxFile file = makeRetirementEfile({a, b}, kPayer, 2026, false);
    ASSERT_TRUE(file.problems.empty()) << retirementEfileProblemLine(file.problems.front());
    ASSERT_EQ(file.lines.size(), 2u);
    const std::vector<std::string> &la = file.lines[0], &lb = file.lines[1];
    EXPECT_EQ(la[0], "316");
    EXPECT_EQ(la[10], "08");
    EXPECT_EQ((std::vector<std::string>(la.begin() + 14, la.begin() + 18)),
              (std::vector<std::string>{"6000000", "237382", "198000", "132000"}));
    EXPECT_EQ((std::vector<std::string>(la.begin() + 18, la.begin() + 26)),
              std::vector<std::string>(8, ""));
    EXPECT_EQ(la[26], "120"); // 万円
    EXPECT_EQ(la[27], "3");
    EXPECT_EQ((std::vector<std::string>(la.begin() + 28, la.begin() + 34)),
              (std::vector<std::string>{"05", "04", "01", "08", "03", "31"}));
    EXPECT_EQ(la[35], "短期退職手当等　６，０００，０００円");
    EXPECT_EQ(la[36], "1234567890123");
    EXPECT_EQ(la[37], "0123456789018");
    EXPECT_EQ((std::vector<std::string>(lb.begin() + 14, lb.begin() + 26)),
              (std::vector<std::string>{"", "", "", "", "2000000", "0", "0", "0", "1000000",
                                        "204200", "6000", "4000"}));

    auto bytes = retirementEfileBytes(file);
    ASSERT_TRUE(bytes) << bytes.message();
    const std::string text = sjisToUtf8(*bytes);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(std::count(text.begin(), text.begin() + text.find('\r'), ','), 37);
}

TEST(RetirementEfile, ProblemsNameTheItemAndNothingIsWritten)
{
    retirement::Slip s = slipOf("髙橋　一");
    s.rows[0] = {1'000'000, 5'105, 6'000, 4'000};
    s.MyNo.reset();
    s.Address = "千代田区1-2";
    SlipPayer noNumber = kPayer;
    noNumber.HouNo.clear();
    const EltaxFile file = makeRetirementEfile({s, s}, noNumber, 2026, false);
    std::vector<std::string> lines;
    for (const EltaxProblem &p : file.problems)
        lines.push_back(retirementEfileProblemLine(p));
    // The payer's number once, the employee's items on each line; 髙 and the half-width digits
    // have replacements, the missing number none.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) { return l.starts_with("支払者: item 37 "); }),
              1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &l) {
                                return l.starts_with("髙橋　一: item 38 (受給者の個人番号): 未入力");
                            }),
              2);
    EXPECT_TRUE(std::any_of(file.problems.begin(), file.problems.end(), [](const EltaxProblem &p) {
        return p.item == 14 && p.replaceable;
    }));
    EXPECT_TRUE(std::any_of(file.problems.begin(), file.problems.end(), [](const EltaxProblem &p) {
        return p.item == 12 && p.replaceable;
    }));
    EXPECT_FALSE(retirementEfileBytes(file));

    // With the replacements, what is left is the missing numbers.
    const EltaxFile replaced = makeRetirementEfile({s}, noNumber, 2026, true);
    EXPECT_FALSE(replaced.replaced.empty());
    for (const EltaxProblem &p : replaced.problems)
        EXPECT_TRUE(p.item == 37 || p.item == 38) << retirementEfileProblemLine(p);
    EXPECT_EQ(replaced.lines[0][13], "高橋　一");
}

} // namespace
} // namespace orv::exchange
