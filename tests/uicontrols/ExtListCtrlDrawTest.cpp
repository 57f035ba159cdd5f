/*
 * Checks how CExtListCtrl paints its owner-drawn report rows: it paints the list at once and reads
 * single pixels back with PixelAt. ListDrawing creates a 540 x 380 list with full-row selection
 * and 18-pixel rows. Each test adds columns and rows, sets colour, grid or selection fields, calls
 * Repaint and then samples points, mostly right of the last column, where only the row fill shows.
 * TextFitting compares FitTextToWidth's cuts with GetTextExtentPoint32W measurements, and compares
 * a cell's pixels with a reference drawn into a memory bitmap. The last test only saves a
 * screenshot of a filled list.
 */
#include "ExtListCtrl.h"

#include "Dc.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
constexpr DWORD kListStyle = WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED;
constexpr UINT kListId = 101;

class ListDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(host.IsWindow());
    }

    void CreateList(DWORD style = kListStyle)
    {
        // An ASSERT here returns only from CreateList, not from the test that called it.
        ASSERT_TRUE(list.Create(style, {0, 0, 540, 380}, host, kListId));
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        list.SetItemHeight(18);
    }

    void AddRows(int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddItem({});
    }

    // Paints the list now, the way the system would, and waits until it is drawn.
    void Repaint()
    {
        // Invalidate(true) erases the background as well; UpdateWindow paints at once, and
        // PumpMessages handles anything that is still queued.
        list.Invalidate(true);
        list.UpdateWindow();
        PumpMessages();
    }

    RECT RowRect(int row)
    {
        RECT rect{};
        list.GetItemRect(row, rect, LVIR_BOUNDS);
        return rect;
    }

    int RowMiddle(int row)
    {
        const RECT rect = RowRect(row);
        return (rect.top + rect.bottom) / 2;
    }

    // A point right of the last column, where only the row's fill is.
    COLORREF FillOfRow(int row) { return PixelAt(list, list.m_nClientWidth - 3, RowMiddle(row)); }

    int HeaderBottom()
    {
        RECT rect{};
        GetClientRect(list.GetHeader(), &rect);
        return rect.bottom;
    }

    TestHost host;
    CExtListCtrl list;
};

TEST_F(ListDrawing, RowsAlternateTheirColoursWhateverTheirRecordsSay)
{
    CreateList();
    list.AddColumn(L"Name", 200);
    AddRows(4);
    // Grid lines off, so none of them covers a sampled pixel.
    list.m_nGridLines = 0;
    list.m_bAlternateRows = true;
    list.m_crRow1 = RGB(230, 240, 255);
    list.m_crRow2 = RGB(255, 250, 220);
    for (const int row : {0, 1})
    {
        // Rows 0 and 1 get a red background in their records, yet the alternating colours still
        // win.
        CItemParam* record = list.GetItemParam(row, 0);
        record->m_bBkColor = true;
        record->m_crBk = RGB(200, 0, 0);
    }
    Repaint();

    // Rows 2 and 3 have no record at all.
    const COLORREF expected[] = {list.m_crRow1, list.m_crRow2, list.m_crRow1, list.m_crRow2};
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(FillOfRow(row), expected[row]);
    }
}

TEST_F(ListDrawing, WithoutAlternationARowTakesItsRecordsBackgroundOrTheWindowColour)
{
    CreateList();
    list.AddColumn(L"Name", 200);
    AddRows(2);
    list.m_nGridLines = 0;
    CItemParam* record = list.GetItemParam(0, 0);
    record->m_bBkColor = true;
    record->m_crBk = RGB(10, 120, 10);
    Repaint();

    // Without alternation, row 0 takes its record's green and row 1, which has no record, takes
    // COLOR_WINDOW.
    EXPECT_EQ(FillOfRow(0), RGB(10, 120, 10));
    EXPECT_EQ(FillOfRow(1), GetSysColor(COLOR_WINDOW));
}

