// The flat tool bar: its place in a rebar or a frame, repainting after moves, drop-down menus.
#include "FlatToolBar.h"

#include "Frame.h"
#include "Handle.h"

#include <string>

namespace
{
// Compares the window's class name with the rebar's. A longer name is cut to the buffer and does
// not match.
bool IsRebar(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, int(std::size(name)));
    return std::wstring(name) == REBARCLASSNAMEW;
}
} // namespace

CFlatToolBar::CFlatToolBar()
{
    m_bDropDownKeepsWidth = true;
}

CFlatToolBar::~CFlatToolBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

void CFlatToolBar::AddDropDownMenu(UINT command, UINT menuId)
{
    // Added at the front, so ShowButtonMenu finds a later menu for the same command first; it
    // replaces the earlier one.
    m_dropDownMenus.push_front({command, menuId});
}

bool CFlatToolBar::OnCreate(const CREATESTRUCTW& create)
{
    if (!CLayoutToolBar::OnCreate(create))
        return false;
    // The flat style is added only after the base class's creation has succeeded.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(GetStyle() | TBSTYLE_FLAT));
    return true;
}

bool CFlatToolBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_NCCREATE:
    {
        // In a band the bar belongs to the frame that holds the rebar: its commands and
        // notifications go there (the control is told so once it exists, at WM_CREATE).
        const auto& create = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // WM_NCCREATE arrives before every other message the flag is tested in, so the flag is
        // already set when they come.
        if (create.hwndParent && IsRebar(create.hwndParent))
        {
            m_bRebarChild = true;
            // Walks up from the rebar to the first ancestor wrapped as a framework frame. If there
            // is none, the owner is left as it was.
            for (HWND above = create.hwndParent; above; above = ::GetParent(above))
            {
                if (dynamic_cast<fw::Frame*>(fw::Window::FromHandle(above)))
                {
                    fw::ControlBar::SetOwner(above);
                    break;
                }
            }
        }
        // Breaking passes the message on to the base class as well.
        break;
    }
    case WM_PAINT:
    case WM_NCCALCSIZE:
        // In a band the control alone paints and sizes itself: no borders, no framework painting.
        if (!m_bRebarChild)
            break;
        // In a band these go straight to the default procedure, bypassing the base class's
        // handling.
        result = Default();
        return true;
    case WM_ERASEBKGND:
        result = Default();
        return true;
    case WM_WINDOWPOSCHANGING:
        result = Default();
        // Read after Default, but the window has not moved yet during WM_WINDOWPOSCHANGING, so
        // this is still the old place.
        if (!m_bRebarChild && !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOMOVE))
            m_rcBeforeMove = GetWindowRect();
        return true;
    case WM_WINDOWPOSCHANGED:
        result = Default();
        if (!m_bRebarChild && !(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOMOVE))
        {
            // Once moved, the uncovered old area is repainted, then the bar's own non-client area
            // (wParam 1 means the whole frame).
            RepaintVacatedArea(m_rcBeforeMove);
            Send(WM_NCPAINT, 1);
        }
        return true;
    }
    return CLayoutToolBar::OnMessage(message, wParam, lParam, result);
}

void CFlatToolBar::RepaintVacatedArea(const RECT& rect)
{
    const HWND parent = GetParent();
    if (!parent)
        return;
    RECT inParent = rect;
    // The two points of the screen rectangle are mapped into the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&inParent), 2);
    ::InvalidateRect(parent, &inParent, TRUE);
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    {
        RECT window{};
        RECT common{};
        ::GetWindowRect(child, &window);
        // Each child of the parent that overlaps the old rectangle, the bar itself included,
        // repaints just the overlap and its frame.
        if (!IntersectRect(&common, &window, &rect))
            continue;
        MapWindowPoints(nullptr, child, reinterpret_cast<POINT*>(&common), 2);
        ::InvalidateRect(child, &common, TRUE);
        SendMessageW(child, WM_NCPAINT, 1, 0);
    }
}

bool CFlatToolBar::OnReflectedNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != TBN_DROPDOWN)
        return CLayoutToolBar::OnReflectedNotify(header, result);
    const auto& notify = reinterpret_cast<const NMTOOLBARW&>(header);
    RECT rect{};
    // iItem is the button's command, which TB_GETRECT takes; the rectangle is then mapped to the
    // screen for the menu.
    Send(TB_GETRECT, WPARAM(notify.iItem), LPARAM(&rect));
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    ShowButtonMenu(notify, UINT(notify.iItem), rect);
    result = TBDDRET_DEFAULT;
    return true;
}

void CFlatToolBar::ShowButtonMenu(const NMTOOLBARW&, UINT command, const RECT& rect)
{
    for (const DropDownMenu& entry : m_dropDownMenus)
    {
        // Entries with menu 0 are skipped.
        if (entry.command != command || entry.menuId == 0)
            continue;
        const HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(entry.menuId));
        // If the resource fails to load, no later entry is tried.
        if (!menu)
            return;
        if (const HMENU popup = GetSubMenu(menu, 0))
        {
            TPMPARAMS exclude{};
            exclude.cbSize = sizeof exclude;
            exclude.rcExclude = rect;
            const HWND owner = GetOwner() ? GetOwner() : GetParent();
            // The button's rectangle is excluded, so the menu opens below it and, when short of
            // room, avoids covering it.
            TrackPopupMenuEx(popup, TPM_VERTICAL, rect.left, rect.bottom, owner, &exclude);
        }
        // TrackPopupMenuEx returns once the menu closes, so the whole loaded menu can be destroyed
        // here.
        DestroyMenu(menu);
        return;
    }
}
