// The Interface page of the Options sheet: the grid lines (style, colour, a live sample) and the
// alternating row colours of the main view's lists, copied from g_Settings when built and written
// back when the sheet is accepted.
#pragma once

#include "ColorPicker.h"
#include "GroupStatic.h"
#include "LineExample.h"
#include "PropertyPage.h"

class CDlgOptView : public fw::PropertyPage
{
public:
    CDlgOptView();

    // The pen style of each item of the line-style list.
    static constexpr int kLineStyles[] = {-1, PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT};

    COLORREF V_ColorLine;
    int V_LineStyle;
    COLORREF V_ColorFirst;
    COLORREF V_ColorSec;
    int V_ColorHilight;

    CGroupStatic m_groupGrid;
    CColorPicker m_lineColor;
    CLineExample m_sample;
    CGroupStatic m_groupHighlight;
    CColorPicker m_colorFirst;
    CColorPicker m_colorSecond;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    // A picker's accepted colour (kWmColorAccepted).
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void OnColorSelEndOk(int pickerId);
    void OnSelchangeLineStyle();
};
