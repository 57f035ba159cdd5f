// Temporary folders for database tests.
#include "TempFolder.h"

#include "TextConversion.h"

#include <windows.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempFolder::TempFolder()
{
    // The counter is shared by every TempFolder in the process, so two folders made in one run
    // never get the same number.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH + 1] = {};
    // GetTempPathW returns 0 on failure. The path it gives ends with a backslash, which is why the
    // name is appended directly.
    if (GetTempPathW(MAX_PATH + 1, temp) == 0)
        throw std::runtime_error("no temporary folder");
    // Wine reuses process ids: a folder left by a test process that was killed may carry this
    // name already, and the next number is taken instead.
    do
    {
        // The name ends in the process id, a dash and the counter. For example, process 4321's
        // second folder ends in '4321-2'.
        m_folder = std::wstring(temp) + L"tollgate r\u00e9seau \u6771 " +
                   std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
        if (CreateDirectoryW(m_folder.c_str(), nullptr))
            return;
    } while (GetLastError() == ERROR_ALREADY_EXISTS);
    // The loop ends either on success or on any error other than an existing name, which then
    // throws.
    throw std::runtime_error("cannot create the test folder");
}

TempFolder::~TempFolder()
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((m_folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE)
    {
        do
        {
            // The '.' and '..' entries carry the directory attribute, so this check skips them
            // along with any subfolder.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((m_folder + L"\\" + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(m_folder.c_str());
}

std::string TempFolder::PathOf(const char* name) const
{
    // The folder's wide path is converted to UTF-8 and joined to the name with a backslash. The
    // file need not exist.
    return ToUtf8(m_folder) + "\\" + name;
}

std::string TempFolder::ReadBytes(const std::string& utf8Path)
{
    // FromUtf8 turns the path back into wide characters before the stream opens it.
    std::ifstream file(FromUtf8(utf8Path).c_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void TempFolder::WriteBytes(const std::string& utf8Path, const std::string& bytes)
{
    // Binary mode writes the bytes as given, with no newline translation.
    std::ofstream file(FromUtf8(utf8Path).c_str(), std::ios::binary);
    file << bytes;
}
