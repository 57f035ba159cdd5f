// The control tests' host window, pixel reading and PNG screenshots.
#include "UiTestSupport.h"

#include "WindowShot.h"

#include "CurrentMessage.h"
#include "Dc.h"
#include "GdiObject.h"
#include "Handle.h"

#include <algorithm>
#include <cstdint>

TestHost::TestHost(const RECT& place)
{
    // Topmost so that pixels read back from the screen are the host's and its children's.
    Create(WS_EX_TOPMOST, DefaultClassName(), L"Tollgate control test", WS_POPUP | WS_CLIPCHILDREN,
           place, nullptr, nullptr);
    // Shown without activation, Wine leaves the window to no window manager and destroys it
    // without waiting for one; focusing a child activates it all the same.
    ShowWindow(SW_SHOWNOACTIVATE);
    // Lets the show and first paint finish before a test reads anything.
    PumpMessages();
}

TestHost::~TestHost()
{
    DestroyWindow();
}

bool TestHost::OnNotify(NMHDR& header, LRESULT&)
{
    ReceivedNotify received{
        header.hwndFrom, header.idFrom, header.code, fw::GetCurrentMessage().wParam, -1, -1, 0};
    if (header.code == HDN_ITEMCLICKW || header.code == HDN_ITEMCLICKA)
    {
        // Both the ANSI and the wide code are read as NMHEADERW; the iItem and iButton read here
        // have the same layout in both.
        const auto& click = reinterpret_cast<const NMHEADERW&>(header);
        received.item = click.iItem;
        received.button = click.iButton;
    }
    else if (header.code == LVN_DELETEITEM || header.code == LVN_DELETEALLITEMS)
    {
        const auto& item = reinterpret_cast<const NMLISTVIEW&>(header);
        received.item = item.iItem;
        received.itemData = item.lParam;
    }
    notifications.push_back(received);
    return false;
}

bool TestHost::OnDrawItem(UINT, DRAWITEMSTRUCT&)
{
    ++drawItemsSeen;
    return false;
}

void PumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty; it never waits for new messages.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

COLORREF PixelAt(HWND hwnd, int x, int y)
{
    const fw::ClientDc dc(hwnd);
    // Reads from the screen through a client DC, so a window lying on top would be read in its
    // place.
    return dc.GetPixel(x, y);
}

bool SaveScreenshot(HWND hwnd, const std::wstring& name)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TOLLGATE_SCREENSHOTS", folder, MAX_PATH);
    // An unset variable, or a path too long for the buffer (the length needed comes back), counts
    // as nothing to do, not a failure.
    if (length == 0 || length >= MAX_PATH)
        return true;
    // The folder may already exist; a real failure shows up when the file is written.
    CreateDirectoryW(folder, nullptr);
    RgbPicture picture;
    return ShootWindow(hwnd, picture) &&
           WritePngFile(std::wstring(folder) + L"\\" + name + L".png", picture);
}
