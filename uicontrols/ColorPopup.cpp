// The colour pop-up: layout, painting, mouse and keyboard, and its ending.
#include "ColorPopup.h"

#include "ColorPopupCustom.h"
#include "Dc.h"

#include <windowsx.h>

#include <algorithm>
#include <vector>

namespace
{
struct NamedColor
{
    // Each table entry pairs a cell's colour with the text of its tooltip.
    COLORREF color;
    const wchar_t* name;
};

// Row-major, ten to a row. Some names do not match their colours; they are what users know.
const NamedColor kTable[CColorPopup::kCellCount] = {
    {RGB(0, 0, 0), L"Black"},
    {RGB(165, 42, 0), L"Brown"},
    {RGB(0, 64, 64), L"Dark Olive Green"},
    {RGB(0, 85, 0), L"Dark Green"},
    {RGB(0, 0, 94), L"Dark Teal"},
    {RGB(0, 0, 139), L"Dark blue"},
    {RGB(75, 0, 130), L"Indigo"},
    {RGB(40, 40, 40), L"Dark gray"},
    {RGB(139, 0, 0), L"Dark red"},
    {RGB(255, 104, 32), L"Orange"},
    {RGB(139, 139, 0), L"Dark yellow"},
    {RGB(0, 147, 0), L"Green"},
    {RGB(56, 142, 142), L"Teal"},
    {RGB(0, 0, 255), L"Blue"},
    {RGB(123, 123, 192), L"Blue gray"},
    {RGB(102, 102, 102), L"Dark Gray"},
    {RGB(255, 0, 0), L"Red"},
    {RGB(255, 173, 91), L"Light orange"},
    {RGB(50, 205, 50), L"Lime"},
    {RGB(60, 179, 113), L"Sea green"},
    {RGB(127, 255, 212), L"Aqua"},
    {RGB(125, 158, 192), L"Light blue"},
    {RGB(128, 0, 128), L"Violet"},
    {RGB(127, 127, 127), L"Grey"},
    {RGB(255, 192, 203), L"Pink"},
    {RGB(255, 215, 0), L"Gold"},
    {RGB(255, 255, 0), L"Yellow"},
    {RGB(0, 255, 0), L"Bright green"},
    {RGB(64, 224, 208), L"Turquoise"},
    {RGB(192, 255, 255), L"Skyblue"},
    {RGB(72, 0, 72), L"Plum"},
    {RGB(192, 192, 192), L"Light gray"},
    {RGB(255, 228, 225), L"Rose"},
    {RGB(210, 180, 140), L"Tan"},
    {RGB(255, 255, 224), L"Light yellow"},
    {RGB(152, 251, 152), L"Pale green "},
    {RGB(175, 238, 238), L"Pale turquoise"},
    {RGB(104, 131, 139), L"Pale blue"},
    {RGB(230, 230, 250), L"Lavender"},
    {RGB(255, 255, 255), L"White"},
};

const wchar_t* PopupClassName()
{
    // The lambda runs once, on the first call, so the class is registered only once per process.
    static const wchar_t* const name = []
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        // CS_SAVEBITS lets the system restore what the pop-up covered without repainting the
        // windows beneath it.
        windowClass.style = CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // A system colour index plus one is the standard way to give a system colour as a class
        // brush.
        windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"Tollgate.ColorPopup";
        RegisterClassExW(&windowClass);
        return L"Tollgate.ColorPopup";
    }();
    return name;
}

} // namespace

COLORREF CColorPopup::TableColor(int index)
{
    // An index outside the table gives CLR_INVALID here and an empty name in TableName.
    return index >= 0 && index < kCellCount ? kTable[index].color : CLR_INVALID;
}

const wchar_t* CColorPopup::TableName(int index)
{
    return index >= 0 && index < kCellCount ? kTable[index].name : L"";
}

