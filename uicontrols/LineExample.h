// A sample of the list's grid line: one horizontal line in a pen style and colour inside a field
// drawn like a combo box. The Interface page of the options shows one beside its line settings.
#pragma once

#include "UxThemeHandle.h"
#include "Window.h"

class CLineExample : public fw::Window
{
public:
    CLineExample() = default;
    // Destroys a window still open while the sample's handlers can still run.
    ~CLineExample() override;

    // The owner writes these and then invalidates the sample.
    int m_nLineStyle = -1; // a pen style (PS_SOLID, PS_DOT, ...); -1 no line
    COLORREF m_crLine = RGB(224, 224, 224);

protected:
    bool OnPaint() override;
    bool OnDestroy() override;
    // WM_THEMECHANGED: the theme data is opened again at the next paint.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    CUxThemeHandle m_theme{L"COMBOBOX"};
};
