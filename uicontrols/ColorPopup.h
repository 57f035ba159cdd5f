// The colour picker's pop-up palette: 40 named colours in 10 columns and a "Custom" entry that
// opens the system colour dialog. It reports the hot cell and the outcome to its picker
// (kWmColorHot, kWmColorAccepted, kWmColorCancelled) and deletes itself when its window is gone.
#pragma once

#include "GdiObject.h"
#include "Window.h"

#include <string>

// Messages of the pop-up to its picker and of the picker to its parent (wParam a colour; from the
// picker, lParam its control id).
constexpr UINT kWmColorHot = WM_USER + 1001;       // selection change
constexpr UINT kWmColorDropDown = WM_USER + 1002;  // the pop-up was opened (picker only)
constexpr UINT kWmColorCloseUp = WM_USER + 1003;   // the pop-up ended (picker only)
constexpr UINT kWmColorAccepted = WM_USER + 1004;  // the choice was accepted
constexpr UINT kWmColorCancelled = WM_USER + 1005; // the choice was cancelled

class CColorPopup : public fw::Window
{
public:
    static constexpr int kCellCount = 40;
    static constexpr int kColumns = 10;
    static constexpr int kNoCell = -1;
    static constexpr int kCustomCell = -2;

    // The table's colours and names (the names are also the cells' tool tips).
    static COLORREF TableColor(int index);
    static const wchar_t* TableName(int index);

    // Opens a pop-up with its top-left corner at a screen point, reporting to picker; an empty
    // custom text means "Custom". Null when the window could not be made. The pop-up owns itself.
    static CColorPopup* Open(POINT topLeft, COLORREF initial, HWND picker,
                             const std::wstring& customText);

    int GetHotCell() const { return m_nHotCell; }
    int GetInitialCell() const { return m_nInitialCell; }
    COLORREF GetResult() const { return m_crResult; }
    int GetCellSize() const { return m_nCellSize; }
    int GetEdge() const { return m_nEdge; }
    HWND GetToolTips() const { return m_hTips; }
    // A cell's rectangle in client coordinates (kCustomCell: the custom entry); false for any
    // other index.
    bool GetCellRect(int index, RECT& rect) const;
    // Index and grid position: kCustomCell stays kCustomCell when there is a custom entry;
    // anything outside the grid is kNoCell.
    int GetRow(int index) const;
    int GetColumn(int index) const;
    int GetIndex(int row, int column) const;

    // Relays every message to the tool tips.
    bool PreTranslateMessage(MSG& msg) override;

protected:
    bool OnPaint() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void PostNcDestroy() override;

private:
    CColorPopup(COLORREF initial, HWND picker, const std::wstring& customText);
    ~CColorPopup() override;

    void InitMetrics();
    bool Create(POINT topLeft);
    void LayOutCells();
    void AddCellTips();
    int FindInitialCell() const;

    void DrawCell(HDC hdc, int index);
    void DrawCustomCell(HDC hdc);
    void DrawEdges(HDC hdc, RECT rect, int index);
    void SetHotCell(int index);
    // The cell under a client point, or kNoCell.
    int HitTest(POINT point) const;
    void OnKeyDown(UINT key);
    // Ends the pop-up with kWmColorAccepted or kWmColorCancelled; the object is gone afterwards.
    void Finish(UINT message);
    bool HasCustom() const { return !m_strCustomLabel.empty(); }

    int m_nCells = kCellCount;
    int m_nColumns = kColumns;
    int m_nRows = 0;
    int m_nCellSize = 18;
    int m_nEdge = 0;
    int m_nHotCell = kNoCell;
    int m_nInitialCell = kNoCell;
    std::wstring m_strCustomLabel;
    RECT m_rcCustom{};
    RECT m_rcWindow{};
    fw::Font m_font;
    fw::GdiObject<HPALETTE> m_palette;
    HWND m_hTips = nullptr;
    COLORREF m_crInitial;
    COLORREF m_crResult;
    HWND m_hPicker;

    // While the colour dialog runs the window may be destroyed under it (its owner closed): the
    // object then waits for the dialog to return before it deletes itself.
    bool m_bInDialog = false;
    bool m_bGoneInDialog = false;
    bool m_bFinishing = false;
};
