// The hour-glass cursor for the length of one scope, for commands that make the user wait
// (reports, loading); the cursor shown before comes back at the end.
#pragma once

#include <windows.h>

namespace fw
{
class WaitCursor
{
public:
    WaitCursor() : m_hPrevious(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(m_hPrevious); }

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};
} // namespace fw
