#include "HostNameCache.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr DWORD kPatience = 5000;

uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// A manual-reset event owned for the length of a test.
struct Event
{
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    void Set() { SetEvent(handle); }
    void Reset() { ResetEvent(handle); }
    bool WaitFor(DWORD ms) { return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0; }
    HANDLE handle;
};

// The system resolver's stand-in: answers from its tables, records every question, and holds a
// reverse lookup until the gate opens, like a slow name server.
class FakeResolver : public IHostResolver
{
public:
    FakeResolver() { gate.Set(); }

    bool ReverseLookup(uint32_t address, std::string& name) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            reverseCalls.push_back(address);
        }
        lookupStarted.Set();
        gate.WaitFor(INFINITE);
        const auto found = names.find(address);
        if (found == names.end())
            return false;
        name = found->second;
        return true;
    }

    bool ForwardLookup(const std::string& name, uint32_t& address) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            forwardCalls.push_back(name);
        }
        for (const auto& [known, knownName] : names)
        {
            if (knownName == name)
            {
                address = known;
                return true;
            }
        }
        return false;
    }

    std::vector<uint32_t> ReverseCalls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return reverseCalls;
    }

    std::map<uint32_t, std::string> names; // filled before the resolver runs
    Event gate;                            // open unless a test closes it
    Event lookupStarted;
    std::mutex lock;
    std::vector<uint32_t> reverseCalls;
    std::vector<std::string> forwardCalls;
};

class RecordingStore : public IHostNameStore
{
public:
    void AddHostName(uint32_t address, const char* name) override
    {
        std::lock_guard<std::mutex> hold(lock);
        names.emplace_back(address, name);
    }

    std::vector<std::pair<uint32_t, std::string>> Names()
    {
        std::lock_guard<std::mutex> hold(lock);
        return names;
    }

    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> names;
};

class RecordingListener : public IResolveListener
{
public:
    void OnResolved(uint32_t address, const std::string& name) override
    {
        std::lock_guard<std::mutex> hold(lock);
        calls.emplace_back(address, name);
        called.Set();
    }

    std::vector<std::pair<uint32_t, std::string>> Calls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }

    // Waits until the listener has heard of address.
    bool WaitFor(uint32_t address)
    {
        const DWORD start = GetTickCount();
        for (;;)
        {
            {
                std::lock_guard<std::mutex> hold(lock);
                for (const auto& call : calls)
                    if (call.first == address)
                        return true;
                called.Reset();
            }
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= kPatience || !called.WaitFor(kPatience - elapsed))
                return false;
        }
    }

    std::mutex lock;
    Event called;
    std::vector<std::pair<uint32_t, std::string>> calls;
};

class HostNameCacheTest : public ::testing::Test
{
protected:
    HostNameCacheTest() { cache.SetStore(&store); }
    ~HostNameCacheTest() override
    {
        resolver.gate.Set();
        cache.Shutdown();
    }

    FakeResolver resolver;
    RecordingStore store;
    RecordingListener listener;
    CHostNameCache cache{&resolver};
};

using Calls = std::vector<std::pair<uint32_t, std::string>>;

TEST_F(HostNameCacheTest, AnAddressRequestedAgainBeforeItsLookupEndsIsLookedUpAndReportedOnce)
{
    const uint32_t peer = Ip("10.0.0.2");
    const uint32_t other = Ip("10.0.0.3");
    resolver.names[peer] = "peer.example";
    resolver.gate.Reset();
    // Twice before the resolver runs, once while it looks the address up.
    cache.RequestResolve(peer);
    cache.RequestResolve(peer);
    cache.Start(&listener);
    ASSERT_TRUE(resolver.lookupStarted.WaitFor(kPatience));
    cache.RequestResolve(peer);
    resolver.gate.Set();
    // Anything still queued for the first address would be looked up before this one.
    cache.RequestResolve(other);
    ASSERT_TRUE(listener.WaitFor(other));

    EXPECT_EQ(resolver.ReverseCalls(), (std::vector<uint32_t>{peer, other}));
    EXPECT_EQ(listener.Calls(), (Calls{{peer, "peer.example"}, {other, "10.0.0.3"}}));
    EXPECT_EQ(store.Names(), (Calls{{peer, "peer.example"}, {other, "10.0.0.3"}}));
    EXPECT_EQ(cache.Lookup(peer), "peer.example");
}

TEST_F(HostNameCacheTest, QueuedAddressesAreLookedUpFourthOctetFirst)
{
    // The queue's order is that of the address read as a little-endian number: the fourth
    // octet decides first, then the third, the second and the first.
    const char* const queued[] = {"10.0.0.3", "192.168.1.1", "10.0.0.2", "172.16.5.1", "9.0.1.2"};
    const char* const expected[] = {"192.168.1.1", "172.16.5.1", "10.0.0.2", "9.0.1.2", "10.0.0.3"};
    for (const char* address : queued)
        cache.RequestResolve(Ip(address));
    cache.Start(&listener);
    ASSERT_TRUE(listener.WaitFor(Ip("10.0.0.3")));

    std::vector<uint32_t> order;
    for (const char* address : expected)
        order.push_back(Ip(address));
    EXPECT_EQ(resolver.ReverseCalls(), order);
}

