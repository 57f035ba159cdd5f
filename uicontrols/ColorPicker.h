// A push button drawn like a drop-down combo box whose face shows a colour swatch; a click opens
// the colour pop-up, and the picker tells its parent of the opening, the changes, the closing and
// the outcome (kWmColor... in ColorPopup.h, lParam the control id). The Interface page of the
// options holds three.
#pragma once

#include "ColorPopup.h"
#include "UxThemeHandle.h"
#include "Window.h"

#include <string>

class CColorPicker : public fw::Window
{
public:
    CColorPicker();
    // Destroys a window still open while the picker's handlers can still run.
    ~CColorPicker() override;

    // Creates the picker as an owner-drawn child button, sized to fit.
    bool Create(const RECT& rect, HWND parent, UINT id,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW);

    COLORREF GetSelectedColor() const { return m_crSwatch; }
    // Stores the colour and redraws at once.
    void SetSelectedColor(COLORREF color);
    bool IsDropped() const { return m_bDropped; }

protected:
    // A subclassed dialog item becomes owner-drawn and is sized.
    void PreSubclassWindow() override;
    bool OnCreate(const CREATESTRUCTW& create) override;
    bool OnDestroy() override;
    bool DrawItem(DRAWITEMSTRUCT& item) override;
    // The click (BN_CLICKED) opens the pop-up; the parent never sees it.
    bool OnReflectedCommand(UINT code) override;
    // The pop-up's reports, and WM_THEMECHANGED.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void FitButtonSize();
    void OnClicked();
    void NotifyParent(UINT message, COLORREF color);
    void OnPopupEnded(UINT message, COLORREF color);

    COLORREF m_crSwatch;
    COLORREF m_crText;
    bool m_bDropped = false;
    bool m_bCreating = false;
    std::wstring m_strCustomLabel = L"Custom";
    CUxThemeHandle m_theme{L"COMBOBOX"};
};
