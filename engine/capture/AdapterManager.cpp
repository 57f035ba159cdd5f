// The adapter manager: refreshing the adapters and the local address map, and the address-change
// watcher.
#include "AdapterManager.h"

#include "DeviceList.h"
#include "TarnException.h"
#include "TextConversion.h"

// pcap.h (through the headers above) brings <winsock2.h>, which <iphlpapi.h> needs first.
#include <iphlpapi.h>

#include <algorithm>
#include <string>
#include <utility>

CAdapterManager& CAdapterManager::Instance()
{
    static CAdapterManager manager;
    return manager;
}

CAdapterManager::CAdapterManager() = default;

CAdapterManager::~CAdapterManager()
{
    CloseAll();
}

void CAdapterManager::SetSink(IPacketAnalyzer* sink)
{
    CTarnLocker::Guard hold(m_lock);
    m_pSink = sink;
}

void CAdapterManager::SetPromiscuous(bool promiscuous)
{
    CTarnLocker::Guard hold(m_lock);
    m_bPromiscuous = promiscuous;
}

void CAdapterManager::SetDisabledNames(std::vector<std::string> names)
{
    // Under the lock: the watcher may be refreshing, and reads the names, while the Adapters page
    // hands over new ones.
    CTarnLocker::Guard hold(m_lock);
    m_disabledNames = std::move(names);
}

bool CAdapterManager::IsPromiscuous() const
{
    CTarnLocker::Guard hold(m_lock);
    return m_bPromiscuous;
}

std::vector<std::string> CAdapterManager::GetDisabledNames() const
{
    CTarnLocker::Guard hold(m_lock);
    return m_disabledNames;
}

void CAdapterManager::Refresh()
{
    std::vector<CTarnException> failures;
    IPacketAnalyzer* sink = nullptr;
    {
        CTarnLocker::Guard hold(m_lock);
        sink = m_pSink;
        const CDeviceList devices;

        // The new map is built aside and replaces the old one at once, so the packet worker
        // never sees a half-filled map.
        AddressMap addresses;
        std::vector<std::string> present; // devices that have an address and may capture
        for (size_t i = 0; i < devices.GetCount(); ++i)
        {
            const pcap_if_t& device = devices.GetDevice(i);
            if (!device.addresses)
                continue;
            // Loopback traffic never leaves this computer: it is no traffic to meter, and its
            // remote host (127.0.0.1) is no local subnet's, so "Internet Traffic" would count it.
            // Its addresses are this computer's all the same.
            CAdapter* adapter = nullptr;
            if (!(device.flags & PCAP_IF_LOOPBACK))
            {
                present.emplace_back(device.name);
                const std::string description = device.description ? device.description : "";
                adapter = OpenAdapterOrReport(device.name, description, failures);
            }
            // A device that would not open keeps its addresses: they are this computer's all the
            // same, and the other adapters' traffic with them is this computer's traffic.
            for (const pcap_addr* address = device.addresses; address; address = address->next)
            {
                if (address->addr && address->addr->sa_family == AF_INET)
                    addresses[reinterpret_cast<const sockaddr_in*>(address->addr)
                                  ->sin_addr.s_addr] = adapter; // a later device wins
            }
        }

        // A device that has gone, or has lost its addresses, keeps its adapter (ids are
        // indexes), so the same adapter captures again when the device comes back; a failure it
        // had is reported again should it come back failing.
        for (const std::unique_ptr<CAdapter>& adapter : m_adapters)
        {
            if (std::find(present.begin(), present.end(), adapter->GetName()) == present.end())
                adapter->Close();
        }
        for (std::set<std::string>* reported : {&m_reportedFailures, &m_reportedRefusals})
        {
            for (auto device = reported->begin(); device != reported->end();)
            {
                if (std::find(present.begin(), present.end(), *device) == present.end())
                    device = reported->erase(device);
                else
                    ++device;
            }
        }

        CTarnLocker::Guard holdMap(m_addressLock);
        m_localAddresses.swap(addresses);
    }
    ReportToSink(sink, failures);
}

