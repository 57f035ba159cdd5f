// The menu bar: buttons from a menu, its pop-ups and the switching between them, its font, and
// keyboard access for frames that route their keys to it.
#include "MenuBar.h"

#include "CmdUI.h"
#include "Frame.h"
#include "GdiObject.h"
#include "UnhandledException.h"

#include <cstddef>

// The bar whose pop-up is open and the message-filter hook in use; RunPopups sets both only while
// a pop-up is shown, so that the static hook procedure can find its bar.
CMenuBar* CMenuBar::s_pTrackingBar = nullptr;
HHOOK CMenuBar::s_hFilterHook = nullptr;

namespace
{
constexpr int kMenuTextLength = 64;
constexpr int kHighestButtonId = 256; // menu buttons' ids are their positions

// The font of every menu bar, made on first use; goes at process exit.
fw::Font& BarFont()
{
    // A function-local static: made on the first call and shared by every bar; RefreshBarFont
    // replaces its contents.
    static fw::Font font;
    return font;
}

bool IsLetterOrDigit(UINT key)
{
    // The virtual-key codes of letters are their upper-case characters, so 'A' to 'Z' covers every
    // letter key.
    return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
}
} // namespace

CMenuBar::CMenuBar()
{
    // The frame hook forwards to this bar; OnCreate attaches it to the frame.
    m_hookOnFrame.m_pBar = this;
}

CMenuBar::~CMenuBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
    // The hook is detached from the frame before the menus go.
    m_hookOnFrame.AttachTo(nullptr);
    // Only a menu the bar loaded itself is destroyed; IsMenu skips a handle that no longer is a
    // menu.
    if (m_hOwnedMenu && IsMenu(m_hOwnedMenu))
        DestroyMenu(m_hOwnedMenu);
}

HWND CMenuBar::OwnerFrame() const
{
    if (fw::Frame* frame = GetParentFrame())
        return *frame;
    // Without a frame object the top-level window holding the bar stands as the owner.
    return GetAncestor(m_hWnd, GA_ROOT);
}

void CMenuBar::RecalcFrame()
{
    if (fw::Frame* frame = GetParentFrame())
        frame->RecalcLayout();
}

bool CMenuBar::OnCreate(const CREATESTRUCTW& create)
{
    if (!CFlatToolBar::OnCreate(create))
        return false;
    // Text only: no room is kept for images above the texts.
    Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
    RefreshBarFont();
    m_hookOnFrame.AttachTo(OwnerFrame());
    return true;
}

bool CMenuBar::LoadMenu(UINT resourceId)
{
    const HMENU loaded = ::LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId));
    if (!loaded)
        return false;
    LoadMenu(loaded);
    // The previously loaded menu is destroyed after the new one is shown; the menu just loaded is
    // kept.
    if (m_hOwnedMenu && m_hOwnedMenu != loaded && IsMenu(m_hOwnedMenu))
        DestroyMenu(m_hOwnedMenu);
    m_hOwnedMenu = loaded;
    return true;
}

HMENU CMenuBar::LoadMenu(HMENU menu)
{
    const HWND frame = OwnerFrame();
    // When the bar takes over the frame's menu, the frame's own menu is removed by a posted
    // message, after this call has returned.
    if (m_bTakeFrameMenu && frame && ::GetMenu(frame))
        Post(kWmDropFrameMenu, WPARAM(frame));

    const HMENU previous = m_hMenuShown;
    m_hMenuShown = menu;
    // Deleting index 0 once per button empties the control.
    for (int left = GetButtonCount(); left > 0; --left)
        Send(TB_DELETEBUTTON, 0);
    Send(TB_SETIMAGELIST, 0, 0);

    const DWORD style = GetStyle();
    const DWORD flat = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;
    // The buttons are added with the flat, transparent styles present, and the exact earlier style
    // is restored afterwards.
    const bool addFlat = (style & flat) != flat;
    if (addFlat)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style | flat));
    const int count = menu ? GetMenuItemCount(menu) : 0;
    for (int position = 0; position < count; ++position)
    {
        wchar_t text[kMenuTextLength] = {};
        // An item with no text gets no button; a button's id is its item's menu position, and the
        // buffer keeps one character spare for the terminator.
        if (GetMenuStringW(menu, UINT(position), text, kMenuTextLength - 1, MF_BYPOSITION) <= 0)
            continue;
        // Equal texts share one entry of the control's string pool.
        int string = -1;
        for (size_t index = 0; index < m_arButtonTexts.size(); ++index)
        {
            if (m_arButtonTexts[index] == text)
            {
                string = int(index);
                break;
            }
        }
        if (string < 0)
        {
            // A failed AddString skips the item; the cache grows so that entry i holds the text of
            // pool string i.
            string = AddString(text);
            if (string < 0)
                continue;
            if (m_arButtonTexts.size() <= size_t(string))
                m_arButtonTexts.resize(size_t(string) + 1);
            m_arButtonTexts[size_t(string)] = text;
        }
        TBBUTTON button{};
        button.iBitmap = -1;
        button.idCommand = position;
        button.fsState = TBSTATE_ENABLED;
        // BTNS_AUTOSIZE sizes each button to its text, and the layout measures each by its own
        // item rectangle.
        button.fsStyle = BTNS_AUTOSIZE;
        button.iString = string;
        Send(TB_ADDBUTTONSW, 1, LPARAM(&button));
    }
    if (addFlat)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(style));

    if (menu)
    {
        // TB_AUTOSIZE and the frame's layout run only for a menu; with none the bar is left empty.
        Send(TB_AUTOSIZE);
        RecalcFrame();
    }
    return previous;
}

