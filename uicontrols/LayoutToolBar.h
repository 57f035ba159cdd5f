// A tool bar whose layout (wrapping the buttons into rows and the bar's size) measures every
// button by the control's own item rectangle rather than by one button size, so that buttons of
// different widths (the menu bar's text buttons) lay out right. The flat tool bar and the menu
// bar derive from it.
#pragma once

#include "ToolBar.h"

#include <vector>

class CLayoutToolBar : public fw::ToolBar
{
public:
    CLayoutToolBar() = default;
    // Destroys a window still open while the bar's handlers can still run.
    ~CLayoutToolBar() override;

    // The layout for the mode kLayoutStretch when stretched plus kLayoutHorz when horizontal.
    SIZE CalcFixedLayout(bool stretch, bool horz) override;
    // With no length, for a docked bar (kLayoutHorzDock, kLayoutVertDock) that neither asks for
    // its most recent width nor commits, the fixed layout; else the layout for mode and length.
    SIZE CalcDynamicLayout(int length, DWORD mode) override;

    // The size with which a button takes part in the layout: its item rectangle; a separator
    // that ends a row counts with width 0, and so does a drop-down button that ends a row unless
    // m_bDropDownKeepsWidth is set.
    virtual SIZE GetButtonExtent(const std::vector<TBBUTTON>& buttons, int index) const;

    // The bar's size with the buttons' row ends as they are.
    SIZE MeasureButtons(const std::vector<TBBUTTON>& buttons) const;
    // Sets the row ends so that rows fit the width where they can; the number of rows.
    int WrapToolBar(std::vector<TBBUTTON>& buttons, int width) const;
    // Wraps the buttons for a length: a width, or with vertical set a height.
    void FitToLength(std::vector<TBBUTTON>& buttons, int length, bool vertical) const;
    // The control's buttons, each zeroed before it is read.
    std::vector<TBBUTTON> GetButtons() const;
    // Writes a button back when it differs from the control's: deleted and inserted again
    // (hidden meanwhile), then the area that changed is repainted.
    void SetButton(int index, const TBBUTTON& button);

    bool m_bDropDownKeepsWidth = false;

protected:
    // The layout for a mode and length: the buttons are wrapped as the bar's style and the mode
    // say and measured; kLayoutCommit writes the row ends back and moves the controls placed in
    // separators. The result includes the borders and is at least the control bar's own size.
    SIZE CalcLayout(DWORD mode, int length);
    // A new orientation or sizing lays the bar out again at once.
    void OnBarStyleChange(DWORD oldStyle, DWORD newStyle) override;
    // Image and button sizes, settings and fonts reach the control with the flat, transparent
    // styles set for the duration; accepted sizes are remembered in m_sizeImage, m_sizeButton.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};
