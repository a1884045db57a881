// Names in bank characters: the replacements and the legal-person abbreviations by position the
// banks' character guides list, and what is refused.
#include "core/transfer/zenginkana.h"

#include <gtest/gtest.h>

namespace orv
{
namespace
{

TEST(ZenginKana, ConvertsAsTheBanksAsk)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"キャッシュ", "ｷﾔﾂｼﾕ"},              // small kana become large
        {"ｷｬｯｼｭ", "ｷﾔﾂｼﾕ"},                   // half-width small kana too
        {"サトー　タロー", "ｻﾄ- ﾀﾛ-"},        // the long-vowel mark is a hyphen
        {"ﾀﾛｰ", "ﾀﾛ-"},
        {"ヤマダ・タロウ", "ﾔﾏﾀﾞ.ﾀﾛｳ"},
        {"ヲノ", "ｵﾉ"},
        {"ヴァイオリン", "ｳﾞｱｲｵﾘﾝ"},
        {"やまだ　はなこ", "ﾔﾏﾀﾞ ﾊﾅｺ"},       // hiragana
        {"ｶﾞｯｺｳ", "ｶﾞﾂｺｳ"},
        {"ＡＢＣ　ｘｙｚ１２３", "ABC XYZ123"},
        {"abc (def)", "ABC (DEF)"},
        {"  ヤマダ　 　タロウ  ", "ﾔﾏﾀﾞ ﾀﾛｳ"}, // one space between words, none at the ends
        {"株式会社ヤマダ", "ｶ)ﾔﾏﾀﾞ"},          // at the start
        {"株式会社　ヤマダ", "ｶ)ﾔﾏﾀﾞ"},
        {"ヤマダ株式会社", "ﾔﾏﾀﾞ(ｶ"},          // at the end, not closed
        {"ヤマダ株式会社シンジュク営業所", "ﾔﾏﾀﾞ(ｶ)ｼﾝｼﾞﾕｸ(ｴｲ"}, // in the middle
        {"カブシキガイシャ　ヤマダ", "ｶ)ﾔﾏﾀﾞ"},
        {"有限会社ヤマダ", "ﾕ)ﾔﾏﾀﾞ"},
        {"合同会社ヤマダ", "ﾄﾞ)ﾔﾏﾀﾞ"},
        {"ヤマダ合名会社", "ﾔﾏﾀﾞ(ﾒ"},
        {"合資会社ヤマダ", "ｼ)ﾔﾏﾀﾞ"},
        {"医療法人社団ヤマダカイ", "ｲ)ﾔﾏﾀﾞｶｲ"},
        {"ヤマダカイ医療法人", "ﾔﾏﾀﾞｶｲ(ｲ"},
        {"ヤマダ医療法人サクラ", "ﾔﾏﾀﾞ ｲﾘﾖｳﾎｳｼﾞﾝ ｻｸﾗ"}, // not abbreviated in the middle
        {"一般社団法人ヤマダ", "ｼﾔ)ﾔﾏﾀﾞ"},     // start only
        {"ヤマダ一般社団法人", "ﾔﾏﾀﾞ ｲﾂﾊﾟﾝｼﾔﾀﾞﾝﾎｳｼﾞﾝ"},
        {"公益財団法人ヤマダ", "ｻﾞｲ)ﾔﾏﾀﾞ"},
        {"特定非営利活動法人ヤマダ", "ﾄｸﾋ)ﾔﾏﾀﾞ"},
        {"独立行政法人ヤマダ", "ﾄﾞｸ)ﾔﾏﾀﾞ"},
        {"弁護士法人ヤマダ", "ﾍﾞﾝ)ﾔﾏﾀﾞ"},
        {"学校法人ヤマダ学園", nullptr},    // 学園 has no kana: refused
        {"学校法人ヤマダガクエン", "ｶﾞｸ)ﾔﾏﾀﾞｶﾞｸｴﾝ"},
        {"社会福祉法人ヤマダ", "ﾌｸ)ﾔﾏﾀﾞ"},
        {"ヤマダ出張所", "ﾔﾏﾀﾞ(ｼﾕﾂ"},
        {"山田太郎", nullptr},
        {"ヤマダ＠", nullptr},
        {"ﾔﾏﾀﾞ｢ﾀﾛｳ｣", nullptr},
    };
    for (const auto &c : cases) {
        auto got = zenginKana(c.in);
        if (!c.out) {
            EXPECT_FALSE(got) << c.in << " -> " << (got ? zenginToUtf8(*got) : "");
            continue;
        }
        ASSERT_TRUE(got) << c.in << ": " << got.message();
        EXPECT_EQ(zenginToUtf8(*got), c.out) << c.in;
        // One byte a character: JIS X 0201, never UTF-8.
        for (unsigned char b : *got)
            EXPECT_TRUE((b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF)) << c.in;
    }
}

TEST(ZenginKana, TheRefusalNamesTheCharacter)
{
    auto got = zenginKana("ヤマダ太郎");
    ASSERT_FALSE(got);
    EXPECT_NE(got.message().find("「太」"), std::string::npos) << got.message();
}

} // namespace
} // namespace orv
