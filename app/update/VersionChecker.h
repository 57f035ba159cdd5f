// The update check's exchange with the maker's update server, on a thread of its own: one
// HTTP/1.0 request over a plain TCP connection, a bounded receive, and the reply handed from its
// XML declaration on to a listener. The main frame owns one checker and is its listener.
#pragma once

#include "Executable.h"
#include "TarnThread.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

class IVersionListener
{
public:
    // On the checker's thread: the reply from its XML declaration "<?xml version="1.0"?>" to its
    // end, bytes as received.
    virtual void OnVersion(const std::string& reply) = 0;

protected:
    ~IVersionListener() = default;
};

class CVersionChecker final : public IExecutable
{
public:
    static constexpr size_t kBufferSize = 512; // one receive call at most
    // A reply beyond this cannot be the small document the server sends: the check ends.
    static constexpr size_t kMaxReply = 64 * 1024;
    static constexpr DWORD kReceiveLimitMs = 15000; // plus the last wait for data, 1 s at most
    static constexpr DWORD kConnectLimitMs = 15000;
    static constexpr DWORD kReadableWaitMs = 1000;
    // How long the frame's destruction waits for a check that is still resolving the name.
    static constexpr DWORD kShutdownWaitMs = 2000;

    CVersionChecker();
    // Ends a check in progress and waits for its thread without limit: the thread must not
    // outlive what it uses. Owners that cannot wait call Shutdown first (see there).
    ~CVersionChecker();

    CVersionChecker(const CVersionChecker&) = delete;
    CVersionChecker& operator=(const CVersionChecker&) = delete;

    // The update server as "host" or "host:port" (port 80 when none is given), sent as the
    // request's Host header as well. Read by the next Start.
    void SetServer(const std::string& server);
    // Shorter limits for tests; read by the next Start.
    void SetTimeLimits(DWORD connectMs, DWORD receiveMs);

    // Starts a check that reports to listener (not owned, may be null). False, with nothing
    // started, while a check runs or when the thread cannot be made. UI thread.
    bool Start(IVersionListener* listener);
    bool IsRunning() const { return m_thread.IsRunning(); }
    // True when no thread of a check runs any more (it may still run after IsRunning is false,
    // for the few instructions after the flag was cleared).
    bool HasThreadEnded() const { return m_thread.Wait(0); }

    // Ends a check in progress: clears the listener (waiting for a call in progress, so none runs
    // after this), tells the thread to stop (which ends a connect or receive within milliseconds
    // and closes the connection) and waits at most waitMs for the thread. True when the thread
    // has ended or none ran. Name resolution cannot be interrupted: after false the thread still
    // uses this object, which must then outlive it.
    bool Shutdown(DWORD waitMs);

    // The request for the running version and the server's host text.
    static std::string FormatRequest(const std::string& version, const std::string& host);

    // IExecutable: one exchange, run by Start's thread; clears the running flag as it ends.
    void Execute() override;
    // Tells the thread to stop without waiting.
    void Stop() override;

private:
    // The exchange; the reply when one was understood far enough to be handed on, else empty.
    std::string Exchange(const std::string& server, DWORD connectMs, DWORD receiveMs);
    void Report(const std::string& reply);

    struct CloseEvent
    {
        void operator()(HANDLE event) const { CloseHandle(event); }
    };

    bool m_bWinsock; // this object's own Windows Sockets start-up, whatever the program does
    std::unique_ptr<void, CloseEvent> m_stopEvent; // manual reset: Shutdown or Stop

    std::mutex m_settingsLock; // the server and the limits
    std::string m_server = "localhost";
    DWORD m_connectMs = kConnectLimitMs;
    DWORD m_receiveMs = kReceiveLimitMs;

    std::mutex m_listenerLock; // held during a listener call too
    IVersionListener* m_pListener = nullptr;

    CTarnThread m_thread; // last: destroyed first, while the rest still exists
};
