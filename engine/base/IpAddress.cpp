// Dotted-text parsing for CIpAddress.
#include "IpAddress.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

namespace
{
std::string ToAnsi(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string narrow(length, '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    narrow.resize(length - 1);
    return narrow;
}
} // namespace

CIpAddress::CIpAddress(const wchar_t* text) : m_address(kInvalid)
{
    if (!text)
        return;
    const std::string narrow = ToAnsi(text);
    // Older Winsock versions answer 0 for an empty text; the program treats it as no address.
    if (!narrow.empty())
        m_address = inet_addr(narrow.c_str());
}
