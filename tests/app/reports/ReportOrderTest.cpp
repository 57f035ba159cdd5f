// The orders of a report's rows, and the copy of a filter's rows that the report is made from.
#include "ReportOrder.h"

#include "HostNameCache.h"
#include "ReportData.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
// Reads back the id that Host stores in the last two decimal digits of the time, so the order can
// be checked without comparing whole hosts.
std::vector<int> HostIds(const ReportFilter& filter)
{
    std::vector<int> ids;
    for (const ReportHost& host : filter.hosts)
        ids.push_back(int(host.lastUpdate % 100)); // the id hides in the time
    return ids;
}

ReportHost Host(int id, const char* dotted, const char* cacheName, const char* country,
                double received, double sent, int64_t time)
{
    ReportHost host;
    host.address = Ip(dotted);
    host.cacheName = cacheName;
    host.country = country;
    host.received = received;
    host.sent = sent;
    // time * 100 + id keeps the time order for different times while carrying an id below 100;
    // time 3 with id 1 gives 301.
    host.lastUpdate = time * 100 + id;
    return host;
}
} // namespace

TEST(ReportOrder, HostKeysCompareAddressesAndCountsAsNumbersAndNamesByTheirBytes)
{
    ReportFilter filter;
    // Texts that sort differently from their numbers: "10.0.0.1" < "9.0.0.1", "100" < "9".
    filter.hosts = {
        Host(1, "10.0.0.2", "b", "Germany", 9, 1, 3),
        Host(2, "9.0.0.1", "abc", "", 100, 0, 1),
        Host(3, "10.0.0.1", "ab", "Austria", 10, 200, 2),
        Host(4, "200.0.0.1",
             "\xC3\x9C"
             "ber",
             "\xC4"
             "land",
             1, 5, 4),
    };
    struct Case
    {
        int key;
        int direction;
        std::vector<int> ids;
    } cases[] = {
        {0, 0, {2, 3, 1, 4}}, {0, 1, {4, 1, 3, 2}}, // 9.0.0.1 < 10.0.0.1 < 10.0.0.2
        {1, 0, {3, 2, 1, 4}},                       // a prefix first; bytes above 127 last
        {2, 0, {2, 3, 1, 4}},                       // no country sorts as empty text
        {3, 0, {4, 1, 3, 2}}, {4, 1, {3, 4, 1, 2}},  {5, 1, {3, 2, 1, 4}}, {5, 0, {4, 1, 2, 3}},
        {6, 0, {2, 3, 1, 4}}, {6, -1, {4, 1, 3, 2}}, // any direction but 0 is descending
    };
    // The results show key 0 as address, 1 cache name, 2 country, 3 received, 4 sent, 5 total and
    // 6 time. Key 5 descending gives totals 210, 100, 10, 6, so ids 3, 2, 1, 4.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " direction " << c.direction);
        // Each case sorts its own copy, so every case starts from the same order.
        ReportFilter sorted = filter;
        ReportOrder order;
        order.hostKey = c.key;
        order.hostDirection = c.direction;
        SortReportRows(sorted, order);
        EXPECT_EQ(HostIds(sorted), c.ids);
    }
}

