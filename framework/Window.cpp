// Window objects: the HWND map, the creation hook, subclassing and message dispatch.
#include "Window.h"

#include "CurrentMessage.h"
#include "ToolTipService.h"
#include "UnhandledException.h"

#include <unordered_map>
#include <utility>

namespace fw
{
namespace
{
// Windows belong to the thread that created them and so do their objects: one map per thread.
std::unordered_map<HWND, Window*>& Map()
{
    // thread_local, so FromHandle on one thread never sees another thread's windows.
    thread_local std::unordered_map<HWND, Window*> map;
    return map;
}

// The object whose window the thread is creating, with what identifies that window among others
// created meanwhile (the system may create helper windows of its own first).
struct PendingCreation
{
    // Cleared by the hook once the window is attached; null means no creation is waiting.
    Window* window = nullptr;
    const wchar_t* className = nullptr;
    HWND parent = nullptr;
};

thread_local PendingCreation t_pending;
thread_local HHOOK t_creationHook = nullptr;
// Counts nested CreateWith calls, such as a child created in a parent's OnCreate, so that one hook
// serves all of them.
thread_local int t_creationDepth = 0;

// The atom a class name stands for: MAKEINTATOM, or the text "#<number>" that the system may
// hand a hook instead (dialogs, #32770); 0 for a class named by its text.
ATOM ClassAtom(const wchar_t* name)
{
    // A MAKEINTATOM name is returned as it is.
    if (IS_INTRESOURCE(name))
        return ATOM(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != L'#' || name[1] == L'\0')
        return 0;
    // For example "#32770" goes 3, 32, 327, 3277, 32770, which is at most 0xFFFF and is returned;
    // "#70000" ends at 70000 and gives 0. Testing before each multiply keeps the value at most
    // 0xFFFF * 10 + 9, so it cannot overflow.
    unsigned long value = 0;
    for (const wchar_t* digit = name + 1; *digit; ++digit)
    {
        if (*digit < L'0' || *digit > L'9' || value > 0xFFFF)
            return 0;
        value = value * 10 + unsigned(*digit - L'0');
    }
    return value <= 0xFFFF ? ATOM(value) : 0;
}

bool SameClass(const wchar_t* a, const wchar_t* b)
{
    // Two nulls match; a null and a name do not.
    if (!a || !b)
        return a == b;
    const ATOM atomA = ClassAtom(a);
    const ATOM atomB = ClassAtom(b);
    // A name in atom form matches only the same atom, never a textual name.
    if (atomA || atomB)
        return atomA == atomB;
    // TRUE compares ignoring case, as class names are compared.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// A pop-up window made with a child window as parent is owned by that child's top-level window.
bool SameParent(HWND created, HWND expected)
{
    // With no expected parent only a window without a parent matches.
    return created == expected || (expected && created == GetAncestor(expected, GA_ROOT));
}
} // namespace

Window::~Window()
{
    // IsAttached also checks that the map still pairs the handle with this object, so a detached
    // window is not destroyed.
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

Window* Window::FromHandle(HWND hwnd)
{
    const auto found = Map().find(hwnd);
    // Null for a handle no object is attached to.
    return found == Map().end() ? nullptr : found->second;
}

const wchar_t* Window::DefaultClassName()
{
    // The static initialiser registers the class once per process, on the first call.
    static const wchar_t* const name = []
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // CS_DBLCLKS lets the windows receive double-click messages.
        windowClass.style = CS_DBLCLKS;
        // Windows of this class start with DefWindowProcW; the creation hook installs
        // StaticWindowProc over it, and Default forwards back to it.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"fw.Window";
        RegisterClassExW(&windowClass);
        return L"fw.Window";
    }();
    return name;
}

bool Window::Create(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                    const RECT& rect, HWND parent, HMENU menuOrId, void* param)
{
    return CreateWith(className, parent,
                      [&]
                      {
                          // The RECT becomes position and size: width right - left, height bottom
                          // - top.
                          return CreateWindowExW(exStyle, className, windowName, style, rect.left,
                                                 rect.top, rect.right - rect.left,
                                                 rect.bottom - rect.top, parent, menuOrId,
                                                 GetModuleHandleW(nullptr), param);
                      });
}

bool Window::CreateWith(const wchar_t* className, HWND parent, const std::function<HWND()>& create)
{
    // One object holds at most one window.
    if (m_hWnd)
        return false;
    if (t_creationDepth++ == 0)
        t_creationHook = SetWindowsHookExW(WH_CBT, CreationHookProc, nullptr, GetCurrentThreadId());
    HWND hwnd = nullptr;
    // Without the hook no window is created and the call fails.
    if (t_creationHook)
    {
        // The outer creation's record is saved and put back, so a nested creation does not lose
        // it.
        const PendingCreation saved = std::exchange(t_pending, {this, className, parent});
        hwnd = create();
        t_pending = saved;
    }
    // Only the outermost call removes the hook.
    if (--t_creationDepth == 0 && t_creationHook)
    {
        UnhookWindowsHookEx(t_creationHook);
        t_creationHook = nullptr;
    }
    // A window whose creation failed has been destroyed and detached again; one that was made
    // but never reached this object would have no owner.
    if (hwnd && m_hWnd != hwnd)
    {
        ::DestroyWindow(hwnd);
        return false;
    }
    // A non-null hwnd here is the window attached to this object.
    return hwnd != nullptr;
}

bool Window::CreateChild(const wchar_t* className, DWORD style, const RECT& rect, HWND parent,
                         UINT id, DWORD exStyle)
{
    // For a child window hMenu carries its control id.
    return Create(exStyle, className, nullptr, style | WS_CHILD, rect, parent,
                  reinterpret_cast<HMENU>(UINT_PTR(id)));
}

LRESULT CALLBACK Window::CreationHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    // Only a creation this thread is waiting for is looked at.
    if (code == HCBT_CREATEWND && t_pending.window)
    {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // Parent and class must both match, so helper windows the system creates first are passed
        // by.
        if (SameParent(create->hwndParent, t_pending.parent) &&
            SameClass(create->lpszClass, t_pending.className))
        {
            // Taken out of the record, so only the first matching window is attached.
            Window* window = std::exchange(t_pending.window, nullptr);
            try
            {
                if (window->Attach(reinterpret_cast<HWND>(wParam)))
                    window->PreSubclassWindow();
            }
            catch (...)
            {
                ReportCurrentException();
            }
        }
    }
    // The creation always goes on; the hook only attaches.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool Window::SubclassWindow(HWND hwnd)
{
    // Refused when the object already has a window, the handle is null or another object holds it.
    if (m_hWnd || !hwnd || FromHandle(hwnd))
        return false;
    if (!Attach(hwnd))
        return false;
    PreSubclassWindow();
    return true;
}

bool Window::SubclassDlgItem(UINT id, HWND parent)
{
    // GetDlgItem gives null for a missing id, which SubclassWindow refuses.
    return SubclassWindow(::GetDlgItem(parent, int(id)));
}

HWND Window::UnsubclassWindow()
{
    // A procedure installed over ours would lose its own successor: leave such a chain alone.
    if (!IsAttached() ||
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) != StaticWindowProc)
        return nullptr;
    const HWND hwnd = m_hWnd;
    // Detach restores the previous procedure; the window lives on without an object.
    Detach();
    return hwnd;
}

bool Window::IsAttached() const
{
    // After Detach m_hWnd is null, and a handle mapped to another object does not count.
    return m_hWnd && FromHandle(m_hWnd) == this;
}

bool Window::Attach(HWND hwnd)
{
    if (FromHandle(hwnd))
        return false;
    // The map entry goes in before the procedure is swapped, so the first message reaching
    // StaticWindowProc finds the object.
    Map()[hwnd] = this;
    m_hWnd = hwnd;
    const LONG_PTR own =
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaticWindowProc));
    // SetWindowLongPtrW returns the previous procedure, 0 on failure; the map entry and the handle
    // are then undone.
    if (!own)
    {
        Map().erase(hwnd);
        m_hWnd = nullptr;
        return false;
    }
    // The previous procedure, to which Default forwards.
    m_pfnOwnProc = reinterpret_cast<WNDPROC>(own);
    return true;
}

