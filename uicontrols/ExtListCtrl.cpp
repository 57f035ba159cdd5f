// The owner-drawn list: rows and their records, and the drawing of rows, cells and grid lines.
#include "ExtListCtrl.h"

#include "Dc.h"

#include <algorithm>
#include <memory>

// The default grid pen is a dotted, 1-pixel light grey; with m_nGridLines at 3, both kinds of grid
// line show until SetGridLines changes them.
CExtListCtrl::CExtListCtrl() : m_penGrid(PS_DOT, 1, RGB(192, 192, 192))
{
}

CExtListCtrl::~CExtListCtrl()
{
    // A base destructor would only reach the base's overrides of virtual members, so the window is
    // destroyed here, while OnDestroy still saves the columns and frees the records.
    if (IsAttached())
        ::DestroyWindow(m_hWnd);
}

void CExtListCtrl::PreSubclassWindow()
{
    ListView::PreSubclassWindow();
    // Tool tips are switched on so that OnToolHitTest can give each cell its own tool.
    EnableToolTips(true);
}

int CExtListCtrl::AddColumn(const std::wstring& heading, int width, int format)
{
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(heading.c_str());
    // Index GetColumnCount() puts the new column after the last one.
    return InsertColumn(GetColumnCount(), column);
}

int CExtListCtrl::AddItem(const std::wstring& text, int image)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = GetItemCount();
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.iImage = image;
    // Without LVIF_PARAM the item data starts at 0, so the row has no record until GetItemParam
    // makes one.
    return InsertItem(item);
}

void CExtListCtrl::FreeItemParam(int row)
{
    auto* record = reinterpret_cast<CItemParam*>(ListView::GetItemParam(row));
    if (!record)
        return;
    // The item data is cleared before the record is deleted, so a later read of this row sees 0
    // rather than a freed pointer.
    ListView::SetItemParam(row, 0);
    delete record;
}

void CExtListCtrl::DeleteItem(int row)
{
    // The record goes first; ListView::DeleteItem then removes a row whose data is already 0.
    FreeItemParam(row);
    ListView::DeleteItem(row);
}

void CExtListCtrl::DeleteAllItems()
{
    // The records go once their rows are gone, so no notification can hand one out freed.
    std::vector<std::unique_ptr<CItemParam>> records = TakeAllItemParams();
    ListView::DeleteAllItems();
}

bool CExtListCtrl::OnReflectedNotify(NMHDR& header, LRESULT& result)
{
    // Deleting all rows asks nobody about each row: no owner needs a notice per row.
    if (header.code == LVN_DELETEALLITEMS)
    {
        result = TRUE;
        return true;
    }
    return ListView::OnReflectedNotify(header, result);
}

std::vector<std::unique_ptr<CItemParam>> CExtListCtrl::TakeAllItemParams()
{
    const int count = GetItemCount();
    std::vector<std::unique_ptr<CItemParam>> records;
    records.reserve(size_t(count));
    for (int row = 0; row < count; ++row)
        records.emplace_back(reinterpret_cast<CItemParam*>(ListView::GetItemParam(row)));
    return records;
}

CItemParam* CExtListCtrl::GetItemParam(int row, int column)
{
    auto* record = reinterpret_cast<CItemParam*>(ListView::GetItemParam(row));
    if (!record)
    {
        auto made = std::make_unique<CItemParam>();
        // The new record stays in the unique_ptr until the row accepts it; if the row does not
        // exist the set fails, the record is freed and null is returned.
        if (!ListView::SetItemParam(row, reinterpret_cast<LPARAM>(made.get())))
            return nullptr;
        record = made.release();
    }
    if (column == 0)
        return record;
    // For column 0 the row's record is returned before this point; a negative column returns
    // whatever GetSubItem gives and never makes a cell.
    CItemParam* cell = record->GetSubItem(column);
    if (!cell && column > 0)
    {
        auto made = std::make_unique<CItemParam>();
        record->SetSubItem(column, made.get());
        // The unique_ptr gives up the cell only after SetSubItem has stored it in the row's
        // record.
        cell = made.release();
    }
    return cell;
}

void* CExtListCtrl::GetItemData(int row, int column)
{
    // Even reading creates the row's record, and its cell record for a column above 0, when they
    // are missing.
    const CItemParam* record = GetItemParam(row, column);
    return record ? record->m_pData : nullptr;
}

void CExtListCtrl::SetItemData(int row, int column, void* data)
{
    if (CItemParam* record = GetItemParam(row, column))
        record->m_pData = data;
}

void CExtListCtrl::SetItemImage(int row, int column, int image)
{
    if (CItemParam* record = GetItemParam(row, column))
        record->m_nImage = image;
}