int CMenuBar::HitTest(POINT point) const
{
    const int hit = int(Send(TB_HITTEST, 0, LPARAM(&point)));
    const RECT client = GetClientRect();
    // TB_HITTEST already returns a negative value off the buttons; a hit outside the client area
    // counts as none too.
    if (hit >= 0 && !PtInRect(&client, point))
        return -1;
    return hit;
}

int CMenuBar::AdjacentButton(int index, bool previous) const
{
    const int count = GetButtonCount();
    // Wraps around: left of the first button is the last and right of the last is the first. With
    // no buttons, previous gives -1 and next gives 0.
    if (previous)
        return index - 1 < 0 ? count - 1 : index - 1;
    return index + 1 >= count ? 0 : index + 1;
}

void CMenuBar::SetMode(int mode, int index)
{
    // Calling with the mode already set changes nothing, not even the hot item.
    if (mode == m_nTrackMode)
        return;
    m_nTrackMode = mode;
    SetHotItem(mode == kModeNone ? -1 : index);
    // Each pop-up starts with Escape unseen and both arrow keys switching to the neighbouring
    // pop-up.
    if (mode == kModePopup)
    {
        m_bEscaped = false;
        m_bLeftSwitches = true;
        m_bRightSwitches = true;
        m_nOpenButton = index;
    }
}

POINT CMenuBar::GetPopupOrigin(const RECT& button, TPMPARAMS& exclude) const
{
    exclude = TPMPARAMS{};
    exclude.cbSize = sizeof exclude;
    ::GetWindowRect(GetDesktopWindow(), &exclude.rcExclude);
    // A bar aligned left opens the menu at the button's right edge and keeps it off everything
    // left of that edge; right and bottom bars mirror this on their side.
    switch (m_dwStyle & fw::kBarAlignAny)
    {
    case fw::kBarAlignLeft:
        exclude.rcExclude.right = button.right;
        return {button.right, button.top};
    case fw::kBarAlignRight:
        exclude.rcExclude.left = button.left;
        return {button.left, button.top};
    case fw::kBarAlignBottom:
        exclude.rcExclude.top = button.top;
        return {button.left, button.top};
    default:
        return {button.left, button.bottom};
    }
}

void CMenuBar::RunPopups(int button)
{
    // The bar and its hook exist while the pop-up is shown, whatever ends its loop.
    struct TrackingScope
    {
        explicit TrackingScope(CMenuBar* bar)
        {
            s_pTrackingBar = bar;
            s_hFilterHook =
                SetWindowsHookExW(WH_MSGFILTER, FilterHookProc, nullptr, GetCurrentThreadId());
        }
        ~TrackingScope()
        {
            if (s_hFilterHook)
                UnhookWindowsHookEx(s_hFilterHook);
            s_hFilterHook = nullptr;
            s_pTrackingBar = nullptr;
        }
        TrackingScope(const TrackingScope&) = delete;
        TrackingScope& operator=(const TrackingScope&) = delete;
    };

    const HWND frame = OwnerFrame();
    // Each pass shows one pop-up. A switch stores the next button and ends the menu loop, so the
    // loop opens that one next; -1 stops it.
    while (button >= 0)
    {
        m_nNextButton = -1;
        // The button is drawn pressed before the modal menu loop starts.
        Send(TB_PRESSBUTTON, WPARAM(button), TRUE);
        UpdateWindow();
        // The pop-up opens with its first item selected.
        PostMessageW(frame, WM_KEYDOWN, VK_DOWN, 1);
        PostMessageW(frame, WM_KEYUP, VK_DOWN, 1);
        SetMode(kModePopup, button);
        {
            const TrackingScope tracking(this);
            RECT rect{};
            Send(TB_GETRECT, WPARAM(button), LPARAM(&rect));
            // TrackPopupMenuEx takes screen coordinates.
            MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
            TPMPARAMS exclude;
            const POINT origin = GetPopupOrigin(rect, exclude);
            m_hMenuOpen = GetSubMenu(m_hMenuShown, button);
            if (m_hMenuOpen)
                TrackPopupMenuEx(m_hMenuOpen, TPM_VERTICAL, origin.x, origin.y, frame, &exclude);
        }
        Send(TB_PRESSBUTTON, WPARAM(button), FALSE);
        UpdateWindow();
        // Only a frame that routes its keys here can end the button mode that Escape leaves;
        // elsewhere the bar leaves no button hot.
        SetMode(m_bEscaped && m_bFrameRoutesKeys ? kModeButton : kModeNone, button);
        // -1 unless a switch asked for another button while the menu was open.
        button = m_nNextButton;
    }
}

