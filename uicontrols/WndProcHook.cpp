// The hook chain of a window, the map of hooked windows and the procedure that serves them.
#include "WndProcHook.h"

#include "CurrentMessage.h"
#include "UnhandledException.h"

CWndProcHook::~CWndProcHook()
{
    AttachTo(nullptr);
}

bool CWndProcHook::AttachTo(HWND hwnd)
{
    if (m_hWndHooked)
    {
        HookRegistry().Unlink(this);
        m_pfnPrevProc = nullptr;
        m_pNextHook = nullptr;
        m_hWndHooked = nullptr;
    }
    if (!hwnd)
        return true;

    CWndProcHookMap& registry = HookRegistry();
    CWndProcHook* const first = registry.Lookup(hwnd);
    WNDPROC own = nullptr;
    if (first)
    {
        own = first->m_pfnPrevProc;
    }
    else
    {
        // A window of another process, or one already gone, keeps its procedure: then nothing
        // may be recorded, or messages would be looked for in a chain that never sees them.
        own = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassDispatchProc)));
        if (!own)
            return false;
    }
    m_pNextHook = first;
    registry.SetAt(hwnd, this);
    m_pfnPrevProc = own;
    m_hWndHooked = hwnd;
    return true;
}

LRESULT CWndProcHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pNextHook)
        return m_pNextHook->WindowProc(message, wParam, lParam);
    if (m_pfnPrevProc)
        return CallWindowProcW(m_pfnPrevProc, m_hWndHooked, message, wParam, lParam);
    // Detached while handling the message: nothing left to pass it to.
    return DefWindowProcW(fw::GetCurrentMessage().hwnd, message, wParam, lParam);
}

CWndProcHook* CWndProcHookMap::Lookup(HWND hwnd) const
{
    const auto found = m_map.find(hwnd);
    return found == m_map.end() ? nullptr : found->second;
}

void CWndProcHookMap::Unlink(CWndProcHook* hook)
{
    const HWND hwnd = hook->m_hWndHooked;
    CWndProcHook* const first = Lookup(hwnd);
    if (!first)
        return;
    if (first == hook)
    {
        if (hook->m_pNextHook)
        {
            SetAt(hwnd, hook->m_pNextHook);
        }
        else
        {
            RemoveKey(hwnd);
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->m_pfnPrevProc));
        }
        return;
    }
    for (CWndProcHook* previous = first; previous->m_pNextHook; previous = previous->m_pNextHook)
    {
        if (previous->m_pNextHook == hook)
        {
            previous->m_pNextHook = hook->m_pNextHook;
            return;
        }
    }
}

void CWndProcHookMap::RemoveAll(HWND hwnd)
{
    while (CWndProcHook* first = Lookup(hwnd))
        first->AttachTo(nullptr);
}

CWndProcHookMap& HookRegistry()
{
    static CWndProcHookMap registry;
    return registry;
}

LRESULT CALLBACK SubclassDispatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    fw::CurrentMessageScope current(hwnd, message, wParam, lParam);
    CWndProcHook* const first = HookRegistry().Lookup(hwnd);
    if (!first)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY)
    {
        // Every hook lets go before the window's own procedure sees its last message.
        const WNDPROC own = first->m_pfnPrevProc;
        HookRegistry().RemoveAll(hwnd);
        return CallWindowProcW(own, hwnd, message, wParam, lParam);
    }
    try
    {
        return first->WindowProc(message, wParam, lParam);
    }
    catch (...)
    {
        fw::ReportCurrentException();
        return 0;
    }
}
