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
    // The flag is read before the queue: the loop ends only on a queue found empty after the
    // stop, so the last packets captured before it are counted and reach the final save.
    std::vector<PacketItem> batch;
    for (;;)
    {
        const bool stopping = m_bStopRequested;
        if (m_queue.TakeAll(batch))
        {
            CountPackets(batch.data(), batch.size());
            batch.clear();
        }
        else if (stopping)
        {
            break;
        }
        else
        {
            m_queue.Wait(kPollMs); // also polls the stop flag
        }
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
    for (size_t i = 0; i < count; ++i)
        contexts[i] = PacketContext{0, adapters.IsLocalAddress(packets[i].sourceAddress),
                                    adapters.IsLocalAddress(packets[i].destinationAddress)};

    // Filters are removed only under this lock, so none can vanish while it counts, and none of
    // a removed filter's hosts is queued after it left. Each filter counts the whole stretch
    // under one hold of its own lock; its hosts are queued after it let go of it.
    CFilterHost* hosts[kStretch];
    CTarnLocker::Guard hold(m_filters.GetLock());
    for (int f = 0; f < m_filters.GetCount(); ++f)
    {
        auto* filter = static_cast<CFilter*>(m_filters.GetFilter(f));
        {
            CTarnLocker::Guard holdFilter(filter->GetLock());
            // Read only now: the wait for the locks may have crossed midnight, and the packets
            // are counted into the day it is when they are counted.
            const int64_t now = m_now();
            for (size_t i = 0; i < count; ++i)
                contexts[i].now = now;
            filter->AddPacketsHeld(packets, contexts, count, hosts);
        }
        for (size_t i = 0; i < count; ++i)
        {
            if (hosts[i])
                m_pendingHosts.Add(hosts[i]);
        }
    }
}
