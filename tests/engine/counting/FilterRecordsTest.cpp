/*
 * Tests the records a filter keeps: CHostCacheImpl (one record per remote address, plus the order
 * addresses arrived in), CFilterHost, and CHistoryCache (one record per local day). It also tests
 * the local-midnight helpers GetDayStart and CDayKeyCache, and GetUnixTime. LocalTime(year, month,
 * day, hour, minute) builds times in the local zone the test helpers set up.
 */
#include "DayStart.h"
#include "FilterHost.h"
#include "HistoryCache.h"
#include "HostCache.h"
#include "UnixTime.h"
#include "../../EasternTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
using testtime::LocalTime;

TEST(HostCache, AddressAddedTwiceIsOneRecordAtTwoPositions)
{
    CHostCacheImpl<CFilterHost> hosts;
    CFilterHost* first = hosts.Add(0x0100000A);
    hosts.Add(0x0200000A);
    // Add does not look the address up first. A repeated address takes a second position, but both
    // positions point at the one record, and Find returns it.
    CFilterHost* again = hosts.Add(0x0100000A);

    EXPECT_EQ(first, again);
    EXPECT_EQ(hosts.GetCount(), 3);
    EXPECT_EQ(hosts.GetAt(0), first);
    EXPECT_EQ(hosts.GetAt(2), first);
    EXPECT_EQ(hosts.Find(0x0100000A), first);
}

TEST(HostCache, PositionsOutsideTheOrderGiveNull)
{
    CHostCacheImpl<CFilterHost> hosts;
    hosts.Add(0x0100000A);
    // Positions are checked against the order's length: -1 and one past the end give null, and an
    // unknown address gives null from Find.
    EXPECT_EQ(hosts.GetAt(-1), nullptr);
    EXPECT_EQ(hosts.GetAt(1), nullptr);
    EXPECT_EQ(hosts.Find(0x0200000A), nullptr);
}

TEST(HostCache, RecordsStayPutWhileTheCacheGrows)
{
    CHostCacheImpl<CFilterHost> hosts;
    CFilterHost* first = hosts.FindOrAdd(1);
    // A pointer handed out stays valid, with its counts, while thousands more addresses grow the
    // cache, and FindOrAdd returns that same record again.
    first->SetReceived(42);
    for (uint32_t address = 2; address < 5000; ++address)
        hosts.FindOrAdd(address);
    EXPECT_EQ(hosts.Find(1), first);
    EXPECT_EQ(first->GetReceived(), 42);
    EXPECT_EQ(hosts.FindOrAdd(1), first);
    EXPECT_EQ(hosts.GetCount(), 4999);
}

TEST(HostCache, AddressZeroIsAnAddressLikeAnyOther)
{
    // 0.0.0.0 is a real remote (a DHCP client before it has an address).
    CHostCacheImpl<CFilterHost> hosts;
    EXPECT_EQ(hosts.Find(0), nullptr);
    // Address 0 starts unknown, then gets a record at position 0 like any other address and stays
    // findable after 99 more are added.
    CFilterHost* zero = hosts.FindOrAdd(0);
    for (uint32_t address = 1; address < 100; ++address)
        hosts.FindOrAdd(address * 0x01000000);
    EXPECT_EQ(hosts.Find(0), zero);
    EXPECT_EQ(hosts.GetAt(0), zero);
    EXPECT_EQ(hosts.GetCount(), 100);
}

TEST(HostCache, PositionsKeepTheOrderOfArrivalAcrossGrowth)
{
    CHostCacheImpl<CFilterHost> hosts;
    std::vector<uint32_t> addresses;
    // 3000 addresses spaced 7919 apart grow the cache many times; position i must still hold the
    // i-th address added.
    for (uint32_t i = 0; i < 3000; ++i)
        addresses.push_back(0x0A000000u + i * 7919u);
    for (uint32_t address : addresses)
        hosts.FindOrAdd(address)->SetIp(address);
    ASSERT_EQ(hosts.GetCount(), 3000);
    for (int position = 0; position < 3000; ++position)
    {
        ASSERT_EQ(hosts.GetAt(position)->GetIp(), addresses[position]) << position;
    }
}

TEST(HostCache, AfterRemoveAllAKnownAddressStartsAFreshRecordAtPositionZero)
{
    CHostCacheImpl<CFilterHost> hosts;
    hosts.Add(7)->SetReceived(100);
    hosts.Add(8);
    // RemoveAll drops both the records and the order. Address 8 then gets a fresh record with zero
    // counts at position 0.
    hosts.RemoveAll();
    EXPECT_EQ(hosts.GetCount(), 0);

    CFilterHost* fresh = hosts.FindOrAdd(8);
    EXPECT_EQ(hosts.GetAt(0), fresh);
    EXPECT_EQ(fresh->GetReceived(), 0);
}

