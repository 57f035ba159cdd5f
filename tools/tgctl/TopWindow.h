// Finding a top-level window by its title and acting on it from outside its process, as a user
// (or the system) would: tgctl's commands are made of these.
#pragma once

#include "Handle.h"

#include <windows.h>

#include <string>

// The top-level window with this exact title; null when there is none.
HWND FindTopWindow(const std::wstring& title);

// Polls for a top-level window with this exact title until it exists or timeoutMs has passed;
// null on time-out.
HWND WaitForTopWindow(const std::wstring& title, DWORD timeoutMs);

enum class CloseOutcome
{
    kEnded,        // the window's process has ended
    kStillRunning, // it still ran when the time was up
    kFailed,       // no process to wait for, or the message could not be posted
};

// Posts WM_CLOSE, as the window's close box does, and waits up to timeoutMs for the window's
// process to end. Posted, not sent, so a program that answers with a modal box cannot block us.
CloseOutcome CloseAndWait(HWND window, DWORD timeoutMs);

// The process that owns the window, opened with these access rights; empty when it cannot be.
fw::Handle OpenWindowProcess(HWND window, DWORD access);

// Ends the process at once, as a crash or a power cut would: no message reaches it and nothing in
// it runs again. Waits up to timeoutMs for it to be gone; true when it is. The process handle
// needs PROCESS_TERMINATE and SYNCHRONIZE.
bool TerminateAndWait(HANDLE process, DWORD timeoutMs);

// One line of "name=value" pairs: visible, iconic, zoomed, foreground (0 or 1), show (the
// placement's show command) and normal (the restored rectangle as left,top,right,bottom).
std::string DescribeState(HWND window);
