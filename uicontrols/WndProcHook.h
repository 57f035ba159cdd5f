// Window-procedure hooks: objects that see every message of a window before the window's own
// procedure does, without being the window's object. Several hooks may hook one window; the most
// recently attached sees a message first. The menu bar hooks its frame window this way.
#pragma once

#include <windows.h>

#include <unordered_map>

class CWndProcHook
{
public:
    CWndProcHook() = default;
    // Detaches from the window when still attached.
    virtual ~CWndProcHook();
    CWndProcHook(const CWndProcHook&) = delete;
    CWndProcHook& operator=(const CWndProcHook&) = delete;

    // With a window of the calling thread: attaches this hook as the window's first, detaching it
    // from any window it hooked before. False, with nothing recorded, when the window's procedure
    // cannot be replaced. With null: detaches; true.
    bool AttachTo(HWND hwnd);

    HWND GetHookedWindow() const { return m_hWndHooked; }

    // Sees the hooked window's messages; passes on along the chain what it does not consume.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWndHooked = nullptr;
    WNDPROC m_pfnPrevProc = nullptr; // the window's own procedure, shared by its hooks
    CWndProcHook* m_pNextHook = nullptr;
};

// From each hooked window to the first hook of its chain.
class CWndProcHookMap
{
public:
    CWndProcHook* Lookup(HWND hwnd) const;
    void SetAt(HWND hwnd, CWndProcHook* first) { m_map[hwnd] = first; }
    void RemoveKey(HWND hwnd) { m_map.erase(hwnd); }

    // Takes one hook out of its window's chain; the last one out puts the window's own
    // procedure back.
    void Unlink(CWndProcHook* hook);
    // Detaches every hook of a window.
    void RemoveAll(HWND hwnd);

private:
    std::unordered_map<HWND, CWndProcHook*> m_map;
};

// The process-wide map, made on first use.
CWndProcHookMap& HookRegistry();

// The procedure of every hooked window.
LRESULT CALLBACK SubclassDispatchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
