// The adapter manager on the test network: real captures on its devices, the local address map,
// and the address-change watcher following links that the peer adds and removes.
#include "AdapterManager.h"
#include "DeviceList.h"
#include "PacketParser.h"
#include "TarnLocker.h"
#include "TestNetwork.h"
#include "TextConversion.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace
{
// Upper bound for every wait in these tests; WaitUntil polls in 20 ms steps, so 5000 ms means at
// most 250 sleeps before the final check.
constexpr int kPatienceMs = 5000;

// Polls condition every 20 ms for at most ms milliseconds.
bool WaitUntil(const std::function<bool()>& condition, int ms = kPatienceMs)
{
    // The counter grows by the sleep length instead of reading a clock, so time spent inside
    // condition stretches the real wait; with ms = 1000 there are 50 sleeps.
    for (int waited = 0; waited < ms; waited += 20)
    {
        if (condition())
            return true;
        Sleep(20);
    }
    // One last check after the final sleep, so a condition that turns true during the last 20 ms
    // still counts as met.
    return condition();
}

// Counts the peer's datagrams to this host by destination port, and keeps every reported error.
class CountingSink : public IPacketAnalyzer
{
public:
    void AnalyzePacket(const PacketInfo& packet) override
    {
        PacketItem item;
        // Drops frames that do not parse, have no ports, or are not from the peer to this host, so
        // loopback traffic and this host's own requests never reach the counts.
        if (!ParsePacket(packet, item) || !item.hasPorts ||
            item.sourceAddress != testnet::PeerAddress() ||
            item.destinationAddress != testnet::TestHostAddress())
            return;
        CTarnLocker::Guard hold(m_lock);
        // Stored in host order so FramesTo compares against plain numbers such as 41002.
        m_ports.push_back(ntohs(item.destinationPort));
    }

    // Tests check both how many errors arrive and whether each is meant to be displayed, so every
    // one is kept whole.
    void OnError(const CTarnException& error) override
    {
        CTarnLocker::Guard hold(m_lock);
        m_errors.push_back(error);
    }

    // Counts under the lock because capture threads append while the test thread reads; each match
    // adds the bool as 1.
    size_t FramesTo(uint16_t port)
    {
        CTarnLocker::Guard hold(m_lock);
        size_t count = 0;
        for (uint16_t p : m_ports)
            count += p == port;
        return count;
    }

    // Waits until count frames to port arrived, then a little longer so an extra one shows too.
    size_t WaitForFramesTo(uint16_t port, size_t count)
    {
        // The wait's result is ignored: a short count shows in the value returned, and the extra
        // 200 ms lets a duplicate arrive, so 4 expected but 5 seen fails.
        WaitUntil([&] { return FramesTo(port) >= count; });
        Sleep(200);
        return FramesTo(port);
    }

    // Returns a copy taken under the lock, so the caller can inspect it while adapters keep
    // reporting.
    std::vector<CTarnException> Errors()
    {
        CTarnLocker::Guard hold(m_lock);
        return m_errors;
    }

private:
    // Guards both vectors, which the sink's callbacks fill while the test thread reads them.
    CTarnLocker m_lock;
    // One entry per accepted frame, duplicates kept, so a frame delivered twice is counted twice.
    std::vector<uint16_t> m_ports;
    std::vector<CTarnException> m_errors;
};

// Each test has a manager of its own, so every test starts with no adapters, no map and no
// watcher; the process-wide one is left alone. Links a test adds are removed after it.
class AdapterManagerOnTestNetwork : public ::testing::Test
{
protected:
    // The sink is set before any Refresh so that open failures and buffer refusals during the
    // first refresh already reach it.
    void SetUp() override
    {
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
        m_veth = testnet::FindDeviceWithAddress(testnet::TestHostAddress());
        m_loopback = testnet::FindDeviceWithAddress(inet_addr("127.0.0.1"));
        // Both devices must exist: several tests check that the veth is opened while the loopback
        // is only mapped.
        ASSERT_FALSE(m_veth.empty()) << "no capture device has 10.99.0.1";
        ASSERT_FALSE(m_loopback.empty()) << "no capture device has 127.0.0.1";
        m_manager.SetSink(&m_sink);
    }

    // Adapters go first, then every link this test added, so the next test starts from the base
    // network; it also runs after a skip, with nothing to delete.
    void TearDown() override
    {
        m_manager.CloseAll();
        for (int n : m_links)
            testnet::DeleteLink(n);
    }

    // Adds link n through the peer and returns its device name ("" when it has no address yet).
    std::string AddLink(int n, const std::vector<std::string>& addresses = {})
    {
        // Recorded before the add, so TearDown deletes the link even when the add or the wait
        // below fails.
        m_links.insert(n);
        EXPECT_TRUE(testnet::AddLink(n, addresses)) << "the peer did not add link " << n;
        const uint32_t address =
            addresses.empty() ? testnet::LinkAddress(n)
                              : inet_addr(addresses[0].substr(0, addresses[0].find('/')).c_str());
        std::string name;
        // The assignment inside the lambda keeps the last name found, so it survives the wait; the
        // device can show in the capture library's list only some time after the peer makes it.
        WaitUntil([&] { return !(name = testnet::FindDeviceWithAddress(address)).empty(); });
        EXPECT_FALSE(name.empty()) << "link " << n << " never showed as a capture device";
        return name;
    }

    // Searches under the manager's lock so the list cannot change during the loop; returns the
    // first adapter with that name, or null.
    CAdapter* AdapterNamed(const std::string& name)
    {
        CTarnLocker::Guard hold(m_manager.GetLock());
        for (size_t i = 0; i < m_manager.GetAdapterCount(); ++i)
        {
            if (m_manager.GetAdapter(i)->GetName() == name)
                return m_manager.GetAdapter(i);
        }
        return nullptr;
    }

    size_t AdapterCount()
    {
        CTarnLocker::Guard hold(m_manager.GetLock());
        return m_manager.GetAdapterCount();
    }

    // CAdapterManager::kNoAddress is what comes back for an adapter without a mapped address, as
    // the removal test checks.
    uint32_t AddressOf(const CAdapter* adapter)
    {
        CTarnLocker::Guard hold(m_manager.GetLock());
        return m_manager.GetAdapterAddress(adapter);
    }

    // Running from the moment the open returned, not once its thread got going: a refresh
    // right after another must not take it for stopped and open it again.
    static bool IsCapturing(const CAdapter* adapter) { return adapter && adapter->IsRunning(); }

    // An ASSERT in a helper only returns from the helper, so a test that calls this goes on
    // running after the failure is recorded.
    void StartWatching()
    {
        m_manager.StartWatcher();
        ASSERT_TRUE(m_manager.IsWatching());
    }

    // Wakes the watcher as an address change would, again after every second until condition
    // holds: the system's IP service may see a new link a moment after the peer made it.
    bool WakeWatcherUntil(const std::function<bool()>& condition)
    {
        // Up to 10 signals, each followed by up to 1000 ms of polling, so a change the IP service
        // reports late is retried for about 10 seconds in all.
        for (int attempt = 0; attempt < 10; ++attempt)
        {
            // Wakes the watcher without a real system notification; a refresh that ran before the
            // new link was visible is simply repeated on the next attempt.
            m_manager.SignalAddressChange();
            if (WaitUntil(condition, 1000))
                return true;
        }
        return false;
    }

    // Declared before the manager, so it is destroyed after it and outlives any adapter the
    // manager still holds at destruction.
    CountingSink m_sink;
    CAdapterManager m_manager;
    std::string m_veth, m_loopback;
    // A set, so a link added twice in one test is deleted only once in TearDown.
    std::set<int> m_links;
};

TEST_F(AdapterManagerOnTestNetwork, RefreshOpensTheVethButNotTheLoopbackAndMapsBothAddresses)
{
    // One refresh opens adapters and fills the address map; the veth must be capturing as soon as
    // it returns.
    m_manager.Refresh();

    CAdapter* veth = AdapterNamed(m_veth);
    ASSERT_NE(veth, nullptr);
    EXPECT_TRUE(IsCapturing(veth));
    EXPECT_TRUE(veth->GetBufferRefusal().empty());
    EXPECT_FALSE(veth->GetDescription().empty());
    EXPECT_FALSE(veth->GetLinkType().empty());
    EXPECT_EQ(AdapterNamed(m_loopback), nullptr) << "loopback traffic is no traffic to meter";

    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::TestHostAddress()));
    EXPECT_TRUE(m_manager.IsLocalAddress(inet_addr("127.0.0.1")));
    EXPECT_FALSE(m_manager.IsLocalAddress(testnet::PeerAddress()));
    EXPECT_EQ(AddressOf(veth), testnet::TestHostAddress());
    EXPECT_TRUE(m_sink.Errors().empty());

    // Ids follow list positions, 0, 1, 2 and so on, checked under the lock so the list stays put.
    CTarnLocker::Guard hold(m_manager.GetLock());
    for (size_t i = 0; i < m_manager.GetAdapterCount(); ++i)
        EXPECT_EQ(m_manager.GetAdapter(i)->GetId(), static_cast<int>(i));
}

