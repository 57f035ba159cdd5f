#include "PacketWorker.h"
#include "../capture/QueueingSink.h"
#include "DayStart.h"
#include "TarnThread.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Hands the sink a UDP frame from source to destination with the given IP total length.
void Capture(IPacketAnalyzer& sink, const char* source, const char* destination, uint16_t ipLength)
{
    std::vector<uint8_t> frame(14 + ipLength);
    frame[12] = 0x08;
    uint8_t* ip = frame.data() + 14;
    ip[0] = 0x45;
    ip[2] = ipLength >> 8;
    ip[3] = ipLength & 0xFF;
    ip[9] = 17;
    const uint32_t from = inet_addr(source), to = inet_addr(destination);
    std::memcpy(ip + 12, &from, 4);
    std::memcpy(ip + 16, &to, 4);
    pcap_pkthdr header{};
    header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
    sink.AnalyzePacket(PacketInfo{&header, frame.data(), 14});
}

class PacketWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_first = AddCustomIpFilter("10.0.0.1");
        m_second = AddCustomIpFilter("10.0.0.1");
        AddCustomIpFilter("10.0.0.99");
    }

    CFilter* AddCustomIpFilter(const char* host)
    {
        CFilter* filter = m_filters.CreateNewFilter(true);
        filter->SetHostType(Filter::kCustomIp);
        filter->SetIp(inet_addr(host));
        return filter;
    }

    // Waits until the first filter has counted bytes in all.
    bool WaitForTotal(double bytes)
    {
        for (int i = 0; i < 500; ++i)
        {
            {
                CTarnLocker::Guard hold(m_first->GetLock());
                if (m_first->GetTotal() >= bytes)
                    return true;
            }
            Sleep(10);
        }
        return false;
    }

    CFilterFactory m_filters;
    CFilter* m_first = nullptr;
    CFilter* m_second = nullptr;
    CPacketQueue m_queue;
    CPendingHosts m_pending;
    QueueingSink m_sink{m_queue};
    CPacketWorker m_worker{m_queue, m_filters, m_pending};
};

TEST_F(PacketWorker, FramesReachEveryFilterAndEachCountingFilterGivesItsHostRecord)
{
    CTarnThread thread;
    thread.Start(&m_worker);
    for (int i = 0; i < 10; ++i)
        Capture(m_sink, "10.0.0.1", "8.8.8.8", 100);
    Capture(m_sink, "10.0.0.1", "1.1.1.1", 60);
    Capture(m_sink, "192.168.5.5", "1.1.1.1", 1000); // no filter's host: counted nowhere
    Capture(m_sink, "1.1.1.1", "10.0.0.1", 40);
    ASSERT_TRUE(WaitForTotal(1100));
    m_worker.Stop();
    ASSERT_TRUE(thread.Wait(5000));

    for (CFilter* filter : {m_first, m_second})
    {
        EXPECT_EQ(filter->GetSent(), 1060);
        EXPECT_EQ(filter->GetReceived(), 40);
        ASSERT_EQ(filter->GetHostCount(), 2);
        EXPECT_EQ(filter->GetHost(0)->GetIp(), inet_addr("8.8.8.8"));
        EXPECT_EQ(filter->GetHost(0)->GetSent(), 1000);
        EXPECT_EQ(filter->GetHost(1)->GetReceived(), 40);
    }
    // Two hosts in each of two filters; a host counted ten times waits once.
    const std::vector<CFilterHost*> pending = m_pending.Take(100);
    EXPECT_EQ(pending.size(), 4u);
    EXPECT_EQ(m_pending.GetCount(), 0u);
}

TEST_F(PacketWorker, PendingHostsAreTakenAtMostALimitAtATime)
{
    for (int i = 0; i < 60; ++i) // 60 remote hosts in each of two filters
    {
        PacketItem packet;
        packet.sourceAddress = inet_addr("10.0.0.1");
        packet.destinationAddress = 0x01000000 + i;
        packet.totalLength = 1;
        m_worker.CountPacket(packet);
    }
    EXPECT_EQ(m_pending.Take(100).size(), 100u);
    EXPECT_EQ(m_pending.Take(100).size(), 20u);
    EXPECT_TRUE(m_pending.Take(100).empty());
}