TEST(FilterHost, SettingTheAddressMarksModifiedAndTotalsDoNot)
{
    CFilterHost host;
    EXPECT_FALSE(host.IsModified());
    // A new host is unmodified with list row -1. Counts and the update time leave the flag alone;
    // only setting the address marks it modified.
    EXPECT_EQ(host.GetListRow(), -1);
    host.SetReceived(10);
    host.SetSent(20);
    host.SetLastUpdate(1234);
    EXPECT_FALSE(host.IsModified());
    host.SetIp(0x0100000A);
    EXPECT_TRUE(host.IsModified());

    EXPECT_EQ(host.GetHostName(), "");
    host.SetHostName("peer.example");
    EXPECT_EQ(host.GetHostName(), "peer.example");
    host.SetHostName("");
    EXPECT_EQ(host.GetHostName(), "");
}

TEST(HistoryCache, CountingOnOneDayAddsToOneRecordAndANewDayAppendsAnother)
{
    CHistoryCache history;
    // 8:00 and 23:59 fall on the same local day, so they add into one record keyed by that day's
    // midnight: 100 received, 40 sent.
    history.AddTraffic(100, 0, LocalTime(2026, 3, 10, 8));
    history.AddTraffic(0, 40, LocalTime(2026, 3, 10, 23, 59));
    ASSERT_EQ(history.GetCount(), 1);
    HistoryItem* day = history.GetAt(0);
    EXPECT_EQ(day->GetDay(), LocalTime(2026, 3, 10, 0));
    EXPECT_EQ(day->GetReceived(), 100);
    EXPECT_EQ(day->GetSent(), 40);
    EXPECT_TRUE(day->IsModified());
    EXPECT_FALSE(day->IsStored());

    day->SetModified(false);
    // One minute past midnight belongs to the next day, so a second record is appended, and the
    // first keeps its cleared flag.
    history.AddTraffic(5, 0, LocalTime(2026, 3, 11, 0, 1));
    ASSERT_EQ(history.GetCount(), 2);
    EXPECT_EQ(history.GetAt(1)->GetDay(), LocalTime(2026, 3, 11, 0));
    EXPECT_EQ(history.Find(LocalTime(2026, 3, 11, 0)), history.GetAt(1));
    EXPECT_FALSE(day->IsModified());

    // A late packet of an earlier day goes back to that day's record.
    history.AddTraffic(1, 0, LocalTime(2026, 3, 10, 12));
    EXPECT_EQ(history.GetCount(), 2);
    EXPECT_EQ(day->GetReceived(), 101);
    EXPECT_TRUE(day->IsModified());

    // Cleared, the same day starts afresh.
    history.RemoveAll();
    history.AddTraffic(7, 0, LocalTime(2026, 3, 10, 13));
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_EQ(history.GetAt(0)->GetReceived(), 7);
}

TEST(DayStart, IsTheLocalMidnightAcrossDaylightSavingChanges)
{
    const struct
    {
        const char* name;
        int64_t time;
        int64_t midnight;
    } cases[] = {
        {"an ordinary afternoon", LocalTime(2026, 6, 15, 14, 35), LocalTime(2026, 6, 15, 0)},
        {"the 23-hour day", LocalTime(2026, 3, 8, 22), LocalTime(2026, 3, 8, 0)},
        {"after the 23-hour day", LocalTime(2026, 3, 9, 0, 30), LocalTime(2026, 3, 9, 0)},
        {"the 25-hour day", LocalTime(2026, 11, 1, 23, 30), LocalTime(2026, 11, 1, 0)},
        {"after the 25-hour day", LocalTime(2026, 11, 2, 0, 10), LocalTime(2026, 11, 2, 0)},
        {"midnight itself", LocalTime(2026, 1, 1, 0), LocalTime(2026, 1, 1, 0)},
    };
    CDayKeyCache cache;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The plain function and the cache must both give the local midnight, including on the 23-
        // and 25-hour days.
        EXPECT_EQ(GetDayStart(c.time), c.midnight);
        EXPECT_EQ(cache.GetDayStart(c.time), c.midnight);
    }
    // The cache answers every second of a day it has seen and notices the next one.
    const int64_t start = LocalTime(2026, 3, 8, 0);
    const int64_t next = LocalTime(2026, 3, 9, 0);
    // This day is 23 hours long. A cache that assumed 86400-second days would misplace next - 1
    // and next, which must land on the two midnights.
    EXPECT_EQ(next - start, 23 * 3600);
    EXPECT_EQ(cache.GetDayStart(start), start);
    EXPECT_EQ(cache.GetDayStart(next - 1), start);
    EXPECT_EQ(cache.GetDayStart(next), next);
    // One second before a midnight the cache has seen belongs to the day before.
    EXPECT_EQ(cache.GetDayStart(start - 1), LocalTime(2026, 3, 7, 0));
}
TEST(UnixTime, AgreesWithTheCRuntimeClock)
{
    // GetUnixTime must fall between two readings of the C runtime clock, so it counts the same
    // seconds from the same epoch.
    const int64_t before = _time64(nullptr);
    const int64_t now = GetUnixTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, _time64(nullptr));
}
} // namespace