TEST_F(AdapterManagerOnTestNetwork, RefreshingAgainKeepsEachDeviceOnItsOneCapture)
{
    m_manager.Refresh();
    CAdapter* veth = AdapterNamed(m_veth);
    ASSERT_TRUE(IsCapturing(veth));
    const size_t count = AdapterCount();

    // The second refresh must reuse the open adapter: same count and the very same pointer.
    m_manager.Refresh();
    EXPECT_EQ(AdapterCount(), count);
    EXPECT_EQ(AdapterNamed(m_veth), veth);

    ASSERT_TRUE(testnet::RequestDatagrams(4, 20, 41001, 41002));
    // Had the veth been opened twice, every datagram would reach the sink twice and the count
    // would be 8 instead of 4.
    EXPECT_EQ(m_sink.WaitForFramesTo(41002, 4), 4u) << "each frame once, through the sink";
}

// Counts the captures that adapters activate, whatever the device.
std::atomic<int> g_activations{0};

// Activation hook that counts every call, applies the requested buffer size only when it is
// positive, then activates as usual.
int CountActivation(pcap_t* capture, int bufferBytes)
{
    ++g_activations;
    if (bufferBytes > 0)
        pcap_set_buffer_size(capture, bufferBytes);
    return pcap_activate(capture);
}

