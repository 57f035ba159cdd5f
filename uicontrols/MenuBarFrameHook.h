// The menu bar's hook on its frame window: it tells the bar when the system colours change (the
// menu font may have changed with them), which item of the shown pop-up is selected (that decides
// where Left and Right go), and ends the bar's button mode when the user clicks elsewhere.
#pragma once

#include "WndProcHook.h"

class CMenuBar;

class CMenuBarFrameHook : public CWndProcHook
{
public:
    CMenuBarFrameHook() = default;
    // Unhooks the frame (the base's destructor).
    ~CMenuBarFrameHook() override = default;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CMenuBar* m_pBar = nullptr; // the bar that owns the hook
};
