// Addresses as the database writes them.
#include "DottedAddress.h"

#include <cstdio>
#include <cstring>

std::string DottedAddress(uint32_t address)
{
    // Network byte order: the first octet is the first byte in memory.
    unsigned char octets[4];
    std::memcpy(octets, &address, sizeof octets);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    return text;
}