TEST_F(AdapterManagerOnTestNetwork, DisabledDeviceIsListedWithItsDescriptionButNeverOpened)
{
    std::string description;
    {
        // The list lives in its own scope, so it is gone before the manager builds its own during
        // refresh.
        const CDeviceList devices;
        for (size_t i = 0; i < devices.GetCount(); ++i)
        {
            // The description pointer can be null, so it is only copied when present.
            if (devices.GetDevice(i).name == m_veth && devices.GetDevice(i).description)
                description = devices.GetDevice(i).description;
        }
    }
    ASSERT_FALSE(description.empty());
    m_manager.SetDisabledNames({m_veth});
    g_activations = 0;
    // The previous hook goes back right after the two refreshes, before any ASSERT could return
    // early and leave this one installed for later tests.
    const CAdapter::ActivateFunction before = CAdapter::SetActivateForTest(CountActivation);
    m_manager.Refresh();
    m_manager.Refresh();
    CAdapter::SetActivateForTest(before);
    // Zero activations over two refreshes: the disabled veth is the only device that would be
    // opened, since the loopback is skipped.
    EXPECT_EQ(g_activations, 0) << "the test network has no other device to open";

    CAdapter* veth = AdapterNamed(m_veth);
    ASSERT_NE(veth, nullptr);
    EXPECT_FALSE(veth->IsRunning());
    EXPECT_EQ(veth->GetName(), m_veth);
    EXPECT_EQ(veth->GetDescription(), description);
    // Exactly one adapter: none for the loopback, and one for the disabled veth that never runs.
    EXPECT_EQ(AdapterCount(), 1u);
    EXPECT_EQ(AddressOf(veth), testnet::TestHostAddress());
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::TestHostAddress()))
        << "a disabled device's address is still this computer's";

    ASSERT_TRUE(testnet::RequestDatagrams(3, 20, 41003, 41004));
    // No wait loop, since zero frames are expected; 500 ms gives any frame time to show had a
    // capture been running.
    Sleep(500);
    EXPECT_EQ(m_sink.FramesTo(41004), 0u);
    EXPECT_FALSE(veth->IsRunning());
}

