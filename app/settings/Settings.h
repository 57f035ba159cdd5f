// The program's options in one process-wide record, g_Settings, loaded from and saved to the
// profile section "Main\Settings"; every part of the application reads and writes its members
// directly, the database manager reads DB_KeepRecords.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Each member bears the name of its profile value; the initial values are the defaults. Flags
// hold 0 or 1; colours are Windows colour values (red in the low byte).
struct Settings
{
    // Lists: grid lines and alternating row colours (also the rows of HTML reports).
    COLORREF V_ColorLine = RGB(224, 224, 224);
    int V_LineStyle = -1; // pen style of the grid lines; -1: none
    COLORREF V_ColorFirst = RGB(244, 244, 247);
    COLORREF V_ColorSec = RGB(255, 255, 255);
    BOOL V_ColorHilight = TRUE;

    // General.
    BOOL G_Startup = FALSE; // kept in step with the Run value
    BOOL G_Minimize = FALSE;
    BOOL G_Hide = FALSE;
    int G_View = 2; // unit of the figures: 0 bytes, 1 KB, 2 MB, 3 GB
    BOOL G_CheckUpdate = TRUE;
    std::wstring G_CsvDelimiter = L";";

    // Carried from load to save; L_Folder also gives Report_Folder its default.
    BOOL L_Enable = FALSE;
    std::wstring L_Folder; // the program's folder when stored empty
    BOOL L_Clear = TRUE;

    // Splitter between the filter list and the detail tabs.
    int S_Position = -1; // -1: the view chooses
    BYTE S_Show = 1;

    // Database.
    BOOL DB_AutoSaveEnabled = TRUE;
    DWORD DB_AutoSave = 300000; // milliseconds, at least 10000
    BOOL DB_KeepRecordsEnabled = TRUE;
    DWORD DB_KeepRecords = 30; // days, at least 1

    // Report dialog: the stored file and the sort orders as indexes of the dialog's lists.
    std::wstring Report_Folder; // L_Folder + "Report.htm" when stored empty
    int Report_HostAsc = 1;
    int Report_HostColumn = 5;
    int Report_HistoryAsc = 0;
    int Report_HistoryColumn = 0;

    // Update check: the update server ("host" or "host:port", HTTP) and download page.
    // Read from the profile when present and never written, so that a later version's
    // addresses reach every user who did not set them on purpose (tests point them elsewhere).
    // Until the project has servers of its own, every address of the program is under the
    // reserved domain .example, which resolves nowhere: the check ends at the name lookup.
    std::wstring Update_Server = L"tollgate.example";
    std::wstring Update_DownloadPage =
        L"https://tollgate.example/cgi-bin/tarn_version.pl?update=2";

    // The two web pages of the Help menu; read like the update addresses above.
    std::wstring Social_Page1 = L"https://tollgate.example/facebook";
    std::wstring Social_Page2 = L"https://tollgate.example/twitter";

    // Capture.
    BOOL Adapter_PromiscMode = TRUE;
    BOOL Adapter_CheckDriver = TRUE; // when never stored: whether Windows is 2000 or later
    std::vector<std::string> Adapter_Disabled; // device names in the thread's ANSI code page
};

extern Settings g_Settings;

// The profile section of every settings value.
extern const wchar_t* const kSettingsSection;

// Fills g_Settings from the profile: absent values keep the member's value, then the corrections
// apply. Once per run, on the UI thread.
void LoadSettings();

// Writes every member to the profile and puts the Run value in step with G_Startup. Failures are
// not reported.
void SaveSettings();

// Replaces member with the first 4 bytes (little-endian) of the REG_BINARY value name when it
// holds at least 4; returns whether it did.
bool ReadSettingDword(const wchar_t* name, DWORD& member);
bool ReadSettingDword(const wchar_t* name, int& member);

// The same for a one-byte member and a value of at least 1 byte.
bool ReadSettingByte(const wchar_t* name, BYTE& member);
