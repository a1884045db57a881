#include "core/residenttax/noticecsv.h"

#include "core/util/sjis.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::residenttax;

namespace {

bool known(const std::string &key) { return key == "K1" || key == "K2"; }

} // namespace

TEST(ResidentTaxCsv, ReadsUtf8AndCp932)
{
    const std::string text = "\xEF\xBB\xBF年度,キー,6月分,7月分以降,年税額\r\n"
                             "2026,K1,8700,8300,100000\r\n"
                             "\r\n"
                             "2026,\"K2\",5600,4700,\r\n";
    for (const std::string &bytes : {text, sjis(text.substr(3))}) {
        auto rows = parseNoticeCsv(bytes, known);
        ASSERT_TRUE(rows) << rows.message();
        ASSERT_EQ(rows->size(), 2u);
        EXPECT_EQ((*rows)[0].key, "K1");
        EXPECT_EQ((*rows)[0].amounts.june, 8700);
        EXPECT_EQ((*rows)[0].annual.value_or(0), 100000);
        EXPECT_EQ((*rows)[1].line, 4);
        EXPECT_EQ((*rows)[1].amounts.monthly, 4700);
        EXPECT_FALSE((*rows)[1].annual);
    }
}

TEST(ResidentTaxCsv, ABadRowNamesItsLine)
{
    const std::string head = "年度,キー,6月分,7月分以降,年税額\n2026,K1,8700,8300,100000\n";
    const struct {
        std::string line;
        const char *says;
    } cases[] = {
        {"2026,K9,8700,8300,", "キー「K9」"},
        {"2026,K2,8700,8400,100000", "一致しません"},
        {"2026,K2,-5,8300,", "6月分"},
        {"2026,K2,8700,8,300,", "項目が5つ"},
        {"26,K2,8700,8300,", "年度"},
        {"2026,K1,8700,8300,", "2回"},
        {"2026,K2,8700,abc,", "7月分以降"},
    };
    for (const auto &c : cases) {
        auto r = parseNoticeCsv(head + c.line + "\n", known);
        ASSERT_FALSE(r) << c.line;
        EXPECT_EQ(r.message().rfind("3行目: ", 0), 0u) << r.message();
        EXPECT_NE(r.message().find(c.says), std::string::npos) << r.message();
    }
    EXPECT_FALSE(parseNoticeCsv("2026,K1,8700,8300,\n", known));
    EXPECT_FALSE(parseNoticeCsv("", known));
}
