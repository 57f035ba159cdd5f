// The error-text lookup and the administrator test.
#include "SystemHelpers.h"

#include <memory>

namespace
{
// Lets unique_ptr release the FormatMessageW buffer with LocalFree on every return.
struct LocalFreer
{
    void operator()(wchar_t* text) const { LocalFree(text); }
};

struct SidFreer
{
    void operator()(void* sid) const { FreeSid(sid); }
};
} // namespace

std::wstring GetSystemErrorText(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Owned before the result is checked, so a buffer is freed on the empty return too.
    const std::unique_ptr<wchar_t, LocalFreer> owner(buffer);
    if (length == 0 || !buffer)
        return {};
    // Built from the returned length; no terminator search.
    return std::wstring(buffer, length);
}

bool IsUserAdmin()
{
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    // The Administrators SID: two subauthorities, the built-in domain and its admins alias.
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                  DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid))
        return false;
    const std::unique_ptr<void, SidFreer> owner(sid);
    BOOL member = FALSE;
    // A null token means the calling thread's token; a failed check counts as not an
    // administrator.
    if (!CheckTokenMembership(nullptr, sid, &member))
        return false;
    return member != FALSE;
}
