// A folder of its own under the system's temporary folder for one test's database files, named
// with letters outside ASCII so that every path goes through UTF-8; removed with its files.
#pragma once

#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The UTF-8 path of a file in the folder.
    std::string PathOf(const char* name) const;

    // The bytes of a file, empty when it cannot be read.
    static std::string ReadBytes(const std::string& utf8Path);
    static void WriteBytes(const std::string& utf8Path, const std::string& bytes);

private:
    std::wstring m_folder;
};
