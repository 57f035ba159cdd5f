/*
 * Tests CFilter's counting: whether a packet passes the filter's host, IP rules and port rules,
 * which way it counts, which remote host record it lands in, and which day it is added to. A table
 * drives the rule cases. Other tests cover MAC-based filters, suspended filters, the host and day
 * records, batch counting against one-by-one counting, the lock that guards the records, cloning
 * and the rule lists. Helpers give addresses and ports in network byte order, as inet_addr and
 * htons produce them.
 */
#include "Filter.h"
#include "FilterFactory.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
// inet_addr returns the address in network byte order, the form the packets and rules in these
// tests carry.
uint32_t Ip(const char* text)
{
    return inet_addr(text);
}

// A rule in text form; AddRules converts its addresses with Ip and its ports with htons.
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

// Appends the IP rules, then the port rules, in list order. A null second address becomes 0, as
// for a single-address rule.
void AddRules(CFilter& filter, const std::vector<IpRule>& ipRules,
              const std::vector<PortRule>& portRules)
{
    for (const IpRule& r : ipRules)
    {
        auto rule = filter.CreateParamIp();
        // Types go in unchecked. The table's row with type 7 expects an unknown type to match
        // every address, so with Exclude it rejects.
        rule->SetType(r.type);
        rule->SetIp1(Ip(r.first));
        rule->SetIp2(r.second ? Ip(r.second) : 0);
        // Actions go in unchecked too; the table's row with action 5 expects it to act as an
        // include.
        rule->SetAction(r.action);
        filter.AddParamIp(std::move(rule));
    }
    for (const PortRule& r : portRules)
    {
        auto rule = filter.CreateParamPort();
        rule->SetType(r.type);
        // Ports are kept in network order, so on a little-endian host the range 20 to 21 reads as
        // 0x1400 to 0x1500, and port 276 reads as 0x1401, inside it. The "rejects 276" row fails
        // if the filter compares those raw values.
        rule->SetPort1(htons(r.first));
        rule->SetPort2(htons(r.second));
        rule->SetAction(r.action);
        filter.AddParamPort(std::move(rule));
    }
}

// Builds a packet with both MACs set, defaulting to TCP and 100 bytes, the amount the table
// expects in one total.
PacketItem Packet(const char* source, const char* destination, uint16_t sourcePort,
                  uint16_t destinationPort, uint8_t protocol = 6, uint32_t length = 100)
{
    PacketItem packet;
    packet.protocol = protocol;
    packet.sourceAddress = Ip(source);
    packet.destinationAddress = Ip(destination);
    // Only TCP (6) and UDP (17) carry ports. Any other protocol, such as ICMP (1), gets port 0
    // whatever is passed, which a port-80 include then rejects.
    packet.hasPorts = protocol == 6 || protocol == 17;
    packet.sourcePort = packet.hasPorts ? htons(sourcePort) : 0;
    packet.destinationPort = packet.hasPorts ? htons(destinationPort) : 0;
    packet.totalLength = length;
    packet.hasMacs = true;
    packet.sourceMac = {0x02, 0, 0, 0, 0, 0x01};
    packet.destinationMac = {0x02, 0, 0, 0, 0, 0x02};
    return packet;
}

