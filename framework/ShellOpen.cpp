// The shell's "open" verb behind a replaceable handler.
#include "ShellOpen.h"

#include <windows.h>
#include <shellapi.h>

#include <atomic>

namespace fw
{
namespace
{
bool ShellExecuteOpen(const std::wstring& target)
{
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
    // Values above 32 mean success; the handle is no real handle.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::atomic<ShellOpenHandler> g_shellOpenHandler{ShellExecuteOpen};
} // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler)
{
    return g_shellOpenHandler.exchange(handler ? handler : ShellExecuteOpen);
}

bool ShellOpen(const std::wstring& target)
{
    return g_shellOpenHandler.load()(target);
}
} // namespace fw
