// Moving the database of an older installation, kept beside the program, into the data folder:
// the application's start-up runs it once before the database is opened.
#pragma once

#include <string>

// When databasePath does not exist and programFolder (with its trailing backslash) holds
// "traffic.db": copies that file to databasePath without overwriting and, only when the copy
// succeeded, renames the old file "traffic.bak" in programFolder. Failures are silent: a failed
// copy leaves the old file where it was. True when a file was moved.
bool MoveOldDatabase(const std::wstring& programFolder, const std::wstring& databasePath);
