// The status bar control and its message pane.
#include "StatusBar.h"

namespace fw
{
bool StatusBar::Create(HWND parent, UINT id)
{
    // The status bar class must be registered before CreateChild can use it.
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    // The empty rectangle is enough: with CCS_BOTTOM the control places and sizes itself along the
    // parent's bottom edge.
    if (!CreateChild(STATUSCLASSNAMEW, WS_VISIBLE | WS_CLIPSIBLINGS | CCS_BOTTOM | SBARS_SIZEGRIP,
                     {0, 0, 0, 0}, parent, id))
        return false;
    // One part reaching the right edge: the message pane.
    int rightEdges[] = {-1};
    if (!Send(SB_SETPARTS, 1, reinterpret_cast<LPARAM>(rightEdges)))
    {
        // A bar that did not get its message pane is not kept.
        DestroyWindow();
        return false;
    }
    return true;
}

bool StatusBar::SetText(const std::wstring& text)
{
    return Send(SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::wstring StatusBar::GetPaneText() const
{
    // The low word is the length in characters; the high word carries the text's drawing type.
    const LRESULT length = LOWORD(Send(SB_GETTEXTLENGTHW, 0));
    // The extra character is room for the NUL that SB_GETTEXTW writes; the resize below drops it.
    std::wstring text(size_t(length) + 1, L'\0');
    Send(SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

int StatusBar::GetHeight() const
{
    const RECT rect = GetWindowRect();
    return rect.bottom - rect.top;
}
} // namespace fw