TEST_F(AdapterManagerOnTestNetwork, DeviceWithoutAddressesGetsNoAdapter)
{
    const std::string name = AddLink(4);
    // After the flush the device has no address left, and the wait makes sure the capture library
    // no longer lists the old one.
    ASSERT_TRUE(testnet::FlushLinkAddresses(4));
    ASSERT_TRUE(
        WaitUntil([] { return testnet::FindDeviceWithAddress(testnet::LinkAddress(4)).empty(); }));

    m_manager.Refresh();
    EXPECT_EQ(AdapterNamed(name), nullptr);
    // A device without addresses adds nothing to the map and gets no adapter, while the veth keeps
    // its own.
    EXPECT_FALSE(m_manager.IsLocalAddress(testnet::LinkAddress(4)));
    EXPECT_NE(AdapterNamed(m_veth), nullptr);
}

TEST_F(AdapterManagerOnTestNetwork, AdapterAddressIsTheFirstInFourthOctetOrder)
{
    struct Case
    {
        std::vector<std::string> addresses;
        const char* expected;
    };
    const Case cases[] = {
        {{"10.99.5.9/24", "10.99.6.5/24"}, "10.99.6.5"}, // fourth octet 5 before 9
        {{"10.99.6.7/24", "10.99.5.7/24"}, "10.99.5.7"}, // then the third
        {{"10.99.5.7/24"}, "10.99.5.7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const std::string name = AddLink(5, c.addresses);
        // A fresh manager for each case, so no adapter for the previous case's link 5 carries
        // over.
        CAdapterManager manager;
        manager.Refresh();
        CTarnLocker::Guard hold(manager.GetLock());
        const CAdapter* adapter = nullptr;
        for (size_t i = 0; i < manager.GetAdapterCount(); ++i)
        {
            if (manager.GetAdapter(i)->GetName() == name)
                adapter = manager.GetAdapter(i);
        }
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(manager.GetAdapterAddress(adapter), inet_addr(c.expected));
        // Every address of the link is local, not only the one chosen as the adapter's.
        for (const std::string& address : c.addresses)
            EXPECT_TRUE(
                manager.IsLocalAddress(inet_addr(address.substr(0, address.find('/')).c_str())));
        // Deleted here so the next case can add link 5 with other addresses; the number stays in
        // m_links, so TearDown deletes it once more.
        EXPECT_TRUE(testnet::DeleteLink(5));
    }
}

TEST_F(AdapterManagerOnTestNetwork, AddressOnTwoDevicesBelongsToTheLaterOne)
{
    // 10.99.10.1 comes before each link's own address in the map's order (fourth octet 1 before
    // 9), so it is the later device's first address and the earlier one's own comes first there.
    const std::string first = AddLink(8, {"10.99.8.9/24", "10.99.10.1/24"});
    const std::string second = AddLink(9, {"10.99.9.9/24", "10.99.10.1/24"});
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_NE(first, second);

    // Which one comes later is the capture library's order.
    std::string earlier, later;
    {
        const CDeviceList devices;
        for (size_t i = 0; i < devices.GetCount(); ++i)
        {
            const std::string name = devices.GetDevice(i).name;
            if (name == first || name == second)
                (earlier.empty() ? earlier : later) = name;
        }
    }
    ASSERT_FALSE(later.empty());

    m_manager.Refresh();
    EXPECT_EQ(AddressOf(AdapterNamed(later)), inet_addr("10.99.10.1"));
    EXPECT_EQ(AddressOf(AdapterNamed(earlier)),
              inet_addr(earlier == first ? "10.99.8.9" : "10.99.9.9"));
}

TEST_F(AdapterManagerOnTestNetwork, LocalAddressesStayKnownWhileRefreshesRun)
{
    m_manager.Refresh();
    std::atomic<bool> done{false};
    std::atomic<int> lookups{0}, misses{0};
    // Reads the map from another thread while the main thread refreshes five times; a single miss
    // means a lookup saw the map in the middle of a rebuild.
    std::thread reader(
        [&]
        {
            while (!done)
            {
                ++lookups;
                if (!m_manager.IsLocalAddress(testnet::TestHostAddress()) ||
                    !m_manager.IsLocalAddress(inet_addr("127.0.0.1")))
                    ++misses;
            }
        });
    for (int i = 0; i < 5; ++i)
        m_manager.Refresh();
    done = true;
    reader.join();

    // Guards against a loop that never ran, which would make zero misses prove nothing.
    EXPECT_GT(lookups, 0);
    EXPECT_EQ(misses, 0) << "a refresh must never show a partly filled map";
}

TEST_F(AdapterManagerOnTestNetwork, WatcherOpensALinkAddedAtRunTime)
{
    m_manager.Refresh();
    const size_t count = AdapterCount();
    StartWatching();

    const std::string name = AddLink(1);
    // Waits on the address map, since it changes in the same refresh that opens the new link's
    // adapter.
    ASSERT_TRUE(
        WakeWatcherUntil([this] { return m_manager.IsLocalAddress(testnet::LinkAddress(1)); }));

    CAdapter* added = AdapterNamed(name);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(IsCapturing(added));
    EXPECT_EQ(AdapterCount(), count + 1);
    // The new adapter takes the next id, equal to the count before it was added.
    EXPECT_EQ(added->GetId(), static_cast<int>(count));
    EXPECT_EQ(AddressOf(added), testnet::LinkAddress(1));
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::TestHostAddress()));
    EXPECT_TRUE(m_manager.IsWatching());
    EXPECT_TRUE(m_sink.Errors().empty());
}