void CMenuBar::SwitchPopup(int index)
{
    if (index == m_nOpenButton)
        return;
    PostMessageW(OwnerFrame(), WM_CANCELMODE, 0, 0); // ends the shown pop-up's menu loop
    m_nNextButton = index;
}

LRESULT CALLBACK CMenuBar::FilterHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    try
    {
        // Only messages of a menu's modal loop go to the tracking bar; an answer of true swallows
        // the message.
        if (code == MSGF_MENU && s_pTrackingBar &&
            s_pTrackingBar->OnPopupLoopMessage(*reinterpret_cast<const MSG*>(lParam)))
            return 1;
    }
    catch (...)
    {
        // An exception must not leave the hook procedure: it is reported and the message passes
        // on.
        fw::ReportCurrentException();
    }
    // A message the bar did not swallow goes on to the next hook.
    return CallNextHookEx(s_hFilterHook, code, wParam, lParam);
}

bool CMenuBar::OnPopupLoopMessage(const MSG& msg)
{
    switch (msg.message)
    {
    case WM_KEYDOWN:
        if (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT)
        {
            const bool left = msg.wParam == VK_LEFT;
            // While a flag is false the arrow key stays with the menu.
            if (!(left ? m_bLeftSwitches : m_bRightSwitches))
                return false; // the menu opens or closes a submenu
            const int adjacent = AdjacentButton(m_nOpenButton, left);
            // With one button its neighbour is itself, so nothing switches, but the key is still
            // swallowed.
            if (adjacent != m_nOpenButton)
                SwitchPopup(adjacent);
            return true;
        }
        if (msg.wParam == VK_ESCAPE)
            m_bEscaped = true; // the menu closes itself
        return false;
    case WM_MOUSEMOVE:
    {
        // The menu loop hands mouse positions in screen coordinates.
        POINT point{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
        ScreenToClient(m_hWnd, &point);
        // Only a real move is looked at, so repeated messages at one point don't switch again.
        if (point.x != m_ptLastMove.x || point.y != m_ptLastMove.y)
        {
            const int hit = HitTest(point);
            if (IsValidButton(hit) && hit != m_nOpenButton)
                SwitchPopup(hit);
            m_ptLastMove = point;
        }
        return false;
    }
    case WM_LBUTTONDOWN:
    {
        POINT point{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
        ScreenToClient(m_hWnd, &point);
        // A click anywhere else is left to the menu.
        if (HitTest(point) != m_nOpenButton)
            return false;
        SwitchPopup(-1); // the open button closes its pop-up, and nothing follows
        return true;
    }
    }
    return false;
}

void CMenuBar::OnLButtonDown(POINT point)
{
    const int hit = HitTest(point);
    // A click on a button runs the pop-ups until they end; a click elsewhere gets the tool bar's
    // default handling.
    if (hit >= 0 && hit < GetButtonCount())
    {
        // The click point becomes the last known position, so a move message at that same point
        // does not switch pop-ups.
        m_ptLastMove = point;
        RunPopups(hit);
        return;
    }
    Default();
}

void CMenuBar::OnMouseMove(POINT point)
{
    // In button mode, hovering moves the hot item itself and the default handling is skipped.
    if (m_nTrackMode == kModeButton)
    {
        if (point.x != m_ptLastMove.x || point.y != m_ptLastMove.y)
        {
            const int hit = HitTest(point);
            if (IsValidButton(hit))
                SetHotItem(hit);
            m_ptLastMove = point;
        }
        return;
    }
    m_ptLastMove = point;
    Default();
}

bool CMenuBar::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
        OnLButtonDown({short(LOWORD(lParam)), short(HIWORD(lParam))});
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        OnMouseMove({short(LOWORD(lParam)), short(HIWORD(lParam))});
        result = 0;
        return true;
    case WM_SIZE:
        result = Default();
        // The frame change recalculates the non-client area after the resize; m_bResizing keeps a
        // WM_SIZE arriving during that call from starting it again.
        if (!m_bResizing)
        {
            m_bResizing = true;
            SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                             SWP_NOACTIVATE);
            m_bResizing = false;
        }
        return true;
    case kWmDropFrameMenu:
    {
        // The frame's own menu has no owner once it is taken away: it goes here, unless it is a
        // menu this bar shows.
        const auto frame = reinterpret_cast<HWND>(wParam);
        const HMENU old = ::GetMenu(frame);
        if (old)
        {
            // The frame keeps no menu; the old one is destroyed unless the bar still shows it or
            // owns it.
            SetMenu(frame, nullptr);
            if (old != m_hMenuShown && old != m_hOwnedMenu)
                DestroyMenu(old);
        }
        result = 0;
        return true;
    }
    }
    return CFlatToolBar::OnMessage(message, wParam, lParam, result);
}

