// The base of every window object of the program: a thin, non-copyable holder of an HWND whose
// messages, once the object is attached by creation or subclassing, reach typed virtual handlers.
// Frames, views, dialogs and the controls of uicontrols/ derive from it.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

namespace fw
{
class CmdUI;

class Window
{
public:
    Window() = default;
    // A view of an existing window: wrapper calls work, no handler is called.
    explicit Window(HWND hwnd) : m_hWnd(hwnd) {}
    // Destroys a window still attached to this object. Handlers of derived classes no longer run
    // then: a class whose OnDestroy matters destroys its window in its own destructor.
    virtual ~Window();

    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND GetHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object attached to a window of the calling thread, or null.
    static Window* FromHandle(HWND hwnd);

    // A window class of our own (arrow cursor, window-colour background, double clicks) for
    // windows that need nothing more.
    static const wchar_t* DefaultClassName();

    // Creates a window of any class, system classes included, attached to this object before it
    // receives its first message (WM_GETMINMAXINFO, WM_NCCREATE). menuOrId is the menu of a
    // top-level window or the id of a child. False when the window could not be created.
    bool Create(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                const RECT& rect, HWND parent, HMENU menuOrId, void* param = nullptr);
    bool CreateChild(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, UINT id,
                     DWORD exStyle = 0);

    // Attaches an existing window of the calling thread (a dialog item, say): its procedure is
    // replaced by ours and the one it had becomes the target of Default(). False, with nothing
    // changed, when this object is attached already, the window has an object, or the procedure
    // cannot be replaced.
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(UINT id, HWND parent);
    // Puts the window's own procedure back and detaches it; returns the window.
    HWND UnsubclassWindow();

    // True while the window is attached to this object.
    bool IsAttached() const;

    bool DestroyWindow();

    // Passes the current message (see GetCurrentMessage) to the window's own procedure, or to
    // DefWindowProc for a window of our own class.
    LRESULT Default();
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

    // Thin wrappers, each named after the call or message it makes.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    // The owner of a top-level window, else the parent: where notifications go.
    HWND GetOwnerOrParent() const;
    DWORD GetStyle() const { return DWORD(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return DWORD(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
    RECT GetClientRect() const;
    RECT GetWindowRect() const;
    bool Invalidate(bool erase = true) { return InvalidateRect(nullptr, erase); }
    bool InvalidateRect(const RECT* rect, bool erase = true);
    bool UpdateWindow() { return ::UpdateWindow(m_hWnd) != FALSE; }
    bool ShowWindow(int command) { return ::ShowWindow(m_hWnd, command) != FALSE; }
    bool MoveWindow(const RECT& rect, bool repaint = true);
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    HFONT GetFont() const { return HFONT(Send(WM_GETFONT)); }
    void SetFont(HFONT font, bool redraw = true) { Send(WM_SETFONT, WPARAM(font), redraw); }
    std::wstring GetText() const;
    bool SetText(const std::wstring& text);

    // Tool tips: while enabled, the message loop asks OnToolHitTest which tool the mouse is on
    // and shows that tool's tip (see ToolTipService).
    void EnableToolTips(bool enable = true);
    bool ToolTipsEnabled() const { return m_bToolTips; }
    // The tool under a point in client coordinates: fills the record (window, id, rectangle,
    // text or LPSTR_TEXTCALLBACKW) and returns the id, or -1 for none.
    virtual INT_PTR OnToolHitTest(POINT point, TOOLINFOW& tool) const;

    // Called by the message loop for each message of this window or of a window below it before
    // it is dispatched; true when the message was handled and must not be dispatched.
    virtual bool PreTranslateMessage(MSG& msg);

    // The update rule of a command this object handles: true when it has a handler for the
    // command (the item is then enabled unless the rule disables it). Targets list every command
    // they handle here, with or without a rule.
    virtual bool OnUpdateCommand(CmdUI& ui);

protected:
    // Runs once the window is attached, for created and subclassed windows alike; for a created
    // window before its first message.
    virtual void PreSubclassWindow() {}

    // Makes this object's window through any creating call (a dialog from its template, a frame
    // at the system's default position): the first window of the class whose parent or owner is
    // parent (or that window's top-level ancestor) is attached before its first message. A class
    // may be named by its atom. create wraps a Win32 call and must not throw. False when no window
    // was made or it did not reach this object (such a window is destroyed again).
    bool CreateWith(const wchar_t* className, HWND parent, const std::function<HWND()>& create);

    // Dispatch: OnMessage sees every message first; then notifications from child windows that
    // have objects are offered to those objects (reflection); then the typed handlers below.
    // What no handler takes goes to Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // For the rare messages (WM_USER + n, registered messages): true when handled, with result.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The typed handlers return whether they handled the message; when not, Default runs.
    // OnCreate runs after the window's own WM_CREATE processing; false fails the creation.
    virtual bool OnCreate(const CREATESTRUCTW& create);
    virtual bool OnDestroy() { return false; }
    virtual bool OnPaint() { return false; }
    virtual bool OnSize(UINT type, int cx, int cy);
    virtual bool OnTimer(UINT_PTR id);
    virtual bool OnCommand(UINT id, UINT code, HWND control);
    virtual bool OnNotify(NMHDR& header, LRESULT& result);
    // Owner drawing for items that have no object of their own (menus, plain controls).
    virtual bool OnDrawItem(UINT id, DRAWITEMSTRUCT& item);
    virtual bool OnMeasureItem(UINT id, MEASUREITEMSTRUCT& item);

    // Reflection: a notification that the parent received from this window (WM_NOTIFY,
    // WM_COMMAND, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*, WM_HSCROLL, WM_VSCROLL). True when
    // consumed: the parent then returns the result and its own handlers never see it. The
    // default decodes the first four into the typed handlers below.
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    virtual bool OnReflectedNotify(NMHDR& header, LRESULT& result);
    virtual bool OnReflectedCommand(UINT code);
    virtual bool DrawItem(DRAWITEMSTRUCT& item);
    virtual bool MeasureItem(MEASUREITEMSTRUCT& item);

    // Runs after the window is gone and detached; an object that deletes itself does it here.
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CreationHookProc(int code, WPARAM wParam, LPARAM lParam);

    // Records the window, enters it in the map and replaces its procedure; false (nothing
    // recorded) when the procedure cannot be replaced.
    bool Attach(HWND hwnd);
    // Undoes Attach after WM_NCDESTROY or on unsubclassing.
    void Detach();
    bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    WNDPROC m_pfnOwnProc = nullptr;
    bool m_bToolTips = false;
};
} // namespace fw
