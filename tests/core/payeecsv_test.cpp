// The payee CSV: what is written reads back the same; the faults a hand-edited file has are
// refused naming the line.
#include "core/exchange/payeecsv.h"

#include <gtest/gtest.h>

namespace orv::exchange {
namespace {

TEST(PayeeCsv, WrittenRowsReadBack)
{
    const std::vector<PayeeRow> rows = {
        {{"Slot", "1"}, {"UniqueKey", "k1"}, {"Post", "部長, \"営業\""}, {"Address", "一行目\n二行目"}},
        {{"Slot", "2"}, {"UniqueKey", "k2"}, {"Ordinary", "普F"}}};
    const std::string text = payeeCsv(rows);
    auto back = parsePayeeCsv(text);
    ASSERT_TRUE(back) << back.message();
    ASSERT_EQ(back->rows.size(), 2u);
    EXPECT_EQ(back->columns.size(), std::size(kPayeeColumns));
    EXPECT_EQ(back->rows[0].at("Post"), "部長, \"営業\"");
    EXPECT_EQ(back->rows[0].at("Address"), "一行目\n二行目");
    EXPECT_FALSE(back->rows[0].at("Kana"));
    EXPECT_EQ(back->rows[1].at("Ordinary"), "普F");
    EXPECT_EQ(back->rows[1].at("#line"), "4"); // the address's line break moves it down
}

TEST(PayeeCsv, FaultsNameTheLine)
{
    const struct {
        const char *text, *message;
    } cases[] = {
        {"", "line 1: the header line is missing"},
        {"Slot,Bonus\r\n", "line 1: unknown column 'Bonus'"},
        {"Slot,Slot\r\n", "line 1: column 'Slot' is repeated"},
        {"Slot,Post\r\n1,a\r\n2\r\n", "line 3: 1 fields, the header has 2"},
        {"Slot,Post\r\n1,\"open\r\n", "a quote is not closed"},
        // Neither UTF-8 nor CP932 (0xFF and 0x80 are no CP932 lead bytes).
        {"Slot,Post\r\n1,\x82\xA0\r\n2,\xFF\x80\r\n",
         "line 3: the text is neither UTF-8 nor CP932 (Shift-JIS)"},
        {"\xEF\xBB\xBFSlot,Post\r\n1,\x95\x94\x92\xB7\r\n", "line 2: the text is not UTF-8"},
    };
    for (const auto &c : cases) {
        auto r = parsePayeeCsv(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.message(), c.message) << c.text;
    }
    auto bom = parsePayeeCsv("\xEF\xBB\xBFSlot\n\n7\n");
    ASSERT_TRUE(bom) << bom.message();
    EXPECT_EQ(bom->rows.at(0).at("Slot"), "7");
}

// What a spreadsheet on a Japanese PC saves: CP932 without a byte order mark.
TEST(PayeeCsv, Cp932IsRead)
{
    // "Slot,Post,Address\r\n1,部長,東京都港区\r\n" in CP932.
    const std::string cp932 = "Slot,Post,Address\r\n1,\x95\x94\x92\xB7,"
                              "\x93\x8C\x8B\x9E\x93\x73\x8D\x60\x8B\xE6\r\n";
    auto r = parsePayeeCsv(cp932);
    ASSERT_TRUE(r) << r.message();
    ASSERT_EQ(r->rows.size(), 1u);
    EXPECT_EQ(r->rows[0].at("Post"), "部長");
    EXPECT_EQ(r->rows[0].at("Address"), "東京都港区");
}

// A text a spreadsheet would run is written guarded and reads back as it was.
TEST(PayeeCsv, FormulasAreNotWrittenAsFormulas)
{
    const std::vector<PayeeRow> rows = {{{"Slot", "1"},
                                         {"UniqueKey", "k1"},
                                         {"Post", "=HYPERLINK(\"http://x\")"},
                                         {"Address", "+81 3"},
                                         {"Kana", "@ア"},
                                         {"Simei", "-山田"}}};
    const std::string text = payeeCsv(rows);
    for (const char *raw : {",=HYPERLINK", ",\"=HYPERLINK", ",+81", ",@ア", ",-山田"})
        EXPECT_EQ(text.find(raw), std::string::npos) << raw << " in " << text;
    auto back = parsePayeeCsv(text);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back->rows[0].at("Post"), "=HYPERLINK(\"http://x\")");
    EXPECT_EQ(back->rows[0].at("Address"), "+81 3");
    EXPECT_EQ(back->rows[0].at("Kana"), "@ア");
    EXPECT_EQ(back->rows[0].at("Simei"), "-山田");
}

} // namespace
} // namespace orv::exchange
