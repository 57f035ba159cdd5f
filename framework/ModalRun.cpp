// The modal run shared by dialogs and property sheets.
#include "ModalRun.h"

#include "Application.h"
#include "Frame.h"
#include "MessageLoop.h"
#include "ModalScope.h"

namespace fw
{
HWND GetModalOwner(HWND parent)
{
    HWND owner = parent;
    if (!owner)
    {
        if (const Application* app = Application::Get(); app && app->GetMainFrame())
            owner = app->GetMainFrame()->GetHwnd();
    }
    return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

bool RunModal(Window& window, HWND owner, const std::function<bool(HWND)>& create,
              const std::function<bool()>& done)
{
    // The program is closing: the window is not made, and the caller sees a Cancel.
    if (ModalScope::IsClosePending())
        return true;
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner)
        EnableWindow(owner, FALSE);
    if (!create(owner))
    {
        if (disableOwner)
            EnableWindow(owner, TRUE);
        return false;
    }
    if (!done() && !(window.GetStyle() & WS_VISIBLE))
        window.ShowWindow(SW_SHOWNORMAL);

    // A close asks the window to end as its Cancel button does (a sheet's included).
    ModalScope scope(
        [&window]
        {
            if (window.IsAttached())
                window.Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
    MessageLoop loop;
    while (!done() && window.IsAttached() && loop.PumpMessage())
    {
    }

    // The owner is enabled before the window goes, so that the system activates it and not some
    // other program's window.
    if (disableOwner)
        EnableWindow(owner, TRUE);
    if (window.IsAttached())
    {
        const HWND hwnd = window.GetHwnd();
        if (owner && GetActiveWindow() == hwnd)
            SetActiveWindow(owner);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        ::DestroyWindow(hwnd);
    }
    return true;
}
} // namespace fw
