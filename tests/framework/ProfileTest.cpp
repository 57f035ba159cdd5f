/*
 * Checks the registry-backed profile functions. Sections live under a key below HKEY_CURRENT_USER
 * named by SetRegistryKey, and reading a section creates its nested keys. Each kind of value is
 * stored with its own registry type, and an absent or mistyped value gives the caller's default.
 * Put and Stored write and read values directly through fw::RegKey so the tests can set up and
 * inspect what the profile sees. SetUp and TearDown delete the whole test tree, so each test
 * starts from nothing.
 */
#include "Profile.h"

#include <gtest/gtest.h>

namespace
{
const wchar_t kRoot[] = L"Software\\Varnholt\\ProfileTest";

class Profile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This must come before any profile call, because it fixes the root key that every section
        // path is resolved under; it matches kRoot.
        fw::SetRegistryKey(L"Varnholt", L"ProfileTest");
        // The result is ignored, so a tree that is already missing is fine.
        RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kRoot); }

    // A value written behind the profile's back.
    static void Put(const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        fw::RegKey key;
        ASSERT_EQ(key.Create(HKEY_CURRENT_USER, std::wstring(kRoot) + L"\\Main\\Settings"),
                  ERROR_SUCCESS);
        ASSERT_EQ(key.SetValue(name, type, data, size), ERROR_SUCCESS);
    }

    // The type and bytes of a value as the registry holds it.
    static std::pair<DWORD, std::vector<BYTE>> Stored(const wchar_t* name)
    {
        fw::RegKey key;
        key.Open(HKEY_CURRENT_USER, std::wstring(kRoot) + L"\\Main\\Settings");
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
        // The result is not checked; callers compare only the type and the bytes.
        key.QueryValue(name, type, data);
        return {type, data};
    }
};

TEST_F(Profile, ReadingCreatesTheNestedSectionKeys)
{
    // A read of a missing value still creates Main and Settings, which the Open below confirms.
    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"Absent", 7), 7u);
    fw::RegKey key;
    EXPECT_EQ(key.Open(HKEY_CURRENT_USER, std::wstring(kRoot) + L"\\Main\\Settings"),
              ERROR_SUCCESS);
}

TEST_F(Profile, KnowsTheApplicationName)
{
    EXPECT_EQ(fw::GetProfileApplicationName(), L"ProfileTest");
}

TEST_F(Profile, WritesEachKindWithItsRegistryType)
{
    ASSERT_TRUE(fw::WriteProfileInt(L"Main\\Settings", L"Int", -2));
    ASSERT_TRUE(fw::WriteProfileString(L"Main\\Settings", L"Text", L"a;b"));
    const BYTE bytes[] = {9, 8, 7, 6, 5};
    ASSERT_TRUE(fw::WriteProfileBinary(L"Main\\Settings", L"Bytes", bytes, sizeof bytes));

    // -2 is stored as a REG_DWORD and read back unsigned, as 0xFFFFFFFE.
    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"Int", 0), 0xFFFFFFFEu);
    EXPECT_EQ(fw::GetProfileString(L"Main\\Settings", L"Text"), L"a;b");
    std::vector<BYTE> data;
    ASSERT_TRUE(fw::GetProfileBinary(L"Main\\Settings", L"Bytes", data));
    EXPECT_EQ(data, std::vector<BYTE>(bytes, bytes + 5));

    EXPECT_EQ(Stored(L"Int").first, DWORD(REG_DWORD));
    const auto text = Stored(L"Text");
    EXPECT_EQ(text.first, DWORD(REG_SZ));
    // "a;b" is three characters, so four wide characters with the NUL, which makes 8 bytes.
    EXPECT_EQ(text.second.size(), 4 * sizeof(wchar_t)) << "the terminating NUL is stored";
    EXPECT_EQ(Stored(L"Bytes").first, DWORD(REG_BINARY));
}

TEST_F(Profile, AbsentOrMistypedValuesGiveTheDefault)
{
    const DWORD number = 5;
    Put(L"DwordValue", REG_DWORD, &number, sizeof number);
    // This REG_DWORD holds only 2 bytes, so GetProfileInt must refuse it and give the default.
    Put(L"ShortDword", REG_DWORD, &number, 2);
    Put(L"TextValue", REG_SZ, L"x", 2 * sizeof(wchar_t));

    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"Absent", 3), 3u);
    // A REG_SZ value is not converted to an int; the default comes back.
    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"TextValue", 3), 3u);
    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"ShortDword", 3), 3u);
    EXPECT_EQ(fw::GetProfileString(L"Main\\Settings", L"Absent", L"dflt"), L"dflt");
    EXPECT_EQ(fw::GetProfileString(L"Main\\Settings", L"DwordValue", L"dflt"), L"dflt");
    std::vector<BYTE> data;
    EXPECT_FALSE(fw::GetProfileBinary(L"Main\\Settings", L"Absent", data));
    EXPECT_FALSE(fw::GetProfileBinary(L"Main\\Settings", L"DwordValue", data));
}

TEST_F(Profile, StringsAreReadUpToTheirFirstNulOrTheirEnd)
{
    // With an odd byte count the lone last byte is dropped. In "NUL inside" the bytes 'a',0 then
    // 0,0 form the wide characters 'a' and NUL, so reading stops at "a".
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
        std::wstring expected;
    } cases[] = {
        {"no terminating NUL", {'a', 0, 'b', 0}, L"ab"},
        {"odd byte count", {'a', 0, 'b', 0, 'c'}, L"ab"},
        {"NUL inside", {'a', 0, 0, 0, 'b', 0, 0, 0}, L"a"},
        {"empty", {}, L""},
    };
    // Each case overwrites the same value, so the cases do not affect one another.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Put(L"Text", REG_SZ, c.bytes.data(), DWORD(c.bytes.size()));
        EXPECT_EQ(fw::GetProfileString(L"Main\\Settings", L"Text", L"dflt"), c.expected);
    }
}
} // namespace
