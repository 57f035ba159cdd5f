// Strings of the module's string table, of any length: the application's name, status-bar prompts,
// tool tips and the program's messages.
#pragma once

#include <windows.h>

#include <string>

namespace fw
{
// The string id of the executable's string table; empty when absent.
std::wstring LoadStringResource(UINT id);
} // namespace fw
