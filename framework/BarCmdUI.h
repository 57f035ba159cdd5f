// The command items of control bars for the idle-time update: a tool-bar button, addressed by its
// position, and a child control of a bar, enabled and disabled as a window.
#pragma once

#include "CmdUI.h"

namespace fw
{
// A tool-bar button; the state changes only when a rule changes it, so that idle passes do not
// repaint the bar.
class ToolBarCmdUI : public CmdUI
{
public:
    ToolBarCmdUI(HWND toolBar, int index, UINT id) : CmdUI(id), m_hToolBar(toolBar), m_nIndex(index)
    {
    }

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;

private:
    void SetStateBit(BYTE bit, bool on);

    HWND m_hToolBar;
    int m_nIndex;
};

// A child control, its id the command's.
class ControlCmdUI : public CmdUI
{
public:
    explicit ControlCmdUI(HWND control) : CmdUI(UINT(GetDlgCtrlID(control))), m_hControl(control) {}

    void Enable(bool on = true) override;

private:
    HWND m_hControl;
};
} // namespace fw
