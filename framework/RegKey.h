// An open registry key, closed when its owner goes; the registry profile and the settings' Run
// value use it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fw
{
class RegKey
{
public:
    RegKey() = default;
    ~RegKey();

    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // Opens parent\path, creating it and any missing key above it; closes a key held before.
    // Returns the system's result (ERROR_SUCCESS when open).
    LONG Create(HKEY parent, const std::wstring& path, REGSAM access = KEY_READ | KEY_WRITE);
    // Opens parent\path when it exists.
    LONG Open(HKEY parent, const std::wstring& path, REGSAM access = KEY_READ);
    void Close();

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }

    // The value's type and bytes; false when the key is closed or the value cannot be read.
    bool QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const;
    LONG SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size);
    LONG DeleteValue(const wchar_t* name);

private:
    HKEY m_key = nullptr;
};
} // namespace fw
