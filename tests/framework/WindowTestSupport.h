// What the framework's window tests share: the display guard and message pumping.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

// Windows need an X display under Wine (Xvfb under scripts/test).
#define SKIP_WITHOUT_DISPLAY()                                                                     \
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))                                          \
    GTEST_SKIP() << "no X display; scripts/test runs these tests under Xvfb"

// Processes the messages waiting on this thread.
inline void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
