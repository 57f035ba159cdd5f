// Small questions put to the system: the text of an error code, for the main view's error
// reports, and whether the user is an administrator, for the packet driver check.
#pragma once

#include <windows.h>

#include <string>

// The system's message for a Windows error code in the neutral language, inserts ignored, with
// its line end as the system gives it; empty when the system has no text. Any thread.
std::wstring GetSystemErrorText(DWORD code);

// Whether the process's access token is a member of the built-in Administrators group
// (S-1-5-32-544); false when that cannot be told.
bool IsUserAdmin();