TEST_F(HostNameCacheTest, AnAddressWithoutNameIsNamedByItsDottedTextAndStored)
{
    std::string name;
    EXPECT_FALSE(cache.Resolve(Ip("10.1.2.3"), name));
    EXPECT_EQ(name, "10.1.2.3");
    EXPECT_EQ(cache.Lookup(Ip("10.1.2.3")), "10.1.2.3");
    // Stored all the same, so that the address is not looked up again in a later run.
    EXPECT_EQ(store.Names(), (Calls{{Ip("10.1.2.3"), "10.1.2.3"}}));

    EXPECT_TRUE(cache.Resolve(Ip("10.1.2.3"), name));
    EXPECT_EQ(resolver.ReverseCalls().size(), 1u);
}

TEST_F(HostNameCacheTest, ALoadedNameIsAnsweredWithoutLookupAndNotStoredAgain)
{
    cache.Add(Ip("10.0.0.7"), "loaded.example");
    std::string name;
    EXPECT_TRUE(cache.Resolve(Ip("10.0.0.7"), name));
    EXPECT_EQ(name, "loaded.example");
    EXPECT_TRUE(resolver.ReverseCalls().empty());
    EXPECT_TRUE(store.Names().empty());
}

TEST_F(HostNameCacheTest, ResolveNameLooksUpOnlyWhatTheCacheCannotAnswer)
{
    cache.Add(Ip("10.0.0.7"), "loaded.example");
    resolver.names[Ip("10.0.0.9")] = "remote.example";
    struct Case
    {
        const char* text;
        bool found;
        const char* address;
        bool forwardLookup;
    };
    const Case cases[] = {
        {"192.168.0.1", true, "192.168.0.1", false}, {"loaded.example", true, "10.0.0.7", false},
        {"LOADED.example", false, "", true}, // names compare byte for byte
        {"remote.example", true, "10.0.0.9", true},  {"unknown.example", false, "", true},
        {"255.255.255.255", false, "", true}, // the all-ones text is not taken as an address
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        resolver.forwardCalls.clear();
        uint32_t address = 0;
        EXPECT_EQ(cache.ResolveName(c.text, address), c.found);
        if (c.found)
        {
            EXPECT_EQ(address, Ip(c.address));
        }
        EXPECT_EQ(resolver.forwardCalls.size(), c.forwardLookup ? 1u : 0u);
    }
    // The forward answer is kept as the name of its address.
    EXPECT_EQ(cache.Lookup(Ip("10.0.0.9")), "remote.example");
    EXPECT_TRUE(resolver.ReverseCalls().empty());
}

TEST_F(HostNameCacheTest, AWalkGivesTheLoadedNamesInTheirOrder)
{
    IResolveCache& walk = cache;
    walk.Add(Ip("10.0.0.2"), "b.example");
    walk.Add(Ip("10.0.0.1"), "a.example");
    walk.Add(Ip("10.0.0.3"), "c.example");

    Calls walked;
    walk.First();
    do
        walked.emplace_back(walk.GetIp(), walk.GetName());
    while (walk.Next());
    EXPECT_EQ(walked, (Calls{{Ip("10.0.0.2"), "b.example"},
                             {Ip("10.0.0.1"), "a.example"},
                             {Ip("10.0.0.3"), "c.example"}}));
}

TEST_F(HostNameCacheTest, AnAddressNamedWhileItIsLookedUpKeepsOnePosition)
{
    // The filter pages' name-to-address call names the address while the resolver looks it up.
    const uint32_t peer = Ip("10.0.0.2");
    resolver.names[peer] = "peer.example";
    resolver.gate.Reset();
    cache.Start(&listener);
    cache.RequestResolve(peer);
    ASSERT_TRUE(resolver.lookupStarted.WaitFor(kPatience));
    uint32_t address = 0;
    ASSERT_TRUE(cache.ResolveName("peer.example", address));
    resolver.gate.Set();
    ASSERT_TRUE(listener.WaitFor(peer));

    EXPECT_EQ(cache.GetCount(), 1);
    cache.First();
    EXPECT_EQ(cache.GetIp(), peer);
    EXPECT_EQ(cache.Lookup(peer), "peer.example");
    EXPECT_EQ(store.Names(), (Calls{{peer, "peer.example"}}));
}

