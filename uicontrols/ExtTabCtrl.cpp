// The flat tab control: its pages, their layout and the flat painting of frame and tabs.
#include "ExtTabCtrl.h"

#include "GdiObject.h"
#include "MemDC.h"

#include <cstddef>
#include <stdexcept>

namespace
{
// A 1-pixel frame: one colour at the top and left, the other at the bottom and right.
void Draw3dRect(fw::Dc& dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight)
{
    dc.FillSolidRect({rect.left, rect.top, rect.right - 1, rect.top + 1}, topLeft);
    dc.FillSolidRect({rect.left, rect.top, rect.left + 1, rect.bottom - 1}, topLeft);
    dc.FillSolidRect({rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
    dc.FillSolidRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
}

// The message font of the non-client metrics, or null. The size without the padded-border field
// is the one every version of the system accepts.
HFONT CreateMessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}
} // namespace

CExtTabCtrl::~CExtTabCtrl()
{
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

bool CExtTabCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id)
{
    return TabCtrl::Create(style, rect, parent, id);
}

void CExtTabCtrl::ApplyFlatStyle()
{
    const DWORD style = GetStyle();
    const DWORD flat = style | TCS_OWNERDRAWFIXED | TCS_BOTTOM;
    if (flat != style)
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, LONG_PTR(flat));
    SetPadding(12, 4);
}

void CExtTabCtrl::PreSubclassWindow()
{
    // A control taken over from a dialog is restyled here; a created one again in OnCreate, once
    // it is able to take its padding.
    ApplyFlatStyle();
    TabCtrl::PreSubclassWindow();
}

bool CExtTabCtrl::OnCreate(const CREATESTRUCTW&)
{
    ApplyFlatStyle();
    return true;
}

void CExtTabCtrl::InsertPage(int index, fw::Window* page, const std::wstring& title)
{
    if (index < 0)
        throw std::out_of_range("tab page index out of range");
    if (size_t(index) > m_pages.size())
        index = int(m_pages.size());
    m_pages.insert(m_pages.begin() + index, page);
    if (page && page->IsWindow())
    {
        EnableWindow(*page, FALSE);
        page->ShowWindow(SW_HIDE);
    }
    InsertItem(index, title, 0);
    if (m_nCurrentPage == -1)
        m_nCurrentPage = index;
    else if (index <= m_nCurrentPage)
        ++m_nCurrentPage; // the current page moved up with the others
}

void CExtTabCtrl::ActivatePage(int index)
{
    if (index < 0 || size_t(index) >= m_pages.size() ||
        (m_nCurrentPage != -1 && size_t(m_nCurrentPage) >= m_pages.size()))
        throw std::out_of_range("tab page index out of range");
    if (m_nCurrentPage != -1)
    {
        fw::Window* current = m_pages[size_t(m_nCurrentPage)];
        if (current && current->IsWindow())
        {
            EnableWindow(*current, FALSE);
            current->ShowWindow(SW_HIDE);
        }
    }
    fw::Window* page = m_pages[size_t(index)];
    if (page && page->IsWindow())
    {
        EnableWindow(*page, TRUE);
        page->ShowWindow(SW_SHOW);
    }
    m_nCurrentPage = index;
    // Selected before the layout, which places the page of the selected tab.
    SetCurSel(index);
    RecalcLayout();
}

fw::Window* CExtTabCtrl::SelectedPage() const
{
    const int selected = GetCurSel();
    if (selected < 0 || size_t(selected) >= m_pages.size())
        return nullptr;
    fw::Window* page = m_pages[size_t(selected)];
    return page && page->IsWindow() ? page : nullptr;
}

RECT CExtTabCtrl::GetPageArea() const
{
    RECT area = GetClientRect();
    area.left += 1;
    area.top += 1;
    area.right -= 1;
    RECT firstTab{};
    if (GetItemCount() > 0 && GetItemRect(0, firstTab))
        area.bottom = firstTab.top - 2;
    return area;
}

