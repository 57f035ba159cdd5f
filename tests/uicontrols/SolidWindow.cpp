// The one-colour test window.
#include "SolidWindow.h"

#include "Dc.h"

bool SolidWindow::Create(HWND parent, const RECT& rect, DWORD style, UINT id)
{
    return CreateChild(DefaultClassName(), style, rect, parent, id);
}

RECT SolidWindow::GetRectInParent() const
{
    RECT rect = GetWindowRect();
    // Maps both corners from screen coordinates to the parent's client coordinates, treating the
    // RECT as two POINTs.
    MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool SolidWindow::OnPaint()
{
    fw::PaintDc dc(m_hWnd);
    dc.FillSolidRect(GetClientRect(), m_colour);
    // Counts each WM_PAINT handled here.
    ++paintCount;
    return true;
}

bool SolidWindow::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    if (message != WM_ERASEBKGND)
        return false;
    // Claims the background as erased, so nothing but OnPaint's fill, which covers the whole
    // client area, is ever drawn.
    result = TRUE;
    return true;
}
