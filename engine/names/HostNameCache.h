// The process-wide map from IPv4 address to host name, and the background resolver that fills
// it: the main view asks for the name of every captured host it draws and queues the addresses
// that have none; the resolver thread looks them up one at a time, keeps each answer, hands it
// to the name store (the database manager) and tells the listener (the main view). At start-up
// the database loader fills it with the names of earlier runs.
#pragma once

#include "Executable.h"
#include "HostCache.h"
#include "HostNameStore.h"
#include "HostResolver.h"
#include "ResolveCache.h"
#include "ResolveListener.h"
#include "TarnLocker.h"
#include "TarnThread.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

// One name of the cache. The address is kept beside the name so that a walk by position can
// give both.
struct HostNameEntry
{
    uint32_t address = 0; // network byte order
    std::string name;     // UTF-8: the resolved name, or the dotted address when there was none
};

// Locks: the cache's own (the base's) guards the names, m_queueLock the queue and the listener.
// Both are leaves, never held together, and neither is held during a lookup, the hand-over to
// the store or the listener call, so the view's calls never wait for the network.
class CHostNameCache : public CHostCacheImpl<HostNameEntry>,
                       public IExecutable,
                       public IResolveCache
{
public:
    // Waits at shutdown and at destruction this long at most for the lookup in hand.
    static constexpr DWORD kShutdownWaitMs = 3000;

    // Created on first use; its destructor ends the resolver thread.
    static CHostNameCache& Instance();

    // resolver: not owned; null uses the system's resolver.
    explicit CHostNameCache(IHostResolver* resolver = nullptr);
    // Ends the resolver thread, waiting for a lookup in hand without limit: the thread must not
    // outlive the cache or the store it hands names to.
    ~CHostNameCache();

    CHostNameCache(const CHostNameCache&) = delete;
    CHostNameCache& operator=(const CHostNameCache&) = delete;

    // Where newly resolved names go; not owned; null keeps them in memory only. Set before Start.
    void SetStore(IHostNameStore* store) { m_pStore = store; }

    // Starts the resolver thread, which tells listener (not owned, may be null) about every
    // address it looked up. Throws CTarnException when the thread cannot be created. While the
    // loop runs, only the listener changes; after a Shutdown that timed out, this waits for the
    // earlier thread to end first.
    void Start(IResolveListener* listener);
    // Ends the resolver: clears the listener first (no call starts after this), asks the thread
    // to stop and waits at most waitMs for it. The wait handles messages sent to this thread,
    // so a listener call that sends the caller's window a message completes instead of
    // deadlocking; it returns only once no listener call is running. True when the thread has
    // ended (or never ran); otherwise it is still inside a lookup and the destructor joins it.
    bool Shutdown(DWORD waitMs = kShutdownWaitMs);

    // A copy of the address's name, or nothing when it has none yet.
    std::optional<std::string> Lookup(uint32_t address);
    // Queues the address for the resolver; an address already waiting is queued once.
    void RequestResolve(uint32_t address);
    // The resolver's step: the cached name, or else the system's reverse lookup (the dotted
    // address when it has no answer), which is then kept and handed to the store. True when a
    // name was cached or found.
    bool Resolve(uint32_t address, std::string& name);
    // Name to address: a dotted address is taken as it is, a name the cache holds gives its
    // address, and otherwise the system's forward lookup is asked, whose answer is then kept as
    // the name of that address. False when no address was found.
    bool ResolveName(const std::string& name, uint32_t& address);

    // IResolveCache
    void Add(uint32_t address, const std::string& name) override;
    void First() override;
    bool Next() override;
    uint32_t GetIp() override;
    std::string GetName() override;

    // IExecutable: the resolver loop, run by Start's thread; it lasts until Stop. A lookup that
    // ends after Stop is dropped: nothing is cached, stored or reported.
    void Execute() override;
    // Ends the loop after the lookup in hand, or at once while it waits; does not wait.
    void Stop() override;

private:
    static constexpr DWORD kQueuePollMs = 500;

    // The system's reverse lookup, or the dotted address when it has no answer.
    bool LookUpName(uint32_t address, std::string& name);
    // Caches a looked-up name and hands it to the store.
    void KeepName(uint32_t address, const std::string& name);
    // Sets the address's name; the address gets a new position only when it had no entry.
    void SetName(uint32_t address, const std::string& name);
    // Takes the first waiting address without removing it; false when none waits.
    bool PeekQueue(uint32_t& address);
    void FinishLookup(uint32_t address, const std::string& name);
    bool JoinThread(DWORD waitMs);

    struct CloseEvent
    {
        void operator()(HANDLE event) const { CloseHandle(event); }
    };

    std::unique_ptr<CSystemResolver> m_systemResolver; // only when no resolver was given
    IHostResolver* m_pResolver;
    IHostNameStore* m_pStore = nullptr;

    // Keyed by the address as held in memory in network byte order, which on this little-endian
    // target orders the queue by the fourth octet first, like the adapter manager's address map.
    std::set<uint32_t> m_queue;
    CTarnLocker m_queueLock;
    std::unique_ptr<void, CloseEvent> m_event; // auto-reset: an address was queued, or Stop
    IResolveListener* m_pListener = nullptr;   // guarded by m_queueLock
    std::atomic<int> m_nListenerCalls{0};      // calls running on the resolver thread

    int m_nCursor = 0; // position of the IResolveCache walk

    CTarnThread m_thread;
};
