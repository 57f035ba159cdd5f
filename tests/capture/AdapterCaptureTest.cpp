// Real capture on the test network: frames sent by the peer host reach the sink parsed.
#include "Adapter.h"
#include "DeviceList.h"
#include "PacketParser.h"
#include "TarnLocker.h"
#include "TestNetwork.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps every frame the adapter hands over, parsed as the main view parses it.
class RecordingSink : public IPacketAnalyzer
{
public:
    void AnalyzePacket(const PacketInfo& packet) override
    {
        PacketItem item;
        if (!ParsePacket(packet, item))
            return;
        CTarnLocker::Guard hold(m_lock);
        m_items.push_back(item);
    }

    void OnError(const CTarnException&) override { ++m_errors; }

    // The frames that came from the peer to the given port on this host.
    std::vector<PacketItem> FromPeerTo(uint16_t port)
    {
        CTarnLocker::Guard hold(m_lock);
        std::vector<PacketItem> found;
        for (const PacketItem& item : m_items)
            if (item.sourceAddress == testnet::PeerAddress() &&
                item.destinationAddress == testnet::TestHostAddress() && item.hasPorts &&
                item.destinationPort == htons(port))
                found.push_back(item);
        return found;
    }

    // Waits until at least count frames from the peer to port arrived, then a little longer so
    // that any extra frame would be seen too.
    std::vector<PacketItem> WaitForPeerFrames(uint16_t port, size_t count)
    {
        for (int i = 0; i < 100 && FromPeerTo(port).size() < count; ++i)
            Sleep(50);
        Sleep(200);
        return FromPeerTo(port);
    }

    int Errors() const { return m_errors; }

private:
    CTarnLocker m_lock;
    std::vector<PacketItem> m_items;
    int m_errors = 0;
};

class AdapterCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
        m_device = testnet::FindDeviceWithAddress(testnet::TestHostAddress());
        ASSERT_FALSE(m_device.empty()) << "no capture device has 10.99.0.1";
    }

    std::string m_device;
    RecordingSink m_sink;
};

TEST_F(AdapterCapture, SinkReceivesExactlyThePeersDatagramsParsed)
{
    CAdapter adapter(0, &m_sink);
    adapter.Open(m_device, "test veth", false);
    EXPECT_EQ(adapter.GetName(), m_device);
    EXPECT_EQ(adapter.GetDescription(), "test veth");
    EXPECT_FALSE(adapter.GetLinkType().empty());
    EXPECT_FALSE(adapter.IsPromiscuous());

    ASSERT_TRUE(testnet::RequestDatagrams(5, 100, 40001, 40002));
    const std::vector<PacketItem> frames = m_sink.WaitForPeerFrames(40002, 5);

    ASSERT_EQ(frames.size(), 5u);
    for (const PacketItem& item : frames)
    {
        EXPECT_EQ(item.protocol, IPPROTO_UDP);
        EXPECT_TRUE(item.hasMacs);
        EXPECT_EQ(item.sourcePort, htons(40001));
        EXPECT_EQ(item.destinationPort, htons(40002));
        EXPECT_EQ(item.totalLength, 128u); // 20 IP + 8 UDP + 100
    }
    EXPECT_TRUE(adapter.IsRunning());
    EXPECT_EQ(m_sink.Errors(), 0);
}

TEST_F(AdapterCapture, ReopeningWithAnotherPromiscuousFlagKeepsCapturing)
{
    CAdapter adapter(3, &m_sink);
    adapter.Open(m_device, "", false);
    adapter.Open(m_device, "", true);
    EXPECT_TRUE(adapter.IsPromiscuous());
    EXPECT_EQ(adapter.GetId(), 3);

    ASSERT_TRUE(testnet::RequestDatagrams(3, 10, 40003, 40004));
    const std::vector<PacketItem> frames = m_sink.WaitForPeerFrames(40004, 3);
    ASSERT_EQ(frames.size(), 3u) << "each frame once: the first capture is gone";
    EXPECT_EQ(frames[0].totalLength, 38u);
}

TEST_F(AdapterCapture, StopWithNoTrafficReturnsWellUnderASecond)
{
    CAdapter adapter(0, &m_sink);
    adapter.Open(m_device, "", false);
    Sleep(300); // let the capture thread block in its read

    const auto start = std::chrono::steady_clock::now();
    adapter.Close();
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    EXPECT_FALSE(adapter.IsRunning());
}

TEST_F(AdapterCapture, IsRunningAsSoonAsOpenReturnsAndAStopRightAfterItHolds)
{
    // Without waiting for the capture thread: a manager refreshing right after an open must not
    // take the adapter for stopped, and a stop that comes before the thread's first step must
    // end it all the same (Stop waits for the thread, so a stop undone would hang here).
    CAdapter adapter(0, &m_sink);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        adapter.Open(m_device, "", false);
        EXPECT_TRUE(adapter.IsRunning());
        const auto start = std::chrono::steady_clock::now();
        adapter.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_FALSE(adapter.IsRunning());
        adapter.Close();
    }
}

