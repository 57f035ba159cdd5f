// Frame parsing for the packet sink.
#include "PacketParser.h"

#include <cstring>

namespace
{
constexpr uint32_t kMacLinkHeaderLength = 14;
constexpr uint32_t kMinIpHeaderLength = 20;
constexpr uint8_t kIpVersion4 = 4;
constexpr uint8_t kTcp = 6;
constexpr uint8_t kUdp = 17;

uint32_t ReadBigEndian16(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}
} // namespace

bool ParsePacket(const PacketInfo& packet, PacketItem& item)
{
    const uint32_t link = packet.linkHeaderLength;
    const uint32_t wireLength = packet.header->len;
    const uint32_t capturedLength = packet.header->caplen;
    if (wireLength < link + kMinIpHeaderLength || capturedLength < link + kMinIpHeaderLength)
        return false;

    const uint8_t* frame = packet.data;
    const uint8_t* ip = frame + link;
    // A header shorter than its fixed part would put the "ports" inside itself, and another
    // version has other fields at these offsets: neither is a frame to count.
    const uint32_t ipHeaderLength = (ip[0] & 0x0Fu) * 4;
    if (ip[0] >> 4 != kIpVersion4 || ipHeaderLength < kMinIpHeaderLength)
        return false;

    item = PacketItem{};
    if (link == kMacLinkHeaderLength)
    {
        std::memcpy(item.destinationMac.data(), frame, 6);
        std::memcpy(item.sourceMac.data(), frame + 6, 6);
        item.hasMacs = true;
    }
    item.protocol = ip[9];
    std::memcpy(&item.sourceAddress, ip + 12, 4);
    std::memcpy(&item.destinationAddress, ip + 16, 4);
    item.totalLength = ReadBigEndian16(ip + 2);

    const bool portProtocol = item.protocol == kTcp || item.protocol == kUdp;
    if (portProtocol && capturedLength >= link + ipHeaderLength + 4)
    {
        std::memcpy(&item.sourcePort, ip + ipHeaderLength, 2);
        std::memcpy(&item.destinationPort, ip + ipHeaderLength + 2, 2);
        item.hasPorts = true;
    }
    return true;
}
