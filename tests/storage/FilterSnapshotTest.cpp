/*
 * Tests CFilterSnapshot, which copies a filter's row, changed days and modified hosts, either all
 * of them (kAll) or the hosts only (kHosts). Its MarkWritten then marks as stored only what did
 * not change since the copy. The local Count helper leaves a host as counting does. Each test
 * takes a snapshot, changes the filter or not, and checks the stored and modified flags or the
 * copied totals. The last two copy hosts in stretches, once while another thread keeps counting
 * under the filter's lock.
 */
#include "FilterSnapshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace
{
constexpr int64_t kTime = 1400000000;

// A host record as counting leaves it: modified, with its totals and last packet time.
CFilterHost& Count(CFilter& filter, uint32_t address, double received, int64_t time = kTime)
{
    // FindOrAdd returns the existing record for an address already present, so counting it again
    // adds to its received total.
    CFilterHost* host = filter.GetHosts().FindOrAdd(address);
    host->SetIp(address);
    host->SetReceived(host->GetReceived() + received);
    host->SetLastUpdate(time);
    host->SetFilter(&filter);
    return *host;
}

TEST(FilterSnapshot, CopiesTheRowTheChangedDaysAndTheModifiedHostsOnly)
{
    CFilter filter;
    filter.SetId(4);
    filter.SetName("Web");
    filter.SetReceived(30);
    filter.SetHostType(Filter::kCustomIp);
    filter.SetIp(0x0100000A);
    filter.SetEnabled(true);
    Count(filter, 1, 10);
    CFilterHost& written = Count(filter, 2, 20);
    // Host 2 is set up as already written and unchanged, so only host 1 is copied, as the hosts
    // size check below expects.
    written.SetStored(true);
    written.SetModified(false);
    filter.GetHistory().AddTraffic(30, 0, kTime);

    const CFilterSnapshot all = CFilterSnapshot::Take(filter, CFilterSnapshot::kAll);
    ASSERT_TRUE(all.HasRow());
    EXPECT_EQ(all.row.id, 4);
    EXPECT_EQ(all.row.name, "Web");
    EXPECT_EQ(all.row.received, 30);
    EXPECT_EQ(all.row.host, "10.0.0.1");
    // storeHosts reads 1 though SetStoreHosts was never called, and kHosts snapshots copy hosts
    // until it is turned off below.
    EXPECT_EQ(all.row.storeHosts, 1);
    EXPECT_EQ(all.row.enabled, 1);
    EXPECT_FALSE(all.row.stored);
    ASSERT_EQ(all.days.size(), 1u);
    EXPECT_EQ(all.days[0].received, 30);
    ASSERT_EQ(all.hosts.size(), 1u);
    EXPECT_EQ(all.hosts[0].address, 1u);

    const CFilterSnapshot hosts = CFilterSnapshot::Take(filter, CFilterSnapshot::kHosts);
    EXPECT_FALSE(hosts.HasRow());
    EXPECT_EQ(hosts.row.id, 4); // the hosts' rows carry it
    EXPECT_TRUE(hosts.days.empty());
    EXPECT_EQ(hosts.hosts.size(), 1u);

    filter.SetStoreHosts(false);
    // With hosts not stored, a kHosts snapshot has no row, no days and no hosts.
    EXPECT_TRUE(CFilterSnapshot::Take(filter, CFilterSnapshot::kHosts).IsEmpty());
}

TEST(FilterSnapshot, MarksWrittenOnlyWhatDidNotChangeSinceTheCopy)
{
    struct Case
    {
        const char* name;
        std::function<void(CFilter&)> meanwhile;
        bool hostStored;
        bool hostModified;
        bool dayStored;
        bool dayModified;
    };
    // Each case changes the filter between Take and MarkWritten, and the four flags are what host
    // 7 and day 0 must show afterwards.
    const Case cases[] = {
        {"nothing happened", [](CFilter&) {}, true, false, true, false},
        {"the host and the day counted again",
         [](CFilter& filter)
         {
             // kTime + 1 changes the host and the day after the copy, so they are marked stored
             // yet stay modified.
             Count(filter, 7, 5, kTime + 1);
             filter.GetHistory().AddTraffic(5, 0, kTime + 1);
         },
         true, true, true, true},
        {"the host counted again within the same second",
         [](CFilter& filter) { Count(filter, 7, 5); }, true, true, true, false},
        {"the hosts and days were cleared and counted again",
         [](CFilter& filter)
         {
             filter.GetHosts().RemoveAll();
             filter.GetHistory().RemoveAll();
             Count(filter, 7, 3);
             filter.GetHistory().AddTraffic(3, 0, kTime);
         },
         // New records, though they may sit where the copied ones did.
         false, true, false, true},
        {"the hosts and days were cleared",
         [](CFilter& filter)
         {
             filter.GetHosts().RemoveAll();
             filter.GetHistory().RemoveAll();
         },
         false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilter filter;
        filter.SetId(1);
        Count(filter, 7, 10);
        filter.GetHistory().AddTraffic(10, 0, kTime);
        const CFilterSnapshot snapshot = CFilterSnapshot::Take(filter, CFilterSnapshot::kAll);

        c.meanwhile(filter);
        snapshot.MarkWritten(filter);

        EXPECT_TRUE(filter.IsStored());
        const CFilterHost* host = filter.GetHosts().Find(7);
        // The host && form reads a record that no longer exists as neither stored nor modified.
        EXPECT_EQ(host && host->IsStored(), c.hostStored);
        EXPECT_EQ(host && host->IsModified(), c.hostModified);
        const IFilterHistory* day = filter.GetHistoryItem(0);
        EXPECT_EQ(day && day->IsStored(), c.dayStored);
        EXPECT_EQ(day && day->IsModified(), c.dayModified);
    }
}

TEST(FilterSnapshot, CopiesAndMarksThousandsOfHostsInStretches)
{
    // The lock is let go between stretches: a host counted between two of them is copied as it
    // is then, and every host is copied once.
    CFilter filter;
    constexpr uint32_t kHosts = 10000;
    for (uint32_t address = 1; address <= kHosts; ++address)
        Count(filter, address, 1);
    const CFilterSnapshot snapshot = CFilterSnapshot::Take(filter, CFilterSnapshot::kHosts);
    ASSERT_EQ(snapshot.hosts.size(), kHosts);
    // The copy keeps the hosts in the order they were added, addresses 1 to 10000, each once.
    for (uint32_t i = 0; i < kHosts; ++i)
        ASSERT_EQ(snapshot.hosts[i].address, i + 1);

    snapshot.MarkWritten(filter);
    for (int i = 0; i < filter.GetHostCount(); ++i)
    {
        ASSERT_TRUE(filter.GetHost(i)->IsStored());
        ASSERT_FALSE(filter.GetHost(i)->IsModified());
    }
}

TEST(FilterSnapshot, TheHostsNeverAddUpToMoreThanTheTotalsAndTheDayCopiedWithThem)
{
    // A packet counts into its host, the filter's totals and the day under one hold of the
    // lock, as the packet worker counts; here while the hosts are copied stretch by stretch.
    CFilter filter;
    filter.SetId(1);
    constexpr uint32_t kHosts = 20000;
    // Each count adds 100 to one host, the totals and the day under one hold. After the first loop
    // all three sums are 2,000,000, and later counts may put the totals ahead of the hosts but
    // never behind.
    auto countOne = [&](uint32_t address)
    {
        CTarnLocker::Guard hold(filter.GetLock());
        Count(filter, address, 100);
        filter.SetReceived(filter.GetReceived() + 100);
        filter.GetHistory().AddTrafficHeld(100, 0, kTime);
    };
    for (uint32_t address = 1; address <= kHosts; ++address)
        countOne(address);

    std::atomic<bool> copying{true};
    std::thread worker(
        [&]
        {
            // Counts from 20000 down to 1 and wraps, so hosts in every stretch keep changing
            // during each copy.
            for (uint32_t address = kHosts; copying; address = address == 1 ? kHosts : address - 1)
                countOne(address);
        });
    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE(round);
        const CFilterSnapshot snapshot = CFilterSnapshot::Take(filter, CFilterSnapshot::kAll);
        double hosts = 0;
        for (const CFilterSnapshot::Host& host : snapshot.hosts)
            hosts += host.received;
        ASSERT_EQ(snapshot.days.size(), 1u);
        // Fails if a copied host holds packets that the copied totals or day do not include.
        EXPECT_LE(hosts, snapshot.row.received);
        EXPECT_LE(hosts, snapshot.days[0].received);
    }
    copying = false;
    worker.join();
}
} // namespace
