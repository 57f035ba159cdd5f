// The tool bar control as a control bar: buttons, texts, command states, prompts and tips.
#include "ToolBar.h"

#include "BarCmdUI.h"
#include "CommandText.h"
#include "Frame.h"

#include <algorithm>
#include <vector>

namespace fw
{
// IsAttached also checks that the map still pairs the handle with this object, so a window already
// detached after WM_NCDESTROY is not destroyed a second time.
ToolBar::~ToolBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool ToolBar::CreateEx(HWND parent, DWORD controlStyle, DWORD windowStyle, DWORD barStyle,
                       const RECT& borders, UINT id)
{
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    // The bar style and borders are stored before CreateChild because WM_NCCALCSIZE, sent during
    // creation, already reads them through CalcInsideRect.
    m_dwStyle = barStyle;
    SetBorders(borders);
    const DWORD style = windowStyle | controlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE |
                        CCS_NODIVIDER | TBSTYLE_TOOLTIPS;
    // The empty rectangle is only a starting size: CalcFixedLayout and whoever places the bar give
    // it its real size later.
    return CreateChild(TOOLBARCLASSNAMEW, style, {0, 0, 0, 0}, parent, id);
}

bool ToolBar::OnCreate(const CREATESTRUCTW& create)
{
    // The control must know the size of a TBBUTTON before any button is added, so this comes
    // first.
    Send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // The control notifies its parent by default; an owner other than the parent, set before
    // creation, is handed to the control here.
    if (HWND owner = GetOwner(); owner && owner != GetParent())
        Send(TB_SETPARENT, WPARAM(owner));
    return ControlBar::OnCreate(create);
}

void ToolBar::SetOwner(HWND owner)
{
    ControlBar::SetOwner(owner);
    // Before creation only the owner is recorded; OnCreate passes it to the control then.
    if (m_hWnd)
        Send(TB_SETPARENT, WPARAM(GetOwner()));
}

bool ToolBar::SetButtons(const UINT* ids, int count)
{
    // Deleting index 0 once per button counted at the start empties the bar from the front.
    for (int left = GetButtonCount(); left > 0; --left)
        Send(TB_DELETEBUTTON, 0);
    if (count <= 0)
        return true;
    std::vector<TBBUTTON> buttons(size_t(count), TBBUTTON{});
    // Images count only the command buttons: for ids {10, 0, 11}, command 10 gets image 0, the
    // separator none, and command 11 gets image 1.
    int image = 0;
    for (int i = 0; i < count; ++i)
    {
        TBBUTTON& button = buttons[size_t(i)];
        // -1 means the button has no text yet; SetButtonText gives it one.
        button.iString = -1;
        if (ids && ids[i])
        {
            button.idCommand = int(ids[i]);
            button.iBitmap = image++;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = BTNS_BUTTON;
        }
        else
        {
            button.fsStyle = BTNS_SEP;
        }
    }
    // All records go in with one message; false when the control refuses them.
    return Send(TB_ADDBUTTONSW, WPARAM(count), LPARAM(buttons.data())) != 0;
}

bool ToolBar::GetButton(int index, TBBUTTON& button) const
{
    button = TBBUTTON{};
    return Send(TB_GETBUTTON, WPARAM(index), LPARAM(&button)) != 0;
}

UINT ToolBar::GetItemID(int index) const
{
    TBBUTTON button;
    // A missing index gives 0, the same value as a separator's command.
    return GetButton(index, button) ? UINT(button.idCommand) : 0;
}

bool ToolBar::GetItemRect(int index, RECT& rect) const
{
    // Cleared first, so a failed call leaves an empty rectangle rather than the caller's old one.
    rect = {};
    return Send(TB_GETITEMRECT, WPARAM(index), LPARAM(&rect)) != 0;
}

bool ToolBar::ReplaceButton(int index, const TBBUTTON& button)
{
    if (!Send(TB_DELETEBUTTON, WPARAM(index)))
        return false;
    // TB_INSERTBUTTONW takes a non-const pointer, so the caller's record is copied first.
    TBBUTTON copy = button;
    return Send(TB_INSERTBUTTONW, WPARAM(index), LPARAM(&copy)) != 0;
}

bool ToolBar::SetButtonInfo(int index, UINT id, BYTE style, int image)
{
    TBBUTTON button;
    if (!GetButton(index, button))
        return false;
    button.idCommand = int(id);
    button.fsStyle = style;
    button.iBitmap = image;
    // State bits already set, such as checked or hidden, stay; a command button is also made
    // enabled, a separator is not.
    if (!(style & BTNS_SEP))
        button.fsState |= TBSTATE_ENABLED;
    return ReplaceButton(index, button);
}

int ToolBar::AddString(const std::wstring& text)
{
    std::vector<wchar_t> list(text.begin(), text.end());
    list.push_back(L'\0');
    list.push_back(L'\0'); // the end of the list
    // Every call adds a new pool entry, even for a text already in the pool; the result is the
    // index of that entry.
    return int(Send(TB_ADDSTRINGW, 0, LPARAM(list.data())));
}

bool ToolBar::SetButtonText(int index, const std::wstring& text)
{
    TBBUTTON button;
    if (!GetButton(index, button))
        return false;
    // The text goes to the pool first; when that fails the button keeps its record unchanged.
    const int string = AddString(text);
    if (string < 0)
        return false;
    button.iString = string;
    return ReplaceButton(index, button);
}

std::wstring ToolBar::GetButtonText(int index) const
{
    TBBUTTON button;
    if (!GetButton(index, button) || (button.fsStyle & BTNS_SEP))
        return {};
    // By command: the control answers this for pool texts and pointer texts alike.
    const LRESULT length = Send(TB_GETBUTTONTEXTW, WPARAM(button.idCommand));
    // The first call, without a buffer, returns the length without the NUL; zero or -1 gives an
    // empty text.
    if (length <= 0)
        return {};
    // One character more for the NUL the control writes; the resize then drops it.
    std::wstring text(size_t(length) + 1, L'\0');
    Send(TB_GETBUTTONTEXTW, WPARAM(button.idCommand), LPARAM(text.data()));
    text.resize(size_t(length));
    return text;
}

bool ToolBar::OnUpdateButton(CmdUI&)
{
    // The default rule sets nothing, so every button goes to the target's routing.
    return false;
}

void ToolBar::OnUpdateCmdUI(Frame& target, bool disableIfNoHandler)
{
    const int count = GetButtonCount();
    for (int index = 0; index < count; ++index)
    {
        TBBUTTON button;
        if (!GetButton(index, button) || (button.fsStyle & BTNS_SEP))
            continue;
        ToolBarCmdUI ui(m_hWnd, index, UINT(button.idCommand));
        // The target is asked only when the bar's own rule left the button alone.
        if (!OnUpdateButton(ui))
            target.RouteUpdateCommand(ui, disableIfNoHandler);
    }
}

SIZE ToolBar::CalcFixedLayout(bool stretch, bool horz)
{
    SIZE size{};
    Send(TB_GETMAXSIZE, 0, LPARAM(&size));
    RECT inside{};
    // CalcInsideRect is given an empty rectangle; the differences of the edges it leaves are added
    // to the button size, the same amounts WM_NCCALCSIZE takes off the client area.
    CalcInsideRect(inside, horz);
    size.cx += inside.left - inside.right;
    size.cy += inside.top - inside.bottom;
    const SIZE least = ControlBar::CalcFixedLayout(stretch, horz);
    // The base class's size is a lower bound, so a bar with no buttons still gets its least size.
    return {std::max(size.cx, least.cx), std::max(size.cy, least.cy)};
}

bool ToolBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_NCCALCSIZE:
    {
        // The control computes its own non-client area first; the borders are then taken from the
        // client area it left.
        result = Default();
        // Whether wParam is TRUE (NCCALCSIZE_PARAMS) or FALSE (a single RECT), the proposed client
        // rectangle is the first RECT that lParam points to, so one cast serves both.
        RECT& proposed = reinterpret_cast<RECT*>(lParam)[0];
        RECT inside{};
        CalcInsideRect(inside, IsHorz());
        proposed.left += inside.left;
        proposed.top += inside.top;
        proposed.right += inside.right;
        proposed.bottom += inside.bottom;
        return true;
    }
    case WM_NCPAINT:
        result = Default();
        // Drawn after the control's own non-client painting, so the borders end on top.
        PaintBorders();
        return true;
    case WM_MOUSELEAVE:
        // The control may not have made a disabled button hot, and then tells of no leaving.
        result = Default();
        HidePrompt();
        return true;
    }
    return ControlBar::OnMessage(message, wParam, lParam, result);
}

