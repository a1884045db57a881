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

} // namespace
} // namespace orv::exchange
