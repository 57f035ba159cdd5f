// Frame creation, layout, command routing and the frame's share of message handling.
#include "Frame.h"

#include "Application.h"
#include "CmdUI.h"
#include "StatusBar.h"
#include "StringResource.h"
#include "View.h"

#include <algorithm>

namespace fw
{
namespace
{
// A menu loaded for a window that is not made yet: destroyed unless the window took it.
class PendingMenu
{
public:
    explicit PendingMenu(HMENU menu) : m_hMenu(menu) {}
    ~PendingMenu()
    {
        if (m_hMenu && IsMenu(m_hMenu))
            DestroyMenu(m_hMenu);
    }
    PendingMenu(const PendingMenu&) = delete;
    PendingMenu& operator=(const PendingMenu&) = delete;

    HMENU Get() const { return m_hMenu; }
    void Release() { m_hMenu = nullptr; }

private:
    HMENU m_hMenu;
};

HICON LoadSharedIcon(UINT id, int sizeMetric)
{
    const int size = GetSystemMetrics(sizeMetric);
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_SHARED));
}
} // namespace

Frame::~Frame()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool Frame::LoadFrame(UINT resourceId, DWORD style, HWND parent)
{
    if (m_hWnd)
        return false;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const std::wstring title = LoadStringResource(resourceId);
    m_title = title.substr(0, title.find(L'\n'));

    PendingMenu menu(LoadMenuW(module, MAKEINTRESOURCEW(resourceId)));
    CREATESTRUCTW create{};
    create.hInstance = module;
    create.hMenu = menu.Get();
    create.hwndParent = parent;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    create.style = style;
    create.dwExStyle = WS_EX_CLIENTEDGE;
    create.lpszName = m_title.c_str();
    create.lpszClass = DefaultClassName();
    if (!PreCreateWindow(create))
        return false;

    m_hAccelerators = LoadAcceleratorsW(module, MAKEINTRESOURCEW(resourceId));
    const bool created =
        CreateWith(create.lpszClass, create.hwndParent,
                   [&]
                   {
                       return CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName,
                                              create.style, create.x, create.y, create.cx,
                                              create.cy, create.hwndParent, create.hMenu,
                                              create.hInstance, create.lpCreateParams);
                   });
    if (!created)
        return false;
    // The window owns the menu it was given; one that PreCreateWindow replaced goes.
    if (create.hMenu == menu.Get())
        menu.Release();
    // Icons loaded shared belong to the system's cache, not to the window.
    if (const HICON largeIcon = LoadSharedIcon(resourceId, SM_CXICON))
        Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon));
    if (const HICON smallIcon = LoadSharedIcon(resourceId, SM_CXSMICON))
        Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    return true;
}

bool Frame::PreCreateWindow(CREATESTRUCTW&)
{
    return true;
}

View* Frame::CreateView()
{
    return nullptr;
}

void Frame::InitialUpdateFrame()
{
    if (m_pActiveView)
        m_pActiveView->OnInitialUpdate();
}

void Frame::SetStatusBar(StatusBar* bar)
{
    m_pStatusBar = bar;
    if (m_pStatusBar)
        SetMessageText(LoadStringResource(kIdsIdleMessage));
    RecalcLayout();
}

void Frame::SetMessageText(const std::wstring& text)
{
    if (m_pStatusBar && m_pStatusBar->IsWindow())
        m_pStatusBar->SetText(text);
}

void Frame::RecalcLayout()
{
    if (!IsWindow())
        return;
    RECT rest = GetClientRect();
    if (m_pStatusBar && m_pStatusBar->IsWindow() && (m_pStatusBar->GetStyle() & WS_VISIBLE))
    {
        // The bar places itself along the bottom edge when told that its parent changed size.
        m_pStatusBar->Send(WM_SIZE);
        rest.bottom = std::max(rest.top, rest.bottom - m_pStatusBar->GetHeight());
    }
    if (m_pActiveView && m_pActiveView->IsWindow())
        m_pActiveView->MoveWindow(rest);
}

