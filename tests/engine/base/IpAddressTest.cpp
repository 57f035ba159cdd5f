#include "IpAddress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Builds the value whose bytes in memory are a, b, c, d in that order, which is network byte order
// on any host.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

TEST(IpAddress, ParsesTextByTheRulesOfInetAddr)
{
    const struct
    {
        const wchar_t* text;
        uint32_t expected;
    } cases[] = {
        {L"192.168.1.20", Address(192, 168, 1, 20)},
        {L"10.1", Address(10, 0, 0, 1)},
        {L"0x7f.1", Address(127, 0, 0, 1)},
        {L"010.0.0.1", Address(8, 0, 0, 1)},
        {L"1.2.65535", Address(1, 2, 255, 255)},
        {L"167772161", Address(10, 0, 0, 1)},
        {L"255.255.255.255", CIpAddress::kInvalid},
        {L"1.2.3.256", CIpAddress::kInvalid},
        {L"1.2.3.4.5", CIpAddress::kInvalid},
        {L"abc", CIpAddress::kInvalid},
        {L"10.0.0.x", CIpAddress::kInvalid},
        {L"", CIpAddress::kInvalid},
        {nullptr, CIpAddress::kInvalid},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : L"(null)");
        EXPECT_EQ(CIpAddress(c.text).GetValue(), c.expected);
    }
}
} // namespace