void Window::Detach()
{
    // Restored only while StaticWindowProc is still installed; a procedure set over it is left in
    // place.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == StaticWindowProc)
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnOwnProc));
    Map().erase(m_hWnd);
    // The tool-tip service must not keep a tool for a window that leaves the map.
    if (m_bToolTips)
        ToolTipService::ForThread().RemoveToolsOf(m_hWnd);
    m_hWnd = nullptr;
    m_pfnOwnProc = nullptr;
}

bool Window::DestroyWindow()
{
    // False when no window is attached.
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK Window::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Records the message so that Default() without arguments can pass it on.
    CurrentMessageScope current(hwnd, message, wParam, lParam);
    Window* window = FromHandle(hwnd);
    // A window no object holds gets the system's default handling.
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);

    LRESULT result = 0;
    try
    {
        result = window->WindowProc(message, wParam, lParam);
    }
    catch (...)
    {
        ReportCurrentException();
        // -1 from WM_CREATE makes CreateWindowExW fail and destroy the window; other messages
        // return 0.
        result = message == WM_CREATE ? -1 : 0;
        // The window's own procedure must still free what it holds.
        if (message == WM_NCDESTROY && window->m_pfnOwnProc)
            CallWindowProcW(window->m_pfnOwnProc, hwnd, message, wParam, lParam);
    }
    // WM_NCDESTROY is the last message; the check skips the detach when a handler already detached
    // the window or another object took it.
    if (message == WM_NCDESTROY && FromHandle(hwnd) == window)
    {
        window->Detach();
        try
        {
            // Runs after Detach, so an override may delete the object; nothing of it is used
            // afterwards.
            window->PostNcDestroy();
        }
        catch (...)
        {
            ReportCurrentException();
        }
    }
    return result;
}

