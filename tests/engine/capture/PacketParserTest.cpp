// The sink's frame parsing: lengths, malformed IP headers, ports and bounds of the captured bytes.
#include "PacketParser.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint8_t kIcmp = 1, kTcp = 6, kUdp = 17;

// An Ethernet frame carrying an IP header of ipHeaderLength bytes (a multiple of 4, at least 20)
// and, for TCP and UDP, the ports 1234 -> 80 right after it, padded with zeros to frameLength
// bytes.
std::vector<uint8_t> MakeFrame(size_t frameLength, uint8_t protocol, uint8_t ipHeaderLength = 20,
                               uint16_t totalLength = 1500)
{
    std::vector<uint8_t> frame(std::max<size_t>(frameLength, 64));
    const uint8_t header[14] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, // destination
                                0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, // source
                                0x08, 0x00};
    std::memcpy(frame.data(), header, sizeof header);
    uint8_t* ip = frame.data() + 14;
    ip[0] = 0x40 | (ipHeaderLength / 4);
    ip[2] = totalLength >> 8;
    ip[3] = totalLength & 0xFF;
    ip[9] = protocol;
    const uint8_t addresses[8] = {10, 0, 0, 7, 192, 168, 1, 20};
    std::memcpy(ip + 12, addresses, sizeof addresses);
    const uint8_t ports[4] = {0x04, 0xD2, 0x00, 0x50};
    std::memcpy(ip + ipHeaderLength, ports, sizeof ports);
    frame.resize(frameLength);
    return frame;
}

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

// A UDP frame of 60 bytes whose first IP byte (version and header length) is replaced.
std::vector<uint8_t> WithFirstIpByte(uint8_t value)
{
    std::vector<uint8_t> frame = MakeFrame(60, kUdp);
    frame[14] = value;
    return frame;
}

bool Parse(const std::vector<uint8_t>& frame, uint32_t wireLength, PacketItem& item)
{
    pcap_pkthdr header{};
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = wireLength;
    return ParsePacket(PacketInfo{&header, frame.data(), 14}, item);
}

TEST(PacketParser, FrameTable)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> frame;
        uint32_t wireLength;
        bool queued;
        bool hasPorts;
    } cases[] = {
        {"33 bytes: too short for an IPv4 header", MakeFrame(33, kUdp), 33, false, false},
        {"34 bytes: an IPv4 header without ports", MakeFrame(34, kTcp), 34, true, false},
        {"captured part shorter than 34", MakeFrame(30, kUdp), 60, false, false},
        {"wire length 0", MakeFrame(60, kUdp), 0, false, false},
        {"wire length below 34 with more captured", MakeFrame(60, kUdp), 33, false, false},
        {"UDP with both ports captured", MakeFrame(38, kUdp), 38, true, true},
        {"UDP cut inside the ports", MakeFrame(37, kUdp), 200, true, false},
        {"TCP with header length 24", MakeFrame(60, kTcp, 24), 60, true, true},
        {"ICMP has no ports", MakeFrame(60, kIcmp), 60, true, false},
        {"a protocol with bytes where ports would be", MakeFrame(60, 47), 60, true, false},
        {"header length 16: ports would lie inside the IP header", WithFirstIpByte(0x44), 60, false,
         false},
        {"header length 0", WithFirstIpByte(0x40), 60, false, false},
        {"IP version 6", WithFirstIpByte(0x65), 60, false, false},
        {"IP version 0", WithFirstIpByte(0x05), 60, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PacketItem item;
        ASSERT_EQ(Parse(c.frame, c.wireLength, item), c.queued);
        if (!c.queued)
            continue;
        EXPECT_EQ(item.hasPorts, c.hasPorts);
        EXPECT_EQ(ntohs(item.sourcePort), c.hasPorts ? 1234 : 0);
        EXPECT_EQ(ntohs(item.destinationPort), c.hasPorts ? 80 : 0);
        EXPECT_EQ(item.totalLength, 1500u) << "taken from the IP header, not the frame";
    }
}

