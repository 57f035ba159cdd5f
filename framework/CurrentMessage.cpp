// The per-thread record of the message being processed.
#include "CurrentMessage.h"

namespace fw
{
namespace
{
// Holds one MSG per thread; each CurrentMessageScope saves it, overwrites it and restores it, so
// GetCurrentMessage returns the innermost message.
thread_local MSG t_current{};
}

const MSG& GetCurrentMessage()
{
    return t_current;
}

CurrentMessageScope::CurrentMessageScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    : m_saved(t_current)
{
    const DWORD pos = GetMessagePos();
    t_current.hwnd = hwnd;
    t_current.message = message;
    t_current.wParam = wParam;
    t_current.lParam = lParam;
    t_current.time = DWORD(GetMessageTime());
    // The position's halves are cast to short, so negative coordinates on monitors left of or
    // above the primary one keep their sign.
    t_current.pt = {short(LOWORD(pos)), short(HIWORD(pos))};
}

CurrentMessageScope::~CurrentMessageScope()
{
    t_current = m_saved;
}
} // namespace fw
