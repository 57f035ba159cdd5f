// The report-view list behind every list of the program: it draws its rows and cells itself (grid
// lines, alternating row colours, per-row and per-cell colours, fonts and images, texts cut with
// "..."), keeps a CItemParam per row in the item's data, saves its column layout in the profile,
// sorts by a column's text on header clicks and shows every cell's text as a tool tip.
// The owner creates it with LVS_REPORT | LVS_OWNERDRAWFIXED and must itself be a window object
// of the framework, which hands the drawing and measuring back to the list.
#pragma once

#include "ItemParam.h"

#include "GdiObject.h"
#include "ImageList.h"
#include "ListView.h"

#include <memory>
#include <string>
#include <vector>

class CExtListCtrl : public fw::ListView
{
public:
    CExtListCtrl();
    // Destroys the window while the list's own destroy handling can still run.
    ~CExtListCtrl() override;

    // Appends a column; its index, or -1.
    int AddColumn(const std::wstring& heading, int width, int format = LVCFMT_LEFT);
    // One column of an owner's table of columns.
    struct ColumnSpec
    {
        const wchar_t* heading;
        int width;
        int format;
    };
    // Appends the table's columns in order.
    template <size_t Count> void AddColumns(const ColumnSpec (&columns)[Count])
    {
        for (const ColumnSpec& column : columns)
            AddColumn(column.heading, column.width, column.format);
    }
    // Appends a row with the text in column 0; no record is made. Its index, or -1.
    int AddItem(const std::wstring& text, int image = 0);
    // Delete rows with their records (these replace the list view's own operations). Owners of
    // long lists switch redrawing off around them.
    void DeleteItem(int row);
    void DeleteAllItems();

    // The record of a cell, made when missing (column 0 is the row's record). Null only when the
    // row does not exist.
    CItemParam* GetItemParam(int row, int column);
    void* GetItemData(int row, int column);
    void SetItemData(int row, int column, void* data);
    void SetItemImage(int row, int column, int image);

    // Holds a copy of the list; the caller keeps its own.
    void SetImageList(HIMAGELIST list);
    // A fixed row height (0 leaves it to the list view); asks the list view to measure again.
    void SetItemHeight(int height);
    // Style -1 hides both kinds of grid lines and keeps the pen; any other style makes a new
    // 1-pixel pen of that style and colour and shows both.
    void SetGridLines(int penStyle, COLORREF color);

    // The text cut to fit a width: unchanged when it fits with the allowance, else the longest
    // prefix (at least one character) that fits followed by "...".
    static std::wstring FitTextToWidth(HDC hdc, const std::wstring& text, int width, int allowance);

    // Saved layout: each load reads one profile value of m_strSection and remembers its name,
    // under which the layout is saved when the window is destroyed (when m_bSaveColumns is set).
    // Loads act on the columns that exist, so owners call them after adding their columns.
    void LoadColumnWidths(const std::wstring& valueName);
    void LoadColumnOrder(const std::wstring& valueName);
    void SaveColumnWidths();
    void SaveColumnOrder();

    // Sorts rows first..last (-1: the last row) in place by one column's text, compared by
    // UTF-16 code unit; rows carry their texts, image, data and state along. False when the
    // column does not exist.
    bool SortByColumnText(int column, bool ascending, int first = 0, int last = -1);

    // A cell's tool: id (row << 10) + (column & 1023) + 1, the cell's label rectangle, text on
    // request.
    INT_PTR OnToolHitTest(POINT point, TOOLINFOW& tool) const override;

    BYTE m_nGridLines = 3; // bit 0: horizontal lines, bit 1: vertical lines
    fw::ImageList m_imageList;
    int m_nClientWidth = 0;
    int m_nItemHeight = 0;
    fw::Pen m_penGrid;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;
    bool m_bAutoSort = false;
    std::wstring m_strSection;
    std::wstring m_strWidthKey;
    std::wstring m_strOrderKey;
    bool m_bSaveColumns = false;
    COLORREF m_crRow1 = RGB(255, 255, 255); // even rows, when alternating
    COLORREF m_crRow2 = RGB(255, 255, 255); // odd rows, when alternating
    bool m_bAlternateRows = false;

protected:
    void PreSubclassWindow() override;
    bool OnPaint() override;
    bool OnSize(UINT type, int cx, int cy) override;
    bool OnDestroy() override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool OnReflectedNotify(NMHDR& header, LRESULT& result) override;
    bool DrawItem(DRAWITEMSTRUCT& item) override;
    bool MeasureItem(MEASUREITEMSTRUCT& item) override;

    void DrawSubItem(HDC hdc, const std::wstring& text, const CItemParam* cell, RECT cellRect,
                     bool highlighted, UINT align);
    void DrawGridLines(HDC hdc);
    LRESULT OnHeaderClick(NMHEADERW& header);
    bool OnToolTipText(NMHDR& header, LRESULT& result);

private:
    // Frees a row's record and clears the item data that pointed to it, so that no deletion
    // notification hands out a freed record.
    void FreeItemParam(int row);
    // Every row's record, each row's data left pointing at it: to be freed after the rows.
    std::vector<std::unique_ptr<CItemParam>> TakeAllItemParams();
    void SwapRows(int a, int b);
};