void CMenuBar::OnBarStyleChange(DWORD oldStyle, DWORD newStyle)
{
    CFlatToolBar::OnBarStyleChange(oldStyle, newStyle);
    // The non-client area is recalculated for the new style.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CMenuBar::OnUpdateButton(fw::CmdUI& ui)
{
    const UINT id = ui.GetId();
    // Ids above kHighestButtonId, and ids with no button, are left unhandled; the bar's own
    // buttons are enabled.
    if (id > UINT(kHighestButtonId) || !IsValidButton(int(id)))
        return false;
    ui.Enable(true);
    return true;
}

void CMenuBar::RefreshBarFont()
{
    NONCLIENTMETRICSW metrics{};
    // The size without the padded-border field: every version of the system takes it.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return;
    fw::Font font(metrics.lfMenuFont);
    if (!font)
        return;
    // The bar lets go of the old font before it is deleted.
    SetFont(font, true);
    // The new font moves into the shared slot, so it outlives this call.
    BarFont() = std::move(font);
}

bool CMenuBar::HandleFrameKeys(const MSG& msg)
{
    const UINT message = msg.message;
    // Messages in this range sent to other windows end keyboard access and pass on.
    if (message >= WM_LBUTTONDOWN && message <= 0x20D && msg.hwnd != m_hWnd)
    {
        if (m_nTrackMode != kModeNone)
            SetMode(kModeNone, -1);
        return false;
    }
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (!keyDown && message != WM_SYSKEYUP)
        return false;
    const UINT key = UINT(msg.wParam);
    // Bit 29 of a key message's lParam is its context code, set while Alt is held.
    const bool alt = (msg.lParam & (LPARAM(1) << 29)) != 0;
    const bool shiftOrCtrl = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0;
    // Alt alone, or F10 with no modifier, toggles button mode when the key is released; the press
    // is reported handled as well.
    if (key == VK_MENU || (key == VK_F10 && !shiftOrCtrl && !alt))
    {
        if (message == WM_SYSKEYUP)
        {
            // Entering button mode makes the first button hot.
            if (m_nTrackMode == kModeNone)
                SetMode(kModeButton, 0);
            else if (m_nTrackMode == kModeButton)
                SetMode(kModeNone, -1);
        }
        return true;
    }
    if (!keyDown)
        return false;
    if (m_nTrackMode == kModeButton)
    {
        switch (key)
        {
        case VK_ESCAPE:
            SetMode(kModeNone, -1);
            return true;
        case VK_SPACE:
        case VK_UP:
        case VK_DOWN:
            // Space, Up and Down open the hot button's pop-up.
            RunPopups(GetHotItem());
            return true;
        case VK_LEFT:
        case VK_RIGHT:
            SetHotItem(AdjacentButton(GetHotItem(), key == VK_LEFT));
            return true;
        }
    }
    if ((alt || m_nTrackMode == kModeButton) && IsLetterOrDigit(key))
    {
        UINT id = 0;
        // TB_MAPACCELERATOR finds the button whose text has the key as its mnemonic; a found id
        // opens that pop-up.
        if (Send(TB_MAPACCELERATORW, key, LPARAM(&id)))
        {
            RunPopups(int(id));
            return true;
        }
        // In button mode, a letter or digit no button matches beeps and is swallowed; with Alt it
        // is left to the frame.
        if (m_nTrackMode == kModeButton && !alt)
        {
            MessageBeep(0);
            return true;
        }
    }
    // Any other key ends keyboard access and goes on to the frame.
    if (m_nTrackMode != kModeNone)
        SetMode(kModeNone, -1);
    return false;
}
