/*
 * Tests MoveOldDatabase, which is given a program folder and the database's path in the data
 * folder, inside a temporary tree of the test's own. When the program folder holds traffic.db and
 * the target is free, the file is copied to the target, the original is renamed to traffic.bak
 * beside it, and the call returns true. It returns false and leaves both files as they were when
 * the target already exists or the copy cannot be made. TearDown removes every file and folder the
 * cases can leave.
 */
#include "OldDatabaseMove.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// ASSERT_NE in this void helper returns only from Put; the test goes on. CREATE_ALWAYS replaces
// any file already there.
void Put(const std::wstring& path, const char* content)
{
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, content, DWORD(strlen(content)), &written, nullptr);
    CloseHandle(file);
}

// Yields an empty string when the file cannot be opened, and reads at most 256 bytes in one call,
// enough for the short contents the cases write.
std::string Read(const std::wstring& path)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
}

// A program folder and a data folder of the test's own.
class OldDatabaseMove : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at once apart; program and data end in a
        // backslash so file names append directly.
        root = std::wstring(temp) + L"tollgate-move-" + std::to_wstring(GetCurrentProcessId());
        program = root + L"\\program\\";
        data = root + L"\\data\\";
        CreateDirectoryW(root.c_str(), nullptr);
        CreateDirectoryW(program.c_str(), nullptr);
        CreateDirectoryW(data.c_str(), nullptr);
    }
    void TearDown() override
    {
        // A directory named traffic.db in the data folder, with a file inside, is also removed if
        // a case left one.
        for (const std::wstring& file : {program + L"traffic.db", program + L"traffic.bak",
                                         data + L"traffic.db", data + L"traffic.db\\inside"})
            DeleteFileW(file.c_str());
        RemoveDirectoryW((data + L"traffic.db").c_str());
        RemoveDirectoryW(program.c_str());
        RemoveDirectoryW(data.c_str());
        RemoveDirectoryW(root.c_str());
    }

    std::wstring root, program, data;
};
} // namespace

TEST_F(OldDatabaseMove, CopiesTheOldFileIntoTheDataFolderAndRenamesItThere)
{
    Put(program + L"traffic.db", "old filters");
    EXPECT_TRUE(MoveOldDatabase(program, data + L"traffic.db"));
    EXPECT_EQ(Read(data + L"traffic.db"), "old filters");
    EXPECT_FALSE(Exists(program + L"traffic.db"));
    EXPECT_EQ(Read(program + L"traffic.bak"), "old filters");
    // The next start finds the database where it belongs and copies nothing.
    EXPECT_FALSE(MoveOldDatabase(program, data + L"traffic.db"));
}

TEST_F(OldDatabaseMove, LeavesBothFilesWhenTheDataFolderHasADatabase)
{
    Put(program + L"traffic.db", "old");
    Put(data + L"traffic.db", "current");
    EXPECT_FALSE(MoveOldDatabase(program, data + L"traffic.db"));
    EXPECT_EQ(Read(program + L"traffic.db"), "old");
    EXPECT_EQ(Read(data + L"traffic.db"), "current");
}

TEST_F(OldDatabaseMove, KeepsTheOldFileWhenTheCopyFails)
{
    Put(program + L"traffic.db", "only copy");
    // A data folder that does not exist: the copy cannot be made.
    EXPECT_FALSE(MoveOldDatabase(program, root + L"\\missing\\traffic.db"));
    EXPECT_EQ(Read(program + L"traffic.db"), "only copy");
    EXPECT_FALSE(Exists(program + L"traffic.bak"));
}
