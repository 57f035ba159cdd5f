// UTF-8 <-> UTF-16 conversion through the system's code-page functions.
#include "TextConversion.h"

#include <windows.h>

namespace
{
// Cuts the view at its first NUL. A view with none is kept whole, so nothing after a NUL is ever
// converted.
template <typename Char> std::basic_string_view<Char> UpToNul(std::basic_string_view<Char> text)
{
    const auto nul = text.find(Char{});
    return nul == text.npos ? text : text.substr(0, nul);
}
} // namespace

std::string ToUtf8(std::wstring_view text)
{
    text = UpToNul(text);
    // Returned early because the conversion calls treat a zero length as an error, not as empty
    // text.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // Two passes: with no buffer, the call returns the UTF-8 byte count, and the second call fills
    // a string of exactly that size.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring FromUtf8(std::string_view text)
{
    text = UpToNul(text);
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}
