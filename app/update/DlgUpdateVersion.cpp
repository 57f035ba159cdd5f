// The update dialog. Its text field is read-only rather than deaf to keys: the text can be
// selected and copied, and Esc, Enter and Tab work as in any dialog.
#include "DlgUpdateVersion.h"

#include "Settings.h"
#include "ShellOpen.h"
#include "resource.h"

CDlgUpdateVersion::CDlgUpdateVersion(std::wstring text, HWND parent)
    : fw::Dialog(IDD_UPDATE_VERSION, parent), m_text(std::move(text))
{
}

bool CDlgUpdateVersion::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    SetDlgItemTextW(m_hWnd, IDC_UPDATE_TEXT, m_text.c_str());
    // Enter anywhere means "&Later"; the focus starts there, so the text does not open all
    // selected.
    Send(DM_SETDEFID, IDC_UPDATE_LATER);
    ::SetFocus(GetDlgItem(IDC_UPDATE_LATER));
    return false;
}

bool CDlgUpdateVersion::OnCommand(UINT id, UINT code, HWND control)
{
    if (code == BN_CLICKED && id == IDC_UPDATE_DOWNLOAD)
    {
        OnDownload();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_UPDATE_LATER)
    {
        OnLater();
        return true;
    }
    return fw::Dialog::OnCommand(id, code, control);
}

void CDlgUpdateVersion::OnDownload()
{
    fw::ShellOpen(g_Settings.Update_DownloadPage);
    EndDialog(IDOK);
}

void CDlgUpdateVersion::OnLater()
{
    EndDialog(IDCANCEL);
}