TEST_F(AdapterManagerOnTestNetwork, WatcherStopsALinkThatWasRemovedAndKeepsItListed)
{
    const std::string name = AddLink(2);
    m_manager.Refresh();
    CAdapter* removed = AdapterNamed(name);
    ASSERT_TRUE(IsCapturing(removed));
    const size_t count = AdapterCount();
    StartWatching();

    ASSERT_TRUE(testnet::DeleteLink(2));
    // Success means the link's address left the map; the adapter itself is checked next.
    ASSERT_TRUE(
        WakeWatcherUntil([this] { return !m_manager.IsLocalAddress(testnet::LinkAddress(2)); }));

    // Same pointer and same count: the removed device keeps its adapter, only stopped and without
    // an address.
    EXPECT_EQ(AdapterNamed(name), removed);
    EXPECT_FALSE(removed->IsRunning());
    EXPECT_EQ(AdapterCount(), count);
    EXPECT_EQ(AddressOf(removed), CAdapterManager::kNoAddress);
    EXPECT_TRUE(IsCapturing(AdapterNamed(m_veth)));
    EXPECT_TRUE(m_manager.IsWatching());
}

TEST_F(AdapterManagerOnTestNetwork, DeviceThatComesBackIsReopenedAsTheSameAdapter)
{
    const std::string name = AddLink(3);
    m_manager.Refresh();
    CAdapter* adapter = AdapterNamed(name);
    ASSERT_TRUE(IsCapturing(adapter));
    const int id = adapter->GetId();
    const size_t count = AdapterCount();
    StartWatching();

    ASSERT_TRUE(testnet::FlushLinkAddresses(3));
    ASSERT_TRUE(
        WakeWatcherUntil([this] { return !m_manager.IsLocalAddress(testnet::LinkAddress(3)); }));
    // With its addresses gone the device stops capturing, though it stays listed.
    EXPECT_FALSE(adapter->IsRunning());

    ASSERT_TRUE(testnet::AddLinkAddress(3, "10.99.3.1/24"));
    ASSERT_TRUE(
        WakeWatcherUntil([this] { return m_manager.IsLocalAddress(testnet::LinkAddress(3)); }));
    // The same object and id come back running, with no new adapter added.
    EXPECT_EQ(AdapterNamed(name), adapter);
    EXPECT_EQ(adapter->GetId(), id);
    EXPECT_TRUE(IsCapturing(adapter));
    EXPECT_EQ(AdapterCount(), count);
}

TEST_F(AdapterManagerOnTestNetwork, DeviceThatWillNotOpenIsSkippedAndTheOthersAndAllAddressesCount)
{
    // A device that is down cannot be opened.
    const std::string name = AddLink(7);
    // Bringing link 7 down makes its open fail while its address stays assigned.
    ASSERT_TRUE(testnet::SetLinkUp(7, false));

    // A device that cannot be opened must not make the whole refresh throw.
    EXPECT_NO_THROW(m_manager.Refresh());

    EXPECT_TRUE(IsCapturing(AdapterNamed(m_veth)));
    EXPECT_EQ(AdapterNamed(name), nullptr) << "no nameless adapter for the device that failed";
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::TestHostAddress()));
    EXPECT_TRUE(m_manager.IsLocalAddress(inet_addr("127.0.0.1")));
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::LinkAddress(7)))
        << "the address is this computer's though its device does not capture";

    const std::vector<CTarnException> errors = m_sink.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The one error names the device by its "vt7" name and is not meant to be displayed.
    EXPECT_NE(errors[0].GetMessage().find(L"vt7"), std::wstring::npos) << "names the device";
    EXPECT_FALSE(errors[0].ShouldDisplay());

    ASSERT_TRUE(testnet::RequestDatagrams(2, 20, 41005, 41006));
    EXPECT_EQ(m_sink.WaitForFramesTo(41006, 2), 2u) << "the others capture";
}

