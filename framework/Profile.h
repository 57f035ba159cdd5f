// The application's registry profile, HKEY_CURRENT_USER\Software\<maker>\<application>: values in
// sections such as "Main\Settings" for the settings, the window placement and the list layouts.
#pragma once

#include "RegKey.h"

#include <windows.h>

#include <string>
#include <vector>

namespace fw
{
// Sets the profile's root; the application object calls it once at start-up. Until then reads give
// their defaults and writes fail.
void SetRegistryKey(const std::wstring& maker, const std::wstring& application);

// The application name that SetRegistryKey was given; empty before.
const std::wstring& GetProfileApplicationName();

// The section's key (a path of one or more levels below the root), opened for reading and writing
// and created with every missing key above it, for reads as well as writes. Closed when there is
// no root or the key cannot be created.
RegKey GetSectionKey(const std::wstring& section);

// A REG_DWORD value; the default when it is absent or of another type or size.
UINT GetProfileInt(const std::wstring& section, const std::wstring& entry, int defaultValue);
// A REG_SZ value up to its first NUL; the default when it is absent or of another type.
std::wstring GetProfileString(const std::wstring& section, const std::wstring& entry,
                              const std::wstring& defaultValue = {});
// The bytes of a REG_BINARY value; false when it is absent or of another type.
bool GetProfileBinary(const std::wstring& section, const std::wstring& entry,
                      std::vector<BYTE>& data);

// Each writes one value, creating the section when missing; false when it cannot.
bool WriteProfileInt(const std::wstring& section, const std::wstring& entry, int value);
bool WriteProfileString(const std::wstring& section, const std::wstring& entry,
                        const std::wstring& value);
bool WriteProfileBinary(const std::wstring& section, const std::wstring& entry, const void* data,
                        size_t size);
} // namespace fw
