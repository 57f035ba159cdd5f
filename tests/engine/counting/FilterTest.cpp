#include "Filter.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
uint32_t Ip(const char* text)
{
    return inet_addr(text);
}

struct IpRule
{
    int type;
    const char* first;
    const char* second;
    int action;
};

struct PortRule
{
    int type;
    uint16_t first;
    uint16_t second;
    int action;
};

constexpr int kExclude = IFilterParamIp::kExclude, kInclude = IFilterParamIp::kInclude;
constexpr int kAddress = IFilterParamIp::kAddress, kIpRange = IFilterParamIp::kRange,
              kSubnet = IFilterParamIp::kSubnet;
constexpr int kSingle = IFilterParamPort::kSingle, kPortRange = IFilterParamPort::kRange;

void AddRules(CFilter& filter, const std::vector<IpRule>& ipRules,
              const std::vector<PortRule>& portRules)
{
    for (const IpRule& r : ipRules)
    {
        auto rule = filter.CreateParamIp();
        rule->SetType(r.type);
        rule->SetIp1(Ip(r.first));
        rule->SetIp2(r.second ? Ip(r.second) : 0);
        rule->SetAction(r.action);
        filter.AddParamIp(std::move(rule));
    }
    for (const PortRule& r : portRules)
    {
        auto rule = filter.CreateParamPort();
        rule->SetType(r.type);
        rule->SetPort1(htons(r.first));
        rule->SetPort2(htons(r.second));
        rule->SetAction(r.action);
        filter.AddParamPort(std::move(rule));
    }
}

PacketItem Packet(const char* source, const char* destination, uint16_t sourcePort,
                  uint16_t destinationPort, uint8_t protocol = 6, uint32_t length = 100)
{
    PacketItem packet;
    packet.protocol = protocol;
    packet.sourceAddress = Ip(source);
    packet.destinationAddress = Ip(destination);
    packet.hasPorts = protocol == 6 || protocol == 17;
    packet.sourcePort = packet.hasPorts ? htons(sourcePort) : 0;
    packet.destinationPort = packet.hasPorts ? htons(destinationPort) : 0;
    packet.totalLength = length;
    packet.hasMacs = true;
    packet.sourceMac = {0x02, 0, 0, 0, 0, 0x01};
    packet.destinationMac = {0x02, 0, 0, 0, 0, 0x02};
    return packet;
}

enum Outcome
{
    kRejected,
    kSent,
    kReceived,
};

// A "Custom IP" filter for host 192.168.1.10 with the given rules.
CFilter& CustomIpFilter(CFilter& filter)
{
    filter.SetHostType(Filter::kCustomIp);
    filter.SetIp(Ip("192.168.1.10"));
    filter.SetEnabled(true);
    return filter;
}

