// The tray window: a child of the main frame without size that owns the program's icon in the
// notification area, restores the frame on a left click and shows the tray menu on a right click.
// The main frame creates it, gives it menu 139 and adds or removes the icon.
#pragma once

#include "Window.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <type_traits>

class CSysTray : public fw::Window
{
public:
    static constexpr UINT kIconId = 128;
    static constexpr UINT kCallbackMessage = WM_USER + 1;

    // The calls through which the tray reaches the shell and other windows; tests replace them so
    // that no menu loop runs, no window of theirs is activated and no icon need be shown.
    struct SystemCalls
    {
        BOOL (*notifyIcon)(DWORD message, NOTIFYICONDATAW* data);
        BOOL (*setForegroundWindow)(HWND window);
        // Tracks a pop-up menu as TrackPopupMenu does; the command goes to the owner.
        BOOL (*trackPopupMenu)(HMENU popup, UINT flags, POINT point, HWND owner);
    };
    // Installs the calls and returns the ones before.
    static SystemCalls SetSystemCalls(const SystemCalls& calls);
    static SystemCalls DefaultSystemCalls();

    // The message with which the shell announces a new task bar (after Explorer restarted). The
    // shell sends it to top-level windows only: the frame hands it on to this window.
    static UINT TaskbarCreatedMessage();

    // resources: the module that holds icon 128.
    explicit CSysTray(HINSTANCE resources = GetModuleHandleW(nullptr));
    // Removes the icon, then releases it and the menu.
    ~CSysTray() override;

    // Adds the icon to the notification area with the tip (cut to the 127 characters that the
    // record holds); the owner is the window that the icon restores and that the menu's commands
    // go to. Does nothing while the icon is shown, without the tray window, or when the icon
    // cannot be loaded.
    void AddIcon(HWND owner, const std::wstring& tip);
    // Takes the icon out of the notification area; does nothing when it is not there. The icon
    // handle is kept for the next AddIcon and released with this object.
    void RemoveIcon();
    // True from AddIcon until RemoveIcon or the window's destruction, also while the shell has no
    // task bar to show it in.
    bool IsIconShown() const { return m_bShown; }

    // Takes ownership of the tray menu (its first pop-up is what a right click shows).
    void SetMenu(HMENU menu);
    HMENU GetMenu() const { return m_menu.get(); }
    HWND GetOwner() const { return m_hWndOwner; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnDestroy() override;

private:
    struct IconDeleter
    {
        void operator()(HICON icon) const { DestroyIcon(icon); }
    };
    struct MenuDeleter
    {
        void operator()(HMENU menu) const { DestroyMenu(menu); }
    };

    void OnIconNotify(UINT mouseMessage);
    // While a modal window runs the owner is disabled: that window comes forward instead, so no
    // command of the tray runs under it. True when that happened.
    bool BringModalForward();
    void RestoreOwner();
    void ShowMenu();

    HINSTANCE m_hResources;
    HWND m_hWndOwner = nullptr;
    std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter> m_icon;
    NOTIFYICONDATAW m_nid{};
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter> m_menu;
    bool m_bShown = false;
};
