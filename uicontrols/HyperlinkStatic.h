// A static control shown as a link: its text underlined in blue, red while the mouse is over it,
// a hand cursor over an area the size of its text at its top-left corner, and its parent told of
// clicks by the static's click notification (STN_CLICKED). The link opens nothing itself: the
// About box takes two over from its template and opens their addresses.
#pragma once

#include "GdiObject.h"
#include "Window.h"

#include <string>

class CHyperlinkStatic : public fw::Window
{
public:
    // Loads the hand and arrow cursors.
    CHyperlinkStatic();
    // Destroys a window still open while the link's handlers can still run.
    ~CHyperlinkStatic() override;

    // Makes the link font from the parent's font with underlining on; with no parent font nothing
    // is made, and the next paint tries again.
    void CreateLinkFont();
    // Measures the text read at subclassing in the link font, once the font exists.
    void CalcTextExtent();
    // Draws the current window text in rect: red while hovering, else blue, aligned as the
    // control's style says.
    void DrawLink(HDC dc, const RECT& rect, bool hover);

    std::wstring m_strText; // the window text when the control was subclassed
    fw::Font m_font;        // the link font
    SIZE m_sizeText{0, 0};  // m_strText in the link font: the hand cursor's area
    bool m_bFontCreated = false;
    bool m_bHover = false;
    bool m_bExtentValid = false;
    HCURSOR m_hHandCursor;
    HCURSOR m_hArrowCursor;

protected:
    // Adds SS_NOTIFY (the static then reports clicks) and reads the text.
    void PreSubclassWindow() override;
    bool OnPaint() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnMouseMove(POINT point);
    void OnMouseLeave();
};
