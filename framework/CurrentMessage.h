// The message each thread is processing, for window procedures and the handlers they call
// (Default(), hooks that ask which message they are inside of).
#pragma once

#include <windows.h>

namespace fw
{
// The innermost message being processed on the calling thread (window, message, parameters, its
// time and cursor point); all zero outside any window procedure of ours.
const MSG& GetCurrentMessage();

// Makes one message the thread's current message for its lifetime and puts the one before back
// afterwards, so that records nest with sent messages.
class CurrentMessageScope
{
public:
    CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    ~CurrentMessageScope();

    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    MSG m_saved;
};
} // namespace fw
