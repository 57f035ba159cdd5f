// Reading the string table directly, so no buffer size limits a string.
#include "StringResource.h"

namespace fw
{
std::wstring LoadStringResource(UINT id)
{
    // Strings are stored in blocks of 16, each a length-prefixed run of UTF-16 units; block n
    // holds the ids 16 * (n - 1) to 16 * n - 1.
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC block = FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), RT_STRING);
    if (!block)
        return {};
    const HGLOBAL loaded = LoadResource(module, block);
    const auto* data = static_cast<const WCHAR*>(loaded ? LockResource(loaded) : nullptr);
    if (!data)
        return {};
    const DWORD size = SizeofResource(module, block) / sizeof(WCHAR);
    DWORD at = 0;
    for (UINT index = 0; index < (id & 15); ++index)
    {
        if (at >= size)
            return {};
        at += 1 + data[at];
    }
    if (at >= size || at + 1 + data[at] > size)
        return {};
    return std::wstring(data + at + 1, data[at]);
}
} // namespace fw
