// An IPv4 address parsed from dotted text, as the filter pages and commands type it.
#pragma once

#include <cstdint>

class CIpAddress
{
public:
    // The value of text that is not an address; also the value of 255.255.255.255.
    static constexpr uint32_t kInvalid = 0xFFFFFFFFu;

    // Parses text by the rules of Winsock's inet_addr: one to four parts separated by ".", each
    // decimal, octal (leading "0") or hexadecimal (leading "0x"), the last filling the remaining
    // low-order bytes. Null text and text that is not an address give kInvalid.
    explicit CIpAddress(const wchar_t* text);

    // The address in network byte order (first octet in the lowest-addressed byte).
    uint32_t GetValue() const { return m_address; }

private:
    uint32_t m_address;
};
