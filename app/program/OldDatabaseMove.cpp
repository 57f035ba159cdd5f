// MoveOldDatabase.
#include "OldDatabaseMove.h"

#include <windows.h>

namespace
{
bool FileExists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
} // namespace

bool MoveOldDatabase(const std::wstring& programFolder, const std::wstring& databasePath)
{
    const std::wstring oldPath = programFolder + L"traffic.db";
    if (FileExists(databasePath) || !FileExists(oldPath))
        return false;
    // The old file is the user's only copy until the new one exists.
    if (!CopyFileW(oldPath.c_str(), databasePath.c_str(), TRUE))
        return false;
    // Onto an existing "traffic.bak" the move fails and the old file stays; nothing is lost.
    return MoveFileW(oldPath.c_str(), (programFolder + L"traffic.bak").c_str()) != FALSE;
}