LRESULT Window::Default()
{
    const MSG& current = GetCurrentMessage();
    // Passes on the message StaticWindowProc recorded, with its original parameters.
    return Default(current.message, current.wParam, current.lParam);
}

LRESULT Window::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A window subclassed from another class goes to that class's procedure; DefWindowProcW only
    // when none was recorded.
    if (m_pfnOwnProc)
        return CallWindowProcW(m_pfnOwnProc, m_hWnd, message, wParam, lParam);
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // OnMessage sees every message first, then the reflection to the sending control, then the
    // handlers below.
    if (OnMessage(message, wParam, lParam, result))
        return result;
    if (ReflectToChild(message, wParam, lParam, result))
        return result;
    switch (message)
    {
    case WM_CREATE:
        // The class procedure handles WM_CREATE first; OnCreate returning false turns the result
        // into -1, which fails the creation.
        result = Default(message, wParam, lParam);
        if (result != -1 && !OnCreate(*reinterpret_cast<CREATESTRUCTW*>(lParam)))
            result = -1;
        return result;
    case WM_DESTROY:
        if (OnDestroy())
            return 0;
        break;
    case WM_PAINT:
        if (OnPaint())
            return 0;
        break;
    case WM_SIZE:
        if (OnSize(UINT(wParam), short(LOWORD(lParam)), short(HIWORD(lParam))))
            return 0;
        break;
    case WM_TIMER:
        if (OnTimer(UINT_PTR(wParam)))
            return 0;
        break;
    case WM_COMMAND:
        if (OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return 0;
        break;
    case WM_NOTIFY:
        if (OnNotify(*reinterpret_cast<NMHDR*>(lParam), result))
            return result;
        break;
    case WM_DRAWITEM:
        // TRUE tells the system the item was drawn; WM_MEASUREITEM below answers the same way.
        if (OnDrawItem(UINT(wParam), *reinterpret_cast<DRAWITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    case WM_MEASUREITEM:
        if (OnMeasureItem(UINT(wParam), *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
            return TRUE;
        break;
    }
    return Default(message, wParam, lParam);
}

bool Window::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    HWND child = nullptr;
    switch (message)
    {
    case WM_NOTIFY:
        // A notification names its sender in its NMHDR.
        child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // For these messages lParam is the control's handle; a WM_COMMAND from a menu or an
        // accelerator has none and is not reflected.
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_DRAWITEM:
    {
        const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // An owner-drawn menu item has no control window to reflect to.
        if (item->CtlType != ODT_MENU)
            child = item->hwndItem;
        break;
    }
    case WM_MEASUREITEM:
    {
        // The record names no window, only the control's id (a list view's item id is -1).
        const auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item->CtlType != ODT_MENU)
            child = ::GetDlgItem(m_hWnd, int(item->CtlID));
        break;
    }
    default:
        return false;
    }
    Window* object = child ? FromHandle(child) : nullptr;
    // A child with no object, or this window itself, is not asked; false lets the parent handle
    // the message itself.
    return object && object != this && object->OnChildNotify(message, wParam, lParam, result);
}

bool Window::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_NOTIFY:
        return OnReflectedNotify(*reinterpret_cast<NMHDR*>(lParam), result);
    case WM_COMMAND:
        // The high word of wParam is the control's notification code.
        if (!OnReflectedCommand(HIWORD(wParam)))
            return false;
        result = 0;
        return true;
    case WM_DRAWITEM:
        if (!DrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam)))
            return false;
        result = TRUE;
        return true;
    case WM_MEASUREITEM:
        if (!MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)))
            return false;
        result = TRUE;
        return true;
    }
    return false;
}

