// UTF-8 and ANSI <-> UTF-16 conversion through the system's code-page functions.
#include "TextConversion.h"

#include <windows.h>

namespace
{
// Stops at the first NUL; a view without one passes through whole.
template <typename Char> std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text)
{
    const auto nul = text.find(Char{});
    return nul == text.npos ? text : text.substr(0, nul);
}

std::string Narrow(UINT codePage, std::wstring_view text)
{
    text = UpToNul(text);
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, returns the byte count in codePage; the second fills a
    // string of exactly that size, so no terminator is added.
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(length, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring Widen(UINT codePage, std::string_view text)
{
    text = UpToNul(text);
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // Counts UTF-16 units, which can be fewer than the bytes: the 3-byte UTF-8 euro sign gives
    // length 1.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}
} // namespace

std::string ToUtf8(std::wstring_view text)
{
    return Narrow(CP_UTF8, text);
}

std::wstring FromUtf8(std::string_view text)
{
    return Widen(CP_UTF8, text);
}

std::string ToAnsi(std::wstring_view text)
{
    // CP_THREAD_ACP is the calling thread's ANSI code page, so the same text can convert
    // differently on threads with different locales.
    return Narrow(CP_THREAD_ACP, text);
}

std::wstring FromAnsi(std::string_view text)
{
    return Widen(CP_THREAD_ACP, text);
}
