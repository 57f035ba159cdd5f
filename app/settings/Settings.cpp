// Loading and saving the settings record, and the start-with-Windows value.
#include "Settings.h"

#include "Folders.h"
#include "Profile.h"
#include "RegKey.h"
#include "TextConversion.h"

#include <versionhelpers.h>

// Filled by LoadSettings and written by SaveSettings; a value missing from the profile leaves the
// struct's declared default in place.
Settings g_Settings;

const wchar_t* const kSettingsSection = L"Main\\Settings";

namespace
{
// Per-user key of command lines that Windows starts at logon; only the value named after the
// application is changed.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kReportFile[] = L"Report.htm";
// Lower bound for DB_AutoSave in milliseconds: LoadSettings raises a smaller stored value, 0
// included, to 10000.
const DWORD kMinAutoSave = 10000;

// Drops empty pieces, so the trailing tab JoinWithTabs writes adds no name: "eth0\t\tlo\t" gives
// {"eth0", "lo"}.
std::vector<std::string> SplitAtTabs(const std::wstring& text)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t tab = text.find(L'\t', start);
        if (tab == text.npos)
            tab = text.size();
        if (tab > start)
            names.push_back(ToAnsi(text.substr(start, tab - start)));
        start = tab + 1;
    }
    return names;
}

// A tab follows every name, the last included: {"a", "b"} becomes "a\tb\t".
std::wstring JoinWithTabs(const std::vector<std::string>& names)
{
    std::wstring text;
    for (const std::string& name : names)
        text += FromAnsi(name) + L'\t';
    return text;
}

// Callers pass either the member itself, keeping its default when the value is absent, or an empty
// string that they then replace.
std::wstring ReadString(const wchar_t* name, const std::wstring& defaultValue)
{
    return fw::GetProfileString(kSettingsSection, name, defaultValue);
}

DWORD ReadInt(const wchar_t* name, DWORD defaultValue)
{
    return fw::GetProfileInt(kSettingsSection, name, int(defaultValue));
}

// Four bytes, lowest first, the layout ReadSettingDword reassembles: RGB(224, 224, 224), which is
// 0x00E0E0E0, is stored as E0 E0 E0 00.
void WriteDword(const wchar_t* name, DWORD value)
{
    const BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    fw::WriteProfileBinary(kSettingsSection, name, bytes, sizeof bytes);
}

void WriteByte(const wchar_t* name, BYTE value)
{
    fw::WriteProfileBinary(kSettingsSection, name, &value, 1);
}

void WriteString(const wchar_t* name, const std::wstring& value)
{
    fw::WriteProfileString(kSettingsSection, name, value);
}

void WriteInt(const wchar_t* name, DWORD value)
{
    fw::WriteProfileInt(kSettingsSection, name, int(value));
}

// The Run value named after the application holds the quoted program path while G_Startup is
// set: unquoted, a path with spaces would start whatever program its first word names.
void UpdateRunValue(bool startup)
{
    const std::wstring& name = fw::GetProfileApplicationName();
    if (name.empty())
        return;
    fw::RegKey run;
    // On failure the Run value stays as it was, while SaveSettings still stores G_Startup itself.
    if (run.Create(HKEY_CURRENT_USER, kRunKey) != ERROR_SUCCESS)
        return;
    if (startup)
    {
        const std::wstring command = L"\"" + GetModulePath() + L"\"";
        // The size counts the terminating null, as REG_SZ data needs: a 40-character command gives
        // (40 + 1) * 2 = 82 bytes.
        run.SetValue(name.c_str(), REG_SZ, command.c_str(),
                     DWORD((command.size() + 1) * sizeof(wchar_t)));
    }
    else
    {
        run.DeleteValue(name.c_str());
    }
}
} // namespace

bool ReadSettingDword(const wchar_t* name, DWORD& member)
{
    std::vector<BYTE> data;
    // A missing value or one shorter than 4 bytes leaves member untouched, keeping its default;
    // bytes past the fourth are ignored.
    if (!fw::GetProfileBinary(kSettingsSection, name, data) || data.size() < 4)
        return false;
    // Assembled byte by byte, independent of the host's layout: 10 27 00 00 gives 0x2710, which is
    // 10000.
    member = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24;
    return true;
}

bool ReadSettingDword(const wchar_t* name, int& member)
{
    // Starts from the member so a failed read changes nothing; -1 is stored and read back as
    // 0xFFFFFFFF.
    DWORD value = DWORD(member);
    if (!ReadSettingDword(name, value))
        return false;
    member = int(value);
    return true;
}

bool ReadSettingByte(const wchar_t* name, BYTE& member)
{
    std::vector<BYTE> data;
    if (!fw::GetProfileBinary(kSettingsSection, name, data) || data.empty())
        return false;
    member = data[0];
    return true;
}

