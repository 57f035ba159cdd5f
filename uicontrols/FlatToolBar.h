// A tool bar with the flat look that also works as the child of a rebar band: there it leaves
// painting, borders and placement to the control and sends its commands and notifications to the
// frame. The main frame's tool bar is one; the menu bar derives from it.
#pragma once

#include "LayoutToolBar.h"

#include <forward_list>

class CFlatToolBar : public CLayoutToolBar
{
public:
    // Drop-down buttons that end a row keep their width.
    CFlatToolBar();
    // Destroys a window still open while the bar's handlers can still run.
    ~CFlatToolBar() override;

    // The pop-up of a drop-down button: the first submenu of menu resource menuId.
    void AddDropDownMenu(UINT command, UINT menuId);
    // Shows the drop-down menu of the command below the button (rect: its screen rectangle),
    // commands going to the bar's owner; nothing for a command without one.
    virtual void ShowButtonMenu(const NMTOOLBARW& notify, UINT command, const RECT& rect);
    // Has the parent and its children repaint what the bar uncovered (rect: screen
    // coordinates).
    virtual void RepaintVacatedArea(const RECT& rect);

    // Set when the bar was made as a child of a rebar; never changes afterwards.
    bool m_bRebarChild = false;
    // Its window rectangle (screen) just before a move, outside a rebar.
    RECT m_rcBeforeMove{};

protected:
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    bool OnReflectedNotify(NMHDR& header, LRESULT& result) override;

private:
    struct DropDownMenu
    {
        UINT command;
        UINT menuId;
    };
    std::forward_list<DropDownMenu> m_dropDownMenus;
};
