// The link static: its font, text extent, drawing, hover and cursor.
#include "HyperlinkStatic.h"

#include "Dc.h"
#include "StaticBackground.h"

// These are shared system cursors, held without being destroyed.
CHyperlinkStatic::CHyperlinkStatic()
    : m_hHandCursor(LoadCursorW(nullptr, IDC_HAND)), m_hArrowCursor(LoadCursorW(nullptr, IDC_ARROW))
{
}

CHyperlinkStatic::~CHyperlinkStatic()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

void CHyperlinkStatic::PreSubclassWindow()
{
    // Without SS_NOTIFY a static lets mouse input pass through and reports no clicks.
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(GetStyle() | SS_NOTIFY));
    // The cached text is only measured; DrawLink reads the current text each time.
    m_strText = GetText();
    m_bExtentValid = false;
    fw::Window::PreSubclassWindow();
}

void CHyperlinkStatic::CreateLinkFont()
{
    // Copies the parent's font with underline added. Without a parent font nothing is made, and
    // OnPaint tries again on the next paint.
    const auto parentFont = reinterpret_cast<HFONT>(SendMessageW(GetParent(), WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (!parentFont || !GetObjectW(parentFont, sizeof font, &font))
        return;
    font.lfUnderline = TRUE;
    m_font = fw::Font(font);
    m_bFontCreated = bool(m_font);
}

void CHyperlinkStatic::CalcTextExtent()
{
    // Measured once, and only once the link font exists, since the text is measured in it.
    if (m_bExtentValid || !m_bFontCreated)
        return;
    fw::ClientDc dc(m_hWnd);
    fw::SelectScope font(dc, m_font);
    m_sizeText = dc.GetTextExtent(m_strText);
    m_bExtentValid = true;
}

void CHyperlinkStatic::DrawLink(HDC hdc, const RECT& rect, bool hover)
{
    fw::Dc dc(hdc);
    fw::SaveDcScope saved(dc);
    dc.SetBkMode(TRANSPARENT);
    if (m_bFontCreated)
        SelectObject(dc, m_font);
    // Red while the mouse is over the control, blue otherwise.
    dc.SetTextColor(hover ? RGB(255, 0, 0) : RGB(0, 0, 255));

    const DWORD style = GetStyle();
    UINT format = 0;
    // Maps the static's alignment style onto DrawText flags; anything other than right or center
    // draws left.
    switch (style & SS_TYPEMASK)
    {
    case SS_RIGHT:
        format = DT_RIGHT;
        break;
    case SS_CENTER:
        format = DT_CENTER;
        break;
    default:
        format = DT_LEFT;
    }
    if (style & SS_CENTERIMAGE)
        format |= DT_VCENTER | DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    RECT area = rect;
    dc.DrawText(GetText(), area, format);
}

bool CHyperlinkStatic::OnPaint()
{
    // Made at paint time, so a font the parent sets after subclassing is still used.
    if (!m_bFontCreated)
        CreateLinkFont();
    fw::PaintDc dc(m_hWnd);
    const RECT client = GetClientRect();
    FillStaticBackground(m_hWnd, dc, client);
    DrawLink(dc, client, m_bHover);
    return true;
}

void CHyperlinkStatic::OnMouseMove(POINT point)
{
    // The first move after entering asks for WM_MOUSELEAVE and repaints in the hover colour. The
    // cursor is left unchanged on that move.
    if (!m_bHover)
    {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&track);
        m_bHover = true;
        Invalidate(true);
        return;
    }
    // The hand shows over the text's size from the top-left corner, whatever the alignment.
    CalcTextExtent();
    // With text 80 by 16, the point (90, 5) shows the arrow even when the text is right-aligned.
    const bool overText = m_bExtentValid && point.x >= 0 && point.x < m_sizeText.cx &&
                          point.y >= 0 && point.y < m_sizeText.cy;
    SetCursor(overText ? m_hHandCursor : m_hArrowCursor);
}

void CHyperlinkStatic::OnMouseLeave()
{
    m_bHover = false;
    Invalidate(true);
    SetCursor(m_hArrowCursor);
}

bool CHyperlinkStatic::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
        // The short casts keep negative coordinates negative.
        OnMouseMove({short(LOWORD(lParam)), short(HIWORD(lParam))});
        result = Default();
        return true;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        // Measures on a click too, so the extent is ready even if no move came first.
        CalcTextExtent();
        result = Default(); // the static tells its parent of the click
        return true;
    case WM_DESTROY:
        result = Default();
        // The font is released and the flag cleared, so a new window builds its font again.
        m_font.Reset();
        m_bFontCreated = false;
        return true;
    }
    return fw::Window::OnMessage(message, wParam, lParam, result);
}
