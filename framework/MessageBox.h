// The application's message box: the application's name as caption, owned by the main frame's last
// active pop-up. Every message of the program goes through it; tests replace it, so none of them
// ever waits on a modal box.
#pragma once

#include <windows.h>

#include <string>

namespace fw
{
// Shows a box and returns the button chosen, as MessageBoxW does.
using MessageBoxHandler = int (*)(HWND owner, const std::wstring& text, const std::wstring& caption,
                                  UINT type);

// Installs the handler and returns the one before; null restores the system's message box.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows text with the application's name (string 57344) as caption; the owner is the main frame's
// last active pop-up, or none without a main frame. Callable from any thread. The box is one of
// the thread's modal loops (see ModalScope): IDCANCEL at once while the program closes, and
// IDCANCEL when a close ended it.
int ShowMessageBox(const std::wstring& text, UINT type = MB_OK);
} // namespace fw
