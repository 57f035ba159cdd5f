// The packet worker: takes parsed packets from the queue in order and offers each to every
// filter of the registry, collecting the host records that counted it. The main view owns it and
// runs it on its own thread.
#pragma once

#include "Executable.h"
#include "FilterFactory.h"
#include "PacketQueue.h"
#include "PendingHosts.h"
#include "UnixTime.h"

#include <atomic>
#include <cstdint>
#include <functional>

class CPacketWorker : public IExecutable
{
public:
    CPacketWorker(CPacketQueue& queue, CFilterFactory& filters, CPendingHosts& pendingHosts);

    // Runs until Stop, and then counts what is still queued before it ends.
    void Execute() override;
    // Ends the loop once the queue has been counted empty, also when it comes before the thread
    // started; does not wait. Whoever stops it stops the capture first, or the queue may never
    // be found empty.
    void Stop() override;

    // Offers one packet to every filter, in registry order. On the worker's thread only.
    void CountPacket(const PacketItem& packet);
    // The same for packets in their order, kStretch at a time.
    void CountPackets(const PacketItem* packets, size_t count);

    // Packets counted per hold of the locks: the filter list waits at most this many packets'
    // counting for a change, and a filter's lock as many packets' counting in that filter.
    static constexpr size_t kStretch = 64;

    // For tests only: the clock the worker reads, in seconds since 1970. Set before counting.
    void SetClockForTest(std::function<int64_t()> clock) { m_now = std::move(clock); }

private:
    static constexpr DWORD kPollMs = 100;

    // Offers at most kStretch packets to every filter, each filter taking them all at once: one
    // hold of the registry's lock, and of each filter's lock, per stretch.
    void CountStretch(const PacketItem* packets, size_t count);

    CPacketQueue& m_queue;
    CFilterFactory& m_filters;
    CPendingHosts& m_pendingHosts;
    // A CCoarseClock: the system clock costs more than counting a packet under Wine.
    std::function<int64_t()> m_now = [clock = CCoarseClock()]() mutable { return clock.Now(); };
    std::atomic<bool> m_bStopRequested{false};
};
