// A window that divides a rectangle between two pane windows with a draggable bar: pane 0 above
// (or left of) the bar, pane 1 below (or right of) it. The panes belong to the owner, which in
// the main view are the filter list and the detail tab control; the splitter only moves them.
#pragma once

#include "Window.h"

class CTarnSplitter : public fw::Window
{
public:
    CTarnSplitter() = default;
    // Destroys the window while the splitter's own handlers can still run.
    ~CTarnSplitter() override;

    // Creates the splitter as a child of our default class, which delivers double-clicks.
    bool Create(DWORD style, const RECT& rect, HWND parent, UINT id, DWORD exStyle = 0);

    // Asks for the bar at a distance from the leading edge of m_rcClient (-1: the middle) and
    // returns whether m_nPosition changed. The value asked for is kept (the middle as the
    // distance it meant then) and the bar is clamped from it again at every resize, so that it
    // comes back to that place when the splitter grows again. While m_rcClient is empty nothing
    // is clamped or laid out: m_nPosition takes the value as it is (-1 for the middle, placed at
    // the next paint).
    bool SetSplitterPos(int position, bool relayout = true);
    // Moves the pane windows to their rectangles, or invalidates the areas of panes without one.
    void RecalcLayout();
    // Whether a point of the client area lies on the bar; -1 for either coordinate means any.
    bool HitTest(int x, int y) const;
    // False when there is no bar (one pane shown, or the bar not placed yet).
    bool GetBarRect(RECT& rect) const;
    // False for a pane that has no rectangle (not shown, bar not placed, index not 0 or 1).
    bool GetPaneRect(int pane, RECT& rect) const;
    // Reads the bar's metrics and the drag setting from the system, clamps the bar again to the
    // new room, and lays out when asked.
    void UpdateMetrics(bool relayout);

    // The position the bar was last asked for (by SetSplitterPos, a drag or a double-click),
    // before clamping; -1 when none, or the middle asked for while m_rcClient was empty.
    int GetRequestedPosition() const { return m_nRequestedPosition; }

    bool m_bVertical = false; // false: pane 0 above a horizontal bar; true: left of it
    HWND m_hPane[2] = {};     // written by the owner; null panes are painted empty
    RECT m_rcClient{};        // the rectangle the panes and the bar share
    int m_nPosition = -1;     // the bar's shown distance from the leading edge; -1: none
    int m_nActivePane = -1;   // the pane that takes the focus given to the splitter
    int m_nBarWidth = 0;      // sizing-frame thickness across the bar
    int m_nMinPane = 0;       // the shortest a pane may become
    int m_nBarEdge = 0;       // room for the bar's raised edges (with a client edge)
    bool m_bFullDrag = true;  // panes follow the drag; else an inverted tracker does
    int m_nDragOffset = 0;    // where in the bar the drag started
    int m_nKeepValue = 0;     // see m_nKeepMode
    UINT m_nKeepMode = 1;     // bit 0: position in 1/10000 of the room; bit 2: pane 1 length
    int m_nSinglePane = -1;   // -1: both panes; 0 or 1: only that pane, filling m_rcClient

protected:
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnPaint() override;
    bool OnSize(UINT type, int cx, int cy) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    void OnLButtonDown(POINT point);
    void OnLButtonUp();
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonDblClk();
    void OnSetFocus();
    void OnCaptureChanged();
    bool OnSetCursor(HWND hwnd, UINT hitTest);
    LRESULT OnMouseActivate();
    void OnSettingChange();

    // Inverts the bar's rectangle with the halftone brush, over the panes too; twice removes it.
    void InvertTracker();

private:
    bool BothPanes() const { return m_nSinglePane != 0 && m_nSinglePane != 1; }
    // The length of m_rcClient along the split, its leading edge and the room for pane lengths.
    int Length() const;
    int Origin() const;
    int Room() const { return Length() - (m_nBarWidth + m_nBarEdge); }
    // Clamps a position into the room, shows it in m_nPosition and updates the keep record.
    bool PlaceBar(int position, bool relayout);
    // Places the bar again from the position asked for, after the room changed.
    void ClampAgain();
    void PaintEmptyPane(HDC hdc, RECT rect);
    HCURSOR SizingCursor() const;

    int m_nRequestedPosition = -1;
    bool m_bTrackerShown = false;
};
