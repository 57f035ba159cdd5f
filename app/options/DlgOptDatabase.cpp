// The Database page: minutes and days, their ranges and the fields' enabling.
#include "DlgOptDatabase.h"

#include "DataExchange.h"
#include "Settings.h"
#include "resource.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr DWORD kMinute = 60000; // milliseconds
} // namespace

// The stored values are shown as they are, in whole minutes (rounded down) and in days (up to
// the largest int); the page's ranges bind only a number the user changes.
CDlgOptDatabase::CDlgOptDatabase()
    : fw::PropertyPage(IDD_OPT_DATABASE, PSP_HASHELP), m_bAutoSave(g_Settings.DB_AutoSaveEnabled),
      m_nMinutes(int(g_Settings.DB_AutoSave / kMinute)), m_bKeep(g_Settings.DB_KeepRecordsEnabled),
      m_nDays(int(std::min<DWORD>(g_Settings.DB_KeepRecords, std::numeric_limits<int>::max()))),
      m_storedAutoSave(g_Settings.DB_AutoSave), m_storedKeepRecords(g_Settings.DB_KeepRecords),
      m_nShownMinutes(m_nMinutes), m_nShownDays(m_nDays)
{
}

void CDlgOptDatabase::DoDataExchange(fw::DataExchange& dx)
{
    dx.Control(IDC_OPT_GROUP_OPTIONS, m_group);
    dx.Check(IDC_OPT_AUTOSAVE, m_bAutoSave);
    dx.Int(IDC_OPT_MINUTES, m_nMinutes);
    dx.Check(IDC_OPT_KEEP, m_bKeep);
    dx.Int(IDC_OPT_DAYS, m_nDays);
    if (dx.IsSaving())
    {
        if (m_nMinutes != m_nShownMinutes)
            dx.IntRange(IDC_OPT_MINUTES, m_nMinutes, kMinMinutes, kMaxMinutes);
        if (m_nDays != m_nShownDays)
            dx.IntRange(IDC_OPT_DAYS, m_nDays, kMinDays, kMaxDays);
    }
}

bool CDlgOptDatabase::OnInitDialog()
{
    fw::PropertyPage::OnInitDialog();
    SendMessageW(GetDlgItem(IDC_OPT_MINUTES_SPIN), UDM_SETRANGE32, kMinMinutes, kMaxMinutes);
    SendMessageW(GetDlgItem(IDC_OPT_DAYS_SPIN), UDM_SETRANGE32, kMinDays, kMaxDays);
    EnableFields();
    return true;
}

bool CDlgOptDatabase::OnCommand(UINT id, UINT code, HWND control)
{
    if (code == BN_CLICKED && id == IDC_OPT_AUTOSAVE)
    {
        OnSaveCheck();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_OPT_KEEP)
    {
        OnKeepCheck();
        return true;
    }
    return fw::PropertyPage::OnCommand(id, code, control);
}

// The flags follow the boxes themselves: a click that did not change a box (a BM_CLICK on a
// disabled one, a repeated notification) must not turn the flag against it.
void CDlgOptDatabase::OnSaveCheck()
{
    m_bAutoSave = IsDlgButtonChecked(m_hWnd, IDC_OPT_AUTOSAVE) == BST_CHECKED;
    EnableFields();
}

void CDlgOptDatabase::OnKeepCheck()
{
    m_bKeep = IsDlgButtonChecked(m_hWnd, IDC_OPT_KEEP) == BST_CHECKED;
    EnableFields();
}

void CDlgOptDatabase::EnableFields()
{
    EnableWindow(GetDlgItem(IDC_OPT_MINUTES), m_bAutoSave);
    EnableWindow(GetDlgItem(IDC_OPT_MINUTES_SPIN), m_bAutoSave);
    EnableWindow(GetDlgItem(IDC_OPT_DAYS), m_bKeep);
    EnableWindow(GetDlgItem(IDC_OPT_DAYS_SPIN), m_bKeep);
}

void CDlgOptDatabase::OnOK()
{
    g_Settings.DB_AutoSaveEnabled = m_bAutoSave;
    g_Settings.DB_AutoSave =
        m_nMinutes == m_nShownMinutes ? m_storedAutoSave : DWORD(m_nMinutes) * kMinute;
    g_Settings.DB_KeepRecordsEnabled = m_bKeep;
    g_Settings.DB_KeepRecords = m_nDays == m_nShownDays ? m_storedKeepRecords : DWORD(m_nDays);
}