TEST_F(AdapterCapture, CountsWhatTheLibraryReceivedAndDroppedWhileOpen)
{
    CAdapter adapter(0, &m_sink);
    pcap_stat statistics{};
    EXPECT_FALSE(adapter.GetStatistics(statistics)) << "nothing is open";

    adapter.Open(m_device, "", false);
    ASSERT_TRUE(testnet::RequestDatagrams(5, 100, 40007, 40008));
    ASSERT_EQ(m_sink.WaitForPeerFrames(40008, 5).size(), 5u);
    ASSERT_TRUE(adapter.GetStatistics(statistics));
    EXPECT_GE(statistics.ps_recv, 5u);
    EXPECT_EQ(statistics.ps_drop, 0u);

    adapter.Close();
    EXPECT_FALSE(adapter.GetStatistics(statistics));
}

TEST_F(AdapterCapture, ClosedAdapterOpensAgain)
{
    CAdapter adapter(0, &m_sink);
    adapter.Open(m_device, "", false);
    adapter.Close();
    adapter.Open(m_device, "", false);

    ASSERT_TRUE(testnet::RequestDatagrams(2, 10, 40005, 40006));
    EXPECT_EQ(m_sink.WaitForPeerFrames(40006, 2).size(), 2u);
}

// Holds the capture thread inside the sink from the first frame on, until released.
class HoldingSink : public IPacketAnalyzer
{
public:
    HoldingSink()
        : entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          release(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~HoldingSink()
    {
        CloseHandle(entered);
        CloseHandle(release);
    }

    void AnalyzePacket(const PacketInfo&) override
    {
        ++calls;
        SetEvent(entered);
        WaitForSingleObject(release, INFINITE);
    }
    void OnError(const CTarnException&) override {}

    HANDLE entered, release;
    std::atomic<int> calls{0};
};

TEST_F(AdapterCapture, DestroyingAnAdapterWaitsForTheFrameInItsSink)
{
    // The capture thread may be anywhere in its loop when the adapter goes, here inside the
    // sink: the destructor must wait for it before the device and the object go, and no frame
    // may reach the sink afterwards.
    HoldingSink sink;
    auto adapter = std::make_unique<CAdapter>(0, &sink);
    adapter->Open(m_device, "", false);
    ASSERT_TRUE(testnet::RequestDatagrams(3, 10, 40009, 40010));
    ASSERT_EQ(WaitForSingleObject(sink.entered, 5000), WAIT_OBJECT_0);

    std::atomic<bool> destroyed{false};
    std::thread destroyer(
        [&]
        {
            adapter.reset();
            destroyed = true;
        });
    Sleep(300);
    EXPECT_FALSE(destroyed) << "the destructor returned while its capture thread was in the sink";
    SetEvent(sink.release);
    destroyer.join();
    EXPECT_TRUE(destroyed);
    const int calls = sink.calls;
    ASSERT_TRUE(testnet::RequestDatagrams(3, 10, 40009, 40010));
    Sleep(300);
    EXPECT_EQ(sink.calls, calls);
}

TEST(DeviceList, ListsTheTestHostsDevicesWithTheirAddresses)
{
    if (!testnet::IsAvailable())
        GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
    EXPECT_FALSE(testnet::FindDeviceWithAddress(testnet::TestHostAddress()).empty());
    EXPECT_FALSE(testnet::FindDeviceWithAddress(inet_addr("127.0.0.1")).empty());
    EXPECT_TRUE(testnet::FindDeviceWithAddress(inet_addr("10.99.0.77")).empty());

    // The library flags the loopback device (under Wine too), which the adapter manager skips.
    const std::string loopback = testnet::FindDeviceWithAddress(inet_addr("127.0.0.1"));
    const std::string veth = testnet::FindDeviceWithAddress(testnet::TestHostAddress());
    const CDeviceList devices;
    for (size_t i = 0; i < devices.GetCount(); ++i)
    {
        const pcap_if_t& device = devices.GetDevice(i);
        SCOPED_TRACE(device.name);
        if (device.name == loopback)
            EXPECT_TRUE(device.flags & PCAP_IF_LOOPBACK);
        if (device.name == veth)
            EXPECT_FALSE(device.flags & PCAP_IF_LOOPBACK);
    }
}

// Needs no test network: the library refuses a device that does not exist anywhere.
TEST(Adapter, OpeningAnUnknownDeviceThrowsTheLibrarysTextAndStaysClosed)
{
    RecordingSink sink;
    CAdapter adapter(0, &sink);
    try
    {
        adapter.Open("\\Device\\NPF_{00000000-0000-0000-0000-000000000000}", "gone", true);
        FAIL() << "no exception";
    }
    catch (const CTarnException& error)
    {
        EXPECT_FALSE(error.GetMessage().empty());
        EXPECT_EQ(error.GetCode(), 0);
        EXPECT_TRUE(error.ShouldDisplay());
    }
    EXPECT_FALSE(adapter.IsRunning());
    EXPECT_EQ(adapter.GetName(), "");
    EXPECT_EQ(adapter.GetDescription(), "");
    EXPECT_FALSE(adapter.IsPromiscuous());
}
} // namespace
