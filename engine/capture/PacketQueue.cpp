// The locked packet queue and its wake-up event.
#include "PacketQueue.h"

#include "TarnException.h"

CPacketQueue::CPacketQueue() : m_packetEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!m_packetEvent)
        throw CTarnException("", static_cast<int>(GetLastError()), false);
}

CPacketQueue::~CPacketQueue()
{
    CloseHandle(m_packetEvent);
}

void CPacketQueue::Push(const PacketItem& item)
{
    bool wake;
    {
        CTarnLocker::Guard hold(m_packetLock);
        m_packetQueue.push_back(item);
        // Written once per batch, not per packet: the consumer may be spinning on it.
        if (m_packetQueue.size() == 1)
            m_bEmpty.store(false, std::memory_order_relaxed);
        wake = m_bConsumerIdle;
        m_bConsumerIdle = false;
    }
    if (wake)
        SetEvent(m_packetEvent);
}

bool CPacketQueue::TakeAll(std::vector<PacketItem>& batch)
{
    // An empty queue is watched for a moment, without the lock, before the consumer counts as
    // idle: under steady traffic the next packet is microseconds away, and waking an idle
    // consumer costs the producer a signal, a server round trip under Wine.
    for (int spin = 0; spin < kSpinsBeforeIdle && m_bEmpty.load(std::memory_order_relaxed);
         ++spin)
        YieldProcessor();

    CTarnLocker::Guard hold(m_packetLock);
    if (m_packetQueue.empty())
    {
        m_bConsumerIdle = true;
        return false;
    }
    batch.swap(m_packetQueue);
    m_bEmpty.store(true, std::memory_order_relaxed);
    return true;
}

bool CPacketQueue::Wait(DWORD timeoutMs)
{
    return WaitForSingleObject(m_packetEvent, timeoutMs) == WAIT_OBJECT_0;
}

void CPacketQueue::Wake()
{
    SetEvent(m_packetEvent);
}