TEST_F(ListDrawing, ASelectedRowIsHighlightedOnlyWhereTheListShowsItsSelection)
{
    struct Case
    {
        const char* name;
        bool focused;
        bool showSelectionAlways;
        UINT state;
        bool highlighted;
    };
    // Highlighting needs selection plus focus or LVS_SHOWSELALWAYS; drop-highlighting shows even
    // without focus.
    const Case cases[] = {
        {"selected, focused", true, false, LVIS_SELECTED, true},
        {"selected, not focused", false, false, LVIS_SELECTED, false},
        {"selected, not focused, shown always", false, true, LVIS_SELECTED, true},
        {"drop-highlighted, not focused", false, false, LVIS_DROPHILITED, true},
        {"not selected, focused", true, false, 0, false},
    };
    CreateList();
    list.AddColumn(L"Name", 200);
    AddRows(2);
    list.m_nGridLines = 0;
    list.m_bAlternateRows = true;
    // Both alternating colours are the same, so an unhighlighted fill is one colour on any row.
    list.m_crRow1 = list.m_crRow2 = RGB(240, 240, 200);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DWORD style = list.GetStyle();
        SetWindowLongPtrW(list, GWL_STYLE,
                          c.showSelectionAlways ? style | LVS_SHOWSELALWAYS
                                                : style & ~LVS_SHOWSELALWAYS);
        // The mask covers both bits, so the state left by the previous case is cleared.
        list.SetItemState(1, c.state, LVIS_SELECTED | LVIS_DROPHILITED);
        if (c.focused)
            list.SetFocus();
        else
            host.SetFocus();
        Repaint();
        EXPECT_EQ(FillOfRow(1), c.highlighted ? GetSysColor(COLOR_HIGHLIGHT) : RGB(240, 240, 200));
        EXPECT_EQ(FillOfRow(0), RGB(240, 240, 200));
    }
}

TEST_F(ListDrawing, GridLinesAreDottedInTheGridPenAndRunToTheEndOfThePage)
{
    CreateList();
    list.AddColumn(L"Name", 120);
    list.AddColumn(L"Value", 100);
    AddRows(3);
    Repaint();

    // The line right of column 0, from below the header to the bottom of the window.
    int grey = 0;
    int other = 0;
    const RECT client = list.GetClientRect();
    // Column 0 is 120 pixels wide, so its right line is at x 119. Each pixel there must be grid
    // grey or white, and more than 20 of each shows a dotted line.
    for (int y = HeaderBottom() + 1; y < client.bottom - 1; ++y)
    {
        const COLORREF pixel = PixelAt(list, 119, y);
        if (pixel == RGB(192, 192, 192))
            ++grey;
        else if (pixel == RGB(255, 255, 255))
            ++other;
        else
            ADD_FAILURE() << "unexpected colour at y " << y;
    }
    EXPECT_GT(grey, 20);
    EXPECT_GT(other, 20) << "a dotted line leaves gaps";

    // Horizontal lines: one at the top of every row, far below the last row too.
    const RECT first = RowRect(0);
    const int rowHeight = first.bottom - first.top;
    // There are only 3 rows, so k = 10 shows that horizontal lines carry on past the last row.
    for (const int k : {1, 2, 10})
    {
        SCOPED_TRACE(k);
        int greyOnLine = 0;
        for (int x = 0; x < 100; ++x)
            greyOnLine += PixelAt(list, x, first.top + k * rowHeight) == RGB(192, 192, 192);
        EXPECT_GT(greyOnLine, 20);
    }
}

