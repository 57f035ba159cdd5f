/*
 * Tests CFilterFactory, the registry that hands out filter ids and registers, clones, removes and
 * saves filters. They pin the id rule (smallest unused), what a clone carries over, and that a
 * clone is registered only once complete. They also check that removal deletes the store rows,
 * forgets the filter's pending hosts and waits for the store lock, and the order in which a save
 * writes. RecordingFilterStore records each store call as a string the tests compare.
 */
#include "FilterFactory.h"
#include "PendingHosts.h"
#include "RecordingFilterStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(FilterFactory, NewFiltersGetTheSmallestUnusedId)
{
    // Each case registers filters with the listed ids, in that order, and expects the next new
    // filter to get the smallest id not in the list: {0, 2, 3} gives 1, {1, 2} gives 0, {3, 0, 1}
    // gives 2.
    const struct
    {
        std::vector<int> ids;
        int expected;
    } cases[] = {
        {{}, 0}, {{0, 1, 2}, 3}, {{0, 2, 3}, 1}, {{1, 2}, 0}, {{3, 0, 1}, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        CFilterFactory registry;
        for (int id : c.ids)
        {
            // CreateFilter makes a filter without an id; the id is set by hand before AddFilter
            // takes it.
            auto filter = registry.CreateFilter();
            filter->SetId(id);
            registry.AddFilter(std::move(filter));
        }
        CFilter* created = registry.CreateNewFilter(true);
        EXPECT_EQ(created->GetId(), c.expected);
        EXPECT_TRUE(created->IsEnabled());
        // The new filter is appended last, so it sits at position GetCount() - 1.
        EXPECT_EQ(registry.GetFilter(registry.GetCount() - 1), created);
    }
}

TEST(FilterFactory, CloneCopiesRulesAndHostButNotTotalsHostsOrDays)
{
    // Uses the shared Instance() registry; nothing here removes the source or its copy afterwards.
    CFilterFactory& registry = CFilterFactory::Instance();
    CFilter* source = registry.CreateNewFilter(true);
    source->SetName(u8"Caf\u00e9 traffic");
    source->SetHostType(Filter::kCustomIp);
    source->SetIp(0x0A01A8C0);
    source->SetStoreHosts(false);
    source->SetMac({1, 2, 3, 4, 5, 6});
    for (int i = 0; i < 2; ++i)
    {
        auto rule = source->CreateParamIp();
        rule->SetType(IFilterParamIp::kRange);
        rule->SetIp1(0x0100000A + i);
        rule->SetIp2(0x0200000A + i);
        rule->SetAction(i);
        source->AddParamIp(std::move(rule));
    }
    auto port = source->CreateParamPort();
    port->SetType(IFilterParamPort::kSingle);
    port->SetPort1(0x5000);
    port->SetAction(IFilterParamIp::kInclude);
    source->AddParamPort(std::move(port));
    // Totals, the stored flag, a host and a day are set on the source so the test can show the
    // clone leaves each of them behind.
    source->SetReceived(10);
    source->SetStored(true);
    source->AddHost(0x08080808);
    source->AddHistoryItem(86400);

    CFilter* copy = source->Clone();

    // The copy gets an id of its own and starts disabled, as a draft, not stored, with zero
    // totals, hosts and days.
    EXPECT_NE(copy->GetId(), source->GetId());
    EXPECT_FALSE(copy->IsEnabled());
    EXPECT_TRUE(copy->IsDraft()) << "no save writes it before the user accepts it";
    EXPECT_FALSE(copy->IsStored());
    EXPECT_EQ(copy->GetName(), source->GetName());
    EXPECT_EQ(copy->GetHostType(), Filter::kCustomIp);
    EXPECT_EQ(copy->GetIp(), source->GetIp());
    EXPECT_FALSE(copy->GetStoreHosts());
    EXPECT_EQ(copy->GetMac(), source->GetMac());
    ASSERT_EQ(copy->GetParamIpCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Rules are compared by pointer as well as by value: a copy sharing rule objects with its
        // source would fail here.
        EXPECT_NE(copy->GetParamIp(i), source->GetParamIp(i)) << "rules are new objects";
        EXPECT_EQ(copy->GetParamIp(i)->GetType(), IFilterParamIp::kRange);
        EXPECT_EQ(copy->GetParamIp(i)->GetIp1(), source->GetParamIp(i)->GetIp1());
        EXPECT_EQ(copy->GetParamIp(i)->GetIp2(), source->GetParamIp(i)->GetIp2());
        EXPECT_EQ(copy->GetParamIp(i)->GetAction(), i);
    }
    ASSERT_EQ(copy->GetParamPortCount(), 1);
    EXPECT_EQ(copy->GetParamPort(0)->GetPort1(), 0x5000);
    EXPECT_EQ(copy->GetTotal(), 0);
    EXPECT_EQ(copy->GetHostCount(), 0);
    EXPECT_EQ(copy->GetHistoryCount(), 0);
}
TEST(FilterFactory, ACloneIsCompleteBeforeAnotherThreadCanFindIt)
{
    // The saver finds filters in the registry and reads them under their own locks. While the
    // source is held (the worker counts in it), a clone under way must not be registered yet
    // with its name and host still to come.
    CFilterFactory registry;
    CFilter* source = registry.CreateNewFilter(true);
    source->SetName("Mail");
    source->SetHostType(Filter::kCustomIp);
    source->SetIp(0x0A01A8C0);
    source->SetMac({1, 2, 3, 4, 5, 6});

    std::thread cloning;
    std::vector<std::string> seen; // every other filter's name, host type and address
    {
        // Holding the source's lock stalls the clone on the other thread. Any copy registered
        // before that point would show up in the loop below without the source's name, host type,
        // address or MAC.
        CTarnLocker::Guard holdSource(source->GetLock());
        cloning = std::thread([source] { source->Clone(); });
        // Sleep takes milliseconds and gives the cloning thread time to run into the held lock.
        Sleep(200);
        // Takes the registry's lock, then each filter's own lock, the same order the saver uses to
        // read filters.
        CTarnLocker::Guard holdRegistry(registry.GetLock());
        for (int i = 0; i < registry.GetCount(); ++i)
        {
            auto* filter = static_cast<CFilter*>(registry.GetFilter(i));
            if (filter == source)
                continue;
            CTarnLocker::Guard hold(filter->GetLock());
            // Packs the other filter's name, host type, address and MAC equality into one string.
            // The strings are compared only after the locks are released.
            seen.push_back(filter->GetName() + " " + std::to_string(filter->GetHostType()) + " " +
                           std::to_string(filter->GetIp()) + " " +
                           std::to_string(filter->GetMac() == source->GetMac()));
        }
    }
    cloning.join();
    // An empty list passes too: it means the clone was not yet registered while the source was
    // held.
    for (const std::string& filter : seen)
        EXPECT_EQ(filter, "Mail " + std::to_string(Filter::kCustomIp) + " " +
                              std::to_string(0x0A01A8C0) + " 1");
    // After the join the clone has finished and sits second in the registry with the source's
    // name.
    ASSERT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(registry.GetFilter(1)->GetName(), "Mail");
}

TEST(FilterFactory, RemovingAFilterDeletesItsRowsAndFreesItsId)
{
    RecordingFilterStore store;
    CFilterFactory registry;
    registry.SetStore(&store);
    registry.CreateNewFilter(true);
    CFilter* doomed = registry.CreateNewFilter(true);
    registry.CreateNewFilter(true);

    // Removing the middle filter, id 1, records exactly one delete for that id.
    registry.RemoveFilter(doomed);
    EXPECT_EQ(registry.GetCount(), 2);
    EXPECT_EQ(store.calls, std::vector<std::string>{"delete 1"});
    registry.RemoveFilter(doomed); // no longer registered: nothing happens
    EXPECT_EQ(store.calls.size(), 1u);
    // Id 1 is free again and is the smallest unused id, so the next filter takes it.
    EXPECT_EQ(registry.CreateNewFilter(false)->GetId(), 1);
}

TEST(FilterFactory, RemovingAFilterForgetsItsPendingHostsAndNoOthers)
{
    RecordingFilterStore store;
    CFilterFactory registry;
    registry.SetStore(&store);
    CFilter* kept = registry.CreateNewFilter(true);
    CFilter* doomed = registry.CreateNewFilter(true);
    CPendingHosts pending;
    // Both filters get host records for the same three addresses. All six go into pending, with
    // the doomed filter's host first at each address, so the two filters' hosts interleave in the
    // queue.
    for (uint32_t address : {1u, 2u, 3u})
        for (CFilter* filter : {doomed, kept})
        {
            CFilterHost* host = filter->GetHosts().FindOrAdd(address);
            host->SetFilter(filter);
            pending.Add(host);
        }
    const std::vector<CFilterHost*> keptHosts = {kept->GetHosts().Find(1), kept->GetHosts().Find(2),
                                                 kept->GetHosts().Find(3)};

    registry.RemoveFilter(doomed, &pending);

    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_EQ(store.calls, std::vector<std::string>{"delete 1"});
    // Take(10) asks for more than remain. Only the kept filter's three hosts come back, in the
    // order they were added.
    EXPECT_EQ(pending.Take(10), keptHosts);
}

TEST(FilterFactory, RemovalWaitsForWhoeverHoldsTheStoreLock)
{
    // The saver writes filters holding the store's lock: a removal must not free a filter under
    // it, so it takes that lock before anything else.
    RecordingFilterStore store;
    CFilterFactory registry;
    registry.SetStore(&store);
    CFilter* doomed = registry.CreateNewFilter(true);

    // removed turns true only after RemoveFilter returns, so it must stay false while the test
    // holds the store lock.
    std::atomic<bool> removed{false};
    std::thread remover;
    {
        CTarnLocker::Guard saving(store.GetStoreLock());
        remover = std::thread(
            [&]
            {
                registry.RemoveFilter(doomed);
                removed = true;
            });
        Sleep(200);
        EXPECT_FALSE(removed);
        // The filter is still registered: removal has not begun before it gets the store lock.
        EXPECT_EQ(registry.GetCount(), 1);
    }
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_EQ(registry.GetCount(), 0);
}

TEST(FilterFactory, SavingWritesTheRowThenTheRules)
{
    RecordingFilterStore store;
    CFilterFactory registry;
    CFilter* filter = registry.CreateNewFilter(true);
    filter->SetName("Web");
    // Without a store, SaveFilter has nowhere to write, and nothing from this call appears once
    // the store is set.
    registry.SaveFilter(*filter); // no store yet: nothing to write to
    registry.SetStore(&store);
    registry.SaveFilter(*filter);
    // One save writes the filter's row, then its IP rules, then its port rules, each recorded with
    // the filter's name.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"row Web", "ip Web", "port Web"}));
}
} // namespace
