// The checks of the pension office's data at their limits: each field's accepted and refused
// texts, the byte limits counted in Shift-JIS and the office symbol counted as half-width kana.
#include "core/insurance/insurancefields.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct Case {
    bool (*check)(const std::string &);
    const char *text;
    bool ok;
};

TEST(InsuranceFields, TextsAtTheirLimits)
{
    const Case cases[] = {
        {isPrefectureCode, "01", true},      {isPrefectureCode, "47", true},
        {isPrefectureCode, "00", false},     {isPrefectureCode, "48", false},
        {isPrefectureCode, "1", false},      {isDistrictCode, "00", true},
        {isDistrictCode, "123", false},      {isOfficeSymbol, "アイウ", true},
        {isOfficeSymbol, "ｱｲｳｴ", true},      {isOfficeSymbol, "AB12", true},
        {isOfficeSymbol, "ガギ", true},      // two voiced letters are four half-width bytes
        {isOfficeSymbol, "ガギグ", false},   {isOfficeSymbol, "AB-1", false},
        {isOfficeSymbol, "", false},         {isOfficeSymbol, "山", false},
        {isOfficeSymbol, "ｱ｡", false},       {isOfficeSymbol, "ア１", false},
        {isOfficeNumber, "1", true},         {isOfficeNumber, "12345", true},
        {isOfficeNumber, "123456", false},   {isOfficeNumber, "12a", false},
        {isZipCode, "106-0041", true},       {isZipCode, "1060041", false},
        {isZipCode, "10-60041", false},      {isOfficeTel, "03-1234-5678", true},
        {isOfficeTel, "0120-12-3456", true}, {isOfficeTel, "0312345678", false},
        {isInsuredNo, "123456", true},       {isInsuredNo, "1234567", false},
        {isInsuredNo, "", false},            {isPensionNo, "1234-567890", true},
        {isPensionNo, "1234567890", false},  {isPensionNo, "1234-56789", false},
        {isPensionNo, "1234-567890-1", false},
        // 12 full-width characters are 24 bytes, 13 are 26.
        {isOwnerName, "代表取締役社長　山田一郎", true}, {isOwnerName, "代表取締役社長　山田一郎太", false},
        {isOwnerName, "ｱ", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.check(c.text), c.ok);
    }
    EXPECT_TRUE(isOfficeName(std::string(50, 'a')));
    EXPECT_FALSE(isOfficeName(std::string(51, 'a')));
    EXPECT_FALSE(isOfficeName("\xff")); // not UTF-8: no Shift-JIS either
    EXPECT_TRUE(isOfficeAddress(std::string(75, 'a')));
    EXPECT_FALSE(isOfficeAddress(std::string(76, 'a')));
    EXPECT_TRUE(isClosingDay(1) && isClosingDay(31));
    EXPECT_FALSE(isClosingDay(0) || isClosingDay(32));
}

} // namespace
} // namespace orv
