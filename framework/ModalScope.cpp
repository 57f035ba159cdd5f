// The user-interface thread's stack of modal loops and the close that waits for them.
#include "ModalScope.h"

#include "Application.h"
#include "Frame.h"
#include "StandardIds.h"
#include "Window.h"

#include <iterator>
#include <string_view>
#include <utility>

namespace fw
{
namespace
{
// Per thread: a message box of another thread neither sees nor holds up this thread's close.
thread_local ModalScope* t_innermost = nullptr;
thread_local HWND t_closingFrame = nullptr;

// The main frame's bars and idle updates, when the main frame belongs to this thread.
void UpdateMainFrameCommands()
{
    const Application* app = Application::Get();
    const Frame* frame = app ? app->GetMainFrame() : nullptr;
    if (!frame || !frame->IsWindow() ||
        GetWindowThreadProcessId(*frame, nullptr) != GetCurrentThreadId())
        return;
    frame->Send(kWmIdleUpdateCmdUI);
}

BOOL CALLBACK FindSystemDialogProc(HWND hwnd, LPARAM found)
{
    wchar_t className[16] = L"";
    GetClassNameW(hwnd, className, int(std::size(className)));
    // Visible or not: the system's loop shows its dialog only once its queue is empty.
    if (std::wstring_view(className) != L"#32770" || !IsWindowEnabled(hwnd) ||
        Window::FromHandle(hwnd))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
} // namespace

ModalScope::ModalScope(std::function<void()> end) : m_end(std::move(end)), m_pOuter(t_innermost)
{
    t_innermost = this;
    UpdateMainFrameCommands();
}

ModalScope::~ModalScope()
{
    t_innermost = m_pOuter;
    if (!t_closingFrame)
        return;
    if (!IsWindow(t_closingFrame))
    {
        // The frame went some other way: nothing waits any more.
        t_closingFrame = nullptr;
        return;
    }
    if (t_innermost)
        t_innermost->RequestEnd();
    else
        PostMessageW(t_closingFrame, WM_CLOSE, 0, 0);
}

void ModalScope::RequestEnd()
{
    if (m_bEndRequested)
        return;
    m_bEndRequested = true;
    if (m_end)
        m_end();
}

bool ModalScope::IsClosePending()
{
    if (t_closingFrame && !IsWindow(t_closingFrame))
        t_closingFrame = nullptr;
    return t_closingFrame != nullptr;
}

bool ModalScope::DeferClose(HWND frame)
{
    if (!t_innermost)
    {
        t_closingFrame = nullptr;
        return false;
    }
    t_closingFrame = frame;
    t_innermost->RequestEnd();
    return true;
}

HWND FindSystemDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSystemDialogProc, reinterpret_cast<LPARAM>(&found));
    return found;
}
} // namespace fw
