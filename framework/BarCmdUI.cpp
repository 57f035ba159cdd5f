// Tool-bar buttons and bar controls as command items.
#include "BarCmdUI.h"

#include <commctrl.h>

namespace fw
{
// Mirrors the state set by update rules onto tool-bar buttons and bar controls. Each override
// records the state in the base CmdUI first, then touches the window only when its state differs.
void ToolBarCmdUI::Enable(bool on)
{
    CmdUI::Enable(on);
    SetStateBit(TBSTATE_ENABLED, on);
}

void ToolBarCmdUI::SetCheck(int check)
{
    CmdUI::SetCheck(check);
    SetStateBit(TBSTATE_CHECKED, check != 0);
}

void ToolBarCmdUI::SetStateBit(BYTE bit, bool on)
{
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_BYINDEX | TBIF_STATE;
    // -1 means no button at that index, and the bar is left as it is.
    if (SendMessageW(m_hToolBar, TB_GETBUTTONINFOW, WPARAM(m_nIndex), LPARAM(&info)) == -1)
        return;
    const BYTE state = on ? BYTE(info.fsState | bit) : BYTE(info.fsState & ~bit);
    if (state == info.fsState)
        return;
    info.fsState = state;
    SendMessageW(m_hToolBar, TB_SETBUTTONINFOW, WPARAM(m_nIndex), LPARAM(&info));
}

void ControlCmdUI::Enable(bool on)
{
    CmdUI::Enable(on);
    if (bool(IsWindowEnabled(m_hControl)) != on)
        EnableWindow(m_hControl, on);
}
} // namespace fw