bool Window::OnMessage(UINT, WPARAM, LPARAM, LRESULT&)
{
    // The base handles nothing here, so every message goes on to the reflection and the switch in
    // WindowProc.
    return false;
}

bool Window::OnCreate(const CREATESTRUCTW&)
{
    // True lets the creation go on.
    return true;
}

bool Window::OnSize(UINT, int, int)
{
    return false;
}

bool Window::OnTimer(UINT_PTR)
{
    return false;
}

bool Window::OnCommand(UINT, UINT, HWND)
{
    return false;
}

bool Window::OnNotify(NMHDR&, LRESULT&)
{
    return false;
}

bool Window::OnDrawItem(UINT, DRAWITEMSTRUCT&)
{
    return false;
}

bool Window::OnMeasureItem(UINT, MEASUREITEMSTRUCT&)
{
    return false;
}

bool Window::OnReflectedNotify(NMHDR&, LRESULT&)
{
    return false;
}

bool Window::OnReflectedCommand(UINT)
{
    return false;
}

bool Window::DrawItem(DRAWITEMSTRUCT&)
{
    return false;
}

bool Window::MeasureItem(MEASUREITEMSTRUCT&)
{
    return false;
}

LRESULT Window::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

bool Window::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return PostMessageW(m_hWnd, message, wParam, lParam) != FALSE;
}

HWND Window::GetOwnerOrParent() const
{
    const HWND owner = GetWindow(m_hWnd, GW_OWNER);
    // The owner wins over the parent; a window with no owner gives its parent.
    return owner ? owner : ::GetParent(m_hWnd);
}

RECT Window::GetClientRect() const
{
    RECT rect{};
    ::GetClientRect(m_hWnd, &rect);
    return rect;
}

RECT Window::GetWindowRect() const
{
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    return rect;
}

bool Window::InvalidateRect(const RECT* rect, bool erase)
{
    return ::InvalidateRect(m_hWnd, rect, erase) != FALSE;
}

bool Window::MoveWindow(const RECT& rect, bool repaint)
{
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        repaint) != FALSE;
}

std::wstring Window::GetText() const
{
    // One character more for the NUL; GetWindowTextW returns the count copied without it, and the
    // resize trims the buffer to that.
    std::wstring text(size_t(GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(m_hWnd, text.data(), int(text.size()))));
    return text;
}

bool Window::SetText(const std::wstring& text)
{
    return SetWindowTextW(m_hWnd, text.c_str()) != FALSE;
}

void Window::EnableToolTips(bool enable)
{
    // A window that stops showing tips drops the tool registered for it.
    if (!enable && m_bToolTips && m_hWnd)
        ToolTipService::ForThread().RemoveToolsOf(m_hWnd);
    m_bToolTips = enable;
}

INT_PTR Window::OnToolHitTest(POINT, TOOLINFOW&) const
{
    // -1 means no tool under the point; ToolTipService then removes its current tool.
    return -1;
}

bool Window::PreTranslateMessage(MSG&)
{
    return false;
}

bool Window::OnUpdateCommand(CmdUI&)
{
    return false;
}
} // namespace fw
