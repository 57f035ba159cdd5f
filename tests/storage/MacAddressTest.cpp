/*
 * Tests MacAddress text conversion. FromString accepts only six hexadecimal pairs in either case
 * joined by dashes and returns 0; any other text gives -1 and an empty vector. ToString writes
 * upper-case pairs joined by dashes for any number of bytes.
 */
#include "MacAddress.h"

#include <gtest/gtest.h>

namespace
{
TEST(MacAddress, ReadsHexadecimalPairsInEitherCase)
{
    std::vector<uint8_t> bytes;
    EXPECT_EQ(MacAddress::FromString("00-1a-2B-3c-4D-5e", bytes), 0);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

TEST(MacAddress, RejectsEveryOtherShapeAndLeavesNoBytes)
{
    const char* const texts[] = {
        "00-1a-2B-3c:4D-5e",  // a colon in place of the fourth "-"
        "00-1a-2B-3c-4D-5",   // 16 characters
        "00-1a-2B-3c-4D-5e-", // 18 characters
        "192.168.0.1",        "00-1a-2B-3c-4D-5g", "0x-1a-2B-3c-4D-5e", "00 1a 2B 3c 4D 5e", "",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Starting with bytes in the vector shows that a failure clears what was there.
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(MacAddress::FromString(text, bytes), -1);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST(MacAddress, WritesUpperCasePairsJoinedByDashes)
{
    EXPECT_EQ(MacAddress::ToString({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
    // A single byte has no dash, and no bytes give empty text.
    EXPECT_EQ(MacAddress::ToString({0xFF}), "FF");
    EXPECT_EQ(MacAddress::ToString({}), "");
}

TEST(MacAddress, TextRoundTrips)
{
    const std::vector<uint8_t> mac{0xF0, 0x0D, 0xBE, 0xEF, 0x01, 0xA9};
    std::vector<uint8_t> bytes;
    // ToString writes the letters in upper case, and FromString must read them back to the same
    // bytes.
    ASSERT_EQ(MacAddress::FromString(MacAddress::ToString(mac), bytes), 0);
    EXPECT_EQ(bytes, mac);
}
} // namespace