TEST(Filter, RuleMatchingTable)
{
    const char* host = "192.168.1.10";
    const struct
    {
        const char* name;
        std::vector<IpRule> ipRules;
        std::vector<PortRule> portRules;
        PacketItem packet;
        Outcome expected;
        const char* remote; // when counted
    } cases[] = {
        {"no rules admit everything", {}, {}, Packet(host, "8.8.8.8", 5000, 53), kSent, "8.8.8.8"},
        {"the reply counts as received", {}, {}, Packet("8.8.8.8", host, 53, 5000), kReceived,
         "8.8.8.8"},
        {"neither end is the host", {}, {}, Packet("10.0.0.1", "8.8.8.8", 1, 2), kRejected,
         nullptr},
        {"include address", {{kAddress, "8.8.8.8", nullptr, kInclude}}, {},
         Packet(host, "8.8.8.8", 1, 2), kSent, "8.8.8.8"},
        {"include address, other remote", {{kAddress, "8.8.8.8", nullptr, kInclude}}, {},
         Packet(host, "8.8.4.4", 1, 2), kRejected, nullptr},
        {"exclude address", {{kAddress, "8.8.8.8", nullptr, kExclude}}, {},
         Packet(host, "8.8.8.8", 1, 2), kRejected, nullptr},
        {"exclude address, other remote", {{kAddress, "8.8.8.8", nullptr, kExclude}}, {},
         Packet(host, "8.8.4.4", 1, 2), kSent, "8.8.4.4"},
        {"range admits across the third octet",
         {{kIpRange, "10.0.0.250", "10.0.1.5", kInclude}}, {}, Packet("10.0.1.0", host, 1, 2),
         kReceived, "10.0.1.0"},
        {"range rejects past its end", {{kIpRange, "10.0.0.250", "10.0.1.5", kInclude}}, {},
         Packet("10.0.2.0", host, 1, 2), kRejected, nullptr},
        {"range includes both bounds", {{kIpRange, "10.0.0.250", "10.0.1.5", kInclude}}, {},
         Packet("10.0.0.250", host, 1, 2), kReceived, "10.0.0.250"},
        {"exclude subnet", {{kSubnet, "192.168.0.0", "255.255.0.0", kExclude}}, {},
         Packet(host, "192.168.3.4", 1, 2), kRejected, nullptr},
        {"exclude subnet admits outside", {{kSubnet, "192.168.0.0", "255.255.0.0", kExclude}},
         {}, Packet(host, "8.8.8.8", 1, 2), kSent, "8.8.8.8"},
        {"include subnet", {{kSubnet, "192.168.0.0", "255.255.0.0", kInclude}}, {},
         Packet(host, "192.168.3.4", 1, 2), kSent, "192.168.3.4"},
        {"include subnet rejects outside", {{kSubnet, "192.168.0.0", "255.255.0.0", kInclude}},
         {}, Packet(host, "8.8.8.8", 1, 2), kRejected, nullptr},
        {"mixed: a later include admits what an exclude missed",
         {{kAddress, "8.8.8.8", nullptr, kExclude}, {kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {}, Packet(host, "1.1.1.1", 1, 2), kSent, "1.1.1.1"},
        {"mixed: an exclude anywhere rejects at once",
         {{kSubnet, "10.0.0.0", "255.0.0.0", kInclude}, {kAddress, "10.1.2.3", nullptr, kExclude}},
         {}, Packet(host, "10.1.2.3", 1, 2), kRejected, nullptr},
        {"unknown rule type matches everything", {{7, "1.2.3.4", nullptr, kExclude}}, {},
         Packet(host, "8.8.8.8", 1, 2), kRejected, nullptr},
        {"port single include", {}, {{kSingle, 80, 0, kInclude}}, Packet(host, "1.1.1.1", 5000, 80),
         kSent, "1.1.1.1"},
        {"port single rejects 8080", {}, {{kSingle, 80, 0, kInclude}},
         Packet(host, "1.1.1.1", 5000, 8080), kRejected, nullptr},
        {"port is the remote end's", {}, {{kSingle, 80, 0, kInclude}},
         Packet("1.1.1.1", host, 80, 5000), kReceived, "1.1.1.1"},
        {"ICMP carries port 0", {}, {{kSingle, 80, 0, kInclude}}, Packet(host, "1.1.1.1", 0, 0, 1),
         kRejected, nullptr},
        {"port 443", {}, {{kSingle, 443, 0, kInclude}}, Packet(host, "1.1.1.1", 5000, 443), kSent,
         "1.1.1.1"},
        {"port range admits its ends", {}, {{kPortRange, 20, 21, kInclude}},
         Packet(host, "1.1.1.1", 5000, 21), kSent, "1.1.1.1"},
        {"port range rejects 22", {}, {{kPortRange, 20, 21, kInclude}},
         Packet(host, "1.1.1.1", 5000, 22), kRejected, nullptr},
        {"port range rejects 276 (byte order)", {}, {{kPortRange, 20, 21, kInclude}},
         Packet(host, "1.1.1.1", 5000, 276), kRejected, nullptr},
        {"port exclude", {}, {{kSingle, 53, 0, kExclude}}, Packet(host, "1.1.1.1", 5000, 53),
         kRejected, nullptr},
        {"IP and port rules both apply", {{kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {{kSingle, 80, 0, kInclude}}, Packet(host, "1.1.1.1", 5000, 80), kRejected, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilter filter;
        AddRules(CustomIpFilter(filter), c.ipRules, c.portRules);
        CFilterHost* counted = filter.AddPacket(c.packet, 1000);
        ASSERT_EQ(counted != nullptr, c.expected != kRejected);
        EXPECT_EQ(filter.GetSent(), c.expected == kSent ? 100 : 0);
        EXPECT_EQ(filter.GetReceived(), c.expected == kReceived ? 100 : 0);
        if (counted)
        {
            EXPECT_EQ(counted->GetIp(), Ip(c.remote));
        }
    }
}

TEST(Filter, CustomMacFilterTakesItsDirectionFromTheMacs)
{
    CFilter filter;
    filter.SetHostType(Filter::kCustomMac);
    filter.SetMac({0x02, 0, 0, 0, 0, 0x02});
    filter.SetEnabled(true);

    PacketItem toHost = Packet("1.1.1.1", "2.2.2.2", 1, 2); // destination MAC is the host's
    CFilterHost* host = filter.AddPacket(toHost, 1000);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetIp(), Ip("1.1.1.1"));
    EXPECT_EQ(filter.GetReceived(), 100);

    PacketItem fromHost = toHost;
    std::swap(fromHost.sourceMac, fromHost.destinationMac);
    ASSERT_NE(filter.AddPacket(fromHost, 1000), nullptr);
    EXPECT_EQ(filter.GetSent(), 100);
    EXPECT_EQ(filter.GetHostCount(), 2) << "the remote is the other address";

    PacketItem noMacs = toHost;
    noMacs.hasMacs = false;
    EXPECT_EQ(filter.AddPacket(noMacs, 1000), nullptr);
    PacketItem otherMacs = toHost;
    otherMacs.destinationMac[5] = 0x09;
    EXPECT_EQ(filter.AddPacket(otherMacs, 1000), nullptr);
}

TEST(Filter, SuspendedFilterCountsNothing)
{
    CFilter filter;
    CustomIpFilter(filter).SetEnabled(false);
    EXPECT_EQ(filter.AddPacket(Packet("192.168.1.10", "8.8.8.8", 1, 2), 1000), nullptr);
    EXPECT_EQ(filter.GetTotal(), 0);
    EXPECT_EQ(filter.GetHostCount(), 0);
}

TEST(Filter, CountingFillsTheHostRecordAndTheDay)
{
    CFilter filter;
    CustomIpFilter(filter);
    const int64_t now = 1'780'000'000;
    CFilterHost* host = filter.AddPacket(Packet("192.168.1.10", "8.8.8.8", 1, 2, 6, 60), now);
    ASSERT_NE(host, nullptr);
    host->SetModified(false);
    EXPECT_EQ(filter.AddPacket(Packet("8.8.8.8", "192.168.1.10", 2, 1, 6, 1500), now + 5), host);
    filter.AddPacket(Packet("192.168.1.10", "1.1.1.1", 1, 2, 17, 40), now + 6);

    EXPECT_EQ(host->GetSent(), 60);
    EXPECT_EQ(host->GetReceived(), 1500);
    EXPECT_EQ(host->GetLastUpdate(), now + 5);
    EXPECT_EQ(host->GetFilter(), &filter);
    EXPECT_TRUE(host->IsModified()) << "counting marks the host for saving";
    EXPECT_EQ(filter.GetHostCount(), 2);
    EXPECT_EQ(filter.GetHost(1)->GetIp(), Ip("1.1.1.1")) << "new hosts go to the end";
    EXPECT_EQ(filter.GetTotal(), 1600);

    ASSERT_EQ(filter.GetHistoryCount(), 1);
    IFilterHistory* day = filter.GetHistoryItem(0);
    EXPECT_EQ(day->GetDay(), GetDayStart(now));
    EXPECT_EQ(day->GetSent(), 100);
    EXPECT_EQ(day->GetReceived(), 1500);

    filter.AddPacket(Packet("192.168.1.10", "8.8.8.8", 1, 2, 6, 10), now + 86400);
    EXPECT_EQ(filter.GetHistoryCount(), 2) << "a packet on a new day opens a new day";
}

TEST(Filter, RuleListsAreIndexedAndCleared)
{
    CFilter filter;
    AddRules(filter, {{kAddress, "1.2.3.4", nullptr, kInclude}},
             {{kSingle, 80, 0, kInclude}, {kSingle, 443, 0, kInclude}});
    EXPECT_EQ(filter.GetParamIpCount(), 1);
    EXPECT_EQ(filter.GetParamPortCount(), 2);
    EXPECT_EQ(filter.GetParamPort(1)->GetPort1(), htons(443));
    EXPECT_EQ(filter.GetParamIp(1), nullptr);
    EXPECT_EQ(filter.GetParamPort(-1), nullptr);
    filter.ClearParamsIp();
    filter.ClearParamsPort();
    EXPECT_EQ(filter.GetParamIpCount(), 0);
    EXPECT_EQ(filter.GetParamPortCount(), 0);

    const auto fresh = filter.CreateParamIp();
    EXPECT_EQ(fresh->GetType(), -1);
    EXPECT_EQ(fresh->GetAction(), 0);
}
} // namespace