TEST_F(AdapterManagerOnTestNetwork, WatcherReportsADeviceThatWillNotOpenOnceAndGoesOnWatching)
{
    m_manager.Refresh();
    const size_t count = AdapterCount();
    StartWatching();

    const std::string name = AddLink(7);
    ASSERT_TRUE(testnet::SetLinkUp(7, false));
    // The error is the sign that a refresh saw the new link, since no adapter appears for it.
    ASSERT_TRUE(WakeWatcherUntil([this] { return !m_sink.Errors().empty(); }));
    EXPECT_TRUE(m_manager.IsWatching());
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::LinkAddress(7)));
    EXPECT_EQ(AdapterCount(), count);
    EXPECT_TRUE(IsCapturing(AdapterNamed(m_veth)));

    // Further refreshes while it stays down tell nobody again.
    m_manager.Refresh();
    // Another wake with the link still down; after 300 ms the error count must still be 1.
    m_manager.SignalAddressChange();
    Sleep(300);
    EXPECT_EQ(m_sink.Errors().size(), 1u);
    EXPECT_TRUE(m_manager.IsWatching());

    // Once up it is opened at the next change.
    ASSERT_TRUE(testnet::SetLinkUp(7, true));
    ASSERT_TRUE(WakeWatcherUntil([&] { return IsCapturing(AdapterNamed(name)); }));
    // It gets id count, the next free one, since the failed opens created no adapter.
    EXPECT_EQ(AdapterNamed(name)->GetId(), static_cast<int>(count));
    EXPECT_EQ(AddressOf(AdapterNamed(name)), testnet::LinkAddress(7));
    EXPECT_EQ(m_sink.Errors().size(), 1u);
    EXPECT_TRUE(m_manager.IsWatching());
}

// A driver that cannot give the large buffer, or cannot open the device at all.
int RefuseLargeBuffer(pcap_t* capture, int bufferBytes)
{
    // Refuses only the first, large size the adapter asks for; a retry with any other size
    // activates as usual.
    if (bufferBytes == CAdapter::kBufferBytes)
        return PCAP_ERROR;
    return pcap_activate(capture);
}

// Refuses every attempt, so the device never opens.
int RefuseEveryBuffer(pcap_t*, int)
{
    return PCAP_ERROR;
}

TEST_F(AdapterManagerOnTestNetwork, ADriverThatRefusesTheBufferCapturesWithItsOwnAndIsShownOnce)
{
    const CAdapter::ActivateFunction before = CAdapter::SetActivateForTest(RefuseLargeBuffer);
    m_manager.Refresh();
    // The second refresh must not repeat the warning, since the adapter still holds the driver's
    // buffer.
    m_manager.Refresh(); // the adapter still has the driver's buffer: told once
    CAdapter::SetActivateForTest(before);

    CAdapter* veth = AdapterNamed(m_veth);
    ASSERT_TRUE(IsCapturing(veth));
    EXPECT_FALSE(veth->GetBufferRefusal().empty());
    const std::vector<CTarnException> errors = m_sink.Errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::wstring text = errors[0].GetMessage();
    // An rfind at position 0 checks that the message starts with the description followed by ": ".
    EXPECT_EQ(text.rfind(FromAnsi(veth->GetDescription()) + L": ", 0), 0u) << ToAnsi(text);
    EXPECT_NE(text.find(L"refused a buffer of 32 MiB"), std::wstring::npos) << ToAnsi(text);
    EXPECT_NE(text.find(L"driver's own buffer"), std::wstring::npos) << ToAnsi(text);
    // Shown to the user, unlike an open failure, because the capture works but may lose frames.
    EXPECT_TRUE(errors[0].ShouldDisplay()) << "it captures, but the user should know it may lose";

    ASSERT_TRUE(testnet::RequestDatagrams(3, 20, 41007, 41008));
    EXPECT_EQ(m_sink.WaitForFramesTo(41008, 3), 3u);

    // Opened again with the buffer it asks for, the adapter has no refusal to tell.
    {
        CTarnLocker::Guard hold(m_manager.GetLock());
        // Reopened under the manager's lock with the normal hook back, the large buffer is
        // accepted and the stored refusal cleared.
        veth->Open(veth->GetName(), veth->GetDescription(), false);
    }
    EXPECT_TRUE(veth->GetBufferRefusal().empty());
}

