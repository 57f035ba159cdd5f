// Helpers for the capture tests' test hosts.
#include "TestNetwork.h"

#include "DeviceList.h"

#include <winsock2.h>

#include <cstdlib>
#include <cstring>

namespace testnet
{
namespace
{
// The UDP port on which the peer's control listener takes requests.
constexpr uint16_t kPeerControlPort = 9000;
// If the peer has not answered within this many milliseconds, AskPeer returns false.
constexpr DWORD kPeerPatienceMs = 5000;

uint32_t Address(const char* text)
{
    return inet_addr(text);
}

// Winsock for the length of one exchange.
struct WinsockSession
{
    // Starts Winsock 2.2. The destructor cleans up only when startup succeeded, so each successful
    // WSAStartup is matched by one WSACleanup.
    WinsockSession()
    {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    ~WinsockSession()
    {
        if (started)
            WSACleanup();
    }
    bool started;
};

struct Socket
{
    // A UDP socket that is closed on destruction unless its creation failed.
    Socket() : handle(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {}
    ~Socket()
    {
        if (handle != INVALID_SOCKET)
            closesocket(handle);
    }
    SOCKET handle;
};

// Sends one request to the peer and waits for its answer; true when the answer starts with "done".
bool AskPeer(const std::string& request)
{
    // Declared before the socket, so it is destroyed after it: the socket is closed before
    // WSACleanup runs.
    const WinsockSession winsock;
    const Socket control;
    if (!winsock.started || control.handle == INVALID_SOCKET)
        return false;
    // On Windows, SO_RCVTIMEO takes a DWORD in milliseconds, so recv gives up after 5000 ms
    // instead of blocking.
    const DWORD timeout = kPeerPatienceMs;
    setsockopt(control.handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = PeerAddress();
    peer.sin_port = htons(kPeerControlPort);
    if (sendto(control.handle, request.data(), static_cast<int>(request.size()), 0,
               reinterpret_cast<const sockaddr*>(&peer), sizeof peer) < 0)
        return false;

    // The buffer is zero-filled and read one byte short, so the reply stays NUL-terminated. A
    // longer answer is cut, which is harmless because only its first four bytes are compared.
    char reply[64] = {};
    const int received = recv(control.handle, reply, sizeof reply - 1, 0);
    // A timeout or error makes recv return -1, and an empty datagram returns 0; both give false.
    return received > 0 && std::strncmp(reply, "done", 4) == 0;
}
} // namespace

bool IsAvailable()
{
    // Only the presence of the variable counts; its value is never read.
    return std::getenv("TOLLGATE_TEST_NETNS") != nullptr;
}

uint32_t TestHostAddress()
{
    return Address("10.99.0.1");
}

uint32_t PeerAddress()
{
    return Address("10.99.0.2");
}

std::string FindDeviceWithAddress(uint32_t address)
{
    // Walks every capture device and each of its addresses, skipping entries with no address and
    // non-IPv4 ones. The first device with a match wins.
    const CDeviceList devices;
    for (size_t i = 0; i < devices.GetCount(); ++i)
    {
        const pcap_if_t& device = devices.GetDevice(i);
        for (const pcap_addr* a = device.addresses; a; a = a->next)
        {
            if (a->addr && a->addr->sa_family == AF_INET &&
                reinterpret_cast<const sockaddr_in*>(a->addr)->sin_addr.s_addr == address)
                return device.name;
        }
    }
    return {};
}

bool RequestDatagrams(int count, int payloadSize, uint16_t sourcePort, uint16_t destinationPort)
{
    // For example, RequestDatagrams(3, 100, 5000, 6000) sends "send 3 100 5000 6000".
    return AskPeer("send " + std::to_string(count) + " " + std::to_string(payloadSize) + " " +
                   std::to_string(sourcePort) + " " + std::to_string(destinationPort));
}

bool AddLink(int n, const std::vector<std::string>& addresses)
{
    std::string request = "link add " + std::to_string(n);
    for (const std::string& address : addresses)
        request += " " + address;
    return AskPeer(request);
}

bool DeleteLink(int n)
{
    return AskPeer("link del " + std::to_string(n));
}

bool SetLinkUp(int n, bool up)
{
    return AskPeer(std::string("link ") + (up ? "up " : "down ") + std::to_string(n));
}

bool AddLinkAddress(int n, const std::string& address)
{
    return AskPeer("addr add " + std::to_string(n) + " " + address);
}

bool FlushLinkAddresses(int n)
{
    return AskPeer("addr flush " + std::to_string(n));
}

uint32_t LinkAddress(int n)
{
    return Address(("10.99." + std::to_string(n) + ".1").c_str());
}
} // namespace testnet