void CExtListCtrl::SetImageList(HIMAGELIST list)
{
    m_imageList = fw::ImageList::Duplicate(list);
}

void CExtListCtrl::SetItemHeight(int height)
{
    m_nItemHeight = height;
    // Before the window exists the height is only stored; MeasureItem uses it at the first
    // measurement.
    if (!IsWindow())
        return;
    // The list view measures its rows again when told that its size changed.
    const RECT rect = GetWindowRect();
    WINDOWPOS position{};
    position.hwnd = m_hWnd;
    position.cx = rect.right - rect.left;
    position.cy = rect.bottom - rect.top;
    position.flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    Send(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&position));
}

void CExtListCtrl::SetGridLines(int penStyle, COLORREF color)
{
    if (penStyle == -1)
    {
        // Only bits 0 and 1 are cleared; the pen stays, so a later call with a style replaces it.
        m_nGridLines &= ~3;
        return;
    }
    m_penGrid = fw::Pen(penStyle, 1, color);
    m_nGridLines |= 3;
}

bool CExtListCtrl::MeasureItem(MEASUREITEMSTRUCT& item)
{
    // A height of 0 keeps the height the list view proposed.
    if (m_nItemHeight != 0)
        item.itemHeight = UINT(m_nItemHeight);
    return true;
}

bool CExtListCtrl::OnSize(UINT, int cx, int)
{
    // The list view handles the size change first; the width is kept as the right edge that row
    // fills and repaints reach.
    Default();
    m_nClientWidth = cx;
    return true;
}

