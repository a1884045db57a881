// The characters a filing portal takes: JIS X 0208 levels 1 and 2 in full-width items, ASCII and
// half-width kana in half-width ones, with the standard replacements offered.
#include "core/util/jischeck.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

using Kind = JisProblem::Kind;

TEST(JisCheck, FullWidthCharactersByRow)
{
    // Rows 1-8 (symbols, digits, kana, Greek, box drawing), level 1 and level 2 kanji (to the
    // last row, 84) are taken.
    for (const char *ok : {"　", "－", "＼", "～", "”", "≒", "∵", "￥", "Ａ", "あ", "ヶ", "Ω", "─",
                           "亜", "腕", "弌", "熙", "凜", "髟"}) {
        SCOPED_TRACE(ok);
        EXPECT_TRUE(isJisX0208FullWidth(ok));
    }
    // Row 13 (NEC special), the NEC-selected and IBM extension kanji, the user-defined area,
    // characters CP932 has no code for, and half-width ones.
    for (const char *bad : {"①", "㈱", "Ⅰ", "∮", "髙", "﨑", "德", "\uE000", "𠮷", "Ӝ", "A", "ｱ"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isJisX0208FullWidth(bad));
    }
}

TEST(JisCheck, ProblemsAndReplacementsInFullWidthText)
{
    struct Case {
        const char *text;
        std::vector<std::pair<Kind, std::optional<std::string>>> problems;
        std::optional<std::string> replaced;
    };
    const Case cases[] = {
        {"山田　太郎", {}, "山田　太郎"},
        {"髙橋　﨑子", {{Kind::OutsideJis, "高"}, {Kind::OutsideJis, "崎"}}, "高橋　崎子"},
        {"㈱財務産業", {{Kind::OutsideJis, "（株）"}}, "（株）財務産業"},
        {"第①工場", {{Kind::OutsideJis, "（１）"}}, "第（１）工場"},
        {"千代田区1-2", {{Kind::HalfWidth, "１"}, {Kind::HalfWidth, "－"}, {Kind::HalfWidth, "２"}},
         "千代田区１－２"},
        {"ｶﾞｯｺｳ ﾏｴ", {{Kind::HalfWidth, "ガ"}, {Kind::HalfWidth, "ッ"}, {Kind::HalfWidth, "コ"},
                     {Kind::HalfWidth, "ウ"}, {Kind::HalfWidth, "　"}, {Kind::HalfWidth, "マ"},
                     {Kind::HalfWidth, "エ"}},
         "ガッコウ　マエ"},
        {"東京,港区", {{Kind::Comma, "，"}}, "東京，港区"},
        {"東京\t港区", {{Kind::Control, std::nullopt}}, std::nullopt},
        {"∮と髙", {{Kind::OutsideJis, std::nullopt}, {Kind::OutsideJis, "高"}}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<JisProblem> got = jisProblems(c.text, JisWidth::Full);
        ASSERT_EQ(got.size(), c.problems.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.problems[i].first) << i;
            EXPECT_EQ(got[i].replacement, c.problems[i].second) << i;
        }
        EXPECT_EQ(jisReplaced(c.text, JisWidth::Full), c.replaced);
    }
    // Positions count characters, a voiced half-width letter as the two it is.
    const auto p = jisProblems("山ｶﾞ髙", JisWidth::Full);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].position, 1u);
    EXPECT_EQ(p[0].character, "ｶﾞ");
    EXPECT_EQ(p[1].position, 3u);
}

TEST(JisCheck, EveryPrintableAsciiHasAFullWidthFormTheFilesTake)
{
    for (char c = 0x21; c < 0x7F; ++c) {
        if (c == ',')
            continue;
        const std::string s(1, c);
        SCOPED_TRACE(s);
        const auto p = jisProblems(s, JisWidth::Full);
        ASSERT_EQ(p.size(), 1u);
        ASSERT_TRUE(p[0].replacement);
        EXPECT_TRUE(isJisX0208FullWidth(*p[0].replacement)) << *p[0].replacement;
    }
}

TEST(JisCheck, HalfWidthText)
{
    EXPECT_TRUE(jisProblems("03-1234-5678", JisWidth::Half).empty());
    EXPECT_TRUE(jisProblems("ﾀｸｱﾝ ﾀﾛｳ", JisWidth::Half).empty());
    const auto p = jisProblems("０３ア髙,", JisWidth::Half);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].kind, Kind::FullWidth);
    EXPECT_EQ(p[0].replacement, "0");
    EXPECT_EQ(p[2].replacement, "ｱ");
    EXPECT_EQ(p[3].replacement, std::nullopt);
    EXPECT_EQ(p[4].kind, Kind::Comma);
    EXPECT_EQ(jisReplaced("０３－１", JisWidth::Half), "03-1");
}

TEST(JisCheck, WideningKeepsTheSpelling)
{
    EXPECT_EQ(jisWidened("前職分 支払金額900,000円 普F ｶﾞ"),
              "前職分　支払金額９００，０００円　普Ｆ　ガ");
    // Characters outside JIS and control characters are left for the checks to refuse.
    EXPECT_EQ(jisWidened("髙①"), "髙①");
    EXPECT_EQ(jisWidened("a\tb"), "ａ\tｂ");
}

TEST(JisCheck, BrokenUtf8AndMessages)
{
    const auto p = jisProblems("山\xE5\xB1", JisWidth::Full);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].kind, Kind::OutsideJis);
    EXPECT_EQ(p[0].position, 1u);
    EXPECT_EQ(jisReplaced("山\xE5\xB1", JisWidth::Full), std::nullopt);
    EXPECT_EQ(jisProblemText(jisProblems("髙", JisWidth::Full)[0]),
              "「髙」はJIS第1・第2水準にない文字です（「高」に置き換えられます）");
    EXPECT_EQ(jisProblemText(jisProblems("\t", JisWidth::Full)[0]), "タブは使えません");
    EXPECT_EQ(utf8Length("山田 a"), 4u);
}

} // namespace
} // namespace orv
