// The municipality code's check digit against known codes, and the codes refused.
#include "core/yearend/payeefields.h"

#include <gtest/gtest.h>

namespace orv::yearend {
namespace {

TEST(PayeeFields, MunicipalityCheckDigit)
{
    // Real codes covering every branch of the rule: remainder 0 (新宿区, check 1), remainder 1
    // (渋谷区, check 0) and the ordinary case.
    for (const char *code : {"131016", "131041", "131130", "011002", "141003", "271004", "010006"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(isMunicipalityCode(code));
    }
    for (const char *code : {"131017", "131040", "131131", "999999", "13101", "1310160", "13101a",
                             "", "１３１０１６"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(isMunicipalityCode(code));
    }
    EXPECT_EQ(municipalityCheckDigit("13104"), 1);
    EXPECT_EQ(municipalityCheckDigit("13113"), 0);
    EXPECT_EQ(municipalityCheckDigit("1310"), std::nullopt);
}

TEST(PayeeFields, TelAndDesignation)
{
    EXPECT_TRUE(isTelNumber("03-1234-5678"));
    EXPECT_TRUE(isTelNumber("(03)1234-5678"));
    EXPECT_FALSE(isTelNumber("12345"));
    EXPECT_FALSE(isTelNumber("03 1234 5678"));
    EXPECT_TRUE(isDesignation("00012345"));
    EXPECT_TRUE(isDesignation("A-123"));
    EXPECT_FALSE(isDesignation(""));
    EXPECT_FALSE(isDesignation("123 45"));
}

} // namespace
} // namespace orv::yearend
