// The packet worker's loop.
#include "PacketWorker.h"

#include "AdapterManager.h"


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
        for (size_t i = 0; i < batch.size() && !m_bStopRequested; ++i)
            CountPacket(batch[i]);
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
    // Which addresses are this computer's is asked once here rather than by every filter.
    const CAdapterManager& adapters = CAdapterManager::Instance();
    const PacketContext context{m_clock.Now(), adapters.IsLocalAddress(packet.sourceAddress),
                                adapters.IsLocalAddress(packet.destinationAddress)};
    // Filters are removed only under this lock, so none can vanish while it counts.
    CTarnLocker::Guard hold(m_filters.GetLock());
    for (int i = 0; i < m_filters.GetCount(); ++i)
    {
        auto* filter = static_cast<CFilter*>(m_filters.GetFilter(i));
        if (CFilterHost* host = filter->AddPacket(packet, context))
            m_pendingHosts.Add(host);
    }
}
