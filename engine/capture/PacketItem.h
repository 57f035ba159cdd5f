// One parsed IPv4 frame, as queued between the capture threads and the packet worker.
#pragma once

#include <array>
#include <cstdint>

struct PacketItem
{
    // Frame bytes 0-5 and 6-11; valid only when hasMacs (the link header is 14 bytes long).
    std::array<uint8_t, 6> destinationMac{};
    std::array<uint8_t, 6> sourceMac{};
    bool hasMacs = false;

    uint8_t protocol = 0; // IP byte 9

    // IP bytes 12-15 and 16-19 as they stand: network byte order.
    uint32_t sourceAddress = 0;
    uint32_t destinationAddress = 0;

    // Set for TCP (6) and UDP (17) when the captured bytes hold both ports. The ports are the
    // first four bytes after the IP header as they stand (network byte order), else 0.
    bool hasPorts = false;
    uint16_t sourcePort = 0;
    uint16_t destinationPort = 0;

    uint32_t totalLength = 0; // IP bytes 2-3, in host order: the byte count every filter adds
};
