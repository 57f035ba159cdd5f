// Removing filters while the packet worker counts into them and the saver writes them: the user
// interface thread, the worker and the saver keep one lock order, and a removed filter leaves
// nothing behind, neither a pending host nor a row.
#include "DatabaseTestSupport.h"

#include "FilterFactory.h"
#include "PacketQueue.h"
#include "PacketWorker.h"
#include "PendingHosts.h"
#include "SqlFormatBuffer.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <unordered_set>
#include <vector>

namespace
{
constexpr int kSteadyRemotes = 64; // per steady filter, all counted before the removals start
constexpr int kDoomedRemotes = 16; // per doomed filter

uint32_t Remote(int network, int host)
{
    return htonl(0x0A000000u | static_cast<uint32_t>(network) << 16 | static_cast<uint32_t>(host));
}

PacketItem Packet(uint32_t local, uint32_t remote)
{
    PacketItem packet;
    packet.protocol = 17;
    packet.sourceAddress = remote;
    packet.destinationAddress = local;
    packet.totalLength = 100;
    return packet;
}

CFilter* AddCustomIpFilter(CFilterFactory& registry, uint32_t host)
{
    CFilter* filter = registry.CreateNewFilter(false);
    CTarnLocker::Guard hold(filter->GetLock());
    filter->SetHostType(Filter::kCustomIp);
    filter->SetIp(host);
    filter->SetEnabled(true);
    return filter;
}

int HostCount(CFilter& filter)
{
    CTarnLocker::Guard hold(filter.GetLock());
    return filter.GetHostCount();
}

// Ends the process when the test has not finished in time: threads that wait on each other's
// locks never return, and a hung test would only be noticed by the run's time limit.
class DeadlockWatch
{
public:
    explicit DeadlockWatch(DWORD timeoutMs)
        : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_thread(
              [this, timeoutMs]
              {
                  if (WaitForSingleObject(m_done, timeoutMs) == WAIT_OBJECT_0)
                      return;
                  std::fprintf(stderr, "deadlock: the removal test did not end within %lu ms\n",
                               timeoutMs);
                  std::fflush(stderr);
                  TerminateProcess(GetCurrentProcess(), 3);
              })
    {
    }
    ~DeadlockWatch()
    {
        SetEvent(m_done);
        m_thread.join();
        CloseHandle(m_done);
    }

private:
    HANDLE m_done;
    std::thread m_thread;
};

TEST(FilterRemoval, RemovingFiltersWhileTheWorkerCountsAndTheSaverSavesLeavesNothingBehind)
{
    DeadlockWatch watch(120000);
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    RecordingListener listener;
    CDatabaseManager manager;
    manager.SetListener(&listener);
    ASSERT_TRUE(manager.Open(path.c_str()));
    CTarnSQLiteDB inspect;
    inspect.OpenFile(path.c_str());

    CFilterFactory registry;
    registry.SetStore(&manager);
    CPacketQueue queue;
    CPendingHosts pending;
    CPacketWorker worker(queue, registry, pending);

    // Two filters that stay, with every host they will ever count already there: from now on no
    // host record is made but the doomed filters' ones, so a pending pointer equal to one of a
    // removed filter's can only be that host, left behind.
    const uint32_t steadyHost = inet_addr("10.0.0.1");
    const uint32_t doomedHost = inet_addr("10.0.0.2");
    AddCustomIpFilter(registry, steadyHost);
    AddCustomIpFilter(registry, steadyHost);
    for (int i = 0; i < kSteadyRemotes; ++i)
        worker.CountPacket(Packet(steadyHost, Remote(1, i)));

    std::atomic<bool> stop{false};
    std::thread counting([&] { worker.Execute(); });
    std::thread capture(
        [&]
        {
            for (int turn = 0; !stop; ++turn)
            {
                for (int i = 0; i < kSteadyRemotes; ++i)
                    queue.Push(Packet(steadyHost, Remote(1, i)));
                for (int i = 0; i < kDoomedRemotes; ++i)
                    queue.Push(Packet(doomedHost, Remote(2, i)));
                Sleep(turn % 4 == 0 ? 1 : 0);
            }
        });
    std::atomic<int> saves{0};
    std::thread saver(
        [&]
        {
            while (!stop)
            {
                manager.SaveAll(registry);
                ++saves;
            }
        });

    // A number of rounds rather than a time: a loaded machine makes fewer rounds in a given time,
    // not different ones. The time limit only ends a run that has stopped making progress.
    constexpr int kRemovals = 12;
    int removals = 0;
    const DWORD start = GetTickCount();
    while ((removals < kRemovals || saves < 2) && GetTickCount() - start < 120000 && !HasFailure())
    {
        CFilter* doomed = AddCustomIpFilter(registry, doomedHost);
        const int id = doomed->GetId();
        while (HostCount(*doomed) < kDoomedRemotes)
            Sleep(0);
        std::unordered_set<const CFilterHost*> doomedHosts;
        {
            CTarnLocker::Guard hold(doomed->GetLock());
            for (int i = 0; i < doomed->GetHostCount(); ++i)
                doomedHosts.insert(doomed->GetHosts().GetAt(i));
        }
        // The view draws some of the pending hosts each tick, reading them under their filter's
        // lock.
        for (CFilterHost* host : pending.Take(kDoomedRemotes / 2))
        {
            auto* owner = static_cast<CFilter*>(host->GetFilter());
            CTarnLocker::Guard hold(owner->GetLock());
            ASSERT_NE(host->GetIp(), 0u);
        }

        registry.RemoveFilter(doomed, &pending);
        ++removals;

        for (CFilterHost* host : pending.Take(SIZE_MAX))
            ASSERT_EQ(doomedHosts.count(host), 0u) << "a removed filter's host is pending";
        SqlFormatBuffer sql;
        ASSERT_EQ(SqlRows(inspect, sql.Format("select count(*) from MAIN where ID = %d", id)), "0");
    }

    stop = true;
    capture.join();
    saver.join();
    worker.Stop();
    counting.join();

    EXPECT_GE(removals, kRemovals);
    EXPECT_GT(saves, 1);
    EXPECT_EQ(registry.GetCount(), 2);
    for (const ReportedError& error : listener.errors)
        ADD_FAILURE() << error.text;
    manager.SaveAll(registry);
    EXPECT_EQ(SqlRows(inspect, "select ID from MAIN order by ID"), "0;1");
}
} // namespace
