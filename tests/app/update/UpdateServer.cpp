// Starting and driving the update tests' server.
#include "UpdateServer.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// An ordinary blocking socket of the test's side, closed with its scope.
class TestSocket
{
public:
    // The TCP socket is opened at construction. If that fails, INVALID_SOCKET is kept, later calls
    // on it fail, and the destructor skips closing it.
    TestSocket() : m_socket(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
    ~TestSocket()
    {
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
    }
    // The socket cannot be copied, so only one object ever closes it.
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;
    SOCKET Get() const { return m_socket; }

private:
    SOCKET m_socket;
};

sockaddr_in Loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

// Its users hold it as a function-local static. Winsock is then started on first use and cleaned
// up at process exit.
struct Winsock
{
    Winsock()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~Winsock() { WSACleanup(); }
};

// Reads the whole file as bytes. The result is empty while the file is missing or still empty.
std::string ReadText(const std::wstring& path)
{
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each pair of hex digits becomes one byte, so "4745" gives "GE". A trailing odd digit is dropped,
// and a pair that is not hex makes std::stoi throw.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}
} // namespace

UpdateServer::UpdateServer()
{
    static Winsock winsock;
    // Together with the process id, the counter gives each server in this process its own port
    // file.
    static int counter = 0;
    const std::string portFile = "/tmp/tollgate-update-server-" +
                                 std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(++counter) + ".port";
    // The script is given the port file and writes its listening port there.
    std::wstring command = L"/usr/bin/python3 " TOLLGATE_UPDATE_SERVER_SCRIPT L" " +
                           std::wstring(portFile.begin(), portFile.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine runs a Unix program given by its path on drive Z:.
    if (!CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return;
    // The handles are not needed, because the server is stopped over its control port rather than
    // through its process.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // The same file seen from Windows: Z: followed by the Unix path with its slashes turned into
    // backslashes.
    std::wstring windowsPath = L"Z:" + std::wstring(portFile.begin(), portFile.end());
    for (wchar_t& c : windowsPath)
    {
        if (c == L'/')
            c = L'\\';
    }
    // Polls up to 200 times, 50 ms apart, which is about 10 s. The first non-empty read gives the
    // port. If none comes, m_port stays 0 and IsRunning is false.
    for (int tries = 0; tries < 200 && m_port == 0; ++tries)
    {
        const std::string text = ReadText(windowsPath);
        if (!text.empty())
            m_port = std::atoi(text.c_str());
        else
            Sleep(50);
    }
    DeleteFileW(windowsPath.c_str());
}

UpdateServer::~UpdateServer()
{
    // Only a server whose port is known is told to quit; with port 0 there is nothing to reach.
    if (m_port)
        Control("CONTROL QUIT");
}

std::string UpdateServer::Address() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

bool UpdateServer::SetScenario(const std::string& scenario, const std::string& argument)
{
    // For example, SetScenario("doctype", "/tmp/x") sends "CONTROL SET doctype /tmp/x". The result
    // is true only when the server answers "OK".
    return Control("CONTROL SET " + scenario + (argument.empty() ? "" : " " + argument)) == "OK";
}

UpdateServer::Stats UpdateServer::GetStats() const
{
    Stats stats;
    // The answer is a set of space-separated key=value words. Unknown keys are skipped and missing
    // ones stay -1, so an empty answer from a failed Control gives -1 for every field.
    std::istringstream words(Control("CONTROL STATS"));
    std::string word;
    while (words >> word)
    {
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (key == "requests")
            stats.requests = std::stoi(value);
        else if (key == "open")
            stats.open = std::stoi(value);
        else if (key == "endless")
            stats.endless = std::stoll(value);
        else if (key == "last")
            stats.lastRequest = FromHex(value);
    }
    return stats;
}

// Each control line uses a new connection with a 5 s receive timeout. It reads until a chunk ends
// in a newline or recv fails or closes, then strips trailing CR/LF. If the connection cannot be
// made, the answer is empty.
std::string UpdateServer::Control(const std::string& line) const
{
    TestSocket connection;
    const sockaddr_in address = Loopback(m_port);
    const DWORD timeout = 5000;
    setsockopt(connection.Get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
               sizeof timeout);
    if (connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    const std::string request = line + "\n";
    send(connection.Get(), request.data(), static_cast<int>(request.size()), 0);
    std::string answer;
    char buffer[4096];
    for (;;)
    {
        const int received = recv(connection.Get(), buffer, sizeof buffer, 0);
        if (received <= 0)
            break;
        answer.append(buffer, size_t(received));
        if (answer.back() == '\n')
            break;
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r'))
        answer.pop_back();
    return answer;
}

// Binding to port 0 lets the system choose a free port, and getsockname reads back its number. The
// probe socket closes on return, so the port then has no listener.
std::string UpdateServer::UnusedAddress()
{
    static Winsock winsock;
    TestSocket probe;
    sockaddr_in address = Loopback(0);
    bind(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &size);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}
