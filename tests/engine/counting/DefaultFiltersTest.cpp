// The default filters as the registry first sees them. (Their rules from a known address table
// are tested in tests/capture, inside the test network.)
#include "DefaultFilters.h"
#include "RecordingFilterStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Registered
{
    std::string name;
    int id;
    bool enabled;
    int ipRules;
    int portRules;
};

// Notes what each filter looks like at the moment it becomes visible to the packet worker.
class WatchedRegistry : public CFilterFactory
{
public:
    void AddFilter(std::unique_ptr<Filter> filter) override
    {
        seen.push_back({filter->GetName(), filter->GetId(), filter->IsEnabled(),
                        filter->GetParamIpCount(), filter->GetParamPortCount()});
        CFilterFactory::AddFilter(std::move(filter));
    }

    std::vector<Registered> seen;
};

TEST(DefaultFilters, AreRegisteredOnlyOnceTheyAreComplete)
{
    RecordingFilterStore store;
    WatchedRegistry registry;
    registry.SetStore(&store);
    CIpAddrTable table;
    CreateDefaultFilters(registry, table);

    ASSERT_EQ(registry.GetCount(), 4);
    ASSERT_EQ(registry.seen.size(), 4u) << "registered before they were complete";
    for (int i = 0; i < 4; ++i)
    {
        const Filter& filter = *registry.GetFilter(i);
        const Registered& seen = registry.seen[i];
        SCOPED_TRACE(filter.GetName());
        EXPECT_EQ(seen.name, filter.GetName());
        EXPECT_EQ(seen.id, i);
        EXPECT_EQ(filter.GetId(), i);
        EXPECT_TRUE(seen.enabled);
        EXPECT_EQ(seen.ipRules, filter.GetParamIpCount());
        EXPECT_EQ(seen.portRules, filter.GetParamPortCount());
    }
    EXPECT_EQ(registry.seen[2].portRules, 1);
    EXPECT_EQ(registry.seen[3].portRules, 1);
    // Saved after registering, in order, each with its rules.
    ASSERT_EQ(store.calls.size(), 12u);
    EXPECT_EQ(store.calls[0], "row Internet Traffic");
    EXPECT_EQ(store.calls[11], "port FTP Traffic");
}
} // namespace
