// The General page's lists and its writing back into g_Settings.
#include "DlgOptGeneral.h"

#include "DataExchange.h"
#include "Settings.h"
#include "resource.h"

namespace
{
// Each unit's position here is also its item data in the combo box, and that position is what OnOK
// writes to G_View.
const wchar_t* const kUnits[] = {L"Bytes", L"KBytes", L"MBytes", L"GBytes"};
// The index into kUnits that is shown when the stored G_View is below 0 or past the end of kUnits.
constexpr int kDefaultUnit = 2;
} // namespace

// Only the four check boxes are copied here; the unit and the delimiter are read from g_Settings
// into their combo boxes in OnInitDialog.
CDlgOptGeneral::CDlgOptGeneral()
    : fw::PropertyPage(IDD_OPT_GENERAL, PSP_HASHELP), G_Startup(g_Settings.G_Startup),
      G_Minimize(g_Settings.G_Minimize), G_Hide(g_Settings.G_Hide),
      G_CheckUpdate(g_Settings.G_CheckUpdate)
{
}

void CDlgOptGeneral::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_OPT_GROUP_OPTIONS, m_groupOptions);
    dx.Control(IDC_OPT_GROUP_VIEW, m_groupView);
    dx.Check(IDC_OPT_STARTUP, G_Startup);
    dx.Check(IDC_OPT_MINIMIZE, G_Minimize);
    dx.Check(IDC_OPT_HIDE, G_Hide);
    dx.Check(IDC_OPT_CHECK_UPDATE, G_CheckUpdate);
}

bool CDlgOptGeneral::OnInitDialog()
{
    fw::PropertyPage::OnInitDialog();

    const HWND units = GetDlgItem(IDC_OPT_UNIT);
    for (int i = 0; i < int(std::size(kUnits)); ++i)
    {
        // Each item carries its index in kUnits, which OnOK reads back as the unit to store.
        const LRESULT item = SendMessageW(units, CB_ADDSTRING, 0, LPARAM(kUnits[i]));
        SendMessageW(units, CB_SETITEMDATA, WPARAM(item), LPARAM(i));
    }
    // A unit from a damaged profile shows the default.
    const int unit = g_Settings.G_View >= 0 && g_Settings.G_View < int(std::size(kUnits))
                         ? g_Settings.G_View
                         : kDefaultUnit;
    SendMessageW(units, CB_SETCURSEL, WPARAM(unit), 0);

    const HWND delimiters = GetDlgItem(IDC_OPT_DELIMITER);
    SendMessageW(delimiters, CB_ADDSTRING, 0, LPARAM(L";"));
    SendMessageW(delimiters, CB_ADDSTRING, 0, LPARAM(L","));
    // Any stored delimiter other than ";" selects the comma.
    SendMessageW(delimiters, CB_SETCURSEL, g_Settings.G_CsvDelimiter == L";" ? 0 : 1, 0);
    return true;
}

void CDlgOptGeneral::OnOK()
{
    const HWND units = GetDlgItem(IDC_OPT_UNIT);
    const LRESULT unit = SendMessageW(units, CB_GETCURSEL, 0, 0);
    // With no selection (CB_ERR), G_View keeps its stored value.
    if (unit != CB_ERR)
        g_Settings.G_View = int(SendMessageW(units, CB_GETITEMDATA, WPARAM(unit), 0));
    g_Settings.G_Startup = G_Startup;
    g_Settings.G_Minimize = G_Minimize;
    g_Settings.G_Hide = G_Hide;
    g_Settings.G_CheckUpdate = G_CheckUpdate;
    // The delimiter is stored as the box's text, not as an index.
    g_Settings.G_CsvDelimiter = fw::Window(GetDlgItem(IDC_OPT_DELIMITER)).GetText();
}