bool ToolBar::OnNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != TTN_GETDISPINFOW)
        return ControlBar::OnNotify(header, result);
    auto& info = reinterpret_cast<NMTTDISPINFOW&>(header);
    // A tool named by a window handle is no button and is left unanswered here.
    if (info.uFlags & TTF_IDISHWND)
        return false;
    // Kept in a member because the tip reads lpszText after this handler returns; with
    // kBarToolTips off the empty text shows no tip.
    m_tipText = (m_dwStyle & kBarToolTips) ? CommandToolTip(UINT(header.idFrom)) : std::wstring();
    // A null hinst makes the tip read lpszText as a string rather than as a resource id.
    info.hinst = nullptr;
    info.szText[0] = L'\0';
    info.lpszText = m_tipText.data();
    result = 0;
    return true;
}

void ToolBar::ShowPrompt(UINT id)
{
    Frame* frame = GetParentFrame();
    // Without kBarFlyBy or a frame nothing shows and the flag stays false, so HidePrompt later
    // leaves the status bar alone.
    if (!frame || !(m_dwStyle & kBarFlyBy))
        return;
    frame->SetMessageText(CommandPrompt(id));
    m_bPromptShown = true;
}

void ToolBar::HidePrompt()
{
    // Only a prompt this bar put up gives way to the idle text; a text set by anyone else stays.
    if (!m_bPromptShown)
        return;
    m_bPromptShown = false;
    if (Frame* frame = GetParentFrame())
        frame->ShowIdleMessage();
}

bool ToolBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_COMMAND)
    {
        Frame* frame = GetParentFrame();
        if (!frame)
            return false;
        // The low word of wParam is the button's command id, which goes to the frame's routing.
        frame->RouteCommand(LOWORD(wParam));
        result = 0;
        return true;
    }
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == TBN_HOTITEMCHANGE)
    {
        const auto& change = *reinterpret_cast<NMTBHOTITEM*>(lParam);
        // HICF_LEAVING marks the mouse leaving the buttons; any other change names the new hot
        // button's command in idNew.
        if (change.dwFlags & HICF_LEAVING)
            HidePrompt();
        else
            ShowPrompt(UINT(change.idNew));
        result = 0; // the hot button may change
        return true;
    }
    return ControlBar::OnChildNotify(message, wParam, lParam, result);
}
} // namespace fw