CAdapter* CAdapterManager::OpenAdapterOrReport(const std::string& name,
                                               const std::string& description,
                                               std::vector<CTarnException>& failures)
{
    try
    {
        CAdapter* adapter = OpenAdapter(name, description);
        m_reportedFailures.erase(name);
        // Shown, unlike a failure to open: the device captures, but may lose frames under heavy
        // traffic, which the user cannot tell otherwise. Once, while the adapter keeps the
        // driver's buffer, not at every address change.
        const std::string& refusal = adapter->GetBufferRefusal();
        if (refusal.empty())
            m_reportedRefusals.erase(name);
        else if (m_reportedRefusals.insert(name).second)
            failures.emplace_back((description.empty() ? name : description) +
                                      ": the capture driver refused a buffer of " +
                                      std::to_string(CAdapter::kBufferBytes >> 20) + " MiB (" +
                                      refusal +
                                      "); the adapter captures with the driver's own buffer "
                                      "and may lose packets under heavy traffic.",
                                  0, true);
        return adapter;
    }
    catch (const CTarnException& error)
    {
        // Once per device, not at every address change while it stays unopenable; and not shown:
        // a virtual or disconnected adapter is common, and the others capture.
        if (m_reportedFailures.insert(name).second)
        {
            std::string text = (description.empty() ? name : description) + ": ";
            text += ToAnsi(error.GetMessage());
            failures.emplace_back(text, error.GetCode(), false);
        }
        return FindAdapter(name); // one that opened before stays listed, closed; else none
    }
}

CAdapter* CAdapterManager::FindAdapter(const std::string& name) const
{
    for (const std::unique_ptr<CAdapter>& adapter : m_adapters)
    {
        if (adapter->GetName() == name)
            return adapter.get();
    }
    return nullptr;
}

void CAdapterManager::ReportToSink(IPacketAnalyzer* sink, const std::vector<CTarnException>& errors)
{
    if (!sink)
        return;
    for (const CTarnException& error : errors)
    {
        try
        {
            sink->OnError(error);
        }
        catch (...)
        {
            // A report that fails changes nothing about the adapters.
        }
    }
}

CAdapter* CAdapterManager::OpenAdapter(const std::string& name, const std::string& description)
{
    CTarnLocker::Guard hold(m_lock);
    CAdapter* adapter = FindAdapter(name);
    if (adapter && adapter->IsRunning())
        return adapter;
    if (IsDisabled(name))
    {
        // Not opened: the Adapters page shows it unticked with the device list's description
        // (and a link type only once it has been opened).
        if (!adapter)
            adapter = Append(std::make_unique<CAdapter>(m_nNextId, m_pSink, name, description));
        return adapter;
    }
    if (adapter)
    {
        adapter->Open(name, description, m_bPromiscuous);
        return adapter;
    }
    // Appended only once it is open: a device that cannot be opened would otherwise leave a
    // nameless adapter behind that no later refresh finds again.
    auto created = std::make_unique<CAdapter>(m_nNextId, m_pSink);
    created->Open(name, description, m_bPromiscuous);
    return Append(std::move(created));
}

CAdapter* CAdapterManager::Append(std::unique_ptr<CAdapter> adapter)
{
    m_adapters.push_back(std::move(adapter));
    ++m_nNextId;
    return m_adapters.back().get();
}

bool CAdapterManager::IsDisabled(const std::string& name) const
{
    return std::find(m_disabledNames.begin(), m_disabledNames.end(), name) != m_disabledNames.end();
}

bool CAdapterManager::IsLocalAddress(uint32_t address) const
{
    CTarnLocker::Guard hold(m_addressLock);
    return m_localAddresses.count(address) != 0;
}

uint32_t CAdapterManager::GetAdapterAddress(const CAdapter* adapter) const
{
    if (!adapter)
        return kNoAddress; // the map's entries point at nothing once the adapters are deleted
    CTarnLocker::Guard hold(m_addressLock);
    for (const auto& entry : m_localAddresses)
    {
        if (entry.second == adapter)
            return entry.first;
    }
    return kNoAddress;
}