TEST_F(ListDrawing, GridLinesCanBeHiddenAndBroughtBackInAnotherPen)
{
    CreateList();
    list.AddColumn(L"Name", 120);
    AddRows(3);
    const HPEN pen = list.m_penGrid.Get();
    const int y = RowMiddle(1);

    // -1 hides the lines: the low two bits of m_nGridLines are cleared and the pen is kept, so the
    // red colour is not taken.
    list.SetGridLines(-1, RGB(255, 0, 0));
    Repaint();
    EXPECT_EQ(list.m_nGridLines & 3, 0);
    EXPECT_EQ(list.m_penGrid.Get(), pen);
    EXPECT_EQ(PixelAt(list, 119, y), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(PixelAt(list, 119, y + 1), GetSysColor(COLOR_WINDOW));

    // PS_SOLID sets both bits and a red pen; the vertical line is red at y and at y + 1 with no
    // gap, and a horizontal line runs along row 1's top.
    list.SetGridLines(PS_SOLID, RGB(255, 0, 0));
    Repaint();
    EXPECT_EQ(list.m_nGridLines & 3, 3);
    EXPECT_EQ(PixelAt(list, 119, y), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(list, 119, y + 1), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(list, 60, RowRect(1).top), RGB(255, 0, 0));
}

TEST_F(ListDrawing, AnEmptyListDrawsNoGridLines)
{
    CreateList();
    list.AddColumn(L"Name", 120);
    list.SetGridLines(PS_SOLID, RGB(255, 0, 0));
    Repaint();
    const RECT client = list.GetClientRect();
    // With no rows, no red pixel appears below the header at any sampled y.
    for (int y = HeaderBottom() + 1; y < client.bottom; y += 3)
        ASSERT_NE(PixelAt(list, 119, y), RGB(255, 0, 0)) << "y " << y;
}

// The focus rectangle's right edge ends with the columns, wherever the list is scrolled to. Its
// right edge shows only when the columns end inside the window: scrolled fully to the right, or
// too narrow to scroll.
TEST_F(ListDrawing, TheFocusRectangleEndsWithTheColumnsWhenScrolledSideways)
{
    struct Case
    {
        const char* name;
        int secondColumnWidth;
        int scroll;
    };
    // 300 + 150 = 450 fits in 540, so there is no scroll; 300 + 400 = 700 does not, and a scroll
    // of 1000 reaches the right end.
    const Case cases[] = {
        {"not scrolled", 150, 0},
        {"scrolled to the right end", 400, 1000},
    };
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CExtListCtrl list;
        ASSERT_TRUE(list.Create(kListStyle, {0, 0, 540, 380}, host, kListId));
        list.SetItemHeight(18);
        list.m_nGridLines = 0;
        list.AddColumn(L"A", 300);
        list.AddColumn(L"B", c.secondColumnWidth);
        for (int i = 0; i < 3; ++i)
            list.AddItem({});
        list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED | LVIS_SELECTED);
        list.SetFocus();
        list.Scroll(c.scroll, 0);
        list.Invalidate(true);
        list.UpdateWindow();

        RECT row{};
        list.GetItemRect(1, row, LVIR_BOUNDS);
        // GetItemRect gives coordinates shifted by the scroll, so row.left is nonzero only in the
        // scrolled case.
        EXPECT_EQ(row.left != 0, c.scroll != 0);
        // The rectangle's last column.
        const int edge = row.left + 300 + c.secondColumnWidth - 2;
        ASSERT_LT(edge + 1, list.GetClientRect().right);
        const int y = (row.top + row.bottom) / 2;
        // The rectangle is dotted, so either y or y + 1 may be a gap; the pixel just right of the
        // edge and the one two pixels left of it must be untouched.
        EXPECT_TRUE(PixelAt(list, edge, y) != window || PixelAt(list, edge, y + 1) != window);
        EXPECT_EQ(PixelAt(list, edge + 1, y), window);
        EXPECT_EQ(PixelAt(list, edge - 2, y), window);
    }
}

TEST_F(ListDrawing, RowHeightFollowsSetItemHeight)
{
    CreateList();
    list.AddColumn(L"Name", 120);
    AddRows(2);
    for (const int height : {18, 25, 16})
    {
        SCOPED_TRACE(height);
        // The height changes each time, and it can also shrink, as from 25 to 16.
        list.SetItemHeight(height);
        const RECT row = RowRect(1);
        EXPECT_EQ(row.bottom - row.top, height);
    }
}

class TextFitting : public ListDrawing
{
protected:
    void SetUp() override
    {
        ListDrawing::SetUp();
        // The base SetUp may skip the test; CreateList is called only when it did not.
        if (IsSkipped())
            return;
        CreateList();
    }

    SIZE Extent(HDC hdc, const std::wstring& text)
    {
        SIZE size{};
        GetTextExtentPoint32W(hdc, text.c_str(), int(text.size()), &size);
        return size;
    }
};

