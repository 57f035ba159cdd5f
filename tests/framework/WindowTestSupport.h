// What the framework's window tests share: the display guard, rectangle comparison and message
// pumping.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>

// Windows need an X display under Wine (Xvfb under scripts/test).
#define SKIP_WITHOUT_DISPLAY()                                                                     \
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))                                          \
    GTEST_SKIP() << "no X display; scripts/test runs these tests under Xvfb"

// Rectangles compare and print as their four edges.
inline bool operator==(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}
inline void PrintTo(const RECT& rect, std::ostream* out)
{
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << "}";
}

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
