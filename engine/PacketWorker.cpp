// The packet worker's loop.
#include "PacketWorker.h"

#include "UnixTime.h"

CPacketWorker::CPacketWorker(CPacketQueue& queue, CFilterFactory& filters,
                             CPendingHosts& pendingHosts)
    : m_queue(queue), m_filters(filters), m_pendingHosts(pendingHosts)
{
}

void CPacketWorker::Execute()
{
    PacketItem packet;
    while (!m_bStopRequested)
    {
        if (m_queue.Pop(packet))
            CountPacket(packet);
        else
            m_queue.Wait(kPollMs); // also polls the run flag
    }
}

void CPacketWorker::Stop()
{
    m_bStopRequested = true;
    m_queue.Wake();
}

void CPacketWorker::CountPacket(const PacketItem& packet)
{
    const int64_t now = GetUnixTime();
    // Filters are removed only under this lock, so none can vanish while it counts.
    CTarnLocker::Guard hold(m_filters.GetLock());
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        auto* filter = static_cast<CFilter*>(m_filters.GetFilter(i));
        if (CFilterHost* host = filter->AddPacket(packet, now))
            m_pendingHosts.Add(host);
    }
}