TEST_F(TextFitting, CutsWhereTheTextsOwnExtentsSayAndKeepsATextThatFitsExactly)
{
    fw::ClientDc dc(list);
    fw::SelectScope font(dc, list.GetFont());
    const std::wstring text = L"Traffic through the gateway";
    const int full = Extent(dc, text).cx;
    const int dots = Extent(dc, L"...").cx;

    // With an allowance of 2, a width of the full extent + 2 keeps the whole text. Otherwise the
    // text is cut to the longest prefix whose extent plus "..." plus 2 fits, and one more
    // character would not fit.
    EXPECT_EQ(CExtListCtrl::FitTextToWidth(dc, text, full + 2, 2), text);
    EXPECT_EQ(CExtListCtrl::FitTextToWidth(dc, L"", 0, 2), L"");

    for (const int width : {full + 1, full / 2, dots + 12})
    {
        SCOPED_TRACE(width);
        const std::wstring cut = CExtListCtrl::FitTextToWidth(dc, text, width, 2);
        ASSERT_GT(cut.size(), 3u);
        const std::wstring kept = cut.substr(0, cut.size() - 3);
        EXPECT_EQ(cut.substr(kept.size()), L"...");
        EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
        EXPECT_LE(Extent(dc, kept).cx + dots + 2, width);
        const std::wstring oneMore = text.substr(0, kept.size() + 1);
        EXPECT_GT(Extent(dc, oneMore).cx + dots + 2, width);
    }

    // However narrow, the first character stays.
    EXPECT_EQ(CExtListCtrl::FitTextToWidth(dc, text, 1, 2), L"T...");
    EXPECT_EQ(CExtListCtrl::FitTextToWidth(dc, L"W", 1, 2), L"W...");
}