bool CExtListCtrl::DrawItem(DRAWITEMSTRUCT& item)
{
    const int row = int(item.itemID);
    fw::Dc dc(item.hDC);
    const auto* record = reinterpret_cast<const CItemParam*>(item.itemData);
    const bool focused = GetFocus() == m_hWnd;
    const UINT state = GetItemState(row, LVIS_DROPHILITED | LVIS_SELECTED | LVIS_FOCUSED);
    // A drop target is always highlighted; a selected row only when the list has focus or
    // LVS_SHOWSELALWAYS is set.
    const bool highlighted =
        (state & LVIS_DROPHILITED) ||
        ((state & LVIS_SELECTED) && (focused || (GetStyle() & LVS_SHOWSELALWAYS)));

    RECT bounds{};
    GetItemRect(row, bounds, LVIR_BOUNDS);
    // The fill reaches the window's right edge, past the last column.
    RECT rowRect = bounds;
    rowRect.right = m_nClientWidth;

    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    COLORREF background = GetSysColor(COLOR_WINDOW);
    std::unique_ptr<fw::SelectScope> rowFont;
    if (record)
    {
        if (record->m_bBkColor)
            background = record->m_crBk;
        if (record->m_bTextColor)
            text = record->m_crText;
        if (record->m_pFont)
            rowFont = std::make_unique<fw::SelectScope>(dc, record->m_pFont->Get());
    }
    // Highlighting replaces the record's colours. Otherwise alternating rows replace only the
    // background: row 3 gets m_crRow2 even when its record sets a background, but keeps the
    // record's text colour.
    if (highlighted)
    {
        background = GetSysColor(COLOR_HIGHLIGHT);
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    else if (m_bAlternateRows)
    {
        background = row % 2 == 0 ? m_crRow1 : m_crRow2;
    }
    dc.SetTextColor(text);
    dc.FillSolidRect(rowRect, background);

    int columnsWidth = 0;
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH;
    // Columns are visited by index, not in display order, until GetColumn fails; columnsWidth sums
    // their widths for the focus rectangle.
    for (int i = 0; GetColumn(i, column); ++i)
    {
        RECT cellRect{};
        GetSubItemRect(row, i, LVIR_LABEL, cellRect);
        columnsWidth += column.cx;
        const CItemParam* cell = record ? record->GetSubItem(i) : nullptr;
        const int format = column.fmt & LVCFMT_JUSTIFYMASK;
        const UINT align = format == LVCFMT_RIGHT    ? DT_RIGHT
                           : format == LVCFMT_CENTER ? DT_CENTER
                                                     : DT_LEFT;
        DrawSubItem(dc, GetItemText(row, i), cell, cellRect, highlighted, align);
    }

    // The focus rectangle is drawn only when the list has focus and this row is the focused one.
    if (focused && (state & LVIS_FOCUSED))
    {
        // Both edges measured from the row's own (scrolled) left edge.
        RECT focus = bounds;
        focus.left = bounds.left + 2;
        if (m_nGridLines & 1)
            focus.top += 1;
        // For example, with bounds.left at -30 after scrolling and columns 100 and 80 wide, the
        // rectangle runs from -28 to 149.
        focus.right = bounds.left + columnsWidth - 1;
        dc.DrawFocusRect(focus);
    }
    return true;
}

void CExtListCtrl::DrawSubItem(HDC hdc, const std::wstring& text, const CItemParam* cell,
                               RECT cellRect, bool highlighted, UINT align)
{
    fw::Dc dc(hdc);
    // Colours and the cell's font come back at the end.
    fw::SaveDcScope saved(hdc);
    RECT textRect = cellRect;

    if (cell)
    {
        if (cell->m_pFont)
            SelectObject(hdc, cell->m_pFont->Get());
        UINT imageStyle = ILD_TRANSPARENT;
        // A highlighted cell ignores its own colours and draws its image with ILD_SELECTED.
        if (highlighted)
        {
            imageStyle |= ILD_SELECTED;
        }
        else
        {
            if (cell->m_bTextColor)
                dc.SetTextColor(cell->m_crText);
            if (cell->m_bBkColor)
                dc.FillSolidRect(cellRect, cell->m_crBk);
        }

        // The size defaults to the small-icon metrics and takes the image list's size only for a
        // valid image index.
        int imageWidth = GetSystemMetrics(SM_CXSMICON);
        int imageHeight = GetSystemMetrics(SM_CYSMICON);
        IMAGEINFO info{};
        const bool knownImage = cell->m_nImage >= 0 &&
                                cell->m_nImage < m_imageList.GetImageCount() &&
                                m_imageList.GetImageInfo(cell->m_nImage, info);
        if (knownImage)
        {
            imageWidth = info.rcImage.right - info.rcImage.left;
            imageHeight = info.rcImage.bottom - info.rcImage.top;
        }
        if (cell->m_hIcon || knownImage)
        {
            const int cellWidth = cellRect.right - cellRect.left;
            // An image as wide as the cell or wider is narrowed to the cell width less 2: in a
            // 16-pixel cell, a 16-pixel image becomes 14; its height is not clamped.
            if (imageWidth >= cellWidth)
                imageWidth = cellWidth - 2;
            const int top = cellRect.top + (cellRect.bottom - cellRect.top - imageHeight) / 2;
            int left = 0;
            // Centred: the image, a 2-pixel gap and the text are centred as one group, and the
            // text is then drawn left-aligned after the image. For a cell from 0 to 100, a
            // 16-pixel image and a 40-pixel text, the image starts at 50 - 29 = 21 and the text at
            // 37.
            if (align == DT_CENTER)
            {
                const int textWidth = dc.GetTextExtent(text).cx;
                const int middle = (cellRect.left + cellRect.right) / 2;
                left = middle - (imageWidth + 2 + textWidth) / 2;
                textRect.left = left + imageWidth;
                align = DT_LEFT;
            }
            else if (align == DT_RIGHT)
            {
                // Right-aligned: the image sits 2 pixels from the right edge and the text ends
                // where the image begins.
                left = cellRect.right - imageWidth - 2;
                textRect.right = left;
            }
            else
            {
                left = cellRect.left + 2;
                textRect.left = left + imageWidth;
            }
            // A group wider than the cell starts at the cell's left edge rather than before it.
            left = std::max(left, int(cellRect.left));
            // The width is 0 or less only when the cell is 2 pixels wide or narrower; then nothing
            // is drawn.
            if (imageWidth > 0)
            {
                // An icon takes precedence over the image list index when a cell has both.
                if (cell->m_hIcon)
                    DrawIconEx(hdc, left, top, cell->m_hIcon, imageWidth, imageHeight, 0, nullptr,
                               DI_NORMAL);
                else
                    m_imageList.DrawEx(cell->m_nImage, hdc, left, top, imageWidth, imageHeight,
                                       dc.GetBkColor(), dc.GetTextColor(), imageStyle);
            }
        }
    }

    // The text keeps 4 pixels of padding on the left and 2 on the right, and is cut with a further
    // 2-pixel allowance.
    textRect.left += 4;
    textRect.right -= 2;
    const std::wstring shown = FitTextToWidth(hdc, text, textRect.right - textRect.left, 2);
    dc.DrawText(shown, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align);
}

std::wstring CExtListCtrl::FitTextToWidth(HDC hdc, const std::wstring& text, int width,
                                          int allowance)
{
    const fw::Dc dc(hdc);
    if (text.empty() || dc.GetTextExtent(text).cx + allowance <= width)
        return text;
    static const std::wstring dots = L"...";
    const int dotsWidth = dc.GetTextExtent(dots).cx;
    // Prefixes are tried from one character shorter than the text down to two characters; length 1
    // is reached without being measured, so "H..." can still be wider than the width.
    size_t length = text.size() - 1;
    for (; length > 1; --length)
    {
        if (dc.GetTextExtent(std::wstring_view(text).substr(0, length)).cx + dotsWidth +
                allowance <=
            width)
            break;
    }
    // A text of one character that does not fit keeps that character.
    length = std::max<size_t>(length, 1);
    return text.substr(0, length) + dots;
}

void CExtListCtrl::DrawGridLines(HDC hdc)
{
    fw::Dc dc(hdc);
    // The grid pen stays selected until the function returns.
    fw::SelectScope pen(hdc, m_penGrid.Get());
    const RECT client = GetClientRect();

    if (m_nGridLines & 2)
    {
        const HWND header = GetHeader();
        RECT headerRect{};
        if (header)
            ::GetClientRect(header, &headerRect);
        // Vertical lines follow the display order, starting at minus the scroll position; with no
        // scrolling and columns 100 and 80 wide, lines fall at x 99 and 179, drawn from below the
        // header to the bottom edge.
        int x = -GetScrollPos(m_hWnd, SB_HORZ);
        for (const int column : GetColumnOrderArray())
        {
            x += GetColumnWidth(column);
            // Once a column edge lies past the client area, the later edges cannot be visible, so
            // the loop stops.
            if (x >= client.right)
                break;
            dc.MoveTo(x - 1, headerRect.bottom);
            dc.LineTo(x - 1, client.bottom);
        }
    }

    if (m_nGridLines & 1)
    {
        RECT first{};
        // With no rows GetItemRect fails and no horizontal lines are drawn.
        if (GetItemRect(GetTopIndex(), first, LVIR_BOUNDS))
        {
            const int height = first.bottom - first.top;
            const int rows = GetCountPerPage();
            for (int k = 1; k <= rows; ++k)
            {
                // Each row is taken to be as tall as the top row: with top 20 and height 18, lines
                // fall at y 38, 56, 74 and so on.
                const int y = first.top + k * height;
                dc.MoveTo(0, y);
                dc.LineTo(client.right, y);
            }
        }
    }
}

bool CExtListCtrl::OnPaint()
{
    const bool report = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    if (report)
    {
        // The rows' fill reaches past the last column: make the repaint reach there too.
        RECT firstRow{};
        // Without row 0 the rectangle is empty, so its right edge of 0 is below any positive
        // client width.
        if (!GetItemRect(0, firstRow, LVIR_BOUNDS))
            firstRow = {};
        if (firstRow.right < m_nClientWidth)
        {
            RECT clip{};
            GetUpdateRect(m_hWnd, &clip, FALSE);
            // With rows ending at 300, a client width of 500 and an update area from 320 to 400,
            // the area from 299 to 500 is added to the repaint, without erasing.
            RECT extra{std::min(clip.left, firstRow.right - 1), clip.top, m_nClientWidth,
                       clip.bottom};
            InvalidateRect(&extra, false);
        }
    }
    // The list view paints its rows through DrawItem first; the grid lines are then drawn over
    // them, and only when there are rows.
    Default();
    if (report && GetItemCount() > 0)
    {
        fw::ClientDc dc(m_hWnd);
        DrawGridLines(dc);
    }
    return true;
}

bool CExtListCtrl::OnNotify(NMHDR& header, LRESULT& result)
{
    // A change to a header item redraws the whole list, so that fills and grid lines follow the
    // new column widths.
    if (header.code == HDN_ITEMCHANGEDA || header.code == HDN_ITEMCHANGEDW)
        Invalidate(true);
    switch (header.code)
    {
    case TTN_NEEDTEXTW:
    case TTN_NEEDTEXTA:
        return OnToolTipText(header, result);
    case HDN_ITEMCLICKA:
    case HDN_ITEMCLICKW:
        // Only header clicks whose idFrom is 0 reach OnHeaderClick; the others are left unhandled.
        if (header.idFrom != 0)
            return false;
        result = OnHeaderClick(reinterpret_cast<NMHEADERW&>(header));
        return true;
    }
    return false;
}

bool CExtListCtrl::OnDestroy()
{
    if (m_bSaveColumns)
    {
        // The layout is saved under the value names the loads remembered, while the columns still
        // exist.
        SaveColumnWidths();
        SaveColumnOrder();
    }
    // The rows go with the window, their records now: the rows are deleted first, so that no
    // deletion notification carries a freed record. One deletion of all rows, without redrawing
    // or a notification per row, keeps closing quick with thousands of them.
    Send(WM_SETREDRAW, FALSE);
    DeleteAllItems();
    // Returning false leaves WM_DESTROY to the default handling as well.
    return false;
}
