// Filling a self-painting static control with its parent's static brush.
#include "StaticBackground.h"

#include "Dc.h"

void FillStaticBackground(HWND control, HDC dc, const RECT& rect)
{
    const fw::SaveDcScope saved(dc);
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(control), WM_CTLCOLORSTATIC, WPARAM(dc), LPARAM(control)));
    FillRect(dc, &rect, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
}