// Draws a text the way a cell shows it, for comparison with what the list drew.
void DrawReference(HDC screenLike, HFONT font, const std::wstring& text, int width, int height,
                   fw::MemoryDc& memory, fw::Bitmap& bitmap)
{
    // Fills with the window colour and draws the text from x 4 to width - 2, vertically centred,
    // the layout a cell is expected to use.
    bitmap.Reset(CreateCompatibleBitmap(screenLike, width, height));
    SelectObject(memory, bitmap);
    SelectObject(memory, font);
    RECT all{0, 0, width, height};
    fw::Dc dc(memory.Get());
    dc.FillSolidRect(all, GetSysColor(COLOR_WINDOW));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    RECT textRect{4, 0, width - 2, height};
    dc.DrawText(text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

TEST_F(TextFitting, ACellShowsItsWholeTextWhenItFitsExactlyAndTheCutTextWhenItDoesNot)
{
    const std::wstring text = L"Captured hosts";
    int full = 0;
    {
        fw::ClientDc dc(list);
        fw::SelectScope font(dc, list.GetFont());
        full = Extent(dc, text).cx;
    }
    list.m_nGridLines = 0;
    list.AddColumn(L"", 40);
    // The cell's text area is its width less 4 on the left and 2 on the right, less the
    // allowance of 2.
    list.AddColumn(L"", full + 8);
    list.AddColumn(L"", full + 7);
    const int row = list.AddItem(L"");
    list.SetItemText(row, 1, text);
    list.SetItemText(row, 2, text);
    Repaint();

    for (const int column : {1, 2})
    {
        SCOPED_TRACE(column);
        RECT cell{};
        list.GetSubItemRect(row, column, LVIR_LABEL, cell);
        const int width = cell.right - cell.left;
        const int height = cell.bottom - cell.top;
        fw::ClientDc screen(list);
        fw::SelectScope font(screen, list.GetFont());
        // width - 6 is the text area between the 4-pixel and 2-pixel margins.
        const std::wstring shown = CExtListCtrl::FitTextToWidth(screen, text, width - 6, 2);
        EXPECT_EQ(shown == text, column == 1) << "shown: " << testing::PrintToString(shown);
        fw::Bitmap bitmap;
        fw::MemoryDc memory(screen);
        DrawReference(screen, list.GetFont(), shown, width, height, memory, bitmap);
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += GetPixel(memory, x, y) != PixelAt(list, cell.left + x, cell.top + y);
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ListDrawing, ACellImageSitsWhereTheAlignmentPutsIt)
{
    CreateList();
    list.m_nGridLines = 0;
    // One 16 x 16 image, all red.
    fw::ImageList images = fw::ImageList::Create(16, 16, ILC_COLOR24, 1, 0);
    {
        fw::ClientDc screen(nullptr);
        fw::Bitmap red(CreateCompatibleBitmap(screen, 16, 16));
        fw::MemoryDc memory(screen);
        {
            fw::SelectScope select(memory, red);
            fw::Dc(memory.Get()).FillSolidRect({0, 0, 16, 16}, RGB(255, 0, 0));
        }
        images.Add(red, nullptr);
    }
    list.SetImageList(images);
    images.Reset();

    list.AddColumn(L"", 60);
    list.AddColumn(L"Left", 120, LVCFMT_LEFT);
    list.AddColumn(L"Right", 120, LVCFMT_RIGHT);
    list.AddColumn(L"Centre", 120, LVCFMT_CENTER);
    const int row = list.AddItem(L"");
    for (const int column : {1, 2, 3})
    {
        list.SetItemText(row, column, L"ab");
        list.SetItemImage(row, column, 0);
    }
    Repaint();

    int textWidth = 0;
    {
        fw::ClientDc dc(list);
        fw::SelectScope font(dc, list.GetFont());
        textWidth = fw::Dc(dc.Get()).GetTextExtent(L"ab").cx;
    }
    const int y = RowMiddle(row);
    for (const int column : {1, 2, 3})
    {
        SCOPED_TRACE(column);
        RECT cell{};
        list.GetSubItemRect(row, column, LVIR_LABEL, cell);
        // Left-aligned images start 2 pixels in, and right-aligned ones end 2 pixels before the
        // right edge. Centred images start where the block of image, 2-pixel gap and text is
        // centred: for a 120-wide cell and a text 14 wide, 60 - 32 / 2 = 44 from the left.
        const int left = column == 1   ? cell.left + 2
                         : column == 2 ? cell.right - 16 - 2
                                       : (cell.left + cell.right) / 2 - (16 + 2 + textWidth) / 2;
        EXPECT_EQ(PixelAt(list, left, y), RGB(255, 0, 0));
        EXPECT_EQ(PixelAt(list, left + 15, y), RGB(255, 0, 0));
        // The pixels just outside the image must not be red, so an image one pixel off is caught.
        EXPECT_NE(PixelAt(list, left - 1, y), RGB(255, 0, 0));
        EXPECT_NE(PixelAt(list, left + 16, y), RGB(255, 0, 0));
    }
}

TEST_F(ListDrawing, Screenshot)
{
    CreateList(kListStyle | LVS_SHOWSELALWAYS);
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
    list.AddColumn(L"#", 30, LVCFMT_RIGHT);
    list.AddColumn(L"Filter", 150);
    list.AddColumn(L"Received", 110, LVCFMT_RIGHT);
    list.AddColumn(L"Sent", 110, LVCFMT_RIGHT);
    list.AddColumn(L"Total", 100, LVCFMT_CENTER);
    const wchar_t* names[] = {L"Internet Traffic", L"Local Traffic", L"HTTP Traffic",
                              L"FTP Traffic with a name far too long for its column", L"Backup"};
    for (int i = 0; i < 5; ++i)
    {
        const int row = list.AddItem(std::to_wstring(i + 1));
        list.SetItemText(row, 1, names[i]);
        list.SetItemText(row, 2, std::to_wstring((i + 1) * 123456) + L" B");
        list.SetItemText(row, 3, std::to_wstring((i + 1) * 6543) + L" B");
        list.SetItemText(row, 4, std::to_wstring((i + 1) * 129999) + L" B");
    }
    // Row 4, column 1 gets red text, so the screenshot shows a coloured cell next to the selected,
    // focused row 2.
    CItemParam* cell = list.GetItemParam(4, 1);
    cell->m_bTextColor = true;
    cell->m_crText = RGB(200, 0, 0);
    list.m_bAlternateRows = true;
    list.m_crRow1 = RGB(255, 255, 255);
    list.m_crRow2 = RGB(235, 242, 255);
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetFocus();
    Repaint();
    EXPECT_TRUE(SaveScreenshot(host, L"ext-list-ctrl"));
}
} // namespace
