// The tray window: the notification-area icon's record, its mouse notifications and the tray menu.
#include "SysTray.h"

#include "resource.h"

#include <iterator>

namespace
{
BOOL NotifyIcon(DWORD message, NOTIFYICONDATAW* data)
{
    return Shell_NotifyIconW(message, data);
}

BOOL SetForeground(HWND window)
{
    return SetForegroundWindow(window);
}

BOOL TrackPopupMenuAt(HMENU popup, UINT flags, POINT point, HWND owner)
{
    return TrackPopupMenu(popup, flags, point.x, point.y, 0, owner, nullptr);
}

CSysTray::SystemCalls& Calls()
{
    static CSysTray::SystemCalls calls = CSysTray::DefaultSystemCalls();
    return calls;
}
} // namespace

CSysTray::SystemCalls CSysTray::DefaultSystemCalls()
{
    return {NotifyIcon, SetForeground, TrackPopupMenuAt};
}

CSysTray::SystemCalls CSysTray::SetSystemCalls(const SystemCalls& calls)
{
    const SystemCalls before = Calls();
    Calls() = calls;
    return before;
}

UINT CSysTray::TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

CSysTray::CSysTray(HINSTANCE resources) : m_hResources(resources)
{
}

CSysTray::~CSysTray()
{
    // Our OnDestroy no longer runs once the base destructor destroys the window.
    DestroyWindow();
    RemoveIcon();
}

void CSysTray::AddIcon(HWND owner, const std::wstring& tip)
{
    if (m_bShown || !IsWindow())
        return;
    // One icon per object, whatever the number of trips to the tray.
    if (!m_icon)
        m_icon.reset(static_cast<HICON>(LoadImageW(m_hResources, MAKEINTRESOURCEW(IDR_MAINFRAME),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0)));
    if (!m_icon)
        return;

    m_hWndOwner = owner;
    m_nid = NOTIFYICONDATAW{};
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = m_hWnd;
    m_nid.uID = kIconId;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = kCallbackMessage;
    m_nid.hIcon = m_icon.get();
    lstrcpynW(m_nid.szTip, tip.c_str(), int(std::size(m_nid.szTip)));
    // A shell that is not up yet fails the call; the icon counts as shown all the same, and
    // TaskbarCreated adds it once the task bar exists.
    m_bShown = true;
    Calls().notifyIcon(NIM_ADD, &m_nid);
}

void CSysTray::RemoveIcon()
{
    if (!m_bShown)
        return;
    m_bShown = false;
    Calls().notifyIcon(NIM_DELETE, &m_nid);
}

void CSysTray::SetMenu(HMENU menu)
{
    m_menu.reset(menu);
}

LRESULT CSysTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCallbackMessage)
        OnIconNotify(LOWORD(lParam));
    else if (message == TaskbarCreatedMessage() && m_bShown)
        Calls().notifyIcon(NIM_ADD, &m_nid);
    return fw::Window::WindowProc(message, wParam, lParam);
}

bool CSysTray::OnDestroy()
{
    RemoveIcon();
    return false;
}

void CSysTray::OnIconNotify(UINT mouseMessage)
{
    if (!m_hWndOwner || (mouseMessage != WM_LBUTTONDOWN && mouseMessage != WM_RBUTTONDOWN))
        return;
    if (BringModalForward())
        return;
    if (mouseMessage == WM_LBUTTONDOWN)
        RestoreOwner();
    else
        ShowMenu();
}

bool CSysTray::BringModalForward()
{
    if (IsWindowEnabled(m_hWndOwner))
        return false;
    Calls().setForegroundWindow(GetLastActivePopup(m_hWndOwner));
    return true;
}

void CSysTray::RestoreOwner()
{
    // Through the minimised state, so that a window that was maximised comes back maximised
    // (a restore from hidden alone would make it normal).
    ::ShowWindow(m_hWndOwner, SW_MINIMIZE);
    ::ShowWindow(m_hWndOwner, SW_RESTORE);
    SetActiveWindow(m_hWndOwner);
}

void CSysTray::ShowMenu()
{
    const HMENU popup = GetSubMenu(m_menu.get(), 0);
    if (!popup)
        return;
    SetMenuDefaultItem(popup, 0, TRUE);
    POINT point{};
    GetCursorPos(&point);
    // The menu closes when it loses the focus only if its owner is the foreground window; the
    // posted message lets it close after a choice as well.
    Calls().setForegroundWindow(m_hWndOwner);
    Calls().trackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, point, m_hWndOwner);
    PostMessageW(m_hWndOwner, WM_NULL, 0, 0);
}
