/*
 * Checks fw::RegKey against a scratch key under HKEY_CURRENT_USER that is deleted before and after
 * each test. Create makes every missing level, and values round-trip with their type. A closed key
 * refuses reads, writes and deletes, and moving passes the open key on.
 */
#include "RegKey.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
const wchar_t kTestKey[] = L"Software\\Varnholt\\RegKeyTest";

class RegKeyTest : public ::testing::Test
{
protected:
    void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey); }
};

// Probes with the raw API so the check does not rely on RegKey itself.
bool KeyExists(const std::wstring& path)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

TEST_F(RegKeyTest, CreateMakesEveryMissingLevelAndOpenFindsIt)
{
    const std::wstring path = std::wstring(kTestKey) + L"\\One\\Two";
    fw::RegKey key;
    // Open does not create, so a missing key fails and leaves the wrapper empty.
    EXPECT_NE(key.Open(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    EXPECT_FALSE(key);
    EXPECT_EQ(key.Create(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    EXPECT_TRUE(key);
    EXPECT_TRUE(KeyExists(path));
    // Opening the key that Create just made succeeds.
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
}

TEST_F(RegKeyTest, ValuesAreWrittenReadAndDeleted)
{
    fw::RegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kTestKey), ERROR_SUCCESS);
    const BYTE bytes[] = {1, 2, 3};
    EXPECT_EQ(key.SetValue(L"Bytes", REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);

    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    ASSERT_TRUE(key.QueryValue(L"Bytes", type, data));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(data, std::vector<BYTE>(bytes, bytes + 3));

    EXPECT_EQ(key.DeleteValue(L"Bytes"), ERROR_SUCCESS);
    // Once the value is deleted, a query for it returns false.
    EXPECT_FALSE(key.QueryValue(L"Bytes", type, data));
}

TEST_F(RegKeyTest, ClosedKeyRefusesEveryOperation)
{
    fw::RegKey key;
    DWORD type;
    std::vector<BYTE> data;
    EXPECT_FALSE(key.QueryValue(L"Any", type, data));
    // The write fails whatever the data, because there is no key.
    EXPECT_NE(key.SetValue(L"Any", REG_BINARY, "x", 1), ERROR_SUCCESS);
    EXPECT_NE(key.DeleteValue(L"Any"), ERROR_SUCCESS);
}

TEST_F(RegKeyTest, MovingHandsOverTheOpenKey)
{
    fw::RegKey first;
    ASSERT_EQ(first.Create(HKEY_CURRENT_USER, kTestKey), ERROR_SUCCESS);
    const HKEY raw = first.Get();
    fw::RegKey second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.Get(), raw);
    fw::RegKey third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), raw);
    // The wrapper that was moved into still holds a writable key.
    EXPECT_EQ(third.SetValue(L"Kept", REG_BINARY, "x", 1), ERROR_SUCCESS);
}
} // namespace