void CAdapterManager::StartWatcher()
{
    if (m_hStopEvent)
        return;
    // Both events live until CloseAll, past the watcher's end, so that SignalAddressChange never
    // sets a handle the watcher has closed.
    EventHandle stopEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EventHandle addrEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!stopEvent || !addrEvent)
        throw CTarnException("", static_cast<int>(GetLastError()), false);
    m_hStopEvent = std::move(stopEvent);
    m_hAddrEvent = std::move(addrEvent);
    try
    {
        m_watcher.Start(this);
    }
    catch (...)
    {
        m_hStopEvent.reset();
        m_hAddrEvent.reset();
        throw;
    }
}

void CAdapterManager::Execute()
{
    // One request for the whole run: a request that is still pending writes into its OVERLAPPED
    // when it completes, so it must outlive the request, and is cancelled before the end.
    OVERLAPPED overlapped{};
    overlapped.hEvent = m_hAddrEvent.get();
    HANDLE notification = nullptr;
    bool pending = false;
    const HANDLE events[] = {m_hStopEvent.get(), m_hAddrEvent.get()};
    while (m_watcher.IsRunning())
    {
        if (!pending)
        {
            if (NotifyAddrChange(&notification, &overlapped) != ERROR_IO_PENDING)
                break;
            pending = true;
        }
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 + 1)
        {
            // Reset before refreshing, so a change during the refresh brings another one. A wake
            // by SignalAddressChange leaves the system's request pending.
            ResetEvent(m_hAddrEvent.get());
            pending = !HasOverlappedIoCompleted(&overlapped);
            RefreshForWatcher();
        }
        else if (woken != WAIT_OBJECT_0)
        {
            break; // the wait failed
        }
    }
    m_watcher.MarkStopped();

    // Where the cancel is not supported the request never completes (Wine's never does) and
    // nothing will write into it.
    DWORD transferred = 0;
    if (pending && CancelIPChangeNotify(&overlapped))
        GetOverlappedResult(notification, &overlapped, &transferred, TRUE);
}

void CAdapterManager::RefreshForWatcher()
{
    // A failed refresh (the devices could not be listed) is reported and the watching goes on:
    // the next address change tries again, and the last good map stays meanwhile.
    try
    {
        Refresh();
    }
    catch (const CTarnException& error)
    {
        IPacketAnalyzer* sink = nullptr;
        {
            CTarnLocker::Guard hold(m_lock);
            sink = m_pSink;
        }
        ReportToSink(sink, {error});
    }
    catch (...)
    {
        // Nothing the sink could show (memory); the next change tries again.
    }
}

void CAdapterManager::Stop()
{
    m_watcher.MarkStopped();
    if (m_hStopEvent)
        SetEvent(m_hStopEvent.get());
    m_watcher.Wait();
}

void CAdapterManager::SignalAddressChange()
{
    if (m_hAddrEvent && IsWatching())
        SetEvent(m_hAddrEvent.get());
}

void CAdapterManager::SetLocalAddressesForTest(const std::vector<uint32_t>& addresses)
{
    AddressMap map;
    for (uint32_t address : addresses)
        map[address] = nullptr;
    CTarnLocker::Guard hold(m_addressLock);
    m_localAddresses.swap(map);
}

void CAdapterManager::CloseAll()
{
    // The watcher first, so that no refresh runs on deleted adapters.
    if (m_watcher.GetHandle())
    {
        Stop();
        m_watcher.Close();
    }
    m_hStopEvent.reset();
    m_hAddrEvent.reset();

    CTarnLocker::Guard hold(m_lock);
    for (std::unique_ptr<CAdapter>& adapter : m_adapters)
        adapter.reset(); // stops the capture and waits for its thread
    m_adapters.clear();
    m_reportedFailures.clear();
    m_reportedRefusals.clear();
    CTarnLocker::Guard holdMap(m_addressLock);
    for (auto& entry : m_localAddresses)
        entry.second = nullptr; // the keys stay; no entry points at a deleted adapter
}
