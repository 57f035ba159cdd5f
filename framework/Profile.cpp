// Reading and writing the application's registry profile.
#include "Profile.h"

#include <algorithm>
#include <climits>

namespace fw
{
namespace
{
// Filled by SetRegistryKey. An empty path means there is no root yet.
struct ProfileRoot
{
    std::wstring path; // below HKEY_CURRENT_USER; empty until set
    std::wstring application;
};

ProfileRoot& Root()
{
    static ProfileRoot root;
    return root;
}

// True only when the value was read whole and has exactly the wanted type. A section key that
// could not be made is closed, so the query fails.
bool ReadValue(const std::wstring& section, const std::wstring& entry, DWORD wantedType,
               std::vector<BYTE>& data)
{
    const RegKey key = GetSectionKey(section);
    DWORD type = REG_NONE;
    return key.QueryValue(entry.c_str(), type, data) && type == wantedType;
}

bool WriteValue(const std::wstring& section, const std::wstring& entry, DWORD type,
                const void* data, size_t size)
{
    // The registry takes a DWORD size, so a larger size is refused rather than cut short by the
    // cast.
    if (size > ULONG_MAX)
        return false;
    RegKey key = GetSectionKey(section);
    return key.SetValue(entry.c_str(), type, data, DWORD(size)) == ERROR_SUCCESS;
}
} // namespace

void SetRegistryKey(const std::wstring& maker, const std::wstring& application)
{
    // For example, maker "Maker" and application "App" give "Software\Maker\App".
    Root().path = L"Software\\" + maker + L"\\" + application;
    Root().application = application;
}

const std::wstring& GetProfileApplicationName()
{
    return Root().application;
}

RegKey GetSectionKey(const std::wstring& section)
{
    RegKey key;
    // Without a root the key stays closed. Reads then give their defaults, and SetValue fails with
    // ERROR_INVALID_HANDLE.
    if (!Root().path.empty())
        key.Create(HKEY_CURRENT_USER, Root().path + L"\\" + section);
    return key;
}

UINT GetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue)
{
    std::vector<BYTE> data;
    // A REG_DWORD whose data is not exactly 4 bytes also gives the default.
    if (!ReadValue(section, entry, REG_DWORD, data) || data.size() != sizeof(DWORD))
        return UINT(defaultValue);
    // The value is assembled little-endian, byte by byte: bytes 01 00 00 00 give 1. A default of
    // -1 comes back as 0xFFFFFFFF.
    return UINT(data[0]) | UINT(data[1]) << 8 | UINT(data[2]) << 16 | UINT(data[3]) << 24;
}

std::wstring GetProfileString(const std::wstring& section, const std::wstring& entry,
                              const std::wstring& defaultValue)
{
    std::vector<BYTE> data;
    if (!ReadValue(section, entry, REG_SZ, data))
        return defaultValue;
    // Stored strings need not end in a NUL, nor hold a whole number of characters.
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    // Only whole characters are copied. A 7-byte value gives 3 characters, and the odd byte is
    // dropped.
    std::copy(data.begin(), data.begin() + text.size() * sizeof(wchar_t),
              reinterpret_cast<BYTE*>(text.data()));
    // This also removes the terminator that WriteProfileString stores.
    const size_t nul = text.find(L'\0');
    if (nul != text.npos)
        text.resize(nul);
    return text;
}

bool GetProfileBinary(const std::wstring& section, const std::wstring& entry,
                      std::vector<BYTE>& data)
{
    return ReadValue(section, entry, REG_BINARY, data);
}

bool WriteProfileInt(const std::wstring& section, const std::wstring& entry, int value)
{
    // The int's bit pattern is stored, so -1 is written as 0xFFFFFFFF.
    const DWORD dword = DWORD(value);
    return WriteValue(section, entry, REG_DWORD, &dword, sizeof dword);
}

bool WriteProfileString(const std::wstring& section, const std::wstring& entry,
                        const std::wstring& value)
{
    // The size counts the terminating NUL, so "ab" writes 6 bytes.
    return WriteValue(section, entry, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
}

bool WriteProfileBinary(const std::wstring& section, const std::wstring& entry, const void* data,
                        size_t size)
{
    return WriteValue(section, entry, REG_BINARY, data, size);
}
} // namespace fw
