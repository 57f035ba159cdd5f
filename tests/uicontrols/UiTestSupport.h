// What the control tests share: a host window that records the notifications it receives, message
// pumping, rectangle comparison, reading pixels back from the screen and saving a screenshot.
#pragma once

#include "Window.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

// The window tests draw on an X display (Xvfb under scripts/test).
#define SKIP_WITHOUT_DISPLAY()                                                                     \
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))                                          \
    GTEST_SKIP() << "no X display; scripts/test runs these tests under Xvfb"

// One WM_NOTIFY as the host received it.
struct ReceivedNotify
{
    HWND from;
    UINT_PTR id;
    UINT code;
    WPARAM wParam;
    int item;        // iItem of list-view and header records
    int button;      // iButton of header records
    LPARAM itemData; // lParam of list-view records
};

// A visible top-level window without frame at a fixed place of the screen, where no window of
// another test program lies, so that what the tests read back is what they drew.
class TestHost : public fw::Window
{
public:
    explicit TestHost(const RECT& place = {0, 0, 560, 400});
    ~TestHost() override;

    std::vector<ReceivedNotify> notifications;
    int drawItemsSeen = 0;

protected:
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool OnDrawItem(UINT id, DRAWITEMSTRUCT& item) override;
};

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
void PumpMessages();

// The colour of a pixel of a window's client area, as now drawn.
COLORREF PixelAt(HWND hwnd, int x, int y);

// Saves what the screen shows of a window as <TOLLGATE_SCREENSHOTS>/<name>.png; does nothing when
// the variable is not set. False when the file could not be written.
bool SaveScreenshot(HWND hwnd, const std::wstring& name);