TEST_F(AdapterManagerOnTestNetwork, ADriverThatRefusesEveryBufferLeavesTheDeviceUnopenedAndQuiet)
{
    const CAdapter::ActivateFunction before = CAdapter::SetActivateForTest(RefuseEveryBuffer);
    m_manager.Refresh();
    CAdapter::SetActivateForTest(before);

    // No adapter at all, as for any device whose open fails.
    EXPECT_EQ(AdapterNamed(m_veth), nullptr);
    const std::vector<CTarnException> errors = m_sink.Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The message must not claim a buffer refusal, since every buffer, the driver's own included,
    // was refused.
    EXPECT_EQ(errors[0].GetMessage().find(L"refused a buffer"), std::wstring::npos);
    EXPECT_FALSE(errors[0].ShouldDisplay()) << "as any device that cannot be opened";
}

TEST_F(AdapterManagerOnTestNetwork, CloseAllStopsTheWatcherDeletesTheAdaptersAndKeepsTheAddresses)
{
    m_manager.Refresh();
    StartWatching();

    m_manager.CloseAll();
    EXPECT_FALSE(m_manager.IsWatching());
    EXPECT_EQ(AdapterCount(), 0u);
    // CloseAll deletes adapters but leaves the address map as it was.
    EXPECT_TRUE(m_manager.IsLocalAddress(testnet::TestHostAddress()));
    // A second CloseAll on an empty manager must leave it at zero.
    m_manager.CloseAll();
    EXPECT_EQ(AdapterCount(), 0u);
}

// Needs no test network: the watcher waits on the system's notification wherever it runs.
TEST(AdapterManager, StoppingTheWatcherWhileItWaitsReturnsAtOnce)
{
    CAdapterManager manager;
    manager.StartWatcher();
    ASSERT_TRUE(manager.IsWatching());
    // 200 ms lets the watcher's thread reach its wait, so the stop must interrupt a blocked wait.
    Sleep(200); // let it settle in its wait

    const auto start = std::chrono::steady_clock::now();
    manager.Stop();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    EXPECT_FALSE(manager.IsWatching());
}

TEST(AdapterManager, StopRightAfterTheWatcherStartedIsNotUndoneByIt)
{
    for (int i = 0; i < 10; ++i)
    {
        CAdapterManager manager;
        manager.StartWatcher();
        // A stop that lands before the thread's first step must not be undone when the thread
        // later starts.
        manager.Stop(); // often before the watcher's thread has taken its first step
        EXPECT_FALSE(manager.IsWatching());
        // With no watcher running the signal must have no effect.
        manager.SignalAddressChange(); // nobody to wake: does nothing
        manager.CloseAll();
    }
}

TEST(AdapterManager, NewManagerKnowsNoAddressAndClosesWithNothingStarted)
{
    CAdapterManager manager;
    EXPECT_FALSE(manager.IsLocalAddress(inet_addr("127.0.0.1")));
    EXPECT_EQ(manager.GetAdapterCount(), 0u);
    EXPECT_EQ(manager.GetAdapterAddress(nullptr), CAdapterManager::kNoAddress);
    EXPECT_FALSE(manager.IsWatching());
    manager.CloseAll(); // with the watcher never started

    manager.SetLocalAddressesForTest({inet_addr("10.99.0.1")});
    EXPECT_TRUE(manager.IsLocalAddress(inet_addr("10.99.0.1")));
    EXPECT_FALSE(manager.IsLocalAddress(inet_addr("127.0.0.1")));
    EXPECT_EQ(manager.GetAdapterAddress(nullptr), CAdapterManager::kNoAddress);
}
} // namespace
