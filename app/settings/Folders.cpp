// Finding the program's folder and the data folder.
#include "Folders.h"

#include <windows.h>
#include <shlobj.h>

namespace
{
const wchar_t kDataFolderName[] = L"Tollgate";
const wchar_t kDatabaseName[] = L"traffic.db";
} // namespace

std::wstring GetModulePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        // A path that filled the buffer may have been cut short.
        if (length < path.size())
        {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring GetModuleFolder()
{
    const std::wstring path = GetModulePath();
    const size_t slash = path.rfind(L'\\');
    return slash == path.npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring MakeDataFolder(const std::wstring& appData)
{
    if (appData.empty())
        return GetModuleFolder();
    std::wstring folder = appData + L"\\" + kDataFolderName + L"\\";
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return folder;
    // "Already exists" may also mean a file of that name, which cannot hold the database.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return folder;
    return GetModuleFolder();
}

std::wstring GetDataFolder()
{
    static std::wstring dataFolder;
    if (dataFolder.empty())
    {
        wchar_t appData[MAX_PATH] = {};
        const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                                SHGFP_TYPE_CURRENT, appData);
        dataFolder = MakeDataFolder(SUCCEEDED(result) ? appData : L"");
    }
    return dataFolder;
}

std::wstring GetDatabasePath()
{
    return GetDataFolder() + kDatabaseName;
}
