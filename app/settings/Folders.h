// The program's folder, the data folder beside the user's other application data, and the
// database's path in it; the start-up, the settings and the main view use them.
#pragma once

#include <string>

// The full path of the program file.
std::wstring GetModulePath();

// The folder of the program file with its trailing backslash; empty when the path holds no
// backslash.
std::wstring GetModuleFolder();

// The folder "Tollgate" in the user's application-data folder, with a trailing backslash, created
// when missing; the program's folder when that cannot be had. Computed once per run; UI thread
// only.
std::wstring GetDataFolder();

// GetDataFolder followed by "traffic.db".
std::wstring GetDatabasePath();

// The data folder below appData (an application-data folder without a trailing backslash):
// appData\Tollgate\, created when missing. The program's folder when appData is empty (the
// lookup failed) or the folder cannot be created (a file of that name included), never a folder
// at the drive's root.
std::wstring MakeDataFolder(const std::wstring& appData);