bool Frame::RouteCommand(UINT id, UINT code)
{
    if (m_pActiveView && m_pActiveView->OnCommand(id, code, nullptr))
        return true;
    if (OnCommand(id, code, nullptr))
        return true;
    Application* app = Application::Get();
    return app && app->OnCommand(id);
}

void Frame::RouteUpdateCommand(CmdUI& ui)
{
    Application* app = Application::Get();
    const bool claimed = (m_pActiveView && m_pActiveView->OnUpdateCommand(ui)) ||
                         OnUpdateCommand(ui) || (app && app->OnUpdateCommand(ui));
    if (!claimed)
        ui.Enable(false);
    else if (!ui.IsEnableSet())
        ui.Enable(true);
}

bool Frame::OnCreate(const CREATESTRUCTW&)
{
    if (View* view = CreateView())
        SetActiveView(view);
    return true;
}

bool Frame::OnSize(UINT type, int, int)
{
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
    return true;
}

void Frame::UpdateMenuItems(HMENU menu)
{
    // Handlers may change the menu: its length is read again for every item.
    for (int position = 0; position < GetMenuItemCount(menu); ++position)
    {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(menu, UINT(position), TRUE, &item) || (item.fType & MFT_SEPARATOR))
            continue;
        if (item.hSubMenu)
        {
            // A pop-up item follows its first item when that is a command.
            MENUITEMINFOW first{};
            first.cbSize = sizeof first;
            first.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
            if (!GetMenuItemInfoW(item.hSubMenu, 0, TRUE, &first) ||
                (first.fType & MFT_SEPARATOR) || first.hSubMenu || first.wID == 0)
                continue;
            CmdUI ui(first.wID);
            RouteUpdateCommand(ui);
            EnableMenuItem(menu, UINT(position),
                           MF_BYPOSITION | (ui.IsEnabled() ? MF_ENABLED : MF_GRAYED));
            continue;
        }
        if (item.wID == 0)
            continue;
        MenuCmdUI ui(menu, UINT(position), item.wID);
        RouteUpdateCommand(ui);
    }
}

void Frame::ShowPrompt(UINT id, UINT flags, HMENU menu)
{
    if (flags == 0xFFFF && !menu)
    {
        SetMessageText(LoadStringResource(kIdsIdleMessage));
        return;
    }
    if (id == 0 || (flags & (MF_POPUP | MF_SEPARATOR)))
    {
        SetMessageText({});
        return;
    }
    const std::wstring text = LoadStringResource(id);
    SetMessageText(text.substr(0, text.find(L'\n')));
}

bool Frame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_COMMAND:
        // Control notifications go their own way (reflection, then OnCommand).
        if (lParam != 0)
            return false;
        RouteCommand(LOWORD(wParam), HIWORD(wParam));
        result = 0;
        return true;
    case WM_INITMENUPOPUP:
        if (HIWORD(lParam))
            return false; // the system menu
        UpdateMenuItems(reinterpret_cast<HMENU>(wParam));
        result = 0;
        return true;
    case WM_MENUSELECT:
        ShowPrompt(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam));
        result = 0;
        return true;
    case kWmIdleUpdateCmdUI:
        OnIdleUpdate();
        result = 0;
        return true;
    case WM_SETFOCUS:
        if (!m_pActiveView || !m_pActiveView->IsWindow())
            return false;
        m_pActiveView->SetFocus();
        result = 0;
        return true;
    case WM_HELP:
        RouteCommand(kIdHelp);
        result = TRUE;
        return true;
    case WM_ENDSESSION:
        if (m_pActiveView && m_pActiveView->IsWindow())
            m_pActiveView->Send(WM_ENDSESSION, wParam, lParam);
        // The process ends once this returns: the frame and the view go now, so that the view's
        // shutdown saves. The object may be gone afterwards.
        if (wParam)
            ::DestroyWindow(m_hWnd);
        result = 0;
        return true;
    case WM_DESTROY:
        if (Application* app = Application::Get(); app && app->GetMainFrame() == this)
            PostQuitMessage(0);
        return false;
    case WM_NCDESTROY:
        m_pActiveView = nullptr;
        if (Application* app = Application::Get(); app && app->GetMainFrame() == this)
            app->SetMainFrame(nullptr);
        return false;
    }
    return false;
}
} // namespace fw
