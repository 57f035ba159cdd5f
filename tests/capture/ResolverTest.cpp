// The resolver for real: inside the test namespace the system's resolver knows the peer by the
// name that scripts/test-network gives it, and knows no name for any other address there.
#include "DatabaseManager.h"
#include "HostNameCache.h"
#include "SqlRows.h"
#include "TempFolder.h"
#include "TestNetwork.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kPeerName = "peer.tollgate.test";
constexpr DWORD kPatience = 10000;

// The system's resolver, counting what it is asked.
class CountingResolver : public IHostResolver
{
public:
    bool ReverseLookup(uint32_t address, std::string& name) override
    {
        ++reverseLookups;
        return m_system.ReverseLookup(address, name);
    }
    bool ForwardLookup(const std::string& name, uint32_t& address) override
    {
        ++forwardLookups;
        return m_system.ForwardLookup(name, address);
    }

    std::atomic<int> reverseLookups{0};
    std::atomic<int> forwardLookups{0};

private:
    CSystemResolver m_system;
};

class RecordingListener : public IResolveListener
{
public:
    RecordingListener() : m_called(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~RecordingListener() { CloseHandle(m_called); }

    void OnResolved(uint32_t address, const std::string& name) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_calls.emplace_back(address, name);
        }
        SetEvent(m_called);
    }

    // Waits until count calls have come.
    bool WaitForCalls(size_t count)
    {
        for (;;)
        {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                if (m_calls.size() >= count)
                    return true;
            }
            if (WaitForSingleObject(m_called, kPatience) != WAIT_OBJECT_0)
                return false;
        }
    }

    std::vector<std::pair<uint32_t, std::string>> Calls()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }

private:
    std::mutex m_lock;
    HANDLE m_called; // auto-reset
    std::vector<std::pair<uint32_t, std::string>> m_calls;
};

class QuietListener : public IDatabaseListener
{
public:
    void OnDatabaseError(const CTarnException&) override { ++errors; }
    int errors = 0;
};

using Calls = std::vector<std::pair<uint32_t, std::string>>;

class Resolver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the test network, where the peer has a name, does not exist here";
        manager.SetListener(&databaseErrors);
        cache.SetStore(&manager);
    }

    void TearDown() override { cache.Shutdown(); }

    // Opens the manager on a file whose HOSTNAMES holds rows (SQL values), as an earlier run
    // left it.
    void OpenDatabase(const char* storedNames = nullptr)
    {
        manager.Open(path.c_str());
        inspect.OpenFile(path.c_str());
        if (storedNames)
            inspect.RunSql((std::string("insert into HOSTNAMES values ") + storedNames).c_str());
    }

    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    QuietListener databaseErrors;
    CDatabaseManager manager;
    CTarnSQLiteDB inspect;
    CountingResolver resolver;
    RecordingListener listener;
    CHostNameCache cache{&resolver};
};

TEST_F(Resolver, AnAddressQueuedThreeTimesIsLookedUpOnceAndItsNameReachesTheDatabase)
{
    OpenDatabase();
    const uint32_t peer = testnet::PeerAddress();
    const uint32_t nameless = inet_addr("10.99.0.77");
    for (int i = 0; i < 3; ++i)
        cache.RequestResolve(peer);
    cache.Start(&listener);
    ASSERT_TRUE(listener.WaitForCalls(1));
    // Queued after the first answer, so a second lookup of the peer would come before it.
    cache.RequestResolve(nameless);
    ASSERT_TRUE(listener.WaitForCalls(2));
    ASSERT_TRUE(cache.Shutdown());

    EXPECT_EQ(listener.Calls(), (Calls{{peer, kPeerName}, {nameless, "10.99.0.77"}}));
    EXPECT_EQ(resolver.reverseLookups, 2);
    EXPECT_EQ(cache.Lookup(peer), kPeerName);

    // The shutdown flush writes them; an address without a name is kept by its dotted text, so
    // that the next run does not ask again.
    manager.FlushHostNames();
    EXPECT_EQ(SqlRows(inspect, "select HOST, NAME from HOSTNAMES"),
              "10.99.0.2,peer.tollgate.test;10.99.0.77,10.99.0.77");
    EXPECT_EQ(databaseErrors.errors, 0);
}

TEST_F(Resolver, ANameLoadedFromTheDatabaseIsNeitherLookedUpNorStoredAgain)
{
    OpenDatabase("('10.99.0.2', 'stored.example')");
    manager.LoadHostNames(cache);
    cache.Start(&listener);
    cache.RequestResolve(testnet::PeerAddress());
    ASSERT_TRUE(listener.WaitForCalls(1));
    ASSERT_TRUE(cache.Shutdown());

    EXPECT_EQ(listener.Calls(), (Calls{{testnet::PeerAddress(), "stored.example"}}));
    EXPECT_EQ(resolver.reverseLookups, 0);
    manager.FlushHostNames();
    EXPECT_EQ(SqlRows(inspect, "select HOST, NAME from HOSTNAMES"), "10.99.0.2,stored.example");
    EXPECT_EQ(databaseErrors.errors, 0);
}

TEST_F(Resolver, ANameIsResolvedToItsAddressAndKept)
{
    uint32_t address = 0;
    ASSERT_TRUE(cache.ResolveName(kPeerName, address));
    EXPECT_EQ(address, testnet::PeerAddress());
    EXPECT_EQ(cache.Lookup(testnet::PeerAddress()), kPeerName);
    // Asked again, the cache answers.
    ASSERT_TRUE(cache.ResolveName(kPeerName, address));
    EXPECT_EQ(resolver.forwardLookups, 1);

    EXPECT_FALSE(cache.ResolveName("nobody.tollgate.test", address));
}
} // namespace
