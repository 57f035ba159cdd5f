// A child window that paints itself in one colour, so that the tab and splitter tests can see
// where a page or pane lies and whether something painted over it.
#pragma once

#include "Window.h"

class SolidWindow : public fw::Window
{
public:
    explicit SolidWindow(COLORREF colour) : m_colour(colour) {}

    // A child of the parent with the style given (WS_CHILD is added).
    bool Create(HWND parent, const RECT& rect, DWORD style = WS_VISIBLE, UINT id = 0);
    // The window's rectangle in its parent's client coordinates.
    RECT GetRectInParent() const;

    COLORREF m_colour;
    int paintCount = 0;

protected:
    bool OnPaint() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
