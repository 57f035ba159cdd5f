// The packet worker: takes parsed packets from the queue one at a time and offers each to every
// filter of the registry, collecting the host records that counted it. The main view owns it and
// runs it on its own thread.
#pragma once

#include "Executable.h"
#include "FilterFactory.h"
#include "PacketQueue.h"
#include "PendingHosts.h"
#include "UnixTime.h"

#include <atomic>

class CPacketWorker : public IExecutable
{
public:
    CPacketWorker(CPacketQueue& queue, CFilterFactory& filters, CPendingHosts& pendingHosts);

    // Runs until Stop; records still queued then are dropped uncounted.
    void Execute() override;
    // Ends the loop after the record in hand, also when it comes before the thread started;
    // does not wait.
    void Stop() override;

    // Offers one packet to every filter, in registry order. On the worker's thread only.
    void CountPacket(const PacketItem& packet);

private:
    static constexpr DWORD kPollMs = 100;

    CPacketQueue& m_queue;
    CFilterFactory& m_filters;
    CPendingHosts& m_pendingHosts;
    CCoarseClock m_clock; // the system clock costs more than counting a packet under Wine
    std::atomic<bool> m_bStopRequested{false};
};
