// The modal loops that the user-interface thread runs, counted so that closing the main frame
// while one runs ends the loops first: every modal seam of the framework (RunModal for dialogs and
// property sheets, the message box, the common dialogs) enters a scope around its loop, and the
// frame asks DeferClose before it lets a close go on.
#pragma once

#include <windows.h>

#include <functional>

namespace fw
{
class ModalScope
{
public:
    // Enters a modal loop of this thread. end asks the loop to end as Cancel would; it runs at
    // most once, inside the loop, when a close waits and this is the innermost loop. Entering a
    // loop also runs the main frame's command-update pass, so its bars are right while the loop
    // keeps the idle pass from running.
    explicit ModalScope(std::function<void()> end);
    // Leaves the loop. With a close waiting, the next loop out is asked to end, or, when this was
    // the last one, WM_CLOSE goes to the frame again.
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // Whether a close of this thread's frame waits for its modal loops to end. A seam then starts
    // no loop and answers Cancel at once.
    static bool IsClosePending();

    // A close of frame (WM_CLOSE, or the end of the session) arrived. True when modal loops run:
    // the innermost is asked to end, and once the last has returned WM_CLOSE is posted to the
    // frame again, so that the frame closes as it always does. False when none runs (any close
    // that waited is then over): the caller closes now.
    static bool DeferClose(HWND frame);

private:
    void RequestEnd();

    std::function<void()> m_end;
    bool m_bEndRequested = false;
    ModalScope* m_pOuter;
};

// The innermost modal dialog that the system runs on this thread (a message box, a common dialog):
// the enabled top-level dialog window of the thread that is none of our objects; null when there
// is none.
HWND FindSystemDialog();
} // namespace fw
