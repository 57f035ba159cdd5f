// Top-level window lookup, closing, killing and state for tgctl.
#include "TopWindow.h"
#include <cstdio>

HWND FindTopWindow(const std::wstring& title)
{
    // With a null class name only the title is compared, and it must match the whole title; when
    // several top-level windows share it, one of them is returned.
    return FindWindowW(nullptr, title.c_str());
}

HWND WaitForTopWindow(const std::wstring& title, DWORD timeoutMs)
{
    // GetTickCount64 keeps the subtraction below from wrapping, as a 32-bit tick count would after
    // about 49 days.
    const ULONGLONG start = GetTickCount64();
    for (;;)
    {
        if (const HWND window = FindTopWindow(title))
            return window;
        // The lookup comes before the time check, so a timeout of 0 still looks once; with 120 ms
        // the lookups fall near 0, 50, 100 and 150 ms, and the last is followed by a null return.
        if (GetTickCount64() - start >= timeoutMs)
            return nullptr;
        Sleep(50);
    }
}

CloseOutcome CloseAndWait(HWND window, DWORD timeoutMs)
{
    // The process is opened before WM_CLOSE is posted, so an exit that follows the post at once
    // still signals this handle; SYNCHRONIZE is the right the wait needs.
    const fw::Handle process = OpenWindowProcess(window, SYNCHRONIZE);
    if (!process || !PostMessageW(window, WM_CLOSE, 0, 0))
        return CloseOutcome::kFailed;
    // A time-out and a failed wait both come back as kStillRunning.
    return WaitForSingleObject(process.Get(), timeoutMs) == WAIT_OBJECT_0
               ? CloseOutcome::kEnded
               : CloseOutcome::kStillRunning;
}

fw::Handle OpenWindowProcess(HWND window, DWORD access)
{
    DWORD processId = 0;
    // A window that no longer exists yields thread id 0, so the lookup fails here before
    // OpenProcess is tried.
    if (!GetWindowThreadProcessId(window, &processId) || processId == 0)
        return fw::Handle();
    return fw::Handle(OpenProcess(access, FALSE, processId));
}

bool TerminateAndWait(HANDLE process, DWORD timeoutMs)
{
    // The exit code a killed process reports, as a shell reports a SIGKILL.
    constexpr UINT kKilledExitCode = 137;
    // TerminateProcess only starts the end of the process, which is why the wait follows.
    if (!TerminateProcess(process, kKilledExitCode))
        return false;
    return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

std::string DescribeState(HWND window)
{
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires length to be set first.
    placement.length = sizeof placement;
    // The result is not checked; if the call fails, the zeroed placement reports show=0 and a
    // rectangle of zeros.
    GetWindowPlacement(window, &placement);
    const RECT& normal = placement.rcNormalPosition;
    char text[200];
    // snprintf cuts the line short at 199 characters rather than writing past the buffer.
    std::snprintf(text, sizeof text,
                  "visible=%d iconic=%d zoomed=%d foreground=%d show=%u normal=%ld,%ld,%ld,%ld",
                  IsWindowVisible(window) ? 1 : 0, IsIconic(window) ? 1 : 0,
                  IsZoomed(window) ? 1 : 0, GetForegroundWindow() == window ? 1 : 0,
                  placement.showCmd, normal.left, normal.top, normal.right, normal.bottom);
    return text;
}
