// The two-pane splitter: bar placement and clamping, pane layout, painting, dragging and focus.
#include "TarnSplitter.h"

#include "CurrentMessage.h"
#include "Dc.h"
#include "GdiObject.h"

#include <windowsx.h>

namespace
{
// The parent's whole client area, its children included: the tracker crosses the panes, which
// may be siblings lying above the splitter and clipping every context of its own.
class TrackerDc : public fw::ClientDc
{
public:
    explicit TrackerDc(HWND parent)
        : ClientDc(parent, GetDCEx(parent, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE))
    {
    }
};

// A brush of alternating pixels, the usual look of a tracker.
fw::Brush MakeHalftoneBrush()
{
    static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    const fw::Bitmap bitmap(CreateBitmap(8, 8, 1, 1, pattern));
    return fw::Brush(bitmap ? CreatePatternBrush(bitmap) : nullptr);
}

POINT CurrentMessagePoint(HWND hwnd)
{
    POINT point = fw::GetCurrentMessage().pt;
    ScreenToClient(hwnd, &point);
    return point;
}
} // namespace

CTarnSplitter::~CTarnSplitter()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CTarnSplitter::Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle)
{
    return CreateChild(DefaultClassName(), style, rect, parent, id, exStyle);
}

bool CTarnSplitter::OnCreate(const CREATESTRUCTW&)
{
    UpdateMetrics(false);
    return true;
}

int CTarnSplitter::Length() const
{
    return m_bVertical ? m_rcClient.right - m_rcClient.left : m_rcClient.bottom - m_rcClient.top;
}

int CTarnSplitter::Origin() const
{
    return m_bVertical ? m_rcClient.left : m_rcClient.top;
}

HCURSOR CTarnSplitter::SizingCursor() const
{
    return LoadCursorW(nullptr, m_bVertical ? IDC_SIZEWE : IDC_SIZENS);
}

void CTarnSplitter::UpdateMetrics(bool relayout)
{
    m_nBarWidth = GetSystemMetrics(m_bVertical ? SM_CXSIZEFRAME : SM_CYSIZEFRAME);
    const int edge = GetSystemMetrics(m_bVertical ? SM_CXEDGE : SM_CYEDGE);
    if (GetExStyle() & WS_EX_CLIENTEDGE)
    {
        m_nMinPane = 0;
        m_nBarEdge = 2 * edge;
    }
    else
    {
        m_nBarEdge = 0;
        m_nMinPane = 2 * edge;
    }
    BOOL fullDrag = TRUE;
    if (SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &fullDrag, 0))
        m_bFullDrag = fullDrag != FALSE;
    // New metrics change the room.
    ClampAgain();
    if (relayout)
        RecalcLayout();
}

bool CTarnSplitter::SetSplitterPos(int position, bool relayout)
{
    if (IsRectEmpty(&m_rcClient))
    {
        // Nothing is shown: the value waits as it is for the next real size.
        m_nRequestedPosition = position;
        const bool changed = position != m_nPosition;
        m_nPosition = position;
        return changed;
    }
    if (position == -1)
        position = Room() / 2;
    m_nRequestedPosition = position;
    return PlaceBar(position, relayout);
}

bool CTarnSplitter::PlaceBar(int position, bool relayout)
{
    const int room = Room();
    if (position < m_nMinPane + m_nBarEdge)
        position = m_nMinPane;
    else if (position > room - m_nMinPane)
        position = room - m_nMinPane;
    // A splitter too small for two panes leaves pane 0 nothing rather than a negative length,
    // which -1 would turn into "not placed".
    if (position < 0)
        position = 0;
    const bool changed = position != m_nPosition;
    m_nPosition = position;

    if (m_nKeepMode & 1)
        m_nKeepValue = room > 0 ? MulDiv(position, 10000, room) : 0;
    else if (m_nKeepMode & 4)
        m_nKeepValue = room > 0 ? room - position : 0;

    if (relayout && changed)
        RecalcLayout();
    return changed;
}

void CTarnSplitter::ClampAgain()
{
    // While the splitter is hidden in an empty rectangle the bar keeps its place for the owner to
    // save; before any position was asked for there is nothing to clamp.
    if (IsRectEmpty(&m_rcClient) || m_nRequestedPosition == -1)
        return;
    PlaceBar(m_nRequestedPosition, false);
}

