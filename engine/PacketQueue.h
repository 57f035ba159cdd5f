// The unbounded first-in first-out queue of parsed packets between the capture threads (which
// append) and the packet worker (which takes them one at a time); the main view owns one.
#pragma once

#include "PacketItem.h"
#include "TarnLocker.h"

#include <windows.h>

#include <deque>

class CPacketQueue
{
public:
    CPacketQueue();
    ~CPacketQueue();

    CPacketQueue(const CPacketQueue&) = delete;
    CPacketQueue& operator=(const CPacketQueue&) = delete;

    // Appends a copy. Only the first append after a Pop found the queue empty signals the event:
    // the consumer takes records until Pop fails before it waits, so it never misses one, and
    // the capture threads are spared a kernel call per packet while it is busy.
    void Push(const PacketItem& item);

    // Moves the oldest record into item; false when the queue is empty (the consumer is then
    // taken to be about to Wait).
    bool Pop(PacketItem& item);

    // Waits at most timeoutMs for a Push into an empty queue or a Wake; false on time-out.
    bool Wait(DWORD timeoutMs);
    // Ends a Wait at once; used to stop the consumer.
    void Wake();

private:
    CTarnLocker m_packetLock; // held only for one append or one removal, never with another lock
    HANDLE m_packetEvent;     // auto-reset
    std::deque<PacketItem> m_packetQueue;
    bool m_bConsumerIdle = true; // a Pop found the queue empty and no Push has signalled since
};