void CExtTabCtrl::RecalcLayout()
{
    fw::Window* page = SelectedPage();
    if (!page)
        return;
    RECT area = GetPageArea();
    if (page->GetOwnerOrParent() == m_hWnd)
    {
        page->MoveWindow(area, true);
        return;
    }
    // A sibling lies in the parent's coordinates, over the control's own place there.
    WINDOWPLACEMENT own{};
    own.length = sizeof own;
    GetWindowPlacement(m_hWnd, &own);
    OffsetRect(&area, own.rcNormalPosition.left, own.rcNormalPosition.top);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(*page, &placement);
    placement.flags = 0;
    // The placement's show command must leave the page as visible as it is.
    placement.showCmd = (page->GetStyle() & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE;
    placement.rcNormalPosition = area;
    SetWindowPlacement(*page, &placement);
}

bool CExtTabCtrl::OnSize(UINT, int, int)
{
    Default();
    RecalcLayout();
    return true;
}

bool CExtTabCtrl::OnReflectedNotify(NMHDR& header, LRESULT& result)
{
    if (header.code != TCN_SELCHANGE)
        return false;
    ActivatePage(GetCurSel());
    result = 0;
    return true;
}

bool CExtTabCtrl::OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result)
{
    if (message != WM_ERASEBKGND)
        return false;
    result = OnEraseBkgnd();
    return true;
}

bool CExtTabCtrl::OnEraseBkgnd()
{
    // Painting covers the control; only the page above it is asked to draw itself again.
    if (fw::Window* page = SelectedPage())
        page->Invalidate(true);
    return true;
}

bool CExtTabCtrl::GetCurrentPageRect(RECT& rect) const
{
    if (m_nCurrentPage < 0 || size_t(m_nCurrentPage) >= m_pages.size())
        return false;
    const fw::Window* page = m_pages[size_t(m_nCurrentPage)];
    if (!page || !page->IsWindow() || !(page->GetStyle() & WS_VISIBLE))
        return false;
    rect = page->GetWindowRect();
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

bool CExtTabCtrl::OnPaint()
{
    fw::PaintDc paint(m_hWnd);
    // The current page may be a sibling lying over the control: never paint over it. The copy
    // from the off-screen bitmap goes through this clipping too.
    RECT pageRect{};
    if (GetCurrentPageRect(pageRect))
        ExcludeClipRect(paint, pageRect.left, pageRect.top, pageRect.right, pageRect.bottom);
    UIToolkit::CMemDC dc(paint);

    const RECT client = GetClientRect();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF darkShadow = GetSysColor(COLOR_3DDKSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    dc.FillSolidRect(client, face);
    Draw3dRect(dc, client, shadow, highlight);

    const int count = GetItemCount();
    RECT firstTab{};
    if (count == 0 || !GetItemRect(0, firstTab))
        return true;
    const RECT strip{client.left + 1, firstTab.top, client.right - 1, firstTab.bottom};
    dc.FillSolidRect(strip, shadow);
    dc.FillSolidRect({strip.left, strip.top, strip.right, strip.top + 1}, darkShadow);

    const fw::Font font(CreateMessageFont());
    const fw::SelectScope selectFont(dc, font);
    const fw::Pen highlightPen(PS_SOLID, 1, highlight);
    const fw::Pen darkShadowPen(PS_SOLID, 1, darkShadow);
    const int selected = GetCurSel();
    for (int i = 0; i < count; ++i)
        DrawTab(dc, i, i == selected, highlightPen, darkShadowPen);
    return true;
}

void CExtTabCtrl::DrawTab(fw::Dc& dc, int index, bool selected, HPEN highlightPen,
                          HPEN darkShadowPen)
{
    RECT rect{};
    if (!GetItemRect(index, rect))
        return;
    rect.bottom -= 2;
    const std::wstring text = GetItemText(index, 255);
    {
        const fw::SelectScope pen(dc, highlightPen);
        dc.MoveTo(rect.right - 1, rect.top + 2);
        dc.LineTo(rect.right - 1, rect.bottom - 1);
    }
    if (selected)
    {
        dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
        dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
        {
            const fw::SelectScope pen(dc, highlightPen);
            dc.MoveTo(rect.left, rect.top);
            dc.LineTo(rect.left, rect.bottom);
        }
        const fw::SelectScope pen(dc, darkShadowPen);
        dc.MoveTo(rect.right - 1, rect.top);
        dc.LineTo(rect.right - 1, rect.bottom);
        dc.MoveTo(rect.left, rect.bottom - 1);
        dc.LineTo(rect.right, rect.bottom - 1);
    }
    else
    {
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetBkMode(oldMode);
}
