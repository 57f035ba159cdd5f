// The system's reverse and forward lookups through Windows Sockets.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "HostResolver.h"

#include "TextConversion.h"

// Wraps Winsock's wide-character lookups behind the resolver interface. The constructor starts
// Winsock 2.2 and records whether that worked, and the destructor undoes only a successful start.
// Each lookup converts between UTF-8 and UTF-16 at its edges. ReverseLookup accepts a real name
// only, and ForwardLookup takes the first usable IPv4 entry of the system's answer.
CSystemResolver::CSystemResolver()
{
    WSADATA data;
    m_bStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

CSystemResolver::~CSystemResolver()
{
    // WSACleanup only after a successful WSAStartup.
    if (m_bStarted)
        WSACleanup();
}

bool CSystemResolver::ReverseLookup(uint32_t address, std::string& name)
{
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    // s_addr takes network byte order, the order the caller's address already has, so it is stored
    // unconverted.
    socketAddress.sin_addr.s_addr = address;
    wchar_t host[NI_MAXHOST];
    // NI_NAMEREQD: no name is a failure, never the numeric form.
    if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                     NI_MAXHOST, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = ToUtf8(host);
    return !name.empty();
}

bool CSystemResolver::ForwardLookup(const std::string& name, uint32_t& address)
{
    const std::wstring wideName = FromUtf8(name);
    if (wideName.empty())
        return false;
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(wideName.c_str(), nullptr, &hints, &found) != 0)
        return false;
    bool ok = false;
    // The loop stops at the first usable entry because ok ends it, so later entries never
    // overwrite address.
    for (const ADDRINFOW* entry = found; entry && !ok; entry = entry->ai_next)
    {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        ok = true;
    }
    FreeAddrInfoW(found);
    return ok;
}
