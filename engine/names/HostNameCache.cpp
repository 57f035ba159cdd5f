// The host-name cache, its resolver loop and its shutdown.
#include "HostNameCache.h"

#include "IpAddress.h"
#include "TarnException.h"
#include "TextConversion.h"

#include <cstdio>

namespace
{
std::string DottedAddress(uint32_t address)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// Waits for handle (or only lets time pass when it is null) at most waitMs, meanwhile handling
// the messages that other threads send to this one. True when the handle was signalled.
bool WaitHandlingSentMessages(HANDLE handle, DWORD waitMs)
{
    const DWORD start = GetTickCount();
    for (;;)
    {
        const DWORD elapsed = GetTickCount() - start;
        const DWORD remaining =
            waitMs == INFINITE ? INFINITE : (elapsed >= waitMs ? 0 : waitMs - elapsed);
        const DWORD count = handle ? 1 : 0;
        const DWORD result =
            MsgWaitForMultipleObjects(count, &handle, FALSE, remaining, QS_SENDMESSAGE);
        if (handle && result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_OBJECT_0 + count)
            return false; // time-out, or a failed wait
        // Peeking delivers the sent messages; nothing is taken from the posted queue.
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (remaining == 0)
            return false;
    }
}
} // namespace

CHostNameCache& CHostNameCache::Instance()
{
    static CHostNameCache cache;
    return cache;
}

CHostNameCache::CHostNameCache(IHostResolver* resolver)
    : m_pResolver(resolver), m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
    if (!m_event)
        throw CTarnException("", static_cast<int>(GetLastError()), false);
    if (!m_pResolver)
    {
        m_systemResolver = std::make_unique<CSystemResolver>();
        m_pResolver = m_systemResolver.get();
    }
}

CHostNameCache::~CHostNameCache()
{
    Shutdown(kShutdownWaitMs);
    JoinThread(INFINITE);
}

void CHostNameCache::Start(IResolveListener* listener)
{
    // One loop at a time: a running one goes on with the new listener, and a stopped one is
    // waited for (it ends after the lookup in hand) before a new one starts, so that it does
    // not tell the new listener about it.
    if (!m_thread.IsRunning() || m_thread.Wait(0))
        JoinThread(INFINITE);
    {
        CTarnLocker::Guard hold(m_queueLock);
        m_pListener = listener;
    }
    if (m_thread.IsRunning() && !m_thread.Wait(0))
        return;
    m_thread.Start(this);
}

bool CHostNameCache::Shutdown(DWORD waitMs)
{
    {
        CTarnLocker::Guard hold(m_queueLock);
        m_pListener = nullptr;
    }
    Stop();
    return JoinThread(waitMs);
}

bool CHostNameCache::JoinThread(DWORD waitMs)
{
    const HANDLE thread = m_thread.GetHandle();
    const bool ended = !thread || WaitHandlingSentMessages(thread, waitMs);
    // A call that took the listener before it was cleared may still be running while the thread
    // sits in a lookup; it is short once this thread handles the messages it sends.
    while (m_nListenerCalls > 0)
        WaitHandlingSentMessages(nullptr, 10);
    if (ended)
        m_thread.Close();
    return ended;
}

std::optional<std::string> CHostNameCache::Lookup(uint32_t address)
{
    CTarnLocker::Guard hold(GetLock());
    if (const HostNameEntry* entry = Find(address))
        return entry->name;
    return std::nullopt;
}

void CHostNameCache::RequestResolve(uint32_t address)
{
    {
        CTarnLocker::Guard hold(m_queueLock);
        m_queue.insert(address);
    }
    SetEvent(m_event.get());
}

bool CHostNameCache::Resolve(uint32_t address, std::string& name)
{
    if (std::optional<std::string> cached = Lookup(address))
    {
        name = std::move(*cached);
        return true;
    }
    const bool found = LookUpName(address, name);
    KeepName(address, name);
    return found;
}

