// A frame for the bar tests: shown without activation (and without a caption, which would make
// Wine wait for a window manager when it goes) at a place of the screen that no other window test
// uses (the menu bar's pop-ups open below it), with a view whose place shows where the frame's
// layout put the rest of its client area, recording the commands that reach it.
#pragma once

#include "CmdUI.h"
#include "Frame.h"
#include "UiTestSupport.h"
#include "View.h"

#include <vector>

class BarTestFrame : public fw::Frame
{
public:
    // The frame's place on the screen.
    static constexpr RECT kPlace{620, 40, 1060, 360};

    // Makes the frame (hidden until Show) with the window menu given, or none.
    bool Make(HMENU windowMenu = nullptr)
    {
        if (!LoadFrame(0, WS_POPUP | WS_CLIPCHILDREN))
            return false;
        if (windowMenu)
            SetMenu(m_hWnd, windowMenu);
        SetWindowPos(m_hWnd, nullptr, kPlace.left, kPlace.top, kPlace.right - kPlace.left,
                     kPlace.bottom - kPlace.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }

    void Show()
    {
        ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
    }

    // The view's rectangle in the frame's client coordinates.
    RECT ViewRect() const
    {
        RECT rect = GetActiveView()->GetWindowRect();
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }

    std::vector<UINT> commands;
    // Whether the frame has an update rule for every command (so that menu items are enabled),
    // or for none.
    bool claimsEveryCommand = true;

    bool OnUpdateCommand(fw::CmdUI&) override { return claimsEveryCommand; }

protected:
    fw::View* CreateView() override
    {
        auto* view = new fw::View;
        if (!view->CreateView(m_hWnd))
        {
            delete view;
            return nullptr;
        }
        return view;
    }

    bool OnCommand(UINT id, UINT code, HWND control) override
    {
        if (control)
            return fw::Frame::OnCommand(id, code, control);
        commands.push_back(id);
        return true;
    }
};
