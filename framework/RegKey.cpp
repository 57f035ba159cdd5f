// The registry key scope type.
#include "RegKey.h"

#include <utility>

namespace fw
{
RegKey::~RegKey()
{
    Close();
}

// The source is left closed, so only one destructor closes the handle.
RegKey::RegKey(RegKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr))
{
}

RegKey& RegKey::operator=(RegKey&& other) noexcept
{
    if (this != &other)
    {
        // The held handle is released before taking the other's, so it is not leaked.
        Close();
        m_key = std::exchange(other.m_key, nullptr);
    }
    return *this;
}

LONG RegKey::Create(HKEY parent, const std::wstring& path, REGSAM access)
{
    // A key held before is closed even when the create then fails.
    Close();
    return RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                           nullptr, &m_key, nullptr);
}

LONG RegKey::Open(HKEY parent, const std::wstring& path, REGSAM access)
{
    Close();
    return RegOpenKeyExW(parent, path.c_str(), 0, access, &m_key);
}

void RegKey::Close()
{
    // The member is cleared before closing, so a later Close, including the destructor's, does
    // nothing.
    if (m_key)
        RegCloseKey(std::exchange(m_key, nullptr));
}

bool RegKey::QueryValue(const wchar_t* name, DWORD& type, std::vector<BYTE>& data) const
{
    if (!m_key)
        return false;
    // This call has no buffer and only asks for the size.
    DWORD size = 0;
    LONG result = RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &size);
    // The value may grow between the two calls; ask again until it fits.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA)
    {
        // After ERROR_MORE_DATA, size holds the length now needed.
        data.resize(size);
        result = RegQueryValueExW(m_key, name, nullptr, &type, data.data(), &size);
        if (result == ERROR_SUCCESS)
        {
            // The size may shrink if the value got smaller between the calls.
            data.resize(size);
            return true;
        }
    }
    // Other errors, such as a missing value, end here, and data may already be resized.
    return false;
}

LONG RegKey::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD size)
{
    if (!m_key)
        return ERROR_INVALID_HANDLE;
    return RegSetValueExW(m_key, name, 0, type, static_cast<const BYTE*>(data), size);
}

LONG RegKey::DeleteValue(const wchar_t* name)
{
    if (!m_key)
        return ERROR_INVALID_HANDLE;
    return RegDeleteValueW(m_key, name);
}
} // namespace fw
