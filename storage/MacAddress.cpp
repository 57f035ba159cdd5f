// Ethernet address text.
#include "MacAddress.h"

#include <utility>

namespace
{
// Maps one hexadecimal digit in either case to 0 to 15; any other character gives -1, which
// FromString takes as a reason to reject the whole text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string MacAddress::ToString(const std::vector<uint8_t>& bytes)
{
    // Indexed by a half-byte, so the byte 0x1A gives '1' from its high four bits and 'A' from its
    // low four bits.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i > 0)
            text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int MacAddress::FromString(std::string_view text, std::vector<uint8_t>& bytes)
{
    // Cleared first, so every early return of -1 below leaves bytes empty.
    bytes.clear();
    // Six pairs of two digits plus five separators make 17 characters.
    constexpr size_t kLength = 17;
    if (text.size() != kLength)
        return -1;
    // Bytes are collected here and moved into bytes only after all six pairs parse, so a bad pair
    // never leaves a partial result.
    std::vector<uint8_t> parsed;
    for (size_t k = 0; k < 6; ++k)
    {
        // Pair k starts at 3k, with its "-" just before it: pair 2 is at 6 and 7, and its
        // separator at 5.
        const size_t at = 3 * k;
        if (k > 0 && text[at - 1] != '-')
            return -1;
        const int high = HexValue(text[at]);
        const int low = HexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return -1;
        parsed.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    bytes = std::move(parsed);
    return 0;
}
