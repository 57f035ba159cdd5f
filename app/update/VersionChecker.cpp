// The update check's thread: resolve, connect, send the request, receive the reply within its
// limits, hand it on.
#include "VersionChecker.h"

#include "ProcessGlobals.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

namespace
{
const char kDeclaration[] = "<?xml version=\"1.0\"?>";
const char kEndTag[] = "</Tollgate>";
const char kDefaultPort[] = "80";

// A socket of the exchange with the event its network events signal; both closed on every path.
class Connection
{
public:
    Connection() = default;
    ~Connection()
    {
        if (m_socket != INVALID_SOCKET)
        {
            shutdown(m_socket, SD_BOTH);
            closesocket(m_socket);
        }
        if (m_event != WSA_INVALID_EVENT)
            WSACloseEvent(m_event);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A TCP socket whose connect, read and close events set the event; it no longer blocks.
    bool Open()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        m_event = WSACreateEvent();
        return m_socket != INVALID_SOCKET && m_event != WSA_INVALID_EVENT &&
               WSAEventSelect(m_socket, m_event, FD_CONNECT | FD_READ | FD_CLOSE) == 0;
    }

    SOCKET Get() const { return m_socket; }
    WSAEVENT Event() const { return m_event; }

private:
    SOCKET m_socket = INVALID_SOCKET;
    WSAEVENT m_event = WSA_INVALID_EVENT;
};

enum class WaitResult
{
    kSignalled,
    kTimedOut,
    kStopped,
    kFailed,
};

// Waits for the connection's event or the stop event.
WaitResult WaitForNetwork(const Connection& connection, HANDLE stop, DWORD timeoutMs)
{
    const HANDLE events[] = {stop, connection.Event()};
    switch (WaitForMultipleObjects(2, events, FALSE, timeoutMs))
    {
    case WAIT_OBJECT_0:
        return WaitResult::kStopped;
    case WAIT_OBJECT_0 + 1:
        return WaitResult::kSignalled;
    case WAIT_TIMEOUT:
        return WaitResult::kTimedOut;
    default:
        return WaitResult::kFailed;
    }
}

// "host" or "host:port".
void SplitServer(const std::string& server, std::string& host, std::string& port)
{
    const size_t colon = server.rfind(':');
    if (colon == std::string::npos)
    {
        host = server;
        port = kDefaultPort;
        return;
    }
    host = server.substr(0, colon);
    port = server.substr(colon + 1);
}

// The first IPv4 address of the host, in network byte order.
bool Resolve(const std::string& host, const std::string& port, sockaddr_in& address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return false;
    const bool ok = found->ai_addrlen >= sizeof address;
    if (ok)
        address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    return ok;
}

// Connects within the limit; false when the connection fails, times out or the check is stopped.
bool Connect(const Connection& connection, const sockaddr_in& address, HANDLE stop, DWORD limitMs)
{
    const auto* target = reinterpret_cast<const sockaddr*>(&address);
    if (connect(connection.Get(), target, sizeof address) != 0 &&
        WSAGetLastError() != WSAEWOULDBLOCK)
        return false;
    for (;;)
    {
        if (WaitForNetwork(connection, stop, limitMs) != WaitResult::kSignalled)
            return false;
        WSANETWORKEVENTS events{};
        if (WSAEnumNetworkEvents(connection.Get(), connection.Event(), &events) != 0)
            return false;
        if (events.lNetworkEvents & FD_CONNECT)
            return events.iErrorCode[FD_CONNECT_BIT] == 0;
    }
}

// Appends what arrives to reply until the end tag has come, the server closed, or limitMs have
// passed (plus the last wait for data). False when the check was stopped or the reply passed
// its cap: no reply then.
bool Receive(const Connection& connection, HANDLE stop, DWORD limitMs, std::string& reply)
{
    std::vector<char> buffer(CVersionChecker::kBufferSize);
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start <= limitMs)
    {
        const WaitResult waited =
            WaitForNetwork(connection, stop, CVersionChecker::kReadableWaitMs);
        if (waited == WaitResult::kTimedOut)
            continue;
        if (waited != WaitResult::kSignalled)
            return false;
        WSANETWORKEVENTS events{};
        if (WSAEnumNetworkEvents(connection.Get(), connection.Event(), &events) != 0)
            return true;
        // Everything that has arrived; the event is set again for what arrives later.
        for (;;)
        {
            const int received = recv(connection.Get(), buffer.data(), int(buffer.size()), 0);
            if (received < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
                break;
            if (received <= 0)
                return true;
            const size_t searchFrom =
                reply.size() < sizeof kEndTag ? 0 : reply.size() - sizeof kEndTag;
            reply.append(buffer.data(), size_t(received));
            if (reply.size() > CVersionChecker::kMaxReply)
                return false;
            if (reply.find(kEndTag, searchFrom) != std::string::npos)
                return true;
        }
    }
    return true;
}

// Clears the thread's running flag however Execute ends.
class RunningFlag
{
public:
    explicit RunningFlag(CTarnThread& thread) : m_thread(thread) {}
    ~RunningFlag() { m_thread.MarkStopped(); }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    CTarnThread& m_thread;
};
} // namespace

