// Frame creation, layout, command routing and the frame's share of message handling.
#include "Frame.h"

#include "Application.h"
#include "CmdUI.h"
#include "CommandText.h"
#include "ControlBar.h"
#include "ModalScope.h"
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

void Frame::ShowIdleMessage()
{
    SetMessageText(LoadStringResource(kIdsIdleMessage));
}

void Frame::AddControlBar(ControlBar* bar)
{
    if (std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void Frame::RemoveControlBar(ControlBar* bar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

void Frame::RecalcLayout()
{
    if (!IsWindow())
        return;
    // Moving a bar may change its height (a rebar whose bands wrap), which asks for the layout
    // again from inside this one: that request is served by another pass once this one is done.
    if (m_nLayoutDepth > 0)
    {
        m_bLayoutAgain = true;
        return;
    }
    ++m_nLayoutDepth;
    constexpr int kMostPasses = 4;
    for (int pass = 0; pass < kMostPasses; ++pass)
    {
        m_bLayoutAgain = false;
        RECT rest = GetClientRect();
        PlaceBars(rest);
        if (m_pActiveView && m_pActiveView->IsWindow())
            m_pActiveView->MoveWindow(rest);
        if (!m_bLayoutAgain)
            break;
    }
    --m_nLayoutDepth;
}

void Frame::PlaceBars(RECT& rest)
{
    if (m_pStatusBar && m_pStatusBar->IsWindow() && (m_pStatusBar->GetStyle() & WS_VISIBLE))
    {
        // The bar places itself along the bottom edge when told that its parent changed size.
        m_pStatusBar->Send(WM_SIZE);
        rest.bottom = std::max(rest.top, rest.bottom - m_pStatusBar->GetHeight());
    }
    const std::vector<ControlBar*> bars = m_bars;
    for (ControlBar* bar : bars)
    {
        if (bar->GetParent() != m_hWnd || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        const DWORD side = bar->GetBarStyle() & kBarAlignAny;
        const bool horz = side == 0 || (side & kBarOrientHorz);
        const SIZE size =
            (bar->GetBarStyle() & kBarSizeDynamic)
                ? bar->CalcDynamicLayout(-1, horz ? kLayoutHorz | kLayoutHorzDock : kLayoutVertDock)
                : bar->CalcFixedLayout(true, horz);
        // Bars along a side take its whole length; a bar that names more than one side goes to
        // the first of top, bottom, left and right.
        RECT place = rest;
        if ((side & kBarAlignTop) || side == 0)
            rest.top = place.bottom = std::min(rest.bottom, rest.top + size.cy);
        else if (side & kBarAlignBottom)
            rest.bottom = place.top = std::max(rest.top, rest.bottom - size.cy);
        else if (side & kBarAlignLeft)
            rest.left = place.right = std::min(rest.right, rest.left + size.cx);
        else
            rest.right = place.left = std::max(rest.left, rest.right - size.cx);
        bar->MoveWindow(place);
    }
}

bool Frame::IsMainFrame() const
{
    const Application* app = Application::Get();
    return app && app->GetMainFrame() == this;
}

void Frame::UpdateControlBars()
{
    // A bar's update may destroy another bar: each is looked up again before it is asked.
    const std::vector<ControlBar*> bars = m_bars;
    for (ControlBar* bar : bars)
    {
        if (std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end() && bar->IsWindow() &&
            (bar->GetStyle() & WS_VISIBLE))
            bar->OnUpdateCmdUI(*this, true);
    }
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

bool Frame::RouteUpdateCommand(CmdUI& ui, bool disableIfNoHandler)
{
    Application* app = Application::Get();
    const bool claimed = (m_pActiveView && m_pActiveView->OnUpdateCommand(ui)) ||
                         OnUpdateCommand(ui) || (app && app->OnUpdateCommand(ui));
    if (!claimed)
    {
        if (disableIfNoHandler)
            ui.Enable(false);
    }
    else if (!ui.IsEnableSet())
    {
        ui.Enable(true);
    }
    return claimed;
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
        ShowIdleMessage();
        return;
    }
    // For a pop-up item the low word is the item's position, not a command.
    if (id == 0 || (flags & (MF_POPUP | MF_SEPARATOR)))
    {
        SetMessageText({});
        return;
    }
    SetMessageText(CommandPrompt(id));
}

bool Frame::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != TTN_GETDISPINFOW)
        return Window::OnNotify(header, result);
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    // Only a tip that nobody has given a text yet: the text pointer may also be a resource id or
    // the callback mark, never to be read.
    const bool unanswered = !info.szText[0] && (!info.lpszText || info.lpszText == info.szText ||
                                                info.lpszText == LPSTR_TEXTCALLBACKW);
    if ((info.uFlags & TTF_IDISHWND) || !unanswered)
        return false;
    m_tipText = CommandToolTip(UINT(header.idFrom));
    info.hinst = nullptr;
    info.lpszText = m_tipText.data();
    result = 0;
    return true;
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
        UpdateControlBars();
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
    case WM_SHOWWINDOW:
        // The idle pass runs only while the frame is visible: its bars are set before it shows.
        if (wParam)
            UpdateControlBars();
        return false;
    case WM_CLOSE:
        // Handlers that run a modal loop use their objects once it returns: while one runs, the
        // loops end first (as Cancel) and the close comes back when the last has returned.
        if (!IsMainFrame() || !ModalScope::DeferClose(m_hWnd))
            return false;
        result = 0;
        return true;
    case WM_ENDSESSION:
        if (m_pActiveView && m_pActiveView->IsWindow())
            m_pActiveView->Send(WM_ENDSESSION, wParam, lParam);
        // The process may end once this returns: the view has saved (above), and the frame and
        // the view go now, or, while modal loops run, once they have ended as for WM_CLOSE. The
        // object may be gone afterwards.
        if (wParam && !(IsMainFrame() && ModalScope::DeferClose(m_hWnd)))
            ::DestroyWindow(m_hWnd);
        result = 0;
        return true;
    case WM_DESTROY:
        if (IsMainFrame())
            PostQuitMessage(0);
        return false;
    case WM_NCDESTROY:
        m_pActiveView = nullptr;
        // The bars' windows are gone by now; bars that outlive them have no frame to leave.
        for (ControlBar* bar : m_bars)
            bar->m_pJoinedFrame = nullptr;
        m_bars.clear();
        if (Application* app = Application::Get(); app && app->GetMainFrame() == this)
            app->SetMainFrame(nullptr);
        return false;
    }
    return false;
}
} // namespace fw
