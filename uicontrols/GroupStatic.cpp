// The caption static's painting.
#include "GroupStatic.h"

#include "Dc.h"
#include "StaticBackground.h"

CGroupStatic::~CGroupStatic()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CGroupStatic::OnPaint()
{
    fw::PaintDc dc(m_hWnd);
    const RECT client = GetClientRect();
    // The background is filled first, and the text is then drawn transparently over it.
    FillStaticBackground(m_hWnd, dc, client);

    const std::wstring text = GetText();
    // Restores the font and background mode when the painting ends.
    fw::SaveDcScope saved(dc);
    dc.SetBkMode(TRANSPARENT);
    if (const HFONT font = GetFont())
        SelectObject(dc, font);
    RECT area = client;
    dc.DrawText(text, area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);

    // The etched line: shadow above and left, highlight below and right, 2 pixels high.
    const int left = client.left + 4 + dc.GetTextExtent(text).cx;
    const int top = (client.top + client.bottom) / 2;
    // Text that reaches the right edge leaves no room for a line.
    if (left < client.right)
    {
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        dc.FillSolidRect({left, top, client.right - 1, top + 1}, shadow);
        dc.FillSolidRect({client.right - 1, top, client.right, top + 2}, highlight);
        dc.FillSolidRect({left, top + 1, client.right, top + 2}, highlight);
    }
    return true;
}
