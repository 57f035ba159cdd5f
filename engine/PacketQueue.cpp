// The locked packet queue and its wake-up event.
#include "PacketQueue.h"

#include "TarnException.h"

// Auto-reset and unsignalled at first; if the event cannot be created, the constructor throws with
// the system error code.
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
        // The flag is read and cleared under the same lock that Pop sets it under, so a Push
        // racing a failed Pop cannot miss it.
        wake = m_bConsumerIdle;
        m_bConsumerIdle = false;
    }
    // Signalled after the lock is released, which keeps the kernel call out of the locked section.
    if (wake)
        SetEvent(m_packetEvent);
}

bool CPacketQueue::Pop(PacketItem& item)
{
    CTarnLocker::Guard hold(m_packetLock);
    if (m_packetQueue.empty())
    {
        m_bConsumerIdle = true;
        return false;
    }
    item = m_packetQueue.front();
    m_packetQueue.pop_front();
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
