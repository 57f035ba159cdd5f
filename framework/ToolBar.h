// The framework's tool bar: the common controls' tool bar as a control bar, with command buttons,
// their texts in the control's string pool, the idle-time update of their states, the prompt of
// the button under the mouse in the frame's status bar and tool tips from the commands' strings.
// The flat tool bars and the menu bar of uicontrols/ derive from it.
#pragma once

#include "ControlBar.h"

#include <string>

namespace fw
{
class CmdUI;

class ToolBar : public ControlBar
{
public:
    ToolBar() = default;
    // Destroys a window still open while the tool bar's handlers can still run.
    ~ToolBar() override;

    // Creates the control as a child of parent: controlStyle holds TBSTYLE_* values, windowStyle
    // WS_* values, barStyle the kBar* values. The frame or a rebar places the bar: the control
    // neither sizes nor places itself. It always has its tip window; whether a button shows its
    // command's tip is the bar style's kBarToolTips. False when it could not be created.
    bool CreateEx(HWND parent, DWORD controlStyle, DWORD windowStyle, DWORD barStyle,
                  const RECT& borders, UINT id);
    bool Create(HWND parent, DWORD windowStyle, DWORD barStyle, UINT id)
    {
        return CreateEx(parent, 0, windowStyle, barStyle, {}, id);
    }

    // Replaces every button by count new ones: a button per nonzero id, with the next image, a
    // separator per zero id; with ids null, count separators that SetButtonInfo then turns into
    // whatever they are to be.
    bool SetButtons(const UINT* ids, int count);
    // A button's command, style (BTNS_*) and image (for a separator: its width, 0 for the
    // default); the state and text stay.
    bool SetButtonInfo(int index, UINT id, BYTE style, int image);
    // Adds the text to the string pool and gives it to the button.
    bool SetButtonText(int index, const std::wstring& text);
    std::wstring GetButtonText(int index) const;

    int GetButtonCount() const { return int(Send(TB_BUTTONCOUNT)); }
    // The control's record of a button, zeroed before the control fills it so that bytes it
    // leaves alone (reserved ones) compare equal.
    bool GetButton(int index, TBBUTTON& button) const;
    UINT GetItemID(int index) const;
    // The button's rectangle in client coordinates.
    bool GetItemRect(int index, RECT& rect) const;
    // The index of the button with the command, or -1.
    int CommandToIndex(UINT id) const { return int(Send(TB_COMMANDTOINDEX, id)); }
    // Adds a text to the control's string pool (given to the control double-NUL terminated, as
    // the message reads a list of texts); its index, or -1.
    int AddString(const std::wstring& text);

    // The control sends its notifications and commands to the owner too.
    void SetOwner(HWND owner) override;

    // Each button that is no separator gets the bar's own rule (OnUpdateButton), else the
    // target's.
    void OnUpdateCmdUI(Frame& target, bool disableIfNoHandler) override;
    // All buttons in one row: the control's own size, enlarged by the borders.
    SIZE CalcFixedLayout(bool stretch, bool horz) override;

    SIZE m_sizeImage{16, 15};  // the image size last given to the control
    SIZE m_sizeButton{23, 22}; // the button size last given to the control

protected:
    // The bar's own update rule for one of its buttons: true when it set the state itself.
    virtual bool OnUpdateButton(CmdUI& ui);
    // Replaces a button's record (the control has no message that changes them all).
    bool ReplaceButton(int index, const TBBUTTON& button);

    // Tells the control the record size and its owner.
    bool OnCreate(const CREATESTRUCTW& create) override;
    // WM_NCCALCSIZE leaves room for the borders and WM_NCPAINT paints them; when the mouse
    // leaves, a button's prompt gives way to the idle text.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    // The tip window asks for a button's tip.
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    // A clicked button's command goes to the frame's routing; the hot button's prompt shows in
    // the status bar (kBarFlyBy).
    bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void ShowPrompt(UINT id);
    void HidePrompt();

    std::wstring m_tipText;      // the text of the tip shown last, kept while the tip shows it
    bool m_bPromptShown = false; // the status bar shows a button's prompt
};
} // namespace fw
