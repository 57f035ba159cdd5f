// The state of one command's user-interface item (a menu item, later a tool-bar button) that the
// update rules of the command's targets set; the frame routes it to them before the item shows.
#pragma once

#include <windows.h>

namespace fw
{
// Enabled and unchecked until a rule says otherwise.
class CmdUI
{
public:
    explicit CmdUI(UINT id) : m_nId(id) {}
    virtual ~CmdUI() = default;

    UINT GetId() const { return m_nId; }

    virtual void Enable(bool on = true);
    // 0 clears the check mark, 1 sets it.
    virtual void SetCheck(int check = 1);

    bool IsEnabled() const { return m_bEnabled; }
    int GetCheck() const { return m_nCheck; }
    // True once a rule called Enable: routing then keeps the state the rule chose.
    bool IsEnableSet() const { return m_bEnableSet; }

private:
    UINT m_nId;
    bool m_bEnabled = true;
    bool m_bEnableSet = false;
    int m_nCheck = 0;
};

// A menu item addressed by its position in its menu; Enable and SetCheck change the item too.
class MenuCmdUI : public CmdUI
{
public:
    MenuCmdUI(HMENU menu, UINT position, UINT id) : CmdUI(id), m_hMenu(menu), m_nPosition(position)
    {
    }

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;

private:
    HMENU m_hMenu;
    UINT m_nPosition;
};
} // namespace fw
