// The line sample's painting, themed or classic.
#include "LineExample.h"

#include "Dc.h"
#include "GdiObject.h"

CLineExample::~CLineExample()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CLineExample::OnPaint()
{
    fw::PaintDc dc(m_hWnd);
    const RECT client = GetClientRect();

    // With no active theme nothing is opened and the classic field is drawn; a closed handle is
    // opened again here on demand.
    const HTHEME theme = UxIsThemeActive() ? m_theme.Get(m_hWnd) : nullptr;
    if (theme)
    {
        // Part 0 of a combo box; the disabled look (4) says "no lines".
        UxDrawThemeBackground(theme, dc, 0, m_nLineStyle == -1 ? 4 : 1, &client, nullptr);
    }
    else
    {
        // A white sunken field.
        dc.FillSolidRect(client, RGB(255, 255, 255));
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
        const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        // right and bottom are the last pixel column and row. Shadow on the top and left with
        // highlight on the right and bottom gives the sunken look; the highlight is drawn last, so
        // it takes both corners it shares.
        const int right = client.right - 1;
        const int bottom = client.bottom - 1;
        dc.FillSolidRect({client.left, client.top, right, client.top + 1}, shadow);
        dc.FillSolidRect({client.left, client.top, client.left + 1, bottom}, shadow);
        dc.FillSolidRect({right, client.top, client.right, client.bottom}, highlight);
        dc.FillSolidRect({client.left, bottom, client.right, client.bottom}, highlight);
    }

    if (m_nLineStyle != -1)
    {
        fw::Pen pen(m_nLineStyle, 1, m_crLine);
        fw::SelectScope select(dc, pen);
        // The line runs at the vertical middle, 2 pixels in from each side, so it stays off the
        // field's edges.
        const int middle = (client.top + client.bottom) / 2;
        dc.MoveTo(client.left + 2, middle);
        dc.LineTo(client.right - 2, middle);
    }
    return true;
}

bool CLineExample::OnDestroy()
{
    m_theme.Close();
    // The theme data is released along with the window; false leaves the message unhandled.
    return false;
}

bool CLineExample::OnMessage(UINT message, WPARAM, LPARAM, LRESULT&)
{
    // WM_THEMECHANGED is only observed: false passes it and every other message on.
    if (message == WM_THEMECHANGED)
        m_theme.Close();
    return false;
}
