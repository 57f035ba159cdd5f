// The message loop and its PreTranslateMessage chain.
#include "MessageLoop.h"

#include "ToolTipService.h"
#include "UnhandledException.h"
#include "Window.h"

namespace fw
{
bool PreTranslateMessage(MSG& msg)
{
    bool relayedToTip = false;
    // The walk goes from the message's window up through its parents; windows without a framework
    // object are skipped, but the walk goes on past them.
    for (HWND hwnd = msg.hwnd; hwnd; hwnd = GetParent(hwnd))
    {
        Window* window = Window::FromHandle(hwnd);
        if (!window)
            continue;
        // Only the first window with tool tips relays, so each message reaches one tip.
        if (!relayedToTip && window->ToolTipsEnabled())
        {
            ToolTipService::ForThread().Relay(*window, msg);
            relayedToTip = true;
        }
        // A true result stops the walk, so outer windows never see the message.
        if (window->PreTranslateMessage(msg))
            return true;
    }
    return false;
}

int MessageLoop::Run()
{
    for (;;)
    {
        MSG msg;
        // The idle count starts again at zero after each message.
        LONG idleCount = 0;
        while (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
        {
            bool more = false;
            try
            {
                // An exception from OnIdle is reported, and more stays false, so idle work stops
                // until the next message.
                more = OnIdle(idleCount++);
            }
            catch (...)
            {
                ReportCurrentException();
            }
            if (!more)
                break;
        }
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // -1 is a GetMessageW error; 0 is WM_QUIT, whose wParam is the exit code.
        if (got == 0 || got == -1)
            return got == 0 ? int(msg.wParam) : -1;
        Process(msg);
    }
}

bool MessageLoop::PumpMessage()
{
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0)
    {
        // WM_QUIT is posted again so that the outer loop sees it and ends too.
        PostQuitMessage(int(msg.wParam));
        return false;
    }
    if (got == -1)
        return false;
    Process(msg);
    return true;
}

void MessageLoop::PumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(int(msg.wParam));
            return;
        }
        Process(msg);
    }
}

void MessageLoop::Process(MSG& msg)
{
    try
    {
        // An exception from the chain is reported and the message is dropped without being
        // dispatched.
        if (PreTranslate(msg))
            return;
    }
    catch (...)
    {
        ReportCurrentException();
        return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

bool MessageLoop::PreTranslate(MSG& msg)
{
    return PreTranslateMessage(msg);
}

bool MessageLoop::OnIdle(LONG)
{
    return false;
}
} // namespace fw