bool CTarnSplitter::GetBarRect(RECT& rect) const
{
    if (!BothPanes() || m_nPosition == -1)
        return false;
    rect = m_rcClient;
    const int start = Origin() + m_nPosition;
    const int end = start + m_nBarWidth + m_nBarEdge;
    if (m_bVertical)
    {
        rect.left = start;
        rect.right = end;
    }
    else
    {
        rect.top = start;
        rect.bottom = end;
    }
    return true;
}

bool CTarnSplitter::GetPaneRect(int pane, RECT& rect) const
{
    if (pane != 0 && pane != 1)
        return false;
    if (!BothPanes())
    {
        if (pane != m_nSinglePane)
            return false;
        rect = m_rcClient;
        return true;
    }
    RECT bar{};
    if (!GetBarRect(bar))
        return false;
    rect = m_rcClient;
    if (m_bVertical)
    {
        if (pane == 0)
            rect.right = bar.left;
        else
            rect.left = bar.right;
    }
    else
    {
        if (pane == 0)
            rect.bottom = bar.top;
        else
            rect.top = bar.bottom;
    }
    return true;
}

bool CTarnSplitter::HitTest(int x, int y) const
{
    if (!BothPanes() || m_nPosition == -1)
        return false;
    if (x != -1 && (x < m_rcClient.left || x > m_rcClient.right))
        return false;
    if (y != -1 && (y < m_rcClient.top || y > m_rcClient.bottom))
        return false;
    const int along = m_bVertical ? x : y;
    if (along == -1)
        return true;
    const int start = Origin() + m_nPosition;
    return start <= along && along < start + m_nBarWidth + m_nBarEdge;
}

