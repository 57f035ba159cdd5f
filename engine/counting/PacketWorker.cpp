// The packet worker's loop.
#include "PacketWorker.h"

#include "AdapterManager.h"

#include <algorithm>

CPacketWorker::CPacketWorker(CPacketQueue& queue, CFilterFactory& filters,
                             CPendingHosts& pendingHosts)
    : m_queue(queue), m_filters(filters), m_pendingHosts(pendingHosts)
{
}

void CPacketWorker::Execute()
{
    std::vector<PacketItem> batch;
    while (!m_bStopRequested)
    {
        if (!m_queue.TakeAll(batch))
        {
            m_queue.Wait(kPollMs); // also polls the run flag
            continue;
        }
        // A stop ends the batch too: records not yet counted are dropped with the queue's.
        for (size_t first = 0; first < batch.size() && !m_bStopRequested; first += kStretch)
            CountStretch(&batch[first], std::min(kStretch, batch.size() - first));
        batch.clear();
    }
}

void CPacketWorker::Stop()
{
    m_bStopRequested = true;
    m_queue.Wake();
}

void CPacketWorker::CountPacket(const PacketItem& packet)
{
    CountStretch(&packet, 1);
}

void CPacketWorker::CountPackets(const PacketItem* packets, size_t count)
{
    for (size_t first = 0; first < count; first += kStretch)
        CountStretch(packets + first, std::min(kStretch, count - first));
}

void CPacketWorker::CountStretch(const PacketItem* packets, size_t count)
{
    // Which addresses are this computer's is asked once a packet here rather than by every
    // filter.
    const CAdapterManager& adapters = CAdapterManager::Instance();
    PacketContext contexts[kStretch];
    const int64_t now = m_clock.Now();
    for (size_t i = 0; i < count; ++i)
        contexts[i] = PacketContext{now, adapters.IsLocalAddress(packets[i].sourceAddress),
                                    adapters.IsLocalAddress(packets[i].destinationAddress)};

    // Filters are removed only under this lock, so none can vanish while it counts, and none of
    // a removed filter's hosts is queued after it left. Each filter counts the whole stretch
    // under one hold of its own lock; its hosts are queued after it let go of it.
    CFilterHost* hosts[kStretch];
    CTarnLocker::Guard hold(m_filters.GetLock());
    for (int f = 0; f < m_filters.GetCount(); ++f)
    {
        auto* filter = static_cast<CFilter*>(m_filters.GetFilter(f));
        filter->AddPackets(packets, contexts, count, hosts);
        for (size_t i = 0; i < count; ++i)
        {
            if (hosts[i])
                m_pendingHosts.Add(hosts[i]);
        }
    }
}
