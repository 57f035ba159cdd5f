// What the menu bar learns from its frame's messages.
#include "MenuBarFrameHook.h"

#include "MenuBar.h"

LRESULT CMenuBarFrameHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pBar)
    {
        switch (message)
        {
        case WM_SYSCOLORCHANGE:
            m_pBar->RefreshBarFont();
            break;
        case WM_MENUSELECT:
            if (m_pBar->m_nTrackMode > CMenuBar::kModeNone)
            {
                // For a pop-up item the low word is its position, for a command its id: only the
                // flags tell whether the selected item opens a submenu.
                const UINT flags = HIWORD(wParam);
                m_pBar->m_bRightSwitches = flags == 0xFFFF || !(flags & MF_POPUP);
                m_pBar->m_bLeftSwitches = reinterpret_cast<HMENU>(lParam) == m_pBar->m_hMenuOpen;
            }
            break;
        case WM_PARENTNOTIFY:
        {
            // A click anywhere but on the bar ends its button mode.
            const UINT event = LOWORD(wParam);
            if (m_pBar->m_nTrackMode == CMenuBar::kModeButton &&
                (event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN))
            {
                POINT point{short(LOWORD(lParam)), short(HIWORD(lParam))};
                MapWindowPoints(m_hWndHooked, *m_pBar, &point, 1);
                const RECT bar = m_pBar->GetClientRect();
                if (!PtInRect(&bar, point))
                    m_pBar->SetMode(CMenuBar::kModeNone, -1);
            }
            break;
        }
        case WM_NCLBUTTONDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            if (m_pBar->m_nTrackMode == CMenuBar::kModeButton)
                m_pBar->SetMode(CMenuBar::kModeNone, -1);
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE && m_pBar->m_nTrackMode == CMenuBar::kModeButton)
                m_pBar->SetMode(CMenuBar::kModeNone, -1);
            break;
        }
    }
    return CWndProcHook::WindowProc(message, wParam, lParam);
}
