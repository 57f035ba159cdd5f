// The unbounded first-in first-out queue of parsed packets between the capture threads (which
// append) and the packet worker (which takes them in order); the main view owns one.
#pragma once

#include "PacketItem.h"
#include "TarnLocker.h"

#include <windows.h>

#include <atomic>
#include <vector>

class CPacketQueue
{
public:
    CPacketQueue();
    ~CPacketQueue();

    CPacketQueue(const CPacketQueue&) = delete;
    CPacketQueue& operator=(const CPacketQueue&) = delete;

    // Appends a copy. Only the first append after the consumer found the queue empty signals the
    // event: the consumer takes records until none are left before it waits, so it never misses
    // one, and the capture threads are spared a kernel call per packet while it is busy.
    void Push(const PacketItem& item);

    // Moves every queued record, oldest first, into batch, which must be empty. Taking them all
    // at once keeps the lock free for the capture threads while the consumer counts. False when
    // the queue stayed empty for a few microseconds: the consumer is then taken to be about to
    // Wait.
    bool TakeAll(std::vector<PacketItem>& batch);

    // Waits at most timeoutMs for a Push into an empty queue or a Wake; false on time-out.
    bool Wait(DWORD timeoutMs);
    // Ends a Wait at once; used to stop the consumer.
    void Wake();

private:
    static constexpr int kSpinsBeforeIdle = 2000;

    CTarnLocker m_packetLock; // held only for one append or one hand-over, never with another lock
    HANDLE m_packetEvent;     // auto-reset
    std::vector<PacketItem> m_packetQueue; // swapped with the consumer's batch, keeping capacity
    std::atomic<bool> m_bEmpty{true};      // readable without the lock
    bool m_bConsumerIdle = true; // the consumer found the queue empty and no Push signalled since
};