CVersionChecker::CVersionChecker() : m_stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    WSADATA data;
    m_bWinsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

CVersionChecker::~CVersionChecker()
{
    Shutdown(INFINITE);
    if (m_bWinsock)
        WSACleanup();
}

void CVersionChecker::SetServer(const std::string& server)
{
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_server = server;
}

void CVersionChecker::SetTimeLimits(DWORD connectMs, DWORD receiveMs)
{
    std::lock_guard<std::mutex> hold(m_settingsLock);
    m_connectMs = connectMs;
    m_receiveMs = receiveMs;
}

std::string CVersionChecker::FormatRequest(const std::string& version, const std::string& host)
{
    return "GET /cgi-bin/tarn_version.cgi?id=2&ver=" + version + " HTTP/1.0\r\nHost: " + host +
           "\r\nAccept: text/*\r\nUser-Agent: Tollgate " + version + "\r\n\r\n";
}

bool CVersionChecker::Start(IVersionListener* listener)
{
    if (m_thread.IsRunning() || !m_stopEvent || !m_bWinsock)
        return false;
    {
        std::lock_guard<std::mutex> hold(m_listenerLock);
        m_pListener = listener;
    }
    ResetEvent(m_stopEvent.get());
    try
    {
        // Sets the running flag before the thread exists.
        m_thread.Start(this);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

bool CVersionChecker::Shutdown(DWORD waitMs)
{
    {
        // Waits for a listener call in progress; none starts after this.
        std::lock_guard<std::mutex> hold(m_listenerLock);
        m_pListener = nullptr;
    }
    Stop();
    return m_thread.Wait(waitMs);
}

void CVersionChecker::Stop()
{
    if (m_stopEvent)
        SetEvent(m_stopEvent.get());
}

void CVersionChecker::Execute()
{
    RunningFlag running(m_thread);
    std::string server;
    DWORD connectMs;
    DWORD receiveMs;
    {
        std::lock_guard<std::mutex> hold(m_settingsLock);
        server = m_server;
        connectMs = m_connectMs;
        receiveMs = m_receiveMs;
    }
    const std::string reply = Exchange(server, connectMs, receiveMs);
    if (!reply.empty())
        Report(reply);
}

std::string CVersionChecker::Exchange(const std::string& server, DWORD connectMs, DWORD receiveMs)
{
    const HANDLE stop = m_stopEvent.get();
    std::string host;
    std::string port;
    SplitServer(server, host, port);
    sockaddr_in address{};
    if (!Resolve(host, port, address) || WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
        return {};

    Connection connection;
    if (!connection.Open() || !Connect(connection, address, stop, connectMs))
        return {};
    const std::string request = FormatRequest(g_Version, server);
    if (send(connection.Get(), request.data(), static_cast<int>(request.size()), 0) !=
        static_cast<int>(request.size()))
        return {};
    std::string reply;
    if (!Receive(connection, stop, receiveMs, reply))
        return {};

    // The status line and the headers are not looked at.
    const size_t declaration = reply.find(kDeclaration);
    if (declaration == std::string::npos)
        return {};
    return reply.substr(declaration);
}

void CVersionChecker::Report(const std::string& reply)
{
    std::lock_guard<std::mutex> hold(m_listenerLock);
    if (m_pListener && WaitForSingleObject(m_stopEvent.get(), 0) != WAIT_OBJECT_0)
        m_pListener->OnVersion(reply);
}
