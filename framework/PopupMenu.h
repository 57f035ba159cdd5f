// A menu loaded from the module's resources and destroyed with its owner, and the showing of a
// pop-up menu behind a replaceable handler, so that tests never wait in a menu's modal loop. The
// report dialog's filter list shows its context menu through them.
#pragma once

#include <windows.h>

namespace fw
{
class MenuResource
{
public:
    // Loads the menu; Get() is null when the resources have none of that id.
    explicit MenuResource(UINT id, HINSTANCE module = GetModuleHandleW(nullptr))
        : m_hMenu(LoadMenuW(module, MAKEINTRESOURCEW(id)))
    {
    }
    ~MenuResource();

    MenuResource(MenuResource&& other) noexcept : m_hMenu(other.m_hMenu)
    {
        other.m_hMenu = nullptr;
    }
    MenuResource& operator=(MenuResource&& other) noexcept;
    MenuResource(const MenuResource&) = delete;
    MenuResource& operator=(const MenuResource&) = delete;

    HMENU Get() const { return m_hMenu; }
    // The pop-up at a position of the menu's bar, or null.
    HMENU GetSubMenu(int position) const
    {
        return m_hMenu ? ::GetSubMenu(m_hMenu, position) : nullptr;
    }

private:
    HMENU m_hMenu;
};

// Shows a pop-up as TrackPopupMenu does (point in screen coordinates) and returns its result;
// without TPM_RETURNCMD the chosen item arrives at owner as WM_COMMAND.
using PopupMenuHandler = UINT (*)(HMENU popup, UINT flags, POINT point, HWND owner);

// Installs the handler and returns the one before; null restores the system's menu.
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);

UINT ShowPopupMenu(HMENU popup, UINT flags, POINT point, HWND owner);
} // namespace fw