TEST_F(HostNameCacheTest, AnAddressLoadedTwiceKeepsOnePositionAndItsLastName)
{
    IResolveCache& loader = cache;
    loader.Add(Ip("10.0.0.2"), "old.example");
    loader.Add(Ip("10.0.0.3"), "other.example");
    loader.Add(Ip("10.0.0.2"), "new.example");
    EXPECT_EQ(cache.GetCount(), 2);
    loader.First();
    EXPECT_EQ(loader.GetName(), "new.example");
}

TEST_F(HostNameCacheTest, TheViewsCallsDoNotWaitForALookupInProgress)
{
    cache.Add(Ip("10.0.0.7"), "loaded.example");
    resolver.gate.Reset();
    cache.Start(&listener);
    cache.RequestResolve(Ip("10.0.0.2"));
    ASSERT_TRUE(resolver.lookupStarted.WaitFor(kPatience));

    // What the view and the filter pages call while the resolver waits for the network.
    auto viewCalls = std::async(std::launch::async,
                                [&]
                                {
                                    uint32_t address = 0;
                                    cache.RequestResolve(Ip("10.0.0.3"));
                                    const bool named = cache.Lookup(Ip("10.0.0.7")).has_value();
                                    const bool found = cache.ResolveName("loaded.example", address);
                                    cache.Add(Ip("10.0.0.8"), "another.example");
                                    return named && found;
                                });
    const bool returned =
        viewCalls.wait_for(std::chrono::milliseconds(kPatience)) == std::future_status::ready;
    resolver.gate.Set();
    ASSERT_TRUE(returned);
    EXPECT_TRUE(viewCalls.get());
}

TEST_F(HostNameCacheTest, ALookupThatEndsAfterShutdownIsDroppedUntouched)
{
    resolver.names[Ip("10.0.0.2")] = "peer.example";
    resolver.gate.Reset();
    cache.Start(&listener);
    cache.RequestResolve(Ip("10.0.0.2"));
    cache.RequestResolve(Ip("10.0.0.3"));
    ASSERT_TRUE(resolver.lookupStarted.WaitFor(kPatience));

    EXPECT_FALSE(cache.Shutdown(50)); // still inside the lookup
    resolver.gate.Set();
    EXPECT_TRUE(cache.Shutdown(kPatience));

    // At exit the store may be destroyed while the lookup still runs: the late answer touches
    // neither the cache nor the store, and the listener has gone.
    EXPECT_TRUE(store.Names().empty());
    EXPECT_FALSE(cache.Lookup(Ip("10.0.0.2")));
    EXPECT_TRUE(listener.Calls().empty());
    EXPECT_EQ(resolver.ReverseCalls(), (std::vector<uint32_t>{Ip("10.0.0.2")}));
}

TEST_F(HostNameCacheTest, StartingAgainAfterAShutdownThatTimedOutRunsOneLoop)
{
    resolver.gate.Reset();
    cache.Start(&listener);
    cache.RequestResolve(Ip("10.0.0.2"));
    ASSERT_TRUE(resolver.lookupStarted.WaitFor(kPatience));
    EXPECT_FALSE(cache.Shutdown(50));
    cache.RequestResolve(Ip("10.0.0.3"));

    resolver.gate.Set();
    cache.Start(&listener); // waits for the stopped loop to finish its lookup
    ASSERT_TRUE(listener.WaitFor(Ip("10.0.0.3")));
    EXPECT_TRUE(cache.Shutdown());

    // The stopped loop told no one; the new one looked up the next address once.
    EXPECT_EQ(listener.Calls(), (Calls{{Ip("10.0.0.3"), "10.0.0.3"}}));
    EXPECT_EQ(resolver.ReverseCalls(), (std::vector<uint32_t>{Ip("10.0.0.2"), Ip("10.0.0.3")}));
}

// The main view's listener: sends its window a message, synchronously, from the resolver thread.
class WindowListener : public IResolveListener
{
public:
    static constexpr UINT kResolvedMessage = WM_USER + 3;

    WindowListener()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &WindowListener::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"HostNameCacheTestWindow";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, windowClass.hInstance, nullptr);
    }
    ~WindowListener() { DestroyWindow(window); }

    void OnResolved(uint32_t address, const std::string&) override
    {
        sending.Set();
        SendMessageW(window, kResolvedMessage, address, 0);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kResolvedMessage)
        {
            s_delivered = static_cast<uint32_t>(wParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window;
    Event sending;
    static inline uint32_t s_delivered = 0;
};

TEST_F(HostNameCacheTest, ShutdownDeliversTheMessageThatTheListenerIsSendingItsThread)
{
    WindowListener view;
    ASSERT_NE(view.window, nullptr);
    cache.Start(&view);
    cache.RequestResolve(Ip("10.0.0.2"));
    // This thread handles no message until Shutdown: the listener's send waits for it.
    ASSERT_TRUE(view.sending.WaitFor(kPatience));

    EXPECT_TRUE(cache.Shutdown());
    EXPECT_EQ(WindowListener::s_delivered, Ip("10.0.0.2"));
}
} // namespace