void LoadSettings()
{
    Settings& s = g_Settings;
    ReadSettingDword(L"V_ColorLine", s.V_ColorLine);
    ReadSettingDword(L"V_LineStyle", s.V_LineStyle);
    ReadSettingDword(L"V_ColorFirst", s.V_ColorFirst);
    ReadSettingDword(L"V_ColorSec", s.V_ColorSec);
    ReadSettingDword(L"V_ColorHilight", s.V_ColorHilight);
    ReadSettingDword(L"G_Startup", s.G_Startup);
    ReadSettingDword(L"G_Minimize", s.G_Minimize);
    ReadSettingDword(L"G_Hide", s.G_Hide);
    ReadSettingDword(L"G_View", s.G_View);
    ReadSettingDword(L"G_CheckUpdate", s.G_CheckUpdate);

    // A stored empty delimiter is kept as empty; only an absent value gives the default.
    s.G_CsvDelimiter = ReadString(L"G_CsvDelimiter", s.G_CsvDelimiter);

    ReadSettingDword(L"L_Enable", s.L_Enable);
    // Read with an empty default so that a missing value and a stored empty one both fall back to
    // the program's folder.
    s.L_Folder = ReadString(L"L_Folder", L"");
    if (s.L_Folder.empty())
        s.L_Folder = GetModuleFolder();

    ReadSettingDword(L"L_Clear", s.L_Clear);
    ReadSettingDword(L"S_Position", s.S_Position);
    ReadSettingByte(L"S_Show", s.S_Show);
    ReadSettingDword(L"DB_AutoSaveEnabled", s.DB_AutoSaveEnabled);

    s.DB_AutoSave = ReadInt(L"DB_AutoSave", s.DB_AutoSave);
    // A stored 5000 or 0 becomes 10000, so the interval is never below kMinAutoSave.
    if (s.DB_AutoSave < kMinAutoSave)
        s.DB_AutoSave = kMinAutoSave;

    ReadSettingDword(L"DB_KeepRecordsEnabled", s.DB_KeepRecordsEnabled);
    s.DB_KeepRecords = ReadInt(L"DB_KeepRecords", s.DB_KeepRecords);
    // Only zero is corrected, to 1; any other stored count is kept.
    if (s.DB_KeepRecords == 0)
        s.DB_KeepRecords = 1;

    // Must follow the L_Folder fallback above, since the default report path is built from it:
    // L_Folder "C:\Logs\" gives "C:\Logs\Report.htm".
    s.Report_Folder = ReadString(L"Report_Folder", L"");
    if (s.Report_Folder.empty())
        s.Report_Folder = s.L_Folder + kReportFile;

    ReadSettingDword(L"Report_HostAsc", s.Report_HostAsc);
    ReadSettingDword(L"Report_HostColumn", s.Report_HostColumn);
    ReadSettingDword(L"Report_HistoryAsc", s.Report_HistoryAsc);
    ReadSettingDword(L"Report_HistoryColumn", s.Report_HistoryColumn);
    ReadSettingDword(L"Adapter_PromiscMode", s.Adapter_PromiscMode);

    // The version test runs only when the value is missing or short; a stored 0 or 1 is kept.
    if (!ReadSettingDword(L"Adapter_CheckDriver", s.Adapter_CheckDriver))
        s.Adapter_CheckDriver = IsWindowsVersionOrGreater(5, 0, 0) ? TRUE : FALSE;

    s.Adapter_Disabled = SplitAtTabs(ReadString(L"Adapter_Disabled", L""));

    s.Update_Server = ReadString(L"Update_Server", s.Update_Server);
    s.Update_DownloadPage = ReadString(L"Update_DownloadPage", s.Update_DownloadPage);
    s.Social_Page1 = ReadString(L"Social_Page1", s.Social_Page1);
    s.Social_Page2 = ReadString(L"Social_Page2", s.Social_Page2);
}

void SaveSettings()
{
    const Settings& s = g_Settings;
    WriteByte(L"S_Show", s.S_Show);
    WriteDword(L"S_Position", DWORD(s.S_Position));
    WriteDword(L"V_ColorLine", s.V_ColorLine);
    WriteDword(L"V_LineStyle", DWORD(s.V_LineStyle));
    WriteDword(L"V_ColorFirst", s.V_ColorFirst);
    WriteDword(L"V_ColorSec", s.V_ColorSec);
    WriteDword(L"V_ColorHilight", DWORD(s.V_ColorHilight));
    WriteDword(L"G_Minimize", DWORD(s.G_Minimize));
    WriteDword(L"G_Hide", DWORD(s.G_Hide));
    WriteDword(L"G_View", DWORD(s.G_View));
    WriteDword(L"G_Startup", DWORD(s.G_Startup));
    WriteDword(L"G_CheckUpdate", DWORD(s.G_CheckUpdate));

    WriteString(L"G_CsvDelimiter", s.G_CsvDelimiter);
    WriteString(L"Adapter_Disabled", JoinWithTabs(s.Adapter_Disabled));

    // Runs on every save, so the entry follows the option both ways.
    UpdateRunValue(s.G_Startup != 0);

    WriteDword(L"L_Enable", DWORD(s.L_Enable));
    // Writes the resolved folder, so after one save the program's folder is stored instead of
    // empty; the same holds for Report_Folder.
    WriteString(L"L_Folder", s.L_Folder);
    WriteDword(L"L_Clear", DWORD(s.L_Clear));
    WriteDword(L"DB_AutoSaveEnabled", DWORD(s.DB_AutoSaveEnabled));
    WriteInt(L"DB_AutoSave", s.DB_AutoSave);
    WriteDword(L"DB_KeepRecordsEnabled", DWORD(s.DB_KeepRecordsEnabled));
    WriteInt(L"DB_KeepRecords", s.DB_KeepRecords);

    WriteString(L"Report_Folder", s.Report_Folder);
    WriteDword(L"Report_HostAsc", DWORD(s.Report_HostAsc));
    WriteDword(L"Report_HostColumn", DWORD(s.Report_HostColumn));
    WriteDword(L"Report_HistoryAsc", DWORD(s.Report_HistoryAsc));
    WriteDword(L"Report_HistoryColumn", DWORD(s.Report_HistoryColumn));
    WriteDword(L"Adapter_PromiscMode", DWORD(s.Adapter_PromiscMode));
    WriteDword(L"Adapter_CheckDriver", DWORD(s.Adapter_CheckDriver));
}