TEST_F(PacketWorker, PacketsCountedManyStretchesAtATimeArriveInOrderInEveryFilter)
{
    // More packets than one stretch, hosts coming back across stretches.
    std::vector<PacketItem> packets(3 * CPacketWorker::kStretch + 5);
    for (size_t i = 0; i < packets.size(); ++i)
    {
        packets[i].sourceAddress = inet_addr("10.0.0.1");
        packets[i].destinationAddress = htonl(0x01000000 + static_cast<uint32_t>(i % 150));
        packets[i].totalLength = static_cast<uint32_t>(i + 1);
    }
    m_worker.CountPackets(packets.data(), packets.size());

    const double total = packets.size() * (packets.size() + 1) / 2.0;
    for (CFilter* filter : {m_first, m_second})
    {
        EXPECT_EQ(filter->GetSent(), total);
        ASSERT_EQ(filter->GetHostCount(), 150);
        for (int position = 0; position < 150; ++position)
            ASSERT_EQ(filter->GetHost(position)->GetIp(), htonl(0x01000000 + position));
        EXPECT_EQ(filter->GetHost(0)->GetSent(), 1 + 151);
    }
    EXPECT_EQ(m_pending.GetCount(), 300u);
}

TEST_F(PacketWorker, RecordsStillQueuedWhenTheWorkerStopsAreCountedBeforeItEnds)
{
    // The stop comes while the worker waits for a filter's lock with more than a stretch in
    // hand and more queued behind it: the capture has closed, and the final save follows.
    CTarnThread thread;
    thread.Start(&m_worker);
    const size_t count = 3 * CPacketWorker::kStretch + 7;
    {
        CTarnLocker::Guard hold(m_second->GetLock());
        for (size_t i = 0; i < count; ++i)
            Capture(m_sink, "10.0.0.1", "8.8.8.8", 100);
        Sleep(100); // the worker takes the first batch and waits here
        for (size_t i = 0; i < count; ++i)
            Capture(m_sink, "10.0.0.1", "8.8.4.4", 100);
        m_worker.Stop();
    }
    ASSERT_TRUE(thread.Wait(5000));
    for (CFilter* filter : {m_first, m_second})
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(filter->GetSent(), count * 200.0);
    }
}

TEST_F(PacketWorker, AStopBeforeTheThreadRunsStillCountsWhatWasQueued)
{
    m_worker.Stop();
    for (int i = 0; i < 5; ++i)
        Capture(m_sink, "10.0.0.1", "8.8.8.8", 100);
    CTarnThread thread;
    thread.Start(&m_worker);
    ASSERT_TRUE(thread.Wait(5000));
    EXPECT_EQ(m_first->GetTotal(), 500);
    EXPECT_EQ(m_pending.GetCount(), 2u);
}

TEST_F(PacketWorker, PacketsThatWaitedForAFiltersLockPastMidnightCountInTheNewDay)
{
    // One second before a local midnight, then one second after it.
    const int64_t midnight = GetDayStart(1700000000) + 86400;
    std::atomic<int64_t> now{midnight - 1};
    m_worker.SetClockForTest([&now] { return now.load(); });

    std::vector<PacketItem> packets(CPacketWorker::kStretch);
    for (PacketItem& packet : packets)
    {
        packet.sourceAddress = inet_addr("10.0.0.1");
        packet.destinationAddress = inet_addr("8.8.8.8");
        packet.totalLength = 10;
    }
    std::thread worker;
    {
        // A save (or the user's edit) holds the first filter while the worker comes for it.
        CTarnLocker::Guard hold(m_first->GetLock());
        worker = std::thread([&] { m_worker.CountPackets(packets.data(), packets.size()); });
        Sleep(200);
        now = midnight + 1;
    }
    worker.join();

    for (CFilter* filter : {m_first, m_second})
    {
        CTarnLocker::Guard hold(filter->GetLock());
        ASSERT_EQ(filter->GetHistoryCount(), 1);
        EXPECT_EQ(filter->GetHistoryItem(0)->GetDay(), midnight);
        EXPECT_EQ(filter->GetHost(0)->GetLastUpdate(), midnight + 1);
    }
}
} // namespace