TEST(PacketParser, ReadsMacsAddressesAndProtocol)
{
    PacketItem item;
    ASSERT_TRUE(Parse(MakeFrame(60, kTcp), 60, item));
    const std::array<uint8_t, 6> destination{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const std::array<uint8_t, 6> source{0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB};
    EXPECT_TRUE(item.hasMacs);
    EXPECT_EQ(item.destinationMac, destination);
    EXPECT_EQ(item.sourceMac, source);
    EXPECT_EQ(item.protocol, kTcp);
    EXPECT_EQ(item.sourceAddress, Address(10, 0, 0, 7));
    EXPECT_EQ(item.destinationAddress, Address(192, 168, 1, 20));
}

TEST(PacketParser, TakesPortsAtTheGivenHeaderLength)
{
    // With header length 24 the bytes at IP offset 20 are options, not ports.
    std::vector<uint8_t> frame = MakeFrame(60, kUdp, 24);
    frame[14 + 20] = 0xFF;
    frame[14 + 21] = 0xFF;
    PacketItem item;
    ASSERT_TRUE(Parse(frame, 60, item));
    EXPECT_EQ(ntohs(item.sourcePort), 1234);
    EXPECT_EQ(ntohs(item.destinationPort), 80);
}

TEST(PacketParser, TakesTotalLengthInHostOrder)
{
    PacketItem item;
    ASSERT_TRUE(Parse(MakeFrame(60, kUdp, 20, 0x1234), 60, item));
    EXPECT_EQ(item.totalLength, 0x1234u);
}

// Two pages, the second one inaccessible: a frame copied to the end of the first one has nothing
// readable after its last captured byte, so any read past it faults at once.
class GuardedFrame
{
public:
    GuardedFrame()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        m_page = system.dwPageSize;
        m_base = static_cast<uint8_t*>(
            VirtualAlloc(nullptr, 2 * m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        m_guarded = m_base && VirtualProtect(m_base + m_page, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedFrame()
    {
        if (m_base)
            VirtualFree(m_base, 0, MEM_RELEASE);
    }
    GuardedFrame(const GuardedFrame&) = delete;
    GuardedFrame& operator=(const GuardedFrame&) = delete;

    bool IsGuarded() const { return m_guarded; }

    // Parses frame as captured, its last byte right before the guard page.
    bool Parse(const std::vector<uint8_t>& frame, uint32_t wireLength, PacketItem& item)
    {
        uint8_t* start = m_base + m_page - frame.size();
        std::memcpy(start, frame.data(), frame.size());
        pcap_pkthdr header{};
        header.caplen = static_cast<bpf_u_int32>(frame.size());
        header.len = wireLength;
        return ParsePacket(PacketInfo{&header, start, 14}, item);
    }

private:
    DWORD m_page = 0;
    uint8_t* m_base = nullptr;
    bool m_guarded = false;
};

TEST(PacketParser, ReadsOnlyCapturedBytesWhateverTheHeaderSays)
{
    // Every version and header-length byte and protocol, on frames of every captured length
    // around the limits, each ending at a guard page.
    GuardedFrame guarded;
    ASSERT_TRUE(guarded.IsGuarded());
    for (size_t length = 30; length <= 100; ++length)
        for (int first = 0; first < 256; ++first)
            for (uint8_t protocol : {kIcmp, kTcp, kUdp})
            {
                std::vector<uint8_t> frame = MakeFrame(std::max<size_t>(length, 38), protocol);
                frame.resize(length);
                if (length > 14)
                    frame[14] = static_cast<uint8_t>(first);
                PacketItem item;
                const bool queued = guarded.Parse(frame, 1514, item);
                const int headerLength = (first & 0x0F) * 4;
                const bool wellFormed = length >= 34 && first >> 4 == 4 && headerLength >= 20;
                ASSERT_EQ(queued, wellFormed) << "length " << length << ", first byte " << first;
                if (queued)
                {
                    ASSERT_EQ(item.hasPorts, protocol != kIcmp && 14u + headerLength + 4 <= length)
                        << "length " << length << ", first byte " << first;
                }
            }
}
} // namespace
