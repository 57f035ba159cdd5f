// The adapter manager: refreshing the adapters and the local address map, and the address-change
// watcher.
#include "AdapterManager.h"

#include "DeviceList.h"
#include "TarnException.h"

// pcap.h (through the headers above) brings <winsock2.h>, which <iphlpapi.h> needs first.
#include <iphlpapi.h>

#include <algorithm>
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
    CTarnLocker::Guard hold(m_lock);
    const CDeviceList devices;

    // The new map is built aside and replaces the old one only when every device is open, so
    // the packet worker never sees a half-filled map, and a failed refresh leaves the last good
    // one in place.
    AddressMap addresses;
    std::vector<std::string> present; // devices that have an address
    for (size_t i = 0; i < devices.GetCount(); ++i)
    {
        const pcap_if_t& device = devices.GetDevice(i);
        if (!device.addresses)
            continue;
        CAdapter* adapter =
            OpenAdapter(device.name, device.description ? device.description : std::string());
        present.emplace_back(device.name);
        for (const pcap_addr* address = device.addresses; address; address = address->next)
        {
            if (address->addr && address->addr->sa_family == AF_INET)
                addresses[reinterpret_cast<const sockaddr_in*>(address->addr)->sin_addr.s_addr] =
                    adapter; // a later device with the same address wins
        }
    }

    // A device that has gone, or has lost its addresses, keeps its adapter (ids are indexes), so
    // the same adapter captures again when the device comes back.
    for (const std::unique_ptr<CAdapter>& adapter : m_adapters)
    {
        if (std::find(present.begin(), present.end(), adapter->GetName()) == present.end())
            adapter->Close();
    }

    CTarnLocker::Guard holdMap(m_addressLock);
    m_localAddresses.swap(addresses);
}

CAdapter* CAdapterManager::OpenAdapter(const std::string& name, const std::string& description)
{
    CTarnLocker::Guard hold(m_lock);
    const auto found =
        std::find_if(m_adapters.begin(), m_adapters.end(),
                     [&name](const std::unique_ptr<CAdapter>& a) { return a->GetName() == name; });
    CAdapter* adapter = nullptr;
    if (found != m_adapters.end())
    {
        adapter = found->get();
        if (adapter->IsRunning())
            return adapter;
        adapter->Open(name, description, m_bPromiscuous);
    }
    else
    {
        // Appended only once it is open: a device that cannot be opened would otherwise leave a
        // nameless adapter behind that no later refresh finds again.
        auto created = std::make_unique<CAdapter>(m_nNextId, m_pSink);
        created->Open(name, description, m_bPromiscuous);
        m_adapters.push_back(std::move(created));
        ++m_nNextId;
        adapter = m_adapters.back().get();
    }

    // A disabled device is opened all the same, for its description and link type, which the
    // Adapters page shows beside its unchecked box.
    if (IsDisabled(name))
        adapter->Close();
    return adapter;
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
    m_hStopEvent.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_hStopEvent)
        throw CTarnException("", static_cast<int>(GetLastError()), false);
    try
    {
        m_watcher.Start(this);
    }
    catch (...)
    {
        m_hStopEvent.reset();
        throw;
    }
}

void CAdapterManager::Execute()
{
    const EventHandle addrEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!addrEvent)
        return;
    m_hAddrEvent = addrEvent.get();
    m_bWatching = true;

    // One request for the whole run: a request that is still pending writes into its OVERLAPPED
    // when it completes, so it must outlive the request, and is cancelled before the end.
    OVERLAPPED overlapped{};
    overlapped.hEvent = addrEvent.get();
    HANDLE notification = nullptr;
    bool pending = false;
    const HANDLE events[] = {m_hStopEvent.get(), addrEvent.get()};
    while (m_bWatching)
    {
        if (!pending)
        {
            if (NotifyAddrChange(&notification, &overlapped) != ERROR_IO_PENDING)
                break;
            pending = true;
        }
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0)
        {
            m_bWatching = false;
        }
        else if (woken == WAIT_OBJECT_0 + 1)
        {
            // Reset before refreshing, so a change during the refresh brings another one. A wake
            // by SignalAddressChange leaves the system's request pending.
            ResetEvent(addrEvent.get());
            pending = !HasOverlappedIoCompleted(&overlapped);
            if (!RefreshForWatcher())
                m_bWatching = false;
        }
        else
        {
            break;
        }
    }
    m_bWatching = false;
    m_hAddrEvent = nullptr;

    // Where the cancel is not supported the request never completes (Wine's never does) and
    // nothing will write into it.
    DWORD transferred = 0;
    if (pending && CancelIPChangeNotify(&overlapped))
        GetOverlappedResult(notification, &overlapped, &transferred, TRUE);
}

bool CAdapterManager::RefreshForWatcher()
{
    try
    {
        Refresh();
        return true;
    }
    catch (const CTarnException& error)
    {
        IPacketAnalyzer* sink = nullptr;
        {
            CTarnLocker::Guard hold(m_lock);
            sink = m_pSink;
        }
        try
        {
            if (sink)
                sink->OnError(error);
        }
        catch (...)
        {
            // The report failed; the watcher ends all the same.
        }
    }
    catch (...)
    {
        // Nothing the sink could show; the watcher ends as after any failed refresh.
    }
    return false;
}

void CAdapterManager::Stop()
{
    m_bWatching = false;
    if (m_hStopEvent)
        SetEvent(m_hStopEvent.get());
    m_watcher.Wait();
}

void CAdapterManager::SignalAddressChange()
{
    if (const HANDLE addrEvent = m_hAddrEvent)
        SetEvent(addrEvent);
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

    CTarnLocker::Guard hold(m_lock);
    for (std::unique_ptr<CAdapter>& adapter : m_adapters)
        adapter.reset(); // stops the capture and waits for its thread
    m_adapters.clear();
    CTarnLocker::Guard holdMap(m_addressLock);
    for (auto& entry : m_localAddresses)
        entry.second = nullptr; // the keys stay; no entry points at a deleted adapter
}
