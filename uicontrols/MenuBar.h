// A menu bar made of a flat tool bar: one text button per top-level item of a menu, which shows
// that item's pop-up below it when clicked. While a pop-up is shown, pointing at another button or
// pressing Left or Right switches to the neighbouring pop-up, and clicking the open button closes
// it; chosen commands go to the frame. The bar keeps its font equal to the system's menu font and
// takes the frame's own menu away. The main rebar holds one in its first band.
#pragma once

#include "FlatToolBar.h"
#include "MenuBarFrameHook.h"

#include <string>
#include <vector>

class CMenuBar : public CFlatToolBar
{
public:
    // Posted to the bar itself to take the frame window's menu away (wParam: the frame).
    static constexpr UINT kWmDropFrameMenu = WM_USER + 1100;
    // Tracking modes.
    static constexpr int kModeNone = 0;   // no button hot, no pop-up
    static constexpr int kModeButton = 1; // a button hot (keyboard access), no pop-up
    static constexpr int kModePopup = 2;  // a pop-up shown

    CMenuBar();
    // Destroys the window while the bar's handlers can still run, then the menu it loaded.
    ~CMenuBar() override;

    // Loads the menu resource and shows it (the form below). The bar owns that menu: it is
    // destroyed when another menu is loaded or the bar goes. False when there is no such menu.
    bool LoadMenu(UINT resourceId);
    // Shows the menu's top-level items as buttons (none for null) and returns the menu shown
    // before; the caller owns the menus it passes.
    HMENU LoadMenu(HMENU menu);
    HMENU GetMenu() const { return m_hMenuShown; }

    // Shows the button's pop-up, then each pop-up that the user switches to, until one closes
    // without a successor. Runs the system's menu loop: returns when the last pop-up closed.
    void RunPopups(int button);
    // A message of the menu loop while a pop-up is shown: true when the bar consumed it.
    virtual bool OnPopupLoopMessage(const MSG& msg);
    // Keyboard access for a frame that passes its messages here before translating them: true
    // when consumed. A frame that does so says it with m_bFrameRoutesKeys.
    virtual bool HandleFrameKeys(const MSG& msg);

    // Takes the system's menu font (again) and gives it to the bar.
    void RefreshBarFont();
    int GetHotItem() const { return int(Send(TB_GETHOTITEM)); }
    void SetHotItem(int index) { Send(TB_SETHOTITEM, WPARAM(index)); }
    // The button under a point of the client area; negative for none (-1 outside the area).
    int HitTest(POINT point) const;
    bool IsValidButton(int index) const { return index >= 0 && index < GetButtonCount(); }
    // The button before or after index, wrapping around at both ends.
    int AdjacentButton(int index, bool previous) const;
    void SetMode(int mode, int index);
    // Ends the shown pop-up so that the one of index (-1: none) follows it.
    void SwitchPopup(int index);
    // Where a button's pop-up opens (button: its screen rectangle) and what it must not cover,
    // by the side the bar is docked at.
    POINT GetPopupOrigin(const RECT& button, TPMPARAMS& exclude) const;

    bool m_bTakeFrameMenu = true;              // loading a menu takes the frame window's menu away
    bool m_bFrameRoutesKeys = false;           // the frame passes its keys to HandleFrameKeys
    CMenuBarFrameHook m_hookOnFrame;           // on the owner frame
    std::vector<std::wstring> m_arButtonTexts; // by the control's string index
    HMENU m_hMenuShown = nullptr;
    int m_nOpenButton = -1;
    int m_nNextButton = -1;
    bool m_bRightSwitches = false; // Right moves to the next pop-up (no submenu selected)
    bool m_bLeftSwitches = false;  // Left moves to the previous pop-up (not in a submenu)
    bool m_bEscaped = false;       // Escape closed the current pop-up
    POINT m_ptLastMove{0, 0};      // the last mouse position seen, client coordinates
    HMENU m_hMenuOpen = nullptr;   // the pop-up shown
    int m_nTrackMode = kModeNone;

    // The bar showing a pop-up (one at a time) and its message-filter hook.
    static CMenuBar* s_pTrackingBar;
    static HHOOK s_hFilterHook;

protected:
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;
    // Menu buttons are never shown disabled.
    bool OnUpdateButton(fw::CmdUI& ui) override;

private:
    static LRESULT CALLBACK FilterHookProc(int code, WPARAM wParam, LPARAM lParam);
    // The frame that receives the pop-ups' commands.
    HWND OwnerFrame() const;
    void RecalcFrame();
    void OnLButtonDown(POINT point);
    void OnMouseMove(POINT point);

    HMENU m_hOwnedMenu = nullptr; // loaded by LoadMenu(resource id)
    bool m_bResizing = false;     // the frame recomputation after WM_SIZE is under way
};
