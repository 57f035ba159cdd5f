// Control bars: styles, borders, the base layout and the bar's place in its frame.
#include "ControlBar.h"

#include "Dc.h"
#include "Frame.h"

namespace fw
{
namespace
{
// Carries the shared behaviour of control bars: bar style and borders, the inside rectangle,
// default layout sizes, joining and leaving the frame, and painting the non-client border.
// OnCreate joins the frame that GetParentFrame finds and records it. LeaveFrame runs at
// WM_NCDESTROY and again from the destructor; it removes the bar and clears the record, so a
// second call does nothing. EdgeWidth gives an edge's pixel width: 2 with kBarBorder3d, 1
// otherwise.
int EdgeWidth(DWORD style)
{
    return (style & kBarBorder3d) ? 2 : 1;
}
} // namespace

ControlBar::~ControlBar()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
    LeaveFrame();
}

void ControlBar::SetBarStyle(DWORD style)
{
    const DWORD old = m_dwStyle;
    m_dwStyle = style;
    // Equal styles skip the hook, so setting the same style again causes no derived reaction.
    if (old != style)
        OnBarStyleChange(old, style);
}

void ControlBar::OnBarStyleChange(DWORD, DWORD)
{
}

void ControlBar::SetBorders(int left, int top, int right, int bottom)
{
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

RECT ControlBar::GetBorders() const
{
    return {m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder};
}

void ControlBar::CalcInsideRect(RECT& rect, bool horz) const
{
    const int edge = EdgeWidth(m_dwStyle);
    if (m_dwStyle & kBarBorderLeft)
        rect.left += edge;
    if (m_dwStyle & kBarBorderTop)
        rect.top += edge;
    if (m_dwStyle & kBarBorderRight)
        rect.right -= edge;
    if (m_dwStyle & kBarBorderBottom)
        rect.bottom -= edge;
    if (horz)
    {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    }
    else
    {
        // A vertical bar turns the borders by a quarter: with left, top, right, bottom borders 4,
        // 2, 4, 2, it loses 2 on the left, 4 at the top, 2 on the right and 4 at the bottom.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

SIZE ControlBar::CalcFixedLayout(bool stretch, bool horz)
{
    return {stretch && horz ? 32767 : 0, stretch && !horz ? 32767 : 0};
}

SIZE ControlBar::CalcDynamicLayout(int, DWORD mode)
{
    return CalcFixedLayout((mode & kLayoutStretch) != 0, (mode & kLayoutHorz) != 0);
}

void ControlBar::OnUpdateCmdUI(Frame&, bool)
{
}

Frame* ControlBar::GetParentFrame() const
{
    if (auto* owner = dynamic_cast<Frame*>(Window::FromHandle(m_hOwner)))
        return owner;
    for (HWND hwnd = ::GetParent(m_hWnd); hwnd; hwnd = ::GetParent(hwnd))
    {
        if (auto* frame = dynamic_cast<Frame*>(Window::FromHandle(hwnd)))
            return frame;
    }
    return nullptr;
}

bool ControlBar::OnCreate(const CREATESTRUCTW&)
{
    if (Frame* frame = GetParentFrame())
    {
        frame->AddControlBar(this);
        // Only a bar that found a frame records one, so LeaveFrame otherwise has nothing to
        // remove.
        m_pJoinedFrame = frame;
    }
    return true;
}

void ControlBar::LeaveFrame()
{
    if (m_pJoinedFrame)
        m_pJoinedFrame->RemoveControlBar(this);
    m_pJoinedFrame = nullptr;
}

bool ControlBar::OnMessage(UINT message, WPARAM, LPARAM, LRESULT&)
{
    if (message == WM_NCDESTROY)
        LeaveFrame();
    return false;
}

void ControlBar::PaintBorders()
{
    RECT window = GetWindowRect();
    RECT client = GetClientRect();
    // The client rectangle goes to screen coordinates, then both rectangles shift to the window's
    // origin: a window at (100,50) with its client area at screen (102,52) gives a client at (2,2)
    // and a window at (0,0).
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    OffsetRect(&window, -window.left, -window.top);
    if (EqualRect(&window, &client))
        return;

    WindowDc dc(m_hWnd);
    SaveDcScope saved(dc);
    // Excluding the client area confines the fill and the edges to the border strip.
    ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    dc.FillSolidRect(window, GetSysColor(COLOR_BTNFACE));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const bool etched = (m_dwStyle & kBarBorder3d) != 0;
    const RECT& w = window;
    // Each edge: a shadow line, and for the etched look a highlight line inside it.
    if (m_dwStyle & kBarBorderLeft)
    {
        dc.FillSolidRect({w.left, w.top, w.left + 1, w.bottom}, shadow);
        if (etched)
            dc.FillSolidRect({w.left + 1, w.top, w.left + 2, w.bottom}, highlight);
    }
    if (m_dwStyle & kBarBorderTop)
    {
        dc.FillSolidRect({w.left, w.top, w.right, w.top + 1}, shadow);
        if (etched)
            dc.FillSolidRect({w.left, w.top + 1, w.right, w.top + 2}, highlight);
    }
    if (m_dwStyle & kBarBorderRight)
    {
        // The shadow lies one edge width in from the right, leaving the last column for the
        // highlight: an etched bar 80 wide gets its shadow at x 78 and its highlight at x 79.
        dc.FillSolidRect(
            {w.right - EdgeWidth(m_dwStyle), w.top, w.right - EdgeWidth(m_dwStyle) + 1, w.bottom},
            shadow);
        if (etched)
            dc.FillSolidRect({w.right - 1, w.top, w.right, w.bottom}, highlight);
    }
    if (m_dwStyle & kBarBorderBottom)
    {
        dc.FillSolidRect(
            {w.left, w.bottom - EdgeWidth(m_dwStyle), w.right, w.bottom - EdgeWidth(m_dwStyle) + 1},
            shadow);
        if (etched)
            dc.FillSolidRect({w.left, w.bottom - 1, w.right, w.bottom}, highlight);
    }
}
} // namespace fw
