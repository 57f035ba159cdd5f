// The text form of an Ethernet address, six upper-case hexadecimal pairs joined by "-"
// ("00-1A-2B-3C-4D-5E"): how the database keeps a "Custom MAC" filter's host and how the
// filter pages show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct MacAddress
{
    // Each byte as two upper-case hexadecimal digits, "-" between bytes; no bytes give "".
    static std::string ToString(const std::vector<uint8_t>& bytes);
    // Six bytes from text of exactly 17 characters: hexadecimal pairs in either case joined by
    // "-". Returns 0, or -1 with bytes left empty when the text has any other shape.
    static int FromString(std::string_view text, std::vector<uint8_t>& bytes);
};