TEST(ReportOrder, DayKeysCompareDatesAndCountsAndAKeyOutsideItsListKeepsTheArrival)
{
    ReportFilter filter;
    // Each day is day, received, sent. Keys 5 and -1 lie outside the list and keep the arrival
    // order 300, 100, 200.
    filter.days = {{300, 5, 5}, {100, 1, 100}, {200, 20, 0}};
    struct Case
    {
        int key;
        int direction;
        std::vector<int64_t> days;
    } cases[] = {
        {0, 0, {100, 200, 300}}, {0, 1, {300, 200, 100}},  {1, 1, {200, 300, 100}},
        {2, 0, {200, 300, 100}}, {3, 1, {100, 200, 300}},  {4, 0, {300, 200, 100}},
        {5, 0, {300, 100, 200}}, {-1, 1, {300, 100, 200}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " direction " << c.direction);
        ReportFilter sorted = filter;
        ReportOrder order;
        order.historyKey = c.key;
        order.historyDirection = c.direction;
        SortReportRows(sorted, order);
        std::vector<int64_t> days;
        for (const ReportDay& day : sorted.days)
            days.push_back(day.day);
        EXPECT_EQ(days, c.days);
    }
    ReportFilter hosts;
    hosts.hosts = {Host(1, "1.0.0.1", "", "", 1, 0, 1), Host(2, "1.0.0.2", "", "", 3, 0, 1),
                   Host(3, "1.0.0.3", "", "", 2, 0, 1)};
    ReportOrder order;
    order.hostKey = 7;
    // Host key 7 lies outside the list, so the order is kept, and CompareReportHosts calls neither
    // host less than the other.
    SortReportRows(hosts, order);
    EXPECT_EQ(HostIds(hosts), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(CompareReportHosts(hosts.hosts[0], hosts.hosts[1], order));
}

TEST(ReportData, AFiltersRowsAreCopiedWithTheCachesNamesAndCountries)
{
    LoadCountries();
    // The name is given as UTF-8 and comes back as wide text with its markup untouched; escaping
    // is left to the writers.
    auto filter = MakeFilter("Caf\xC3\xA9 <b>");
    {
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetReceived(1000);
        filter->SetSent(24);
    }
    AddHost(*filter, "8.8.8.8", 10, 20, 1000, "dns.copy.test");
    CFilterHost* unnamed = AddHost(*filter, "10.11.12.13", 1, 2, 2000);
    // The name is set on the host record itself, not in the cache.
    unnamed->SetHostName("record.name");
    AddDay(*filter, 86400, 5, 6);

    const ReportFilter copy = TakeReportFilter(*filter);
    EXPECT_EQ(copy.name, L"Caf\u00e9 <b>");
    EXPECT_EQ(copy.address, L"My computer");
    EXPECT_EQ(copy.received, 1000);
    EXPECT_EQ(copy.sent, 24);
    ASSERT_EQ(copy.hosts.size(), 2u);
    EXPECT_EQ(copy.hosts[0].cacheName, "dns.copy.test");
    EXPECT_EQ(copy.hosts[0].country, "United States");
    EXPECT_EQ(copy.hosts[0].received, 10);
    EXPECT_EQ(copy.hosts[1].cacheName, "");
    // The cell shows the address, not the record's name, which the view may not have drawn yet.
    EXPECT_EQ(ReportHostName(copy.hosts[1]), "10.11.12.13");
    // This address gets no country from the loaded country data.
    EXPECT_EQ(copy.hosts[1].country, "");
    EXPECT_EQ(copy.hosts[1].lastUpdate, 2000);
    ASSERT_EQ(copy.days.size(), 1u);
    EXPECT_EQ(copy.days[0].day, 86400);
    EXPECT_EQ(copy.days[0].sent, 6);
}

TEST(ReportData, TheSummaryAddressSaysWhatTheFiltersHostTypeSays)
{
    auto filter = MakeFilter("f");
    CTarnLocker::Guard hold(filter->GetLock());
    filter->SetIp(Ip("192.168.1.10"));
    filter->SetMac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    filter->SetHostType(Filter::kMyComputer);
    // Only the host type decides the text. The IP and MAC set earlier appear only under their own
    // types, and the MAC is written in upper-case hex with hyphens.
    EXPECT_EQ(ReportAddressText(*filter), L"My computer");
    filter->SetHostType(Filter::kCustomIp);
    EXPECT_EQ(ReportAddressText(*filter), L"192.168.1.10");
    filter->SetHostType(Filter::kCustomMac);
    EXPECT_EQ(ReportAddressText(*filter), L"00-1A-2B-3C-4D-5E");
}
