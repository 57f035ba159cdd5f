// The tab control (SysTabControl32): one thin method per message or TabCtrl_ macro; the flat tab
// control of uicontrols/ derives from it.
#pragma once

#include "Window.h"

#include <string>

namespace fw
{
class TabCtrl : public Window
{
public:
    using Window::Window;

    // Creates the control as a child (WS_CHILD is added); the common controls are initialised
    // on first use.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle = 0)
    {
        static const bool initialised = []
        {
            INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
            return InitCommonControlsEx(&controls) != FALSE;
        }();
        (void)initialised;
        return CreateChild(WC_TABCONTROLW, style, rect, parent, id, exStyle);
    }

    // The index of the new tab, or -1.
    int InsertItem(int index, const std::wstring& text, int image = 0)
    {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = const_cast<wchar_t*>(text.c_str());
        item.iImage = image;
        return int(Send(TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
    }
    int GetItemCount() const { return int(Send(TCM_GETITEMCOUNT)); }
    // The tab's text, cut to at most maxLength characters; empty for a tab that does not exist.
    std::wstring GetItemText(int index, int maxLength = 255) const
    {
        std::wstring text(size_t(maxLength) + 1, L'\0');
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        item.cchTextMax = maxLength + 1;
        if (!Send(TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)))
            return {};
        // The control may hand back a pointer of its own instead of filling the buffer.
        return item.pszText ? std::wstring(item.pszText).substr(0, size_t(maxLength))
                            : std::wstring();
    }
    bool GetItemRect(int index, RECT& rect) const
    {
        return Send(TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rect)) != FALSE;
    }
    // -1 when no tab is selected.
    int GetCurSel() const { return int(Send(TCM_GETCURSEL)); }
    // The tab selected before, or -1.
    int SetCurSel(int index) { return int(Send(TCM_SETCURSEL, WPARAM(index))); }
    // The space around each tab's icon and text.
    void SetPadding(int cx, int cy) { Send(TCM_SETPADDING, 0, MAKELPARAM(cx, cy)); }
};
} // namespace fw
