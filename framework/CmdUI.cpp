// Command item states and their menu form.
#include "CmdUI.h"

namespace fw
{
// Records an item's enable and check state in the base, and MenuCmdUI also applies it to the menu
// entry at its stored position.
void CmdUI::Enable(bool on)
{
    m_bEnabled = on;
    m_bEnableSet = true;
}

void CmdUI::SetCheck(int check)
{
    m_nCheck = check;
}

void MenuCmdUI::Enable(bool on)
{
    CmdUI::Enable(on);
    EnableMenuItem(m_hMenu, m_nPosition, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void MenuCmdUI::SetCheck(int check)
{
    CmdUI::SetCheck(check);
    CheckMenuItem(m_hMenu, m_nPosition, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}
} // namespace fw
