/*
 * Tests how settings are loaded from and saved to the registry under the current user, with a
 * profile and Run value of the tests' own. CleanUp runs before and after each test: it deletes the
 * whole test profile tree, removes the Run value and resets g_Settings to its defaults, so each
 * case sees only what it put there. Put writes raw values of a chosen type into the settings
 * section; Read and Stored give back type and bytes as a Value, so a mismatch prints both. Cases
 * cover defaults, the stored form of each member, clamping on load, short binary values, the
 * tab-separated adapter list, the log folder and the Run value.
 */
#include "Settings.h"

#include "Folders.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <utility>

namespace
{
// The tests' own profile and Run value, so nothing of a real installation is touched.
const wchar_t kApplication[] = L"SettingsTest";
// kRoot is the parent of kSection, so deleting its tree removes the section and anything else
// written under the profile.
const wchar_t kRoot[] = L"Software\\Varnholt\\SettingsTest";
const wchar_t kSection[] = L"Software\\Varnholt\\SettingsTest\\Main\\Settings";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

using Bytes = std::vector<BYTE>;

Bytes Bin4(DWORD value)
{
    // Little-endian, as a REG_DWORD or a four-byte binary value is stored; e.g. 0xE0E0E0 gives E0
    // E0 E0 00, and 0xFFFFFFFF (a stored -1) four FF bytes.
    return {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
}

Bytes Sz(const std::wstring& text)
{
    const BYTE* begin = reinterpret_cast<const BYTE*>(text.c_str());
    // UTF-16 bytes including the terminating null; Sz(L";") is 4 bytes and Sz(L"") is 2.
    return Bytes(begin, begin + (text.size() + 1) * sizeof(wchar_t));
}

struct Value
{
    DWORD type = REG_NONE;
    Bytes bytes;
    // Two values match only when type and every byte agree.
    bool operator==(const Value& other) const { return type == other.type && bytes == other.bytes; }
};

// Used by gtest to print a Value in failure messages, each byte in decimal.
std::ostream& operator<<(std::ostream& out, const Value& value)
{
    out << "type " << value.type << ", bytes";
    for (BYTE b : value.bytes)
        out << ' ' << int(b);
    return out;
}

// Gives nullopt both when the key cannot be opened and when the value is absent, so a false result
// means no value either way.
std::optional<Value> Read(const wchar_t* key, const wchar_t* name)
{
    fw::RegKey section;
    if (section.Open(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        return std::nullopt;
    Value value;
    if (!section.QueryValue(name, value.type, value.bytes))
        return std::nullopt;
    return value;
}

std::optional<Value> Stored(const wchar_t* name)
{
    return Read(kSection, name);
}

void Put(const wchar_t* name, DWORD type, const Bytes& bytes)
{
    fw::RegKey section;
    // A failed ASSERT returns from Put only; the calling test goes on, with the failure recorded.
    ASSERT_EQ(section.Create(HKEY_CURRENT_USER, kSection), ERROR_SUCCESS);
    ASSERT_EQ(section.SetValue(name, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
}

void DeleteRunValue()
{
    fw::RegKey run;
    // Opened for writing to allow the delete; a missing Run key or value is ignored.
    if (run.Open(HKEY_CURRENT_USER, kRunKey, KEY_WRITE) == ERROR_SUCCESS)
        run.DeleteValue(kApplication);
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fw::SetRegistryKey(L"Varnholt", kApplication);
        // Cleaning in SetUp as well clears what an aborted earlier run left behind.
        CleanUp();
    }
    void TearDown() override { CleanUp(); }

    static void CleanUp()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kRoot);
        DeleteRunValue();
        // Resetting g_Settings drops members a previous test loaded or set.
        g_Settings = Settings{};
    }
};

TEST_F(SettingsTest, EmptyProfileGivesTheDefaults)
{
    LoadSettings();
    const Settings& s = g_Settings;
    const std::wstring folder = GetModuleFolder();
    EXPECT_EQ(s.V_ColorLine, 0xE0E0E0u);
    // -1 is stored as four FF bytes, as the next test shows.
    EXPECT_EQ(s.V_LineStyle, -1);
    EXPECT_EQ(s.V_ColorFirst, 0xF7F4F4u);
    EXPECT_EQ(s.V_ColorSec, 0xFFFFFFu);
    EXPECT_EQ(s.V_ColorHilight, 1);
    EXPECT_EQ(s.G_Startup, 0);
    EXPECT_EQ(s.G_Minimize, 0);
    EXPECT_EQ(s.G_Hide, 0);
    EXPECT_EQ(s.G_View, 2);
    EXPECT_EQ(s.G_CheckUpdate, 1);
    EXPECT_EQ(s.G_CsvDelimiter, L";");
    EXPECT_EQ(s.L_Enable, 0);
    EXPECT_EQ(s.L_Folder, folder);
    EXPECT_EQ(s.L_Clear, 1);
    EXPECT_EQ(s.S_Position, -1);
    EXPECT_EQ(s.S_Show, 1);
    EXPECT_EQ(s.DB_AutoSaveEnabled, 1);
    EXPECT_EQ(s.DB_AutoSave, 300000u);
    EXPECT_EQ(s.DB_KeepRecordsEnabled, 1);
    EXPECT_EQ(s.DB_KeepRecords, 30u);
    // With nothing stored, the report file lies in the log folder, here the module folder.
    EXPECT_EQ(s.Report_Folder, folder + L"Report.htm");
    EXPECT_EQ(s.Report_HostAsc, 1);
    EXPECT_EQ(s.Report_HostColumn, 5);
    EXPECT_EQ(s.Report_HistoryAsc, 0);
    EXPECT_EQ(s.Report_HistoryColumn, 0);
    EXPECT_EQ(s.Adapter_PromiscMode, 1);
    EXPECT_EQ(s.Adapter_CheckDriver, 1);
    EXPECT_TRUE(s.Adapter_Disabled.empty());
    // Names under the reserved domain .example, which reach nobody, until the project has
    // servers of its own.
    EXPECT_EQ(s.Update_Server, L"tollgate.example");
    EXPECT_EQ(s.Update_DownloadPage, L"https://tollgate.example/cgi-bin/tarn_version.pl?update=2");
    EXPECT_EQ(s.Social_Page1, L"https://tollgate.example/facebook");
    EXPECT_EQ(s.Social_Page2, L"https://tollgate.example/twitter");

    // Reading alone leaves the section's keys behind, as the profile always did.
    fw::RegKey section;
    // Loading an empty profile still leaves the section key in place, so this open succeeds.
    EXPECT_EQ(section.Open(HKEY_CURRENT_USER, kSection), ERROR_SUCCESS);
}

TEST_F(SettingsTest, FirstSaveStoresEveryValueInItsRegistryForm)
{
    LoadSettings();
    SaveSettings();
    const std::wstring folder = GetModuleFolder();
    // Most members are stored as four-byte REG_BINARY, the two periods as REG_DWORD, texts as
    // REG_SZ with their null, and S_Show as a single byte.
    const struct
    {
        const wchar_t* name;
        Value expected;
    } cases[] = {
        {L"V_ColorLine", {REG_BINARY, Bin4(0xE0E0E0)}},
        {L"V_LineStyle", {REG_BINARY, Bin4(0xFFFFFFFF)}},
        {L"V_ColorFirst", {REG_BINARY, Bin4(0xF7F4F4)}},
        {L"V_ColorSec", {REG_BINARY, Bin4(0xFFFFFF)}},
        {L"V_ColorHilight", {REG_BINARY, Bin4(1)}},
        {L"G_Startup", {REG_BINARY, Bin4(0)}},
        {L"G_Minimize", {REG_BINARY, Bin4(0)}},
        {L"G_Hide", {REG_BINARY, Bin4(0)}},
        {L"G_View", {REG_BINARY, Bin4(2)}},
        {L"G_CheckUpdate", {REG_BINARY, Bin4(1)}},
        {L"G_CsvDelimiter", {REG_SZ, Sz(L";")}},
        {L"L_Enable", {REG_BINARY, Bin4(0)}},
        {L"L_Folder", {REG_SZ, Sz(folder)}},
        {L"L_Clear", {REG_BINARY, Bin4(1)}},
        {L"S_Position", {REG_BINARY, Bin4(0xFFFFFFFF)}},
        {L"S_Show", {REG_BINARY, {1}}},
        {L"DB_AutoSaveEnabled", {REG_BINARY, Bin4(1)}},
        {L"DB_AutoSave", {REG_DWORD, Bin4(300000)}},
        {L"DB_KeepRecordsEnabled", {REG_BINARY, Bin4(1)}},
        {L"DB_KeepRecords", {REG_DWORD, Bin4(30)}},
        {L"Report_Folder", {REG_SZ, Sz(folder + L"Report.htm")}},
        {L"Report_HostAsc", {REG_BINARY, Bin4(1)}},
        {L"Report_HostColumn", {REG_BINARY, Bin4(5)}},
        {L"Report_HistoryAsc", {REG_BINARY, Bin4(0)}},
        {L"Report_HistoryColumn", {REG_BINARY, Bin4(0)}},
        {L"Adapter_PromiscMode", {REG_BINARY, Bin4(1)}},
        {L"Adapter_CheckDriver", {REG_BINARY, Bin4(1)}},
        {L"Adapter_Disabled", {REG_SZ, Sz(L"")}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Stored(c.name), c.expected);
    }
}

TEST_F(SettingsTest, LoadRaisesTooShortAPeriodAndAZeroAge)
{
    // DB_AutoSave below 10000 (5000, 0, 9999) loads as 10000 and 10000 or more is kept;
    // DB_KeepRecords of 0 loads as 1 and any other value is kept.
    const struct
    {
        const wchar_t* name;
        DWORD stored;
        DWORD loaded;
    } cases[] = {
        {L"DB_AutoSave", 5000, 10000},    {L"DB_AutoSave", 0, 10000},
        {L"DB_AutoSave", 9999, 10000},    {L"DB_AutoSave", 10000, 10000},
        {L"DB_AutoSave", 600000, 600000}, {L"DB_KeepRecords", 0, 1},
        {L"DB_KeepRecords", 1, 1},        {L"DB_KeepRecords", 90, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::wstring(c.name) + L" " + std::to_wstring(c.stored));
        // Cleaning per case makes each load see one stored value over the defaults.
        CleanUp();
        Put(c.name, REG_DWORD, Bin4(c.stored));
        LoadSettings();
        const DWORD loaded = std::wstring(c.name) == L"DB_AutoSave" ? g_Settings.DB_AutoSave
                                                                    : g_Settings.DB_KeepRecords;
        EXPECT_EQ(loaded, c.loaded);
    }
}

TEST_F(SettingsTest, BinaryValueShorterThanItsMemberLeavesTheMember)
{
    // A binary value shorter than four bytes is not read and the member keeps its value; four or
    // more are read from the first four only, so 11 22 33 00 and the six-byte case both give
    // 0x332211.
    const struct
    {
        Bytes stored;
        bool read;
        COLORREF colour;
    } dwordCases[] = {
        {{0x11, 0x22}, false, 0xE0E0E0},
        {{}, false, 0xE0E0E0},
        {{0x11, 0x22, 0x33, 0x00}, true, 0x332211},
        {{0x11, 0x22, 0x33, 0x00, 0x55, 0x66}, true, 0x332211},
    };
    for (const auto& c : dwordCases)
    {
        SCOPED_TRACE("V_ColorLine of " + std::to_string(c.stored.size()) + " bytes");
        CleanUp();
        Put(L"V_ColorLine", REG_BINARY, c.stored);
        // Starting from the default shows an unread value as an unchanged colour.
        COLORREF colour = 0xE0E0E0;
        EXPECT_EQ(ReadSettingDword(L"V_ColorLine", colour), c.read);
        EXPECT_EQ(colour, c.colour);
        LoadSettings();
        EXPECT_EQ(g_Settings.V_ColorLine, c.colour);
    }

    // S_Show is one byte wide: an empty value leaves the default 1, a single 0 byte loads as 0.
    CleanUp();
    Put(L"S_Show", REG_BINARY, {});
    LoadSettings();
    EXPECT_EQ(g_Settings.S_Show, 1);
    Put(L"S_Show", REG_BINARY, {0});
    LoadSettings();
    EXPECT_EQ(g_Settings.S_Show, 0);
}

TEST_F(SettingsTest, StoredDriverCheckOfZeroStaysZero)
{
    Put(L"Adapter_CheckDriver", REG_BINARY, Bin4(0));
    LoadSettings();
    EXPECT_EQ(g_Settings.Adapter_CheckDriver, 0);
}

TEST_F(SettingsTest, DisabledAdaptersAreCutAtTabsAndSavedEachFollowedByATab)
{
    // Loading splits at tabs and drops empty pieces, so leading, doubled and trailing tabs leave
    // no entries; saving writes each name followed by one tab, so "\tfirst" is saved as "first\t"
    // and "\t\t" as an empty string.
    const struct
    {
        std::wstring stored;
        std::vector<std::string> loaded;
        std::wstring saved;
    } cases[] = {
        {L"\\Device\\NPF_{A}\t\t\\Device\\NPF_{B}\t",
         {"\\Device\\NPF_{A}", "\\Device\\NPF_{B}"},
         L"\\Device\\NPF_{A}\t\\Device\\NPF_{B}\t"},
        {L"\tfirst", {"first"}, L"first\t"},
        {L"only", {"only"}, L"only\t"},
        {L"\t\t", {}, L""},
        {L"", {}, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CleanUp();
        Put(L"Adapter_Disabled", REG_SZ, Sz(c.stored));
        LoadSettings();
        EXPECT_EQ(g_Settings.Adapter_Disabled, c.loaded);
        SaveSettings();
        EXPECT_EQ(Stored(L"Adapter_Disabled"), (Value{REG_SZ, Sz(c.saved)}));
    }
}

// No Report_Folder is stored, so the report file defaults to the loaded log folder plus
// Report.htm.
TEST_F(SettingsTest, StoredLogFolderGivesTheReportFileItsDefault)
{
    Put(L"L_Folder", REG_SZ, Sz(L"D:\\Logs\\"));
    LoadSettings();
    EXPECT_EQ(g_Settings.L_Folder, L"D:\\Logs\\");
    EXPECT_EQ(g_Settings.Report_Folder, L"D:\\Logs\\Report.htm");
}

TEST_F(SettingsTest, EmptyStoredLogFolderBecomesTheProgramsFolderAndIsStoredSo)
{
    // The empty value is replaced on load, and the replacement, not the empty text, is written
    // back on save.
    Put(L"L_Folder", REG_SZ, Sz(L""));
    LoadSettings();
    EXPECT_EQ(g_Settings.L_Folder, GetModuleFolder());
    SaveSettings();
    EXPECT_EQ(Stored(L"L_Folder"), (Value{REG_SZ, Sz(GetModuleFolder())}));
}

TEST_F(SettingsTest, SaveThenLoadGivesBackEveryMember)
{
    Settings& s = g_Settings;
    s.V_ColorLine = RGB(1, 2, 3);
    s.V_LineStyle = PS_DOT;
    s.V_ColorFirst = RGB(4, 5, 6);
    s.V_ColorSec = RGB(7, 8, 9);
    s.V_ColorHilight = FALSE;
    s.G_Startup = TRUE;
    s.G_Minimize = TRUE;
    s.G_Hide = TRUE;
    s.G_View = 3;
    s.G_CheckUpdate = FALSE;
    s.G_CsvDelimiter = L",";
    s.L_Enable = TRUE;
    s.L_Folder = L"C:\\Logs\\";
    s.L_Clear = FALSE;
    s.S_Position = 240;
    s.S_Show = 0;
    s.DB_AutoSaveEnabled = FALSE;
    s.DB_AutoSave = 45000;
    s.DB_KeepRecordsEnabled = FALSE;
    s.DB_KeepRecords = 365;
    s.Report_Folder = L"C:\\Reports\\week.htm";
    s.Report_HostAsc = 0;
    s.Report_HostColumn = 2;
    s.Report_HistoryAsc = 1;
    s.Report_HistoryColumn = 3;
    s.Adapter_PromiscMode = FALSE;
    s.Adapter_CheckDriver = FALSE;
    s.Adapter_Disabled = {"\\Device\\NPF_{1}", "\\Device\\NPF_{2}"};
    // s refers to g_Settings, which is reset and reloaded below, so the set values are kept in a
    // copy to compare against.
    const Settings saved = s;

    SaveSettings();
    // After the reset, any member that was not stored would come back as its default and fail the
    // comparison.
    g_Settings = Settings{};
    LoadSettings();

    EXPECT_EQ(s.V_ColorLine, saved.V_ColorLine);
    EXPECT_EQ(s.V_LineStyle, saved.V_LineStyle);
    EXPECT_EQ(s.V_ColorFirst, saved.V_ColorFirst);
    EXPECT_EQ(s.V_ColorSec, saved.V_ColorSec);
    EXPECT_EQ(s.V_ColorHilight, saved.V_ColorHilight);
    EXPECT_EQ(s.G_Startup, saved.G_Startup);
    EXPECT_EQ(s.G_Minimize, saved.G_Minimize);
    EXPECT_EQ(s.G_Hide, saved.G_Hide);
    EXPECT_EQ(s.G_View, saved.G_View);
    EXPECT_EQ(s.G_CheckUpdate, saved.G_CheckUpdate);
    EXPECT_EQ(s.G_CsvDelimiter, saved.G_CsvDelimiter);
    EXPECT_EQ(s.L_Enable, saved.L_Enable);
    EXPECT_EQ(s.L_Folder, saved.L_Folder);
    EXPECT_EQ(s.L_Clear, saved.L_Clear);
    EXPECT_EQ(s.S_Position, saved.S_Position);
    EXPECT_EQ(s.S_Show, saved.S_Show);
    EXPECT_EQ(s.DB_AutoSaveEnabled, saved.DB_AutoSaveEnabled);
    EXPECT_EQ(s.DB_AutoSave, saved.DB_AutoSave);
    EXPECT_EQ(s.DB_KeepRecordsEnabled, saved.DB_KeepRecordsEnabled);
    EXPECT_EQ(s.DB_KeepRecords, saved.DB_KeepRecords);
    EXPECT_EQ(s.Report_Folder, saved.Report_Folder);
    EXPECT_EQ(s.Report_HostAsc, saved.Report_HostAsc);
    EXPECT_EQ(s.Report_HostColumn, saved.Report_HostColumn);
    EXPECT_EQ(s.Report_HistoryAsc, saved.Report_HistoryAsc);
    EXPECT_EQ(s.Report_HistoryColumn, saved.Report_HistoryColumn);
    EXPECT_EQ(s.Adapter_PromiscMode, saved.Adapter_PromiscMode);
    EXPECT_EQ(s.Adapter_CheckDriver, saved.Adapter_CheckDriver);
    EXPECT_EQ(s.Adapter_Disabled, saved.Adapter_Disabled);
}

TEST_F(SettingsTest, RunValueHoldsTheQuotedProgramPathWhileStartupIsOn)
{
    g_Settings.G_Startup = TRUE;
    SaveSettings();
    // Quoted, so that a path with spaces cannot start another program.
    const std::wstring command = L"\"" + GetModulePath() + L"\"";
    EXPECT_EQ(Read(kRunKey, kApplication), (Value{REG_SZ, Sz(command)}));

    g_Settings.G_Startup = FALSE;
    SaveSettings();
    // Turning start-up off deletes the Run value.
    EXPECT_FALSE(Read(kRunKey, kApplication));

    // Turning it off again, with no value left to delete, changes nothing.
    SaveSettings();
    EXPECT_FALSE(Read(kRunKey, kApplication));
    // The member itself is still stored as 0 in the settings section.
    EXPECT_EQ(Stored(L"G_Startup"), (Value{REG_BINARY, Bin4(0)}));
}
} // namespace
