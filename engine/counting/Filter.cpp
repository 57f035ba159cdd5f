// Filter rules, matching and counting.
#include "Filter.h"

#include "AdapterManager.h"
#include "UnixTime.h"

#include <algorithm>

namespace
{
template <typename Rule, typename Value>
bool RulesAdmit(const std::vector<std::unique_ptr<Rule>>& rules, Value value)
{
    // Admitted when the list has no Include rule or an Include rule matches, and no Exclude rule
    // matches, whatever the order: an Exclude rule appended to a list of Include rules (the
    // Exclude command does that) narrows what they admit.
    bool hasInclude = false;
    bool included = false;
    for (const auto& rule : rules)
    {
        const bool include = rule->GetAction() != IFilterParamIp::kExclude;
        hasInclude = hasInclude || include;
        if ((include && included) || !rule->Match(value))
            continue;
        if (!include)
            return false;
        included = true;
    }
    return included || !hasInclude;
}

bool SameMac(const std::vector<uint8_t>& mac, const PacketItem& packet,
             const std::array<uint8_t, 6>& packetMac)
{
    return packet.hasMacs && mac.size() == packetMac.size() &&
           std::equal(mac.begin(), mac.end(), packetMac.begin());
}
} // namespace

std::unique_ptr<IFilterParamIp> CFilter::CreateParamIp() const
{
    return std::make_unique<CFilterParamIp>();
}

std::unique_ptr<IFilterParamPort> CFilter::CreateParamPort() const
{
    return std::make_unique<CFilterParamPort>();
}

void CFilter::AddParamIp(std::unique_ptr<IFilterParamIp> rule)
{
    CTarnLocker::Guard hold(m_lock);
    m_paramsIp.push_back(std::move(rule));
}

void CFilter::AddParamPort(std::unique_ptr<IFilterParamPort> rule)
{
    CTarnLocker::Guard hold(m_lock);
    m_paramsPort.push_back(std::move(rule));
}

IFilterParamIp* CFilter::GetParamIp(int index) const
{
    return index >= 0 && index < GetParamIpCount() ? m_paramsIp[index].get() : nullptr;
}

IFilterParamPort* CFilter::GetParamPort(int index) const
{
    return index >= 0 && index < GetParamPortCount() ? m_paramsPort[index].get() : nullptr;
}

void CFilter::ClearParamsIp()
{
    CTarnLocker::Guard hold(m_lock);
    m_paramsIp.clear();
}

void CFilter::ClearParamsPort()
{
    CTarnLocker::Guard hold(m_lock);
    m_paramsPort.clear();
}

bool CFilter::IsOwnAddress(uint32_t address, bool isLocal) const
{
    return m_hostType == kCustomIp ? address == m_address : isLocal;
}

bool CFilter::CheckParamsIp(uint32_t address) const
{
    return RulesAdmit(m_paramsIp, address);
}

bool CFilter::CheckParamsPort(uint16_t port) const
{
    return RulesAdmit(m_paramsPort, port);
}

CFilterHost* CFilter::AddPacket(const PacketItem& packet)
{
    return AddPacket(packet, GetUnixTime());
}

CFilterHost* CFilter::AddPacket(const PacketItem& packet, int64_t now)
{
    const CAdapterManager& adapters = CAdapterManager::Instance();
    return AddPacket(packet, PacketContext{now, adapters.IsLocalAddress(packet.sourceAddress),
                                           adapters.IsLocalAddress(packet.destinationAddress)});
}

CFilterHost* CFilter::AddPacket(const PacketItem& packet, const PacketContext& context)
{
    CFilterHost* host = nullptr;
    AddPackets(&packet, &context, 1, &host);
    return host;
}

bool CFilter::Admits(const PacketItem& packet, const PacketContext& context, uint32_t& remote,
                     bool& sent) const
{
    // Direction. The source is tested first, so a packet between two addresses of the host
    // counts once, as sent.
    if (m_hostType == kCustomMac)
    {
        if (SameMac(m_mac, packet, packet.sourceMac))
            sent = true;
        else if (SameMac(m_mac, packet, packet.destinationMac))
            sent = false;
        else
            return false;
    }
    else
    {
        if (IsOwnAddress(packet.sourceAddress, context.sourceIsLocal))
            sent = true;
        else if (IsOwnAddress(packet.destinationAddress, context.destinationIsLocal))
            sent = false;
        else
            return false;
    }

    // A packet without ports carries port 0, which only rules admitting 0 let through.
    remote = sent ? packet.destinationAddress : packet.sourceAddress;
    const uint16_t remotePort = sent ? packet.destinationPort : packet.sourcePort;
    return CheckParamsIp(remote) && CheckParamsPort(remotePort);
}

void CFilter::Count(CFilterHost& host, const PacketItem& packet, const PacketContext& context,
                    bool sent)
{
    const double length = packet.totalLength;
    (sent ? m_sent : m_received) += length;
    const uint32_t remote = sent ? packet.destinationAddress : packet.sourceAddress;
    host.SetIp(remote); // marks the host modified
    if (sent)
        host.SetSent(host.GetSent() + length);
    else
        host.SetReceived(host.GetReceived() + length);
    host.SetLastUpdate(context.now);
    host.SetFilter(this);
    m_history.AddTrafficHeld(sent ? 0 : length, sent ? length : 0, context.now);
}

void CFilter::AddPackets(const PacketItem* packets, const PacketContext* contexts, size_t count,
                         CFilterHost** hosts)
{
    CTarnLocker::Guard hold(m_lock);
    AddPacketsHeld(packets, contexts, count, hosts);
}

void CFilter::AddPacketsHeld(const PacketItem* packets, const PacketContext* contexts,
                             size_t count, CFilterHost** hosts)
{
    std::fill(hosts, hosts + count, nullptr);
    if (!m_bEnabled)
        return;

    // Host records are too many to stay in the processor's caches, and a lookup that waits for
    // memory waits about as long as counting a packet takes. So a stretch of packets goes in
    // three passes: decide and start loading each remote's index entry; look each up (or add
    // it, in packet order) and start loading its record; then count. Each pass finds in the
    // cache what the pass before asked for.
    constexpr size_t kStretch = 32;
    struct Admitted
    {
        size_t packet;
        uint32_t remote;
        bool sent;
    };
    for (size_t first = 0; first < count; first += kStretch)
    {
        const size_t end = std::min(count, first + kStretch);
        Admitted admitted[kStretch];
        size_t admittedCount = 0;
        for (size_t i = first; i < end; ++i)
        {
            Admitted& next = admitted[admittedCount];
            if (Admits(packets[i], contexts[i], next.remote, next.sent))
            {
                next.packet = i;
                m_hosts.PrefetchHeld(next.remote);
                ++admittedCount;
            }
        }
        for (size_t j = 0; j < admittedCount; ++j)
        {
            CFilterHost* host = m_hosts.FindOrAddHeld(admitted[j].remote);
            __builtin_prefetch(host, 1);
            hosts[admitted[j].packet] = host;
        }
        for (size_t j = 0; j < admittedCount; ++j)
        {
            const size_t i = admitted[j].packet;
            Count(*hosts[i], packets[i], contexts[i], admitted[j].sent);
        }
    }
}