void CTarnSplitter::RecalcLayout()
{
    // Pane rectangles are in the splitter's client coordinates; a pane window lies in its own
    // parent's (the same ones when, as in the main view, the splitter covers that parent).
    const auto movePane = [this](HWND pane, RECT rect)
    {
        MapWindowPoints(m_hWnd, GetAncestor(pane, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
        SetWindowPos(pane, nullptr, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (!BothPanes())
    {
        if (const HWND pane = m_hPane[m_nSinglePane])
            movePane(pane, m_rcClient);
        else
            InvalidateRect(&m_rcClient, true);
        return;
    }
    RECT bar{};
    if (!GetBarRect(bar))
        return;
    InvalidateRect(&bar, true);
    for (int i = 0; i < 2; ++i)
    {
        RECT rect{};
        GetPaneRect(i, rect);
        if (const HWND pane = m_hPane[i])
        {
            movePane(pane, rect);
            ::InvalidateRect(pane, nullptr, TRUE);
            ::UpdateWindow(pane);
        }
        else
        {
            InvalidateRect(&rect, true);
        }
    }
}

bool CTarnSplitter::OnSize(UINT type, int, int)
{
    Default();
    if (type != SIZE_MINIMIZED)
    {
        m_rcClient = GetClientRect();
        ClampAgain();
        RecalcLayout();
    }
    return true;
}

void CTarnSplitter::PaintEmptyPane(HDC hdc, RECT rect)
{
    if (!(GetExStyle() & WS_EX_CLIENTEDGE))
        DrawEdge(hdc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    fw::Dc(hdc).FillSolidRect(rect, GetSysColor(COLOR_APPWORKSPACE));
}

bool CTarnSplitter::OnPaint()
{
    if (BothPanes() && m_nPosition == -1)
        SetSplitterPos(-1, true);
    fw::PaintDc dc(m_hWnd);
    if (!BothPanes())
    {
        if (!m_hPane[m_nSinglePane])
            PaintEmptyPane(dc, m_rcClient);
        return true;
    }
    RECT client = GetClientRect();
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    if (GetExStyle() & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &client, EDGE_RAISED, m_bVertical ? BF_LEFT | BF_RIGHT : BF_TOP | BF_BOTTOM);
    for (int i = 0; i < 2; ++i)
    {
        RECT rect{};
        if (!m_hPane[i] && GetPaneRect(i, rect))
            PaintEmptyPane(dc, rect);
    }
    return true;
}

bool CTarnSplitter::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message)
    {
    case WM_ERASEBKGND:
        // Painting covers the whole client area.
        result = TRUE;
        return true;
    case WM_LBUTTONDOWN:
        OnLButtonDown(point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp();
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(UINT(wParam), point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk();
        break;
    case WM_SETFOCUS:
        result = Default();
        OnSetFocus();
        return true;
    case WM_CAPTURECHANGED:
        OnCaptureChanged();
        break;
    case WM_SETCURSOR:
        if (!OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam)))
            return false;
        result = TRUE;
        return true;
    case WM_MOUSEACTIVATE:
        result = OnMouseActivate();
        return true;
    case WM_SETTINGCHANGE:
        result = Default();
        OnSettingChange();
        return true;
    default:
        return false;
    }
    // The mouse and capture handlers are followed by the default processing.
    result = Default();
    return true;
}

void CTarnSplitter::OnLButtonDown(POINT point)
{
    if (!HitTest(point.x, point.y))
        return;
    SetCapture(m_hWnd);
    SetCursor(SizingCursor());
    if (!m_bFullDrag && !m_bTrackerShown)
        InvertTracker();
    m_nDragOffset = (m_bVertical ? point.x : point.y) - m_nPosition - Origin();
}

void CTarnSplitter::OnMouseMove(UINT flags, POINT point)
{
    if (!(flags & MK_LBUTTON) || GetCapture() != m_hWnd)
    {
        if (HitTest(point.x, point.y))
            SetCursor(SizingCursor());
        return;
    }
    int position = (m_bVertical ? point.x : point.y) - m_nDragOffset - Origin();
    // -1 would ask for the middle; a drag never does.
    if (position == -1)
        position = -2;
    if (position == m_nPosition)
        return;
    if (m_bFullDrag)
    {
        if (SetSplitterPos(position, true))
            UpdateWindow();
    }
    else
    {
        if (m_bTrackerShown)
            InvertTracker();
        SetSplitterPos(position, false);
        InvertTracker();
    }
    // What the user asked for is where the bar stopped, however far the mouse went on.
    m_nRequestedPosition = m_nPosition;
}

void CTarnSplitter::OnLButtonUp()
{
    if (GetCapture() == m_hWnd)
        ReleaseCapture();
}

void CTarnSplitter::OnCaptureChanged()
{
    if (m_bFullDrag)
        return;
    // However the capture was lost, the tracker drag ends here and the panes catch up.
    if (m_bTrackerShown)
        InvertTracker();
    RecalcLayout();
    UpdateWindow();
}

void CTarnSplitter::OnLButtonDblClk()
{
    SetSplitterPos(-1, true);
}

void CTarnSplitter::InvertTracker()
{
    RECT bar{};
    if (!GetBarRect(bar))
        return;
    // Drawn in the parent, kept within the splitter's own window.
    const HWND parent = ::GetParent(m_hWnd);
    RECT window = GetWindowRect();
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&window), 2);
    MapWindowPoints(m_hWnd, parent, reinterpret_cast<POINT*>(&bar), 2);

    const TrackerDc dc(parent);
    const fw::Brush brush = MakeHalftoneBrush();
    if (!dc || !brush)
        return;
    IntersectClipRect(dc, window.left, window.top, window.right, window.bottom);
    const fw::SelectScope select(dc, brush);
    PatBlt(dc, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top, PATINVERT);
    m_bTrackerShown = !m_bTrackerShown;
}

bool CTarnSplitter::OnSetCursor(HWND hwnd, UINT hitTest)
{
    if (hwnd != m_hWnd || hitTest != HTCLIENT)
        return false;
    const POINT point = CurrentMessagePoint(m_hWnd);
    // Over the bar the sizing cursor that the mouse move set stays.
    return HitTest(point.x, point.y);
}

LRESULT CTarnSplitter::OnMouseActivate()
{
    const LRESULT result = Default();
    if (result != MA_ACTIVATE && result != MA_ACTIVATEANDEAT)
        return result;
    const POINT point = CurrentMessagePoint(m_hWnd);
    for (int i = 0; i < 2; ++i)
    {
        RECT rect{};
        if (GetPaneRect(i, rect) && PtInRect(&rect, point))
        {
            m_nActivePane = i;
            break;
        }
    }
    return result;
}

void CTarnSplitter::OnSetFocus()
{
    const int pane = BothPanes() ? m_nActivePane : m_nSinglePane;
    if ((pane == 0 || pane == 1) && m_hPane[pane])
        ::SetFocus(m_hPane[pane]);
}

void CTarnSplitter::OnSettingChange()
{
    UpdateMetrics(true);
}