CColorPopup* CColorPopup::Open(POINT topLeft, COLORREF initial, HWND picker,
                               const std::wstring& customText)
{
    // Once created, the object belongs to its window and is deleted through PostNcDestroy or
    // Finish; the caller only tests the pointer for null.
    auto* popup = new CColorPopup(initial, picker, customText);
    if (!popup->Create(topLeft))
    {
        delete popup;
        return nullptr;
    }
    return popup;
}

CColorPopup::CColorPopup(COLORREF initial, HWND picker, const std::wstring& customText)
    : m_strCustomLabel(customText.empty() ? L"Custom" : customText), m_crInitial(initial),
      m_crResult(initial), m_hPicker(picker)
{
    InitMetrics();
}

CColorPopup::~CColorPopup()
{
    // The tooltip window is destroyed before the pop-up it is attached to.
    if (m_hTips && ::IsWindow(m_hTips))
        ::DestroyWindow(m_hTips);
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

void CColorPopup::InitMetrics()
{
    // Rows are rounded up: 40 cells in 10 columns give 4 rows, and 41 would give 5.
    m_nRows = m_nCells / m_nColumns + (m_nCells % m_nColumns ? 1 : 0);
    m_nEdge = GetSystemMetrics(SM_CXEDGE);
    // Each cell must leave at least 5 pixels of swatch inside its edges and border; with an edge
    // of 2, a smaller cell becomes 11, and 11 - 4 - 2 = 5.
    if (m_nCellSize - 2 * m_nEdge - 2 < 5)
        m_nCellSize = 2 * m_nEdge + 7;

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    // If the metrics cannot be read, m_font stays empty; LayOutCells then measures with
    // DEFAULT_GUI_FONT, and DrawCustomCell keeps the DC's font.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        m_font.Reset(CreateFontIndirectW(&metrics.lfMessageFont));

    // LOGPALETTE ends in an array of entries, so the header and all kCellCount entries are built
    // in one buffer; 0x300 is the version CreatePalette expects.
    std::vector<BYTE> storage(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * kCellCount);
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = kCellCount;
    for (int i = 0; i < kCellCount; ++i)
        palette->palPalEntry[i] = {GetRValue(kTable[i].color), GetGValue(kTable[i].color),
                                   GetBValue(kTable[i].color), 0};
    m_palette.Reset(CreatePalette(palette));
}

bool CColorPopup::Create(POINT topLeft)
{
    // The 100-pixel square is only a placeholder; LayOutCells sets the real size once the window
    // has a DC to measure text with.
    const RECT place{topLeft.x, topLeft.y, topLeft.x + 100, topLeft.y + 100};
    // Shown without activation here; the pop-up takes the keyboard only when its picker's window
    // is the active one.
    if (!fw::Window::Create(0, PopupClassName(), L"", WS_POPUP, place, m_hPicker, nullptr))
        return false;
    LayOutCells();
    AddCellTips();
    // FindInitialCell runs after layout because its fallback depends on HasCustom.
    m_nInitialCell = FindInitialCell();
    ShowWindow(SW_SHOWNOACTIVATE);
    if (GetActiveWindow() == GetAncestor(m_hPicker, GA_ROOT))
        SetFocus();
    // With the capture, a click outside the pop-up still reaches it, and the button release there
    // cancels.
    SetCapture(m_hWnd);
    return true;
}

void CColorPopup::LayOutCells()
{
    const int m = m_nEdge;
    const int c = m_nCellSize;
    SIZE text{};
    if (HasCustom())
    {
        fw::ClientDc dc(m_hWnd);
        fw::SelectScope font(dc, m_font ? HGDIOBJ(m_font) : GetStockObject(DEFAULT_GUI_FONT));
        const SIZE extent = dc.GetTextExtent(m_strCustomLabel);
        // The custom entry needs the label's width plus two edges, and its height plus four edges
        // and 2 pixels.
        text = {extent.cx + 2 * m, extent.cy + 4 * m + 2};
    }

    const RECT current = GetWindowRect();
    // For example, an edge of 2, cells of 18, 10 columns and 4 rows give a window of 184 by 76
    // pixels.
    m_rcWindow = {current.left, current.top, current.left + 2 * m + m_nColumns * c,
                  current.top + 2 * m + m_nRows * c};
    if (HasCustom())
    {
        if (text.cx > m_rcWindow.right - m_rcWindow.left)
            m_rcWindow.right = m_rcWindow.left + text.cx;
        const int width = m_rcWindow.right - m_rcWindow.left;
        const int height = m_rcWindow.bottom - m_rcWindow.top;
        // The custom rectangle, in client coordinates, begins where the grid's frame ends and runs
        // from one edge in on each side; the window grows by its height plus two edges.
        m_rcCustom = {m, height, width - m, height + m + text.cy};
        m_rcWindow.bottom += (m_rcCustom.bottom - m_rcCustom.top) + 2 * m;
    }

    // Keep the pop-up on the screen; at the bottom it opens above the picker.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The window is first moved left to fit; if that pushes it past 0 it moves right again, so one
    // wider than the screen is aligned at 0.
    if (m_rcWindow.right > screenWidth)
        OffsetRect(&m_rcWindow, screenWidth - m_rcWindow.right, 0);
    if (m_rcWindow.left < 0)
        OffsetRect(&m_rcWindow, -m_rcWindow.left, 0);
    if (m_rcWindow.bottom > screenHeight)
    {
        RECT picker{};
        ::GetWindowRect(m_hPicker, &picker);
        // The pop-up moves up by its own height plus the picker's: one 120 tall opened at y 1000
        // under a 20-pixel picker ends up from 860 to 980, just above the picker's top at 980.
        OffsetRect(&m_rcWindow, 0,
                   -((m_rcWindow.bottom - m_rcWindow.top) + (picker.bottom - picker.top)));
    }
    MoveWindow(m_rcWindow);
}

void CColorPopup::AddCellTips()
{
    // TTS_ALWAYSTIP is needed because the pop-up is shown without activation and may stay
    // inactive.
    m_hTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!m_hTips)
        return;
    for (int i = 0; i < m_nCells; ++i)
    {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_hWnd;
        // One id per cell, so that each tool can be told apart.
        tool.uId = UINT_PTR(i + 1);
        GetCellRect(i, tool.rect);
        tool.lpszText = const_cast<wchar_t*>(kTable[i].name);
        // Tool rectangles are in the pop-up's client coordinates; only grid cells get tooltips,
        // and the custom entry gets none.
        SendMessageW(m_hTips, TTM_ADDTOOLW, 0, LPARAM(&tool));
    }
}