// Expected outcome: rejected, or counted as sent or received from the host's side.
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
    // Per the rows, a packet passes when no Exclude rule matches its remote address or remote port
    // and, if the list has any Include rule, one of them matches. The IP and port lists must both
    // pass it, and the order of rules in a list does not change the result.
    const struct
    {
        const char* name;
        std::vector<IpRule> ipRules;
        std::vector<PortRule> portRules;
        PacketItem packet;
        Outcome expected;
        // Null for rejected rows; otherwise the end of the packet that is not the host.
        const char* remote; // when counted
    } cases[] = {
        // One case a row or two: clang-format would give each field a line of its own.
        // clang-format off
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
        // Mixed lists: admitted when an Include rule matches and no Exclude rule does.
        {"mixed: a later include admits what an earlier exclude does not match",
         {{kAddress, "8.8.8.8", nullptr, kExclude}, {kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {}, Packet(host, "10.1.1.1", 1, 2), kSent, "10.1.1.1"},
        {"mixed: a value no include matches is rejected",
         {{kAddress, "8.8.8.8", nullptr, kExclude}, {kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {}, Packet(host, "1.1.1.1", 1, 2), kRejected, nullptr},
        {"mixed: an exclude after an include rejects what it matches",
         {{kSubnet, "10.0.0.0", "255.0.0.0", kInclude}, {kAddress, "10.1.2.3", nullptr, kExclude}},
         {}, Packet(host, "10.1.2.3", 1, 2), kRejected, nullptr},
        {"mixed: an exclude before an include rejects what it matches",
         {{kAddress, "10.1.2.3", nullptr, kExclude}, {kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {}, Packet(host, "10.1.2.3", 1, 2), kRejected, nullptr},
        // "Local Traffic" after the Exclude command appended a rule for one local address.
        {"excluded from local traffic: Internet traffic stays out",
         {{kSubnet, "192.168.1.0", "255.255.255.0", kInclude},
          {kAddress, "192.168.1.5", nullptr, kExclude}},
         {}, Packet(host, "8.8.8.8", 1, 2), kRejected, nullptr},
        {"excluded from local traffic: the excluded address stays out",
         {{kSubnet, "192.168.1.0", "255.255.255.0", kInclude},
          {kAddress, "192.168.1.5", nullptr, kExclude}},
         {}, Packet(host, "192.168.1.5", 1, 2), kRejected, nullptr},
        {"excluded from local traffic: the other local addresses count",
         {{kSubnet, "192.168.1.0", "255.255.255.0", kInclude},
          {kAddress, "192.168.1.5", nullptr, kExclude}},
         {}, Packet("192.168.1.7", host, 1, 2), kReceived, "192.168.1.7"},
        {"two excludes admit what neither matches",
         {{kAddress, "8.8.8.8", nullptr, kExclude}, {kAddress, "8.8.4.4", nullptr, kExclude}},
         {}, Packet(host, "1.1.1.1", 1, 2), kSent, "1.1.1.1"},
        {"an action other than 0 includes", {{kAddress, "8.8.8.8", nullptr, 5}}, {},
         Packet(host, "8.8.4.4", 1, 2), kRejected, nullptr},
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
        {"mixed ports: what no include matches is rejected", {},
         {{kSingle, 8080, 0, kExclude}, {kSingle, 80, 0, kInclude}},
         Packet(host, "1.1.1.1", 5000, 443), kRejected, nullptr},
        {"mixed ports: an include admits what the exclude does not match", {},
         {{kPortRange, 20, 21, kInclude}, {kSingle, 20, 0, kExclude}},
         Packet(host, "1.1.1.1", 5000, 21), kSent, "1.1.1.1"},
        {"mixed ports: the exclude wins over the include", {},
         {{kPortRange, 20, 21, kInclude}, {kSingle, 20, 0, kExclude}},
         Packet(host, "1.1.1.1", 5000, 20), kRejected, nullptr},
        {"IP and port rules both apply", {{kSubnet, "10.0.0.0", "255.0.0.0", kInclude}},
         {{kSingle, 80, 0, kInclude}}, Packet(host, "1.1.1.1", 5000, 80), kRejected, nullptr},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilter filter;
        AddRules(CustomIpFilter(filter), c.ipRules, c.portRules);
        // AddPacket returns the remote's host record the packet was counted in, or null when
        // rejected.
        CFilterHost* counted = filter.AddPacket(c.packet, 1000);
        EXPECT_EQ(counted != nullptr, c.expected != kRejected);
        // Only one total gets the 100 bytes: sent when the host is the source, received when it is
        // the destination.
        EXPECT_EQ(filter.GetSent(), c.expected == kSent ? 100 : 0);
        EXPECT_EQ(filter.GetReceived(), c.expected == kReceived ? 100 : 0);
        if (counted && c.remote)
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

    // Direction comes from the MACs, not the addresses. The destination MAC is the filter's, so
    // this counts as received, and the remote is the source address 1.1.1.1.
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
    // Without MACs, or with a MAC other than the filter's on either end, nothing is counted.
    noMacs.hasMacs = false;
    EXPECT_EQ(filter.AddPacket(noMacs, 1000), nullptr);
    PacketItem otherMacs = toHost;
    otherMacs.destinationMac[5] = 0x09;
    EXPECT_EQ(filter.AddPacket(otherMacs, 1000), nullptr);
}

TEST(Filter, SuspendedFilterCountsNothing)
{
    CFilter filter;
    // Even a packet the host sent is dropped while the filter is disabled, with no total and no
    // host record.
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
    // The flag is cleared so the next count can be seen to set it again.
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
    // 60 + 1500 + 40 bytes.
    EXPECT_EQ(filter.GetTotal(), 1600);

    ASSERT_EQ(filter.GetHistoryCount(), 1);
    IFilterHistory* day = filter.GetHistoryItem(0);
    EXPECT_EQ(day->GetDay(), GetDayStart(now));
    // Sent is 60 + 40 = 100 for the day, received 1500, all under the midnight GetDayStart gives
    // for now.
    EXPECT_EQ(day->GetSent(), 100);
    EXPECT_EQ(day->GetReceived(), 1500);

    // One day's seconds later is expected to fall on a new local day, which appends a second
    // record.
    filter.AddPacket(Packet("192.168.1.10", "8.8.8.8", 1, 2, 6, 10), now + 86400);
    EXPECT_EQ(filter.GetHistoryCount(), 2) << "a packet on a new day opens a new day";
}

TEST(Filter, CountingABatchEqualsCountingItsPacketsOneByOne)
{
    // Longer than one stretch of the batch, with hosts that come back within a stretch and
    // hosts first seen in a later one, in both directions, some rejected, over a day's end.
    std::mt19937 random(7);
    std::vector<PacketItem> packets;
    std::vector<PacketContext> contexts;
    const int64_t midnight = GetDayStart(1'780'000'000) + 86400;
    for (int i = 0; i < 300; ++i)
    {
        // Remotes are 10.0.{0..2}.x with x below 20 for the first 150 packets and below 60 after,
        // so 60 and then 180 candidates: new hosts keep appearing late in the batch.
        const std::string remote = "10.0." + std::to_string(random() % 3) + "." +
                                   std::to_string(random() % (i < 150 ? 20 : 60));
        const bool sent = random() % 2;
        const uint16_t port = random() % 5 == 0 ? 22 : 80;
        packets.push_back(sent ? Packet("192.168.1.10", remote.c_str(), 5000, port, 6, 40 + i)
                               : Packet(remote.c_str(), "192.168.1.10", port, 5000, 6, 40 + i));
        // Times run from 150 seconds before a midnight to 149 after it, so the batch spans two
        // days.
        contexts.push_back(PacketContext{midnight - 150 + i, false, false});
    }
    CFilter oneByOne, batched;
    for (CFilter* filter : {&oneByOne, &batched})
        AddRules(CustomIpFilter(*filter), {{kSubnet, "10.0.0.0", "255.255.254.0", kInclude}},
                 {{kSingle, 80, 0, kInclude}});

    std::vector<CFilterHost*> expected;
    for (size_t i = 0; i < packets.size(); ++i)
        expected.push_back(oneByOne.AddPacket(packets[i], contexts[i]));
    std::vector<CFilterHost*> hosts(packets.size());
    // hosts[i] receives the record for packets[i], or null, as AddPacket would return it.
    batched.AddPackets(packets.data(), contexts.data(), packets.size(), hosts.data());

    EXPECT_EQ(batched.GetSent(), oneByOne.GetSent());
    EXPECT_EQ(batched.GetReceived(), oneByOne.GetReceived());
    ASSERT_EQ(batched.GetHostCount(), oneByOne.GetHostCount());
    // Makes sure the random mix produced enough distinct hosts for the comparison to mean
    // something.
    ASSERT_GT(oneByOne.GetHostCount(), 40);
    for (int position = 0; position < oneByOne.GetHostCount(); ++position)
    {
        SCOPED_TRACE(position);
        const IFilterHost* want = oneByOne.GetHost(position);
        const IFilterHost* got = batched.GetHost(position);
        EXPECT_EQ(got->GetIp(), want->GetIp());
        EXPECT_EQ(got->GetSent(), want->GetSent());
        EXPECT_EQ(got->GetReceived(), want->GetReceived());
        EXPECT_EQ(got->GetLastUpdate(), want->GetLastUpdate());
        EXPECT_EQ(got->GetFilter(), &batched);
    }
    for (size_t i = 0; i < packets.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(hosts[i] != nullptr, expected[i] != nullptr);
        if (hosts[i])
        {
            // The two filters hold different record objects, so each batch result is matched by
            // address in the batch filter's own cache.
            EXPECT_EQ(hosts[i], batched.GetHosts().Find(expected[i]->GetIp()));
        }
    }
    // One day on each side of midnight.
    ASSERT_EQ(batched.GetHistoryCount(), 2);
    for (int position = 0; position < 2; ++position)
    {
        EXPECT_EQ(batched.GetHistoryItem(position)->GetDay(),
                  oneByOne.GetHistoryItem(position)->GetDay());
        EXPECT_EQ(batched.GetHistoryItem(position)->GetSent(),
                  oneByOne.GetHistoryItem(position)->GetSent());
        EXPECT_EQ(batched.GetHistoryItem(position)->GetReceived(),
                  oneByOne.GetHistoryItem(position)->GetReceived());
    }

    CFilter suspended;
    CustomIpFilter(suspended).SetEnabled(false);
    // A disabled filter writes null into every slot, overwriting the earlier results.
    suspended.AddPackets(packets.data(), contexts.data(), packets.size(), hosts.data());
    EXPECT_EQ(std::count(hosts.begin(), hosts.end(), nullptr), 300);
    EXPECT_EQ(suspended.GetTotal(), 0);
}

TEST(Filter, HostsAndDaysAreGuardedByTheFiltersOwnLock)
{
    // Whoever holds the filter's lock (the view walking its hosts, the saver copying them)
    // keeps the worker out of both collections.
    CFilter filter;
    // Both collections report the filter's own lock object, so one lock guards the filter, its
    // hosts and its days.
    EXPECT_EQ(&filter.GetHosts().GetLock(), &filter.GetLock());
    EXPECT_EQ(&filter.GetHistory().GetLock(), &filter.GetLock());
}

TEST(Filter, CloneRegistersTheCopyBesideItsSource)
{
    CFilterFactory registry;
    auto loaded = registry.CreateFilter();
    loaded->SetId(3);
    loaded->SetName("Loaded");
    registry.AddFilter(std::move(loaded));
    CFilter* created = registry.CreateNewFilter(true);
    // The shared registry's count, which cloning inside a private registry must leave unchanged.
    const int elsewhere = CFilterFactory::Instance().GetCount();

    for (CFilter* source : {static_cast<CFilter*>(registry.GetFilter(0)), created})
    {
        // Each copy is appended to its source's registry, not the shared instance.
        CFilter* copy = source->Clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(registry.GetFilter(registry.GetCount() - 1), copy);
        EXPECT_EQ(copy->GetRegistry(), &registry);
    }
    EXPECT_EQ(registry.GetCount(), 4);
    // Ids in use are 3 (loaded) and 0 (created). The first clone takes 1 and the second, at
    // position 3, takes 2.
    EXPECT_EQ(registry.GetFilter(3)->GetId(), 2) << "the smallest id unused in that registry";
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), elsewhere);

    CFilter unregistered;
    // A filter in no registry has nowhere to register a copy, so Clone returns null.
    EXPECT_EQ(unregistered.Clone(), nullptr);
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), elsewhere);
}

TEST(Filter, RuleListsAreIndexedAndCleared)
{
    CFilter filter;
    AddRules(filter, {{kAddress, "1.2.3.4", nullptr, kInclude}},
             {{kSingle, 80, 0, kInclude}, {kSingle, 443, 0, kInclude}});
    EXPECT_EQ(filter.GetParamIpCount(), 1);
    EXPECT_EQ(filter.GetParamPortCount(), 2);
    // Ports read back in the network order they were set in.
    EXPECT_EQ(filter.GetParamPort(1)->GetPort1(), htons(443));
    // A negative index or one past the end gives null.
    EXPECT_EQ(filter.GetParamIp(1), nullptr);
    EXPECT_EQ(filter.GetParamPort(-1), nullptr);
    filter.ClearParamsIp();
    filter.ClearParamsPort();
    EXPECT_EQ(filter.GetParamIpCount(), 0);
    EXPECT_EQ(filter.GetParamPortCount(), 0);

    const auto fresh = filter.CreateParamIp();
    // A fresh IP rule has type -1 and action 0 until they are set.
    EXPECT_EQ(fresh->GetType(), -1);
    EXPECT_EQ(fresh->GetAction(), 0);
}
} // namespace
