// The Database page of the Options sheet: periodic saving with its interval in minutes and the
// retention of old rows in days, copied from g_Settings when built and written back when the
// sheet is accepted. A number the user left as shown keeps its stored value, which the settings
// allow outside the page's ranges and between whole minutes.
#pragma once

#include "GroupStatic.h"
#include "PropertyPage.h"

class CDlgOptDatabase : public fw::PropertyPage
{
public:
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 120;
    static constexpr int kMinDays = 1;
    static constexpr int kMaxDays = 365;

    CDlgOptDatabase();

    int m_bAutoSave;
    int m_nMinutes;
    int m_bKeep;
    int m_nDays;
    CGroupStatic m_group;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    void OnSaveCheck();
    void OnKeepCheck();
    void EnableFields();

    // The stored values and the numbers shown for them.
    DWORD m_storedAutoSave;
    DWORD m_storedKeepRecords;
    int m_nShownMinutes;
    int m_nShownDays;
};
