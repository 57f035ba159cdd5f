/*
 * Checks the system-error text helper and the administrator test against the system itself. Known
 * codes give the system's message with its CR LF, and codes with no message give empty text.
 * IsUserAdmin is compared with a separate reading of the process token's group list, so the test
 * holds whether or not the account is an administrator.
 */
#include "SystemHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(SystemHelpers, ErrorTextIsTheSystemsMessageWithItsLineEnd)
{
    const std::wstring text = GetSystemErrorText(ERROR_ACCESS_DENIED);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), L"\r\n");
}

TEST(SystemHelpers, ErrorCodeWithoutTextGivesEmptyText)
{
    EXPECT_EQ(GetSystemErrorText(0x2000FFFF), L"");
    EXPECT_EQ(GetSystemErrorText(99999), L"");
}

// Whether the process token lists the Administrators group as enabled, read from the token's own
// group list rather than through a membership test.
bool TokenListsAdministrators()
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    // The first call, with no buffer, only reports the size needed.
    GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    bool found = false;
    if (GetTokenInformation(token, TokenGroups, buffer.data(), size, &size))
    {
        const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
        for (DWORD i = 0; i < groups->GroupCount; ++i)
        {
            const SID* sid = static_cast<const SID*>(groups->Groups[i].Sid);
            // The Administrators group is the built-in domain followed by the administrators
            // alias; only an enabled entry counts, so a group present but not enabled gives false.
            if (sid->SubAuthorityCount == 2 &&
                sid->SubAuthority[0] == SECURITY_BUILTIN_DOMAIN_RID &&
                sid->SubAuthority[1] == DOMAIN_ALIAS_RID_ADMINS &&
                (groups->Groups[i].Attributes & SE_GROUP_ENABLED))
                found = true;
        }
    }
    CloseHandle(token);
    return found;
}

TEST(SystemHelpers, AdministratorTestAgreesWithTheTokensGroups)
{
    EXPECT_EQ(IsUserAdmin(), TokenListsAdministrators());
}
} // namespace
