// Running a window modally, for dialogs and property sheets: the owner stays disabled while the
// window runs, the thread's messages go through the PreTranslateMessage chain, and the owner is
// active again afterwards.
#pragma once

#include "Window.h"

#include <functional>

namespace fw
{
// The top-level window that owns a modal window: parent's, or the main frame's when parent is
// null; null when there is neither.
HWND GetModalOwner(HWND parent);

// Disables owner, makes the window with create(owner), shows it, handles messages until done()
// or the window is gone, enables and activates the owner again, then hides and destroys the
// window. False, with the owner enabled again, when create failed. The loop is a ModalScope: a
// close of the main frame while it runs sends the window IDCANCEL. While a close waits, nothing
// is made and the result is true with done() still false, which callers take as Cancel.
bool RunModal(Window& window, HWND owner, const std::function<bool(HWND)>& create,
              const std::function<bool()>& done);
} // namespace fw
