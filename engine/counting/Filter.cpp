// Filter rules, matching and counting.
#include "Filter.h"

#include "AdapterManager.h"
#include "UnixTime.h"

#include <algorithm>

namespace
{
template <typename Rule, typename Value>
bool Admits(const std::vector<std::unique_ptr<Rule>>& rules, Value value)
{
    // Include rules admit what any of them matches; Exclude rules reject what one matches at
    // once and otherwise admit, so in a mixed list a non-matching Exclude rule admits a value
    // unless a later Exclude rule matches it.
    bool admitted = rules.empty();
    for (const auto& rule : rules)
    {
        const bool include = rule->GetAction() != IFilterParamIp::kExclude;
        if (rule->Match(value))
        {
            if (!include)
                return false;
            admitted = true;
        }
        else if (!include)
        {
            admitted = true;
        }
    }
    return admitted;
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
    return Admits(m_paramsIp, address);
}

bool CFilter::CheckParamsPort(uint16_t port) const
{
    return Admits(m_paramsPort, port);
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
    CTarnLocker::Guard hold(m_lock);
    if (!m_bEnabled)
        return nullptr;

    // Direction. The source is tested first, so a packet between two addresses of the host
    // counts once, as sent.
    bool sent;
    if (m_hostType == kCustomMac)
    {
        if (SameMac(m_mac, packet, packet.sourceMac))
            sent = true;
        else if (SameMac(m_mac, packet, packet.destinationMac))
            sent = false;
        else
            return nullptr;
    }
    else
    {
        if (IsOwnAddress(packet.sourceAddress, context.sourceIsLocal))
            sent = true;
        else if (IsOwnAddress(packet.destinationAddress, context.destinationIsLocal))
            sent = false;
        else
            return nullptr;
    }

    // A packet without ports carries port 0, which only rules admitting 0 let through.
    const uint32_t remote = sent ? packet.destinationAddress : packet.sourceAddress;
    const uint16_t remotePort = sent ? packet.destinationPort : packet.sourcePort;
    if (!CheckParamsIp(remote) || !CheckParamsPort(remotePort))
        return nullptr;

    const double length = packet.totalLength;
    (sent ? m_sent : m_received) += length;

    CFilterHost* host = m_hosts.FindOrAdd(remote);
    host->SetIp(remote); // marks the host modified
    if (sent)
        host->SetSent(host->GetSent() + length);
    else
        host->SetReceived(host->GetReceived() + length);
    host->SetLastUpdate(context.now);
    host->SetFilter(this);

    m_history.AddTraffic(sent ? 0 : length, sent ? length : 0, context.now);
    return host;
}