bool CHostNameCache::LookUpName(uint32_t address, std::string& name)
{
    const bool found = m_pResolver->ReverseLookup(address, name);
    if (!found)
        name = DottedAddress(address);
    return found;
}

void CHostNameCache::KeepName(uint32_t address, const std::string& name)
{
    // The address may have got its entry while it was looked up (a forward lookup's answer, or
    // the loader's): it keeps its one position.
    SetName(address, name);
    // A dotted name is stored as well, so that the address is not looked up again next run.
    if (m_pStore)
        m_pStore->AddHostName(address, name.c_str());
}

bool CHostNameCache::ResolveName(const std::string& name, uint32_t& address)
{
    const CIpAddress dotted(FromUtf8(name).c_str());
    if (dotted.GetValue() != CIpAddress::kInvalid)
    {
        address = dotted.GetValue();
        return true;
    }
    {
        CTarnLocker::Guard hold(GetLock());
        const int count = GetCount();
        for (int position = 0; position < count; ++position)
        {
            const HostNameEntry* entry = GetAt(position);
            if (entry && entry->name == name)
            {
                address = entry->address;
                return true;
            }
        }
    }
    uint32_t found = 0;
    if (!m_pResolver->ForwardLookup(name, found))
        return false;
    SetName(found, name);
    address = found;
    return true;
}

void CHostNameCache::SetName(uint32_t address, const std::string& name)
{
    CTarnLocker::Guard hold(GetLock());
    HostNameEntry* entry = FindOrAdd(address);
    entry->address = address;
    entry->name = name;
}

void CHostNameCache::Add(uint32_t address, const std::string& name)
{
    // An address with two rows in the database keeps one position and the later name.
    SetName(address, name);
}

void CHostNameCache::First()
{
    m_nCursor = 0;
}

bool CHostNameCache::Next()
{
    return ++m_nCursor < GetCount();
}

uint32_t CHostNameCache::GetIp()
{
    CTarnLocker::Guard hold(GetLock());
    const HostNameEntry* entry = GetAt(m_nCursor);
    return entry ? entry->address : 0;
}

std::string CHostNameCache::GetName()
{
    CTarnLocker::Guard hold(GetLock());
    const HostNameEntry* entry = GetAt(m_nCursor);
    return entry ? entry->name : std::string();
}

void CHostNameCache::Execute()
{
    while (m_thread.IsRunning())
    {
        uint32_t address = 0;
        if (!PeekQueue(address))
        {
            WaitForSingleObject(m_event.get(), kQueuePollMs);
            continue;
        }
        std::string name;
        if (std::optional<std::string> cached = Lookup(address))
        {
            name = std::move(*cached);
        }
        else
        {
            LookUpName(address, name);
            // A lookup can outlast the program's wait for this thread at exit; once stopped, the
            // store it would write to may already be gone, so the answer is dropped.
            if (!m_thread.IsRunning())
            {
                CTarnLocker::Guard hold(m_queueLock);
                m_queue.erase(address);
                return;
            }
            KeepName(address, name);
        }
        FinishLookup(address, name);
    }
}

void CHostNameCache::Stop()
{
    m_thread.MarkStopped();
    SetEvent(m_event.get());
}

bool CHostNameCache::PeekQueue(uint32_t& address)
{
    CTarnLocker::Guard hold(m_queueLock);
    if (m_queue.empty())
        return false;
    address = *m_queue.begin();
    return true;
}

void CHostNameCache::FinishLookup(uint32_t address, const std::string& name)
{
    IResolveListener* listener;
    {
        CTarnLocker::Guard hold(m_queueLock);
        // Requests for the address that came during the lookup end with it.
        m_queue.erase(address);
        listener = m_pListener;
        if (listener)
            ++m_nListenerCalls;
    }
    if (!listener)
        return;
    struct CallEnd
    {
        std::atomic<int>& calls;
        ~CallEnd() { --calls; }
    } callEnd{m_nListenerCalls};
    listener->OnResolved(address, name);
}