int CColorPopup::FindInitialCell() const
{
    for (int i = 0; i < m_nCells; ++i)
        if (kTable[i].color == m_crInitial)
            return i;
    return HasCustom() ? kCustomCell : kNoCell;
}

bool CColorPopup::GetCellRect(int index, RECT& rect) const
{
    if (index == kCustomCell)
    {
        rect = m_rcCustom;
        return HasCustom();
    }
    if (index < 0 || index >= m_nCells)
        return false;
    // With 10 columns, index 13 is column 3 of row 1, so its left edge is 3 * cell size + edge.
    const int left = (index % m_nColumns) * m_nCellSize + m_nEdge;
    const int top = (index / m_nColumns) * m_nCellSize + m_nEdge;
    rect = {left, top, left + m_nCellSize, top + m_nCellSize};
    return true;
}

int CColorPopup::GetRow(int index) const
{
    if (index == kCustomCell)
        return HasCustom() ? kCustomCell : kNoCell;
    return index >= 0 && index < m_nCells ? index / m_nColumns : kNoCell;
}

int CColorPopup::GetColumn(int index) const
{
    if (index == kCustomCell)
        return HasCustom() ? kCustomCell : kNoCell;
    return index >= 0 && index < m_nCells ? index % m_nColumns : kNoCell;
}

int CColorPopup::GetIndex(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_nRows || column >= m_nColumns)
        return kNoCell;
    const int index = row * m_nColumns + column;
    // A short last row yields no cell past its end: with 43 cells, row 4 column 5 would be index
    // 45 and gives kNoCell.
    return index < m_nCells ? index : kNoCell;
}

