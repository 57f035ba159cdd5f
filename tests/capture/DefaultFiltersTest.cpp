// The default filters take their subnets from this computer's real address table: inside the
// test namespace that is 127.0.0.1 and 10.99.0.1/24.
#include "DefaultFilters.h"
#include "../engine/counting/RecordingFilterStore.h"
#include "TestNetwork.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets a fresh factory whose saves go to a recording store, so the order in which rows,
// IP rules and port rules are written can be compared as plain text.
class DefaultFilters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
        // The store must be set before CreateDefaultFilters runs, or its saves would not be
        // recorded.
        m_registry.SetStore(&m_store);
    }

    RecordingFilterStore m_store;
    CFilterFactory m_registry;
    // The table is read from the system rather than filled by the test.
    CIpAddrTable m_table;
};

TEST_F(DefaultFilters, AreBuiltFromTheLocalSubnetsAndSavedInOrder)
{
    CreateDefaultFilters(m_registry, m_table);

    ASSERT_EQ(m_registry.GetCount(), 4);
    const char* names[] = {"Internet Traffic", "Local Traffic", "HTTP Traffic", "FTP Traffic"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(names[i]);
        Filter* filter = m_registry.GetFilter(i);
        EXPECT_EQ(filter->GetName(), names[i]);
        // Ids follow creation order, starting at 0.
        EXPECT_EQ(filter->GetId(), i);
        EXPECT_TRUE(filter->IsEnabled());
        EXPECT_EQ(filter->GetHostType(), Filter::kMyComputer);
        EXPECT_TRUE(filter->GetStoreHosts());
    }

    // 127.0.0.1 is skipped; the veth's subnet is excluded from one and included in the other.
    for (int i = 0; i < 2; ++i)
    {
        Filter* filter = m_registry.GetFilter(i);
        ASSERT_EQ(filter->GetParamIpCount(), 1);
        IFilterParamIp* rule = filter->GetParamIp(0);
        EXPECT_EQ(rule->GetType(), IFilterParamIp::kSubnet);
        EXPECT_EQ(rule->GetIp1(), testnet::TestHostAddress());
        EXPECT_EQ(rule->GetIp2(), inet_addr("255.255.255.0"));
        EXPECT_EQ(rule->GetAction(), i == 0 ? IFilterParamIp::kExclude : IFilterParamIp::kInclude);
        EXPECT_EQ(filter->GetParamPortCount(), 0);
    }

    IFilterParamPort* http = m_registry.GetFilter(2)->GetParamPort(0);
    EXPECT_EQ(http->GetType(), IFilterParamPort::kSingle);
    // 80 is 0x0050, and its bytes 00 50 read as a little-endian value give 0x5000, which is 20480.
    EXPECT_EQ(http->GetPort1(), 20480) << "80 in network byte order";
    IFilterParamPort* ftp = m_registry.GetFilter(3)->GetParamPort(0);
    EXPECT_EQ(ftp->GetType(), IFilterParamPort::kRange);
    EXPECT_EQ(ftp->GetPort1(), htons(20));
    EXPECT_EQ(ftp->GetPort2(), htons(21));
    EXPECT_EQ(ftp->GetAction(), IFilterParamIp::kInclude);

    // Each filter in order gets one row save, then an IP save, then a port save, 12 entries in
    // all, e.g. "row Internet Traffic", "ip Internet Traffic", "port Internet Traffic".
    std::vector<std::string> expected;
    for (const char* name : names)
        for (const char* what : {"row ", "ip ", "port "})
            expected.push_back(what + std::string(name));
    EXPECT_EQ(m_store.calls, expected);
}

TEST_F(DefaultFilters, AreNotCreatedOnceAnyFilterExistsEvenASuspendedOne)
{
    // A disabled filter still counts as existing, so CreateDefaultFilters must add nothing and
    // save nothing.
    auto loaded = m_registry.CreateFilter();
    loaded->SetEnabled(false);
    m_registry.AddFilter(std::move(loaded));

    CreateDefaultFilters(m_registry, m_table);
    EXPECT_EQ(m_registry.GetCount(), 1);
    EXPECT_TRUE(m_store.calls.empty());
}
} // namespace
