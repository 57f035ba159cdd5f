// The counting road for real: frames the peer sends travel capture -> sink -> queue -> worker ->
// a "My computer" filter, which knows this host's addresses from the adapter manager.
#include "AdapterManager.h"
#include "../engine/capture/QueueingSink.h"
#include "PacketWorker.h"
#include "TestNetwork.h"

#include <winsock2.h>

#include <gtest/gtest.h>

namespace
{
class Counting : public ::testing::Test
{
protected:
    // Filter first, then the worker, and the process-wide manager is refreshed last, so frames
    // only start flowing once the whole chain exists.
    void SetUp() override
    {
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
        m_filter = m_filters.CreateNewFilter(true); // "My computer"
        m_workerThread.Start(&m_worker);
        CAdapterManager& manager = CAdapterManager::Instance();
        manager.SetSink(&m_sink);
        manager.Refresh();
    }

    // Captures close and the sink is cleared before the worker stops, so nothing is queued once
    // the worker is gone.
    void TearDown() override
    {
        CAdapterManager::Instance().CloseAll();
        CAdapterManager::Instance().SetSink(nullptr);
        m_worker.Stop();
        m_workerThread.Wait();
    }

    double Received()
    {
        CTarnLocker::Guard hold(m_filter->GetLock());
        return m_filter->GetReceived();
    }

    CFilterFactory m_filters;
    CFilter* m_filter = nullptr;
    CPacketQueue m_queue;
    CPendingHosts m_pending;
    // Declared after m_queue, and the worker after all it refers to, so members are built in the
    // order they need.
    QueueingSink m_sink{m_queue};
    CPacketWorker m_worker{m_queue, m_filters, m_pending};
    CTarnThread m_workerThread;
};

TEST_F(Counting, PeerTrafficIsCountedAsReceivedWithTheExactByteTotal)
{
    // Only the peer's datagrams from port 40021: not the request or the peer's answer.
    auto rule = m_filter->CreateParamPort();
    // An include rule on one port keeps only datagrams with port 40021, leaving out the request
    // and the peer's answer.
    rule->SetType(IFilterParamPort::kSingle);
    rule->SetPort1(htons(40021));
    rule->SetAction(IFilterParamIp::kInclude);
    m_filter->AddParamPort(std::move(rule));

    ASSERT_TRUE(testnet::RequestDatagrams(7, 100, 40021, 40022));
    ASSERT_TRUE(testnet::RequestDatagrams(3, 1000, 40021, 40022));
    // 7 × 128 + 3 × 1028 = 896 + 3084 = 3980 bytes, each counted as 20 IP + 8 UDP + payload.
    const double expected = 7 * (20 + 8 + 100) + 3 * (20 + 8 + 1000);
    // At most 200 polls of 25 ms, about 5 seconds.
    for (int i = 0; i < 200 && Received() < expected; ++i)
        Sleep(25);
    Sleep(200); // anything extra would show now

    CTarnLocker::Guard hold(m_filter->GetLock());
    EXPECT_EQ(m_filter->GetReceived(), expected);
    EXPECT_EQ(m_filter->GetSent(), 0);
    ASSERT_EQ(m_filter->GetHostCount(), 1);
    IFilterHost* peer = m_filter->GetHost(0);
    EXPECT_EQ(peer->GetIp(), testnet::PeerAddress());
    EXPECT_EQ(peer->GetReceived(), expected);
    // The peer is one host, so exactly one entry is pending.
    EXPECT_EQ(m_pending.Take(100).size(), 1u);
}

TEST_F(Counting, LoopbackTrafficIsCountedByNoFilterWhileThePeersIs)
{
    // Datagrams of this host to itself on lo, then the peer's on the veth: by the time the
    // peer's are counted, loopback ones that were captured would have been too.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    const SOCKET sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    ASSERT_NE(sender, INVALID_SOCKET);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    to.sin_port = htons(40031);
    const char payload[100] = {};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sendto(sender, payload, sizeof payload, 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof to),
                  int(sizeof payload));
    closesocket(sender);
    WSACleanup();

    ASSERT_TRUE(testnet::RequestDatagrams(4, 100, 40021, 40022));
    for (int i = 0; i < 200 && Received() < 4 * (20 + 8 + 100); ++i)
        Sleep(25);
    Sleep(300);

    CTarnLocker::Guard hold(m_filter->GetLock());
    EXPECT_GE(m_filter->GetReceived(), 4 * (20 + 8 + 100)) << "the veth's traffic counts";
    bool peerCounted = false;
    for (int i = 0; i < m_filter->GetHostCount(); ++i)
    {
        const uint32_t remote = m_filter->GetHost(i)->GetIp();
        // inet_addr values are in network order, so on this little-endian platform the low byte is
        // the first octet; 127 there is loopback.
        EXPECT_NE(remote & 0xFF, 127u) << "a loopback packet was counted";
        peerCounted = peerCounted || remote == testnet::PeerAddress();
    }
    EXPECT_TRUE(peerCounted);
}

TEST_F(Counting, MyComputerTakesItsDirectionFromTheLocalAddresses)
{
    const uint32_t local = testnet::TestHostAddress(), loopback = inet_addr("127.0.0.1");
    const uint32_t peer = testnet::PeerAddress(), stranger = inet_addr("10.99.0.77");
    const struct
    {
        const char* name;
        uint32_t source, destination;
        bool counted;
        bool sent;
        uint32_t remote;
    } cases[] = {
        {"from this host", local, peer, true, true, peer},
        {"to this host", peer, local, true, false, peer},
        {"between two local addresses: sent, once", local, loopback, true, true, loopback},
        {"between strangers", peer, stranger, false, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFilter filter;
        filter.SetEnabled(true);
        PacketItem packet;
        packet.sourceAddress = c.source;
        packet.destinationAddress = c.destination;
        packet.totalLength = 60;
        // With packets of 60 bytes: from this host counts as sent, to it as received; between two
        // local addresses it counts once, as sent.
        CFilterHost* host = filter.AddPacket(packet, 1000);
        ASSERT_EQ(host != nullptr, c.counted);
        if (!c.counted)
            continue;
        EXPECT_EQ(host->GetIp(), c.remote);
        EXPECT_EQ(filter.GetSent(), c.sent ? 60 : 0);
        EXPECT_EQ(filter.GetReceived(), c.sent ? 0 : 60);
    }
}
} // namespace
