// The accounts CSV: what export writes reads back the same, in either encoding; every fault is
// refused naming its line and column before anything is returned.
#include "core/transfer/accountscsv.h"

#include "core/util/sjis.h"

#include <gtest/gtest.h>

namespace orv
{
namespace
{

const char kHead[] = "UniqueKey,氏名,順位,銀行コード,支店コード,預金種目,口座番号,名義カナ,固定額\r\n";

bool known(const std::string &key) { return key == "K1" || key == "K2"; }

AccountBook sample()
{
    AccountBook b;
    b["K1"] = {{"0001", "004", 1, "1234567", "ヤマダ　タロウ", 50000},
               {"0005", "001", 4, "0000001", "ヤマダ　タロウ", std::nullopt}};
    b["K2"] = {{"0009", "100", 2, "7654321", "スズキ　ハナコ", std::nullopt}};
    return b;
}

bool same(const AccountBook &a, const AccountBook &b)
{
    if (a.size() != b.size())
        return false;
    for (const auto &[key, list] : a) {
        auto it = b.find(key);
        if (it == b.end() || it->second.size() != list.size())
            return false;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const BankAccount &x = list[k], &y = it->second[k];
            if (x.bank != y.bank || x.branch != y.branch || x.type != y.type ||
                x.number != y.number || x.holder != y.holder || x.fixed != y.fixed)
                return false;
        }
    }
    return true;
}

TEST(AccountsCsv, ExportReadsBackInShiftJisAndUtf8)
{
    const std::string csv =
        accountsCsv(sample(), [](const std::string &k) { return k == "K1" ? "山田　太郎" : ""; });
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2), sjis(kHead));
    EXPECT_NE(csv.find(sjis("\"K1\",\"山田　太郎\",1,0001,004,1,1234567,\"ヤマダ　タロウ\",50000\r\n")),
              std::string::npos);
    auto back = readAccountsCsv(csv, known);
    ASSERT_TRUE(back) << back.message();
    EXPECT_TRUE(same(*back, sample()));
    auto utf8 = readAccountsCsv("\xEF\xBB\xBF" + sjisToUtf8(csv), known);
    ASSERT_TRUE(utf8) << utf8.message();
    EXPECT_TRUE(same(*utf8, sample()));
}

TEST(AccountsCsv, FaultsNameLineAndColumn)
{
    const struct {
        const char *line;
        const char *expect;
    } cases[] = {
        {"K9,,1,0001,004,1,1234567,ヤマダ,", "2行目 1列（UniqueKey）"},
        {"K1,,3,0001,004,1,1234567,ヤマダ,", "2行目 3列（順位）"},
        {"K1,,1,001,004,1,1234567,ヤマダ,", "2行目 4列（銀行コード）"},
        {"K1,,1,0001,04,1,1234567,ヤマダ,", "2行目 5列（支店コード）"},
        {"K1,,1,0001,004,3,1234567,ヤマダ,", "2行目 6列（預金種目）"},
        {"K1,,1,0001,004,1,123-4567,ヤマダ,", "2行目 7列（口座番号）"},
        {"K1,,1,0001,004,1,0000000,ヤマダ,", "2行目 7列（口座番号）: 口座番号「0000000」は口座番号になりません。"},
        {"K1,,1,0001,004,1,1234567,山田,", "2行目 8列（名義カナ）"},
        {"K1,,1,0001,004,1,1234567,ヤマダ,5万", "2行目 9列（固定額）"},
        {"K1,,1,0001,004,1,1234567,ヤマダ", "2行目: 列が8個"},
        {"K1,,2,0001,004,1,1234567,ヤマダ,", "2行目 3列（順位）: 「K1」に順位1の口座がありません"},
        {"K1,,1,0001,004,1,1234567,ヤマダ,1000", "2行目（K1）: 口座1: 固定額の残り"},
    };
    for (const auto &c : cases) {
        auto got = readAccountsCsv(sjis(std::string(kHead) + c.line + "\r\n"), known);
        ASSERT_FALSE(got) << c.line;
        EXPECT_EQ(got.message().rfind(c.expect, 0), 0u) << c.line << ": " << got.message();
    }
    // A later line's fault refuses the file whole; so does a wrong heading.
    auto late = readAccountsCsv(sjis(std::string(kHead) +
                                     "K2,,1,0009,100,2,7654321,スズキ,\r\n"
                                     "K1,,1,0001,004,1,1234567,ヤマダ,\r\n"
                                     "K1,,1,0001,004,1,1234567,ヤマダ,\r\n"),
                                known);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.message().rfind("4行目 3列（順位）", 0), 0u) << late.message();
    EXPECT_FALSE(readAccountsCsv(sjis("UniqueKey,氏名,順位\r\n"), known));
}

} // namespace
} // namespace orv
