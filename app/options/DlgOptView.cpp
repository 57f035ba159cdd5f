// The Interface page: its line-style list, colour pickers and sample.
#include "DlgOptView.h"

#include "DataExchange.h"
#include "MessageBox.h"
#include "Settings.h"
#include "resource.h"

namespace
{
// Position i in the style combo box names kLineStyles[i]; OnInitDialog and OnSelchangeLineStyle
// both map between the two by that index.
const wchar_t* const kLineStyleNames[] = {L"No lines", L"Solid", L"Dot", L"Dash", L"Dash Dot"};
} // namespace

// The five values are working copies: the pickers, the style box and the highlight check change
// them, and only OnOK writes them back to g_Settings.
CDlgOptView::CDlgOptView()
    : fw::PropertyPage(IDD_OPT_VIEW, PSP_HASHELP), V_ColorLine(g_Settings.V_ColorLine),
      V_LineStyle(g_Settings.V_LineStyle), V_ColorFirst(g_Settings.V_ColorFirst),
      V_ColorSec(g_Settings.V_ColorSec), V_ColorHilight(g_Settings.V_ColorHilight)
{
}

// Only the highlight flag goes through data exchange; the colours and the style are updated by the
// picker and combo box handlers.
void CDlgOptView::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_OPT_GROUP_GRID, m_groupGrid);
    dx.Control(IDC_OPT_LINE_COLOR, m_lineColor);
    dx.Control(IDC_OPT_LINE_SAMPLE, m_sample);
    dx.Control(IDC_OPT_GROUP_HIGHLIGHT, m_groupHighlight);
    dx.Control(IDC_OPT_COLOR_FIRST, m_colorFirst);
    dx.Control(IDC_OPT_COLOR_SECOND, m_colorSecond);
    dx.Check(IDC_OPT_COLOR_HILIGHT, V_ColorHilight);
}

bool CDlgOptView::OnInitDialog()
{
    fw::PropertyPage::OnInitDialog();
    // An exception while filling the controls shows a message box, and the page still opens with
    // whatever was set up before it.
    try
    {
        const HWND styles = GetDlgItem(IDC_OPT_LINE_STYLE);
        for (const wchar_t* name : kLineStyleNames)
            SendMessageW(styles, CB_ADDSTRING, 0, LPARAM(name));
        // A style that is none of the list's selects nothing and stays as it is.
        for (int i = 0; i < int(std::size(kLineStyles)); ++i)
            if (kLineStyles[i] == V_LineStyle)
                SendMessageW(styles, CB_SETCURSEL, WPARAM(i), 0);

        m_lineColor.SetSelectedColor(V_ColorLine);
        m_colorFirst.SetSelectedColor(V_ColorFirst);
        m_colorSecond.SetSelectedColor(V_ColorSec);

        // The sample draws from the page's copies, so it shows the chosen style and colour before
        // the sheet is accepted.
        m_sample.m_nLineStyle = V_LineStyle;
        m_sample.m_crLine = V_ColorLine;
        m_sample.Invalidate(true);
    }
    catch (...)
    {
        fw::ShowMessageBox(L"Sorry, an exception error was occured in the interface dialog!");
    }
    return true;
}

bool CDlgOptView::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // For this message, lParam carries the control id of the picker whose colour was accepted; all
    // other messages go to the base page.
    if (message != kWmColorAccepted)
        return fw::PropertyPage::OnMessage(message, wParam, lParam, result);
    OnColorSelEndOk(int(lParam));
    result = 0;
    return true;
}

// Only the line colour redraws the sample, since it is the only one the sample draws; an id that
// matches no picker changes nothing.
void CDlgOptView::OnColorSelEndOk(int pickerId)
{
    switch (pickerId)
    {
    case IDC_OPT_LINE_COLOR:
        V_ColorLine = m_lineColor.GetSelectedColor();
        m_sample.m_crLine = V_ColorLine;
        m_sample.Invalidate(true);
        break;
    case IDC_OPT_COLOR_FIRST:
        V_ColorFirst = m_colorFirst.GetSelectedColor();
        break;
    case IDC_OPT_COLOR_SECOND:
        V_ColorSec = m_colorSecond.GetSelectedColor();
        break;
    }
}

bool CDlgOptView::OnCommand(UINT id, UINT code, HWND control)
{
    if (id == IDC_OPT_LINE_STYLE && code == CBN_SELCHANGE)
    {
        OnSelchangeLineStyle();
        return true;
    }
    return fw::PropertyPage::OnCommand(id, code, control);
}

void CDlgOptView::OnSelchangeLineStyle()
{
    const LRESULT index = SendMessageW(GetDlgItem(IDC_OPT_LINE_STYLE), CB_GETCURSEL, 0, 0);
    // This check rejects CB_ERR (no selection) and any position past kLineStyles, leaving the
    // current style unchanged.
    if (index < 0 || index >= LRESULT(std::size(kLineStyles)))
        return;
    V_LineStyle = kLineStyles[index];
    m_sample.m_nLineStyle = V_LineStyle;
    m_sample.Invalidate(true);
}

void CDlgOptView::OnOK()
{
    // All five values are written even if unchanged, so a stored style that matches none of the
    // list's styles goes back as it was.
    g_Settings.V_ColorLine = V_ColorLine;
    g_Settings.V_ColorFirst = V_ColorFirst;
    g_Settings.V_ColorSec = V_ColorSec;
    g_Settings.V_LineStyle = V_LineStyle;
    g_Settings.V_ColorHilight = V_ColorHilight;
}
