/*
 * Tests how the module folder, the data folder under the application-data folder and the database
 * path are formed, and where MakeDataFolder falls back. FakeAppData gives each test a fresh folder
 * named after the process id under the temporary folder, so MakeDataFolder can be driven with an
 * application-data path of the test's choosing. The fallback cases put files where folders are
 * expected, so that creating the program's subfolder must fail. TearDown removes every path these
 * tests can create, in the order that empties each folder before it.
 */
#include "Folders.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

namespace
{
bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // True only for an existing folder, so a file at the path counts as no folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An application-data folder of the test's own under the temporary folder.
class FakeAppData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        appData =
            std::wstring(temp) + L"tollgate-appdata-" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(appData.c_str(), nullptr));
    }
    void TearDown() override
    {
        // The subfolder may be a folder holding kept.txt or a plain file, so both removals are
        // tried; a call on a path that is absent just fails.
        DeleteFileW((appData + L"\\Tollgate\\kept.txt").c_str());
        RemoveDirectoryW((appData + L"\\Tollgate").c_str());
        DeleteFileW((appData + L"\\Tollgate").c_str());
        DeleteFileW((appData + L"\\file").c_str());
        RemoveDirectoryW(appData.c_str());
    }
    void PutFile(const std::wstring& path)
    {
        // CREATE_NEW fails when the path exists, so a file left from an earlier run fails the test
        // instead of being reused.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    std::wstring appData;
};

TEST(Folders, ModuleFolderIsTheProgramsFolderWithItsBackslash)
{
    const std::wstring path = GetModulePath();
    const std::wstring folder = GetModuleFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    // Holds only while the test executable keeps this file name.
    EXPECT_EQ(path.substr(folder.size()), L"app_tests.exe");
}

TEST(Folders, DatabaseLivesInTheTollgateFolderOfTheApplicationData)
{
    wchar_t appData[MAX_PATH];
    // This test uses the real application-data folder of the user running it, and expects the data
    // folder to exist there afterwards.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData), S_OK);
    const std::wstring folder = std::wstring(appData) + L"\\Tollgate\\";
    EXPECT_EQ(GetDataFolder(), folder);
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_EQ(GetDatabasePath(), folder + L"traffic.db");
}

TEST_F(FakeAppData, CreatesTheDataFolderWhenMissing)
{
    EXPECT_EQ(MakeDataFolder(appData), appData + L"\\Tollgate\\");
    EXPECT_TRUE(IsFolder(appData + L"\\Tollgate"));
}

TEST_F(FakeAppData, UsesAnExistingDataFolderAsItIs)
{
    ASSERT_TRUE(CreateDirectoryW((appData + L"\\Tollgate").c_str(), nullptr));
    PutFile(appData + L"\\Tollgate\\kept.txt");
    EXPECT_EQ(MakeDataFolder(appData), appData + L"\\Tollgate\\");
    EXPECT_NE(GetFileAttributesW((appData + L"\\Tollgate\\kept.txt").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(FakeAppData, FallsBackToTheProgramsFolderWhenNoDataFolderCanBeHad)
{
    PutFile(appData + L"\\file");
    // A file takes the subfolder's name, so "a file named like the folder" cannot create it.
    PutFile(appData + L"\\Tollgate");
    const struct
    {
        const char* what;
        std::wstring appData;
    } cases[] = {
        {"application-data lookup failed", L""},
        {"folder under a file", appData + L"\\file"},
        {"folder under a missing folder", appData + L"\\missing\\deeper"},
        {"a file named like the folder", appData},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeDataFolder(c.appData), GetModuleFolder());
    }
}
} // namespace