bool CColorPopup::PreTranslateMessage(MSG& msg)
{
    // Relaying lets the tooltips see mouse moves in the pop-up; returning false lets each message
    // be dispatched as usual.
    if (m_hTips)
        SendMessageW(m_hTips, TTM_RELAYEVENT, 0, LPARAM(&msg));
    return false;
}

bool CColorPopup::OnPaint()
{
    fw::PaintDc dc(m_hWnd);
    for (int i = 0; i < m_nCells; ++i)
        DrawCell(dc, i);
    if (HasCustom())
        DrawCustomCell(dc);
    RECT client = GetClientRect();
    // The raised frame is drawn last, over the whole client area.
    DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    return true;
}

void CColorPopup::DrawEdges(HDC hdc, RECT rect, int index)
{
    // The hot look wins over the initial-colour look when both fall on one cell.
    if (index == m_nHotCell)
        DrawEdge(hdc, &rect, BDR_RAISEDINNER, BF_RECT);
    else if (index == m_nInitialCell)
        DrawEdge(hdc, &rect, BDR_SUNKENOUTER, BF_RECT);
}

void CColorPopup::DrawCell(HDC hdc, int index)
{
    RECT rect{};
    if (!GetCellRect(index, rect))
        return;
    fw::Dc dc(hdc);
    HPALETTE oldPalette = nullptr;
    // The palette is only used on palette-based displays; elsewhere the colours are drawn
    // directly.
    const bool paletteDevice = (GetDeviceCaps(hdc, RASTERCAPS) & RC_PALETTE) != 0;
    if (paletteDevice && m_palette)
    {
        oldPalette = SelectPalette(hdc, m_palette, FALSE);
        RealizePalette(hdc);
    }

    // The initial cell shows highlighted unless it is also the hot one.
    const bool chosenLook = index == m_nInitialCell && index != m_nHotCell;
    dc.FillSolidRect(rect, GetSysColor(chosenLook ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    DrawEdges(hdc, rect, index);

    RECT swatch = rect;
    InflateRect(&swatch, -(m_nEdge + 1), -(m_nEdge + 1));
    {
        const COLORREF color = kTable[index].color;
        // PALETTERGB picks the nearest entry of the selected palette on a palette device.
        fw::Brush brush(PALETTERGB(GetRValue(color), GetGValue(color), GetBValue(color)));
        fw::Pen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        fw::SelectScope selectBrush(hdc, brush);
        fw::SelectScope selectPen(hdc, pen);
        Rectangle(hdc, swatch.left, swatch.top, swatch.right, swatch.bottom);
    }

    if (oldPalette)
        SelectPalette(hdc, oldPalette, FALSE);
}

void CColorPopup::DrawCustomCell(HDC hdc)
{
    const int m = m_nEdge;
    fw::Dc dc(hdc);
    RECT rect = m_rcCustom;
    // The fill starts two edges lower, which leaves the band where the separator is drawn.
    rect.top += 2 * m;
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));

    // The etched separator above the entry.
    const int left = m_rcCustom.left + 2 * m;
    // The separator is inset two edges on each side: a shadow line with a highlight line below it
    // gives the etched look.
    const int right = left + (m_rcCustom.right - m_rcCustom.left) - 4 * m;
    dc.FillSolidRect({left, m_rcCustom.top, right, m_rcCustom.top + 1},
                     GetSysColor(COLOR_BTNSHADOW));
    dc.FillSolidRect({left, m_rcCustom.top + 1, right, m_rcCustom.top + 2},
                     GetSysColor(COLOR_BTNHIGHLIGHT));

    InflateRect(&rect, -1, -1);
    const bool chosenLook = m_nInitialCell == kCustomCell && m_nHotCell != kCustomCell;
    dc.FillSolidRect(rect, GetSysColor(chosenLook ? COLOR_3DLIGHT : COLOR_BTNFACE));
    DrawEdges(hdc, rect, kCustomCell);

    // The saved DC state brings back the font, background mode and text colour afterwards.
    fw::SaveDcScope saved(hdc);
    if (m_font)
        SelectObject(hdc, m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    dc.DrawText(m_strCustomLabel, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CColorPopup::SetHotCell(int index)
{
    RECT rect{};
    // Both the old and the new hot cell are invalidated, and UpdateWindow repaints them before the
    // picker hears of the change.
    if (GetCellRect(m_nHotCell, rect))
        InvalidateRect(&rect, false);
    m_nHotCell = index;
    if (GetCellRect(index, rect))
        InvalidateRect(&rect, false);
    if (index == kCustomCell)
    {
        // The custom rectangle's drawing reaches its separator above.
        InvalidateRect(&m_rcCustom, false);
    }
    UpdateWindow();

    // The custom entry reports the initial colour, because no custom colour has been chosen yet; a
    // grid cell also becomes the result that Enter accepts, while any other negative index reports
    // nothing.
    if (index == kCustomCell)
        ::SendMessageW(m_hPicker, kWmColorHot, m_crInitial, 0);
    else if (index >= 0)
    {
        m_crResult = kTable[index].color;
        ::SendMessageW(m_hPicker, kWmColorHot, m_crResult, 0);
    }
}

int CColorPopup::HitTest(POINT point) const
{
    // The frame offset comes off first: with an edge of 2 and cells of 18, the point (40, 21)
    // becomes (38, 19), which is row 1, column 2, index 12.
    const POINT shifted{point.x - m_nEdge, point.y - m_nEdge};
    if (HasCustom() && PtInRect(&m_rcCustom, shifted))
        return kCustomCell;
    // A point left of or above the grid hits nothing (division would round it into row 0).
    if (shifted.x < 0 || shifted.y < 0)
        return kNoCell;
    return GetIndex(shifted.y / m_nCellSize, shifted.x / m_nCellSize);
}

void CColorPopup::OnKeyDown(UINT key)
{
    // Where a move runs off the grid: the custom entry when there is one, else round the grid.
    const int hot = m_nHotCell;
    const int row = GetRow(hot);
    const int column = GetColumn(hot);
    const bool custom = HasCustom();
    int target = kNoCell;
    switch (key)
    {
    case VK_DOWN:
        if (hot == kCustomCell)
            target = 0;
        else if (hot < 0 || (target = GetIndex(row + 1, column)) < 0)
            target = custom ? kCustomCell : 0;
        break;
    case VK_UP:
        if (hot == kCustomCell)
            target = m_nCells - 1;
        else if (hot < 0 || row == 0)
            target = custom ? kCustomCell : m_nCells - 1;
        else
            target = GetIndex(row - 1, column);
        break;
    case VK_RIGHT:
        if (hot == kCustomCell)
            target = 0;
        else if (hot < 0 || hot + 1 >= m_nCells)
            target = custom ? kCustomCell : 0;
        else
            target = hot + 1;
        break;
    case VK_LEFT:
        if (hot == kCustomCell)
            target = m_nCells - 1;
        else if (hot <= 0)
            target = custom ? kCustomCell : m_nCells - 1;
        else
            target = hot - 1;
        break;
    default:
        // Keys other than the four arrows leave the hot cell as it is.
        return;
    }
    SetHotCell(target);
}

void CColorPopup::Finish(UINT message)
{
    // Finish can be reached again while the colour dialog runs its own message loop, for example
    // by WM_ACTIVATEAPP; the flag makes the pop-up end only once.
    if (m_bFinishing)
        return;
    m_bFinishing = true;
    // The capture is released so that the dialog and other windows receive the mouse.
    if (GetCapture() == m_hWnd)
        ReleaseCapture();

    if (message == kWmColorAccepted && m_nHotCell == kCustomCell)
    {
        // The dialog is owned by the picker's window, which stays disabled while it runs: so no
        // second pop-up can open and the window cannot be closed under it. The pop-up itself takes
        // no input meanwhile.
        const HWND owner = GetAncestor(m_hPicker, GA_ROOT);
        const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
        if (ownerWasEnabled)
            EnableWindow(owner, FALSE);
        EnableWindow(m_hWnd, FALSE);
        m_bInDialog = true;
        // The dialog starts from the initial colour, not from the last hot cell.
        COLORREF chosen = m_crInitial;
        const bool ok = AskCustomColor(owner, m_crInitial, chosen);
        m_bInDialog = false;
        // The owner is re-enabled only if it was enabled before and still exists.
        if (ownerWasEnabled && ::IsWindow(owner))
            EnableWindow(owner, TRUE);
        if (m_bGoneInDialog)
        {
            // The window was destroyed while the dialog ran: report the cancellation and go.
            const HWND picker = m_hPicker;
            const COLORREF initial = m_crInitial;
            delete this;
            if (::IsWindow(picker))
                ::SendMessageW(picker, kWmColorCancelled, initial, 0);
            return;
        }
        // A dialog that is cancelled turns the accept into a cancellation.
        if (ok)
            m_crResult = chosen;
        else
            message = kWmColorCancelled;
    }
    // A cancellation always reports the initial colour, undoing whatever hot tracking put in
    // m_crResult.
    if (message == kWmColorCancelled)
        m_crResult = m_crInitial;

    // The report is sent before the window is destroyed, so the picker handles the outcome while
    // the pop-up still exists.
    if (::IsWindow(m_hPicker))
        ::SendMessageW(m_hPicker, message, m_crResult, 0);
    // Deletes this object.
    DestroyWindow();
}

bool CColorPopup::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message)
    {
    case WM_MOUSEMOVE:
    {
        const int target = HitTest({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // Over the frame or outside the pop-up nothing is hit, so the last hot cell stays.
        if (target != kNoCell && target != m_nHotCell)
            SetHotCell(target);
        result = Default();
        return true;
    }
    case WM_LBUTTONUP:
    {
        result = Default();
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(m_hWnd, &point);
        // m_rcWindow is in screen coordinates, so the point is converted first; a release anywhere
        // inside, even on the frame, accepts the hot cell.
        Finish(PtInRect(&m_rcWindow, point) ? kWmColorAccepted : kWmColorCancelled);
        return true;
    }
    case WM_KEYDOWN:
        // Enter and Space accept, Escape cancels; these are handled here and not passed to
        // Default.
        if (wParam == VK_RETURN || wParam == VK_SPACE)
        {
            Finish(kWmColorAccepted);
            result = 0;
            return true;
        }
        if (wParam == VK_ESCAPE)
        {
            Finish(kWmColorCancelled);
            result = 0;
            return true;
        }
        OnKeyDown(UINT(wParam));
        result = Default();
        return true;
    case WM_QUERYNEWPALETTE:
        Invalidate();
        result = Default();
        return true;
    case WM_PALETTECHANGED:
        result = Default();
        // A palette change caused by this window is ignored, since repainting for it would realise
        // the palette again.
        if (HWND(wParam) != m_hWnd)
            Invalidate();
        return true;
    case WM_KILLFOCUS:
        result = Default();
        // Losing focus only drops the capture and does not end the pop-up.
        if (GetCapture() == m_hWnd)
            ReleaseCapture();
        return true;
    case WM_ACTIVATEAPP:
        // Another program became active: nothing would ever close the pop-up then, so it ends as
        // cancelled. The colour dialog is ours and does not end it.
        result = Default();
        // wParam is FALSE when the application is being deactivated.
        if (!wParam && !m_bInDialog)
            Finish(kWmColorCancelled);
        return true;
    }
    return false;
}

void CColorPopup::PostNcDestroy()
{
    // While the dialog runs, Finish is still on the stack and uses this object, so the deletion is
    // left to it.
    if (m_bInDialog)
        m_bGoneInDialog = true;
    else
        delete this;
}
