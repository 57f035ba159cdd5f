// The process-wide owner of the adapters: captures on every device that has an address and is not
// a loopback device, keeps the map of this computer's IPv4 addresses and re-enumerates the devices when an address changes.
// The main view starts and closes it, filters ask it whether an address is local, and the Adapters
// page lists, closes and reopens its adapters under its lock.
#pragma once

#include "Adapter.h"
#include "Executable.h"
#include "PacketAnalyzer.h"
#include "TarnLocker.h"
#include "TarnThread.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CAdapterManager : public IExecutable
{
public:
    // What GetAdapterAddress gives for an adapter without a local address.
    static constexpr uint32_t kNoAddress = 0xFFFFFFFFu;

    // The process-wide manager, created on first use and closed at process exit.
    static CAdapterManager& Instance();

    CAdapterManager();
    // Closes everything (CloseAll).
    virtual ~CAdapterManager();

    CAdapterManager(const CAdapterManager&) = delete;
    CAdapterManager& operator=(const CAdapterManager&) = delete;

    // Settings handed over by the main view before the first refresh, and by the Adapters page
    // when its options are accepted. They take effect at the next open of an adapter.
    void SetSink(IPacketAnalyzer* sink);
    void SetPromiscuous(bool promiscuous);
    void SetDisabledNames(std::vector<std::string> names);
    bool IsPromiscuous() const;
    std::vector<std::string> GetDisabledNames() const;

    // Brings the adapters in line with the devices: opens every device that has an address, is
    // not a loopback device and is not capturing (a disabled one is listed without being
    // opened), stops the adapters whose device has gone or lost its addresses, and replaces the
    // local address map at once with the addresses of every device that has one, loopback
    // included. A device that cannot be opened is skipped: it keeps its addresses in the map,
    // and its failure goes to the sink's OnError with the display flag clear, once until the
    // device opens or goes. A device whose driver refused the capture buffer captures with the
    // driver's own, and the refusal goes to the sink with the display flag set, once until the
    // device gets the buffer or goes. Throws CTarnException when the devices cannot be
    // enumerated; nothing is changed then.
    void Refresh();

    // The adapter of the device, opened when it is not capturing and its name is not disabled;
    // appended to the list when the device is new. The caller holds the lock. Throws
    // CTarnException when the device cannot be opened; a new device that cannot be opened is not
    // added to the list.
    CAdapter* OpenAdapter(const std::string& name, const std::string& description);

    // Whether address (network byte order) belongs to this computer. Safe on any thread: takes
    // only the leaf lock of the address map.
    bool IsLocalAddress(uint32_t address) const;
    // The adapter's first address in the map's order (fourth octet first, then the third, the
    // second and the first), or kNoAddress. The caller holds the lock.
    uint32_t GetAdapterAddress(const CAdapter* adapter) const;

    // Guards the adapter list and every open and stop of an adapter; the Adapters page holds it
    // while it lists, stops or reopens adapters. Its holder may take the address map's lock and
    // wait for capture threads; capture threads and the packet worker never take it.
    CTarnLocker& GetLock() { return m_lock; }
    // The adapters in creation order; an adapter's id is its index. The caller holds the lock.
    size_t GetAdapterCount() const { return m_adapters.size(); }
    CAdapter* GetAdapter(size_t index) const { return m_adapters[index].get(); }

    // Creates the watcher's events and starts the address-change watcher on its own thread;
    // IsWatching() holds from its return on. Throws
    // CTarnException("", last error, false) when the event or the thread cannot be created. Does
    // nothing when the watcher has been started already and not closed since.
    void StartWatcher();
    // The address-change watcher: refreshes after every address change until it is stopped; a
    // refresh that fails goes to the sink's OnError, and the watching goes on. Runs on the watcher
    // thread.
    void Execute() override;
    // Ends the watcher and waits for its thread without limit.
    void Stop() override;
    // From StartWatcher until the watcher is stopped or its system notification fails.
    bool IsWatching() const { return m_watcher.IsRunning(); }

    // For tests only: wakes the watcher as an address change would. The system's notification
    // never arrives under Wine, and a test has no other way to make the watcher refresh. Does
    // nothing unless the watcher runs.
    void SignalAddressChange();

    // For tests and benchmarks only: makes addresses (network byte order) this computer's, tied
    // to no adapter, so that filters can tell local traffic without any capture device. The next
    // refresh replaces them.
    void SetLocalAddressesForTest(const std::vector<uint32_t>& addresses);

    // Stops the watcher (waiting for it), then deletes every adapter (waiting for each capture
    // thread). The address map keeps its keys. A second call finds nothing left to do.
    void CloseAll();

private:
    struct CloseEvent
    {
        void operator()(HANDLE event) const { CloseHandle(event); }
    };
    using EventHandle = std::unique_ptr<void, CloseEvent>;
    // Keyed by the address as held in memory in network byte order, which on this little-endian
    // target orders the map by the fourth octet first.
    using AddressMap = std::map<uint32_t, CAdapter*>;

    bool IsDisabled(const std::string& name) const;
    CAdapter* FindAdapter(const std::string& name) const;
    // Adds an adapter at the end of the list under the next id.
    CAdapter* Append(std::unique_ptr<CAdapter> adapter);
    // OpenAdapter for Refresh: a device that fails gives its listed adapter (closed) or null, and
    // its first failure in a row is added to failures for the sink.
    CAdapter* OpenAdapterOrReport(const std::string& name, const std::string& description,
                                  std::vector<CTarnException>& failures);
    // Calls the sink outside the manager's lock; a sink that throws is ignored.
    static void ReportToSink(IPacketAnalyzer* sink, const std::vector<CTarnException>& errors);
    // Refreshes on the watcher thread; a failure goes to the sink.
    void RefreshForWatcher();

    std::vector<std::unique_ptr<CAdapter>> m_adapters; // in creation order
    IPacketAnalyzer* m_pSink = nullptr;                // not owned
    bool m_bPromiscuous = false;
    std::vector<std::string> m_disabledNames; // device names that must not capture
    std::set<std::string> m_reportedFailures; // devices whose failure to open the sink was told
    std::set<std::string> m_reportedRefusals; // devices whose refused buffer the sink was told
    int m_nNextId = 0; // never reset: until CloseAll it equals the list's size, ids are indexes

    CTarnThread m_watcher;    // carries the watching flag
    EventHandle m_hStopEvent; // manual reset; set to end the watcher
    EventHandle m_hAddrEvent; // manual reset; the system's notification or SignalAddressChange

    AddressMap m_localAddresses;
    mutable CTarnLocker m_lock;        // adapters, and every open and stop of one
    mutable CTarnLocker m_addressLock; // m_localAddresses only; the last lock of the engine's order
};
