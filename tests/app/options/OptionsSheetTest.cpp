// The Options sheet driven modeless: each page shows the values of g_Settings, writes back what
// was changed when the sheet is accepted (and the profile gets them), and a cancelled sheet
// changes nothing.
#include "OptionsSheet.h"

#include "AdapterManager.h"
#include "ColorPopup.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "Profile.h"
#include "Settings.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Texts of the message boxes raised while RecordBox is installed.
std::vector<std::wstring> g_boxes;

// Installed as the message box handler: it keeps the text and answers IDOK without showing
// anything.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

// Page indices as SetActivePage takes them.
enum Page
{
    kGeneral,
    kAdapters,
    kDatabase,
    kInterface
};

class OptionsSheet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        // A registry key for each process, so separate runs do not share a profile; TearDown
        // deletes the same key.
        fw::SetRegistryKey(L"Tollgate Tests", L"Options" + std::to_wstring(GetCurrentProcessId()));
        g_Settings = Settings{};
        // G_CheckUpdate off; the General page's check-update box is then expected empty.
        g_Settings.G_CheckUpdate = FALSE;
        g_boxes.clear();
        m_before = fw::SetMessageBoxHandler(RecordBox);
        host = std::make_unique<TestHost>(RECT{1180, 920, 1280, 1024});
    }
    void TearDown() override
    {
        // The sheet is destroyed before the host window it is created on.
        options.reset();
        host.reset();
        fw::SetMessageBoxHandler(m_before);
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Tollgate Tests\\Options" +
                                           std::to_wstring(GetCurrentProcessId()))
                                              .c_str());
    }

    // Builds the sheet from the current g_Settings and shows a page.
    void Open(Page page)
    {
        // Each Open replaces the sheet before it, so the loops below may open one per case.
        options = std::make_unique<COptionsSheet>(host->GetHwnd(), &manager);
        ASSERT_TRUE(options->m_sheet.Create(*host));
        // Away from the host in its corner; shown only for screenshots, since destroying a shown
        // sheet waits for the display.
        SetWindowPos(options->m_sheet, nullptr, 200, 100, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(options->m_sheet.SetActivePage(page));
        // Pumped so the page has handled its setup messages before its controls are read.
        PumpMessages();
    }
    HWND Item(fw::PropertyPage& page, int id) { return GetDlgItem(page, id); }
    bool Checked(fw::PropertyPage& page, int id)
    {
        return IsDlgButtonChecked(page, id) == BST_CHECKED;
    }
    void Click(fw::PropertyPage& page, int id)
    {
        SendMessageW(Item(page, id), BM_CLICK, 0, 0);
        PumpMessages();
    }
    std::wstring ComboText(fw::PropertyPage& page, int id)
    {
        return fw::Window(Item(page, id)).GetText();
    }
    // CB_SETCURSEL does not notify the parent, so CBN_SELCHANGE is sent to the page by hand as a
    // user's choice would send it.
    void SelectCombo(fw::PropertyPage& page, int id, int index)
    {
        SendMessageW(Item(page, id), CB_SETCURSEL, WPARAM(index), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(Item(page, id)));
    }
    // Presses a button of the sheet; true when the sheet ended.
    bool Press(int button)
    {
        // As a click on the button does it.
        const int id = button == PSBTN_OK ? IDOK : IDCANCEL;
        SendMessageW(options->m_sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     LPARAM(options->m_sheet.GetDlgItem(id)));
        fw::MessageLoop().PumpWaitingMessages();
        // Stays false when a page refuses to be left, as after a value outside its range.
        return options->m_sheet.HasEnded();
    }
    // Shows the sheet only for the capture and hides it again, so it is hidden when destroyed.
    void Screenshot(const wchar_t* name)
    {
        const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
        SetWindowPos(options->m_sheet, nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
        PumpMessages();
        Sleep(200); // Wine shows what a window drew a moment later
        EXPECT_TRUE(SaveScreenshot(options->m_sheet, name));
        SetWindowPos(options->m_sheet, nullptr, 0, 0, 0, 0, flags | SWP_HIDEWINDOW);
    }

    std::unique_ptr<TestHost> host;
    std::unique_ptr<COptionsSheet> options;
    CAdapterManager manager; // no adapters: this computer's devices stay untouched

private:
    fw::MessageBoxHandler m_before = nullptr;
};

TEST_F(OptionsSheet, TheGeneralPageShowsTheSettingsAndWritesBackTheChangedOnes)
{
    g_Settings.G_Minimize = TRUE;
    g_Settings.G_Hide = FALSE;
    g_Settings.G_View = 2;
    g_Settings.G_CsvDelimiter = L"\t";
    Open(kGeneral);
    CDlgOptGeneral& page = options->m_general;
    EXPECT_FALSE(Checked(page, IDC_OPT_STARTUP));
    EXPECT_TRUE(Checked(page, IDC_OPT_MINIMIZE));
    EXPECT_FALSE(Checked(page, IDC_OPT_HIDE));
    EXPECT_FALSE(Checked(page, IDC_OPT_CHECK_UPDATE));
    // G_View 2 shows as "MBytes".
    EXPECT_EQ(ComboText(page, IDC_OPT_UNIT), L"MBytes");
    EXPECT_EQ(ComboText(page, IDC_OPT_DELIMITER), L",") << "a tab shows as \",\"";
    Screenshot(L"options-general");

    Click(page, IDC_OPT_HIDE);
    Click(page, IDC_OPT_MINIMIZE);
    // Index 1 of the unit list, written back as G_View 1.
    SelectCombo(page, IDC_OPT_UNIT, 1);
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(options->m_sheet.GetResult(), IDOK);
    EXPECT_EQ(g_Settings.G_View, 1);
    EXPECT_EQ(g_Settings.G_Hide, TRUE);
    EXPECT_EQ(g_Settings.G_Minimize, FALSE);
    // The tab shown as "," is written back as ",".
    EXPECT_EQ(g_Settings.G_CsvDelimiter, L",");

    // A null view with the old unit 2; the profile then holds G_View 1, read back below.
    COptionsSheet::ApplyToView(nullptr, 2);
    int stored = -1;
    ASSERT_TRUE(ReadSettingDword(L"G_View", stored));
    EXPECT_EQ(stored, 1);
}

TEST_F(OptionsSheet, AUnitOutsideTheListShowsTheDefault)
{
    // -1 lies below the list, 4 and 1000 above it; each shows "MBytes" and OK writes 2 back.
    for (int unit : {-1, 4, 1000})
    {
        SCOPED_TRACE(unit);
        g_Settings.G_View = unit;
        Open(kGeneral);
        EXPECT_EQ(ComboText(options->m_general, IDC_OPT_UNIT), L"MBytes");
        ASSERT_TRUE(Press(PSBTN_OK));
        EXPECT_EQ(g_Settings.G_View, 2);
    }
}

TEST_F(OptionsSheet, CancelAfterChangingEveryPageChangesNothing)
{
    // A copy to compare each changed field with after Cancel.
    const Settings before = g_Settings;
    Open(kGeneral);
    Click(options->m_general, IDC_OPT_STARTUP);
    SelectCombo(options->m_general, IDC_OPT_UNIT, 0);
    options->m_sheet.SetActivePage(kAdapters);
    Click(options->m_adapters, IDC_OPT_PROMISCUOUS);
    options->m_sheet.SetActivePage(kDatabase);
    Click(options->m_database, IDC_OPT_AUTOSAVE);
    SetDlgItemTextW(options->m_database, IDC_OPT_DAYS, L"7");
    options->m_sheet.SetActivePage(kInterface);
    Click(options->m_view, IDC_OPT_COLOR_HILIGHT);
    SelectCombo(options->m_view, IDC_OPT_LINE_STYLE, 3);
    ASSERT_TRUE(Press(PSBTN_CANCEL));
    EXPECT_EQ(options->m_sheet.GetResult(), IDCANCEL);

    EXPECT_EQ(g_Settings.G_Startup, before.G_Startup);
    EXPECT_EQ(g_Settings.G_View, before.G_View);
    EXPECT_EQ(g_Settings.Adapter_PromiscMode, before.Adapter_PromiscMode);
    EXPECT_EQ(g_Settings.DB_AutoSaveEnabled, before.DB_AutoSaveEnabled);
    EXPECT_EQ(g_Settings.DB_KeepRecords, before.DB_KeepRecords);
    EXPECT_EQ(g_Settings.V_ColorHilight, before.V_ColorHilight);
    EXPECT_EQ(g_Settings.V_LineStyle, before.V_LineStyle);
    // The manager was never switched to promiscuous mode.
    EXPECT_EQ(manager.IsPromiscuous(), false);
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OptionsSheet, TheDatabasePageShowsMinutesAndKeepsTheStoredValuesOfFieldsLeftAsShown)
{
    // Each case: the stored milliseconds and days, the texts the page shows, and the values after
    // OK with no field touched.
    const struct
    {
        DWORD stored;
        DWORD keep;
        const wchar_t* minutes;
        const wchar_t* days;
        DWORD storedBack;
        DWORD keepBack;
    } cases[] = {
        {300000, 30, L"5", L"30", 300000, 30},
        {90000, 1, L"1", L"1", 90000, 1},          // between whole minutes
        {10000, 1000, L"0", L"1000", 10000, 1000}, // outside the page's ranges
        {9000000, 0xFFFFFFFF, L"150", L"2147483647", 9000000, 0xFFFFFFFF},
    };
    // For example 300000 ms / 60000 = "5"; 90000 shows "1" yet stays 90000; 10000 shows "0" and
    // 1000 days shows "1000", both outside 1–120 and 1–365, and OK still accepts them; 9000000
    // shows "150"; 0xFFFFFFFF days shows "2147483647", the largest int, and comes back unchanged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        g_Settings.DB_AutoSave = c.stored;
        g_Settings.DB_KeepRecords = c.keep;
        Open(kDatabase);
        wchar_t text[16] = {};
        GetDlgItemTextW(options->m_database, IDC_OPT_MINUTES, text, 16);
        EXPECT_STREQ(text, c.minutes);
        GetDlgItemTextW(options->m_database, IDC_OPT_DAYS, text, 16);
        EXPECT_STREQ(text, c.days);
        // Fields left as shown are not checked against the page's ranges.
        ASSERT_TRUE(Press(PSBTN_OK)) << "the page can be left";
        EXPECT_EQ(g_Settings.DB_AutoSave, c.storedBack);
        EXPECT_EQ(g_Settings.DB_KeepRecords, c.keepBack);
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OptionsSheet, VisitingTheDatabasePageChangesNoStoredValueAndATypedOneMustFitItsRange)
{
    // Both stored values lie outside the page's ranges.
    g_Settings.DB_AutoSave = 10000;
    g_Settings.DB_KeepRecords = 1000;
    Open(kGeneral);
    ASSERT_TRUE(options->m_sheet.SetActivePage(kDatabase));
    // Leaving the page without typing raises no box.
    ASSERT_TRUE(options->m_sheet.SetActivePage(kInterface)) << "the page can be left";
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.DB_AutoSave, 10000u);
    EXPECT_EQ(g_Settings.DB_KeepRecords, 1000u);
    EXPECT_TRUE(g_boxes.empty());

    Open(kDatabase);
    CDlgOptDatabase& page = options->m_database;
    // 400 is above 365: OK is refused and the box names the range.
    SetDlgItemTextW(page, IDC_OPT_DAYS, L"400");
    EXPECT_FALSE(Press(PSBTN_OK));
    EXPECT_EQ(g_boxes, std::vector<std::wstring>{L"Enter an integer between 1 and 365."});
    SetDlgItemTextW(page, IDC_OPT_DAYS, L"200");
    // 200 is accepted; the minutes field shows "0" but, untouched, keeps 10000.
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.DB_KeepRecords, 200u);
    EXPECT_EQ(g_Settings.DB_AutoSave, 10000u) << "the minutes were left as shown";
}

TEST_F(OptionsSheet, TheDatabasePageRefusesNumbersOutsideItsRanges)
{
    Open(kDatabase);
    CDlgOptDatabase& page = options->m_database;
    const struct
    {
        const wchar_t* minutes;
        const wchar_t* days;
        const wchar_t* message;
    } cases[] = {
        {L"121", L"30", L"Enter an integer between 1 and 120."},
        {L"5", L"0", L"Enter an integer between 1 and 365."},
        {L"x", L"30", L"Enter an integer."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        g_boxes.clear();
        // Both fields are set in each pass, so the previous case's bad value never stays.
        SetDlgItemTextW(page, IDC_OPT_MINUTES, c.minutes);
        SetDlgItemTextW(page, IDC_OPT_DAYS, c.days);
        EXPECT_FALSE(Press(PSBTN_OK));
        EXPECT_EQ(g_boxes, std::vector<std::wstring>{c.message});
    }
    // The upper bounds are accepted: 120 minutes are stored as 120 * 60000 = 7200000 ms.
    SetDlgItemTextW(page, IDC_OPT_MINUTES, L"120");
    SetDlgItemTextW(page, IDC_OPT_DAYS, L"365");
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.DB_AutoSave, 120u * 60000u);
}

TEST_F(OptionsSheet, TheDatabaseCheckBoxesEnableTheirFieldsAsTheBoxesThemselvesSay)
{
    Open(kDatabase);
    CDlgOptDatabase& page = options->m_database;
    Screenshot(L"options-database");
    // With default settings the minutes field starts enabled.
    EXPECT_TRUE(IsWindowEnabled(Item(page, IDC_OPT_MINUTES)));
    Click(page, IDC_OPT_AUTOSAVE);
    EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_OPT_MINUTES)));
    EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_OPT_MINUTES_SPIN)));
    // A second notification without a change leaves the flag with the box.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_OPT_AUTOSAVE, BN_CLICKED),
                 LPARAM(Item(page, IDC_OPT_AUTOSAVE)));
    EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_OPT_MINUTES)));
    Click(page, IDC_OPT_KEEP);
    EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_OPT_DAYS)));
    EXPECT_FALSE(IsWindowEnabled(Item(page, IDC_OPT_DAYS_SPIN)));
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.DB_AutoSaveEnabled, FALSE);
    EXPECT_EQ(g_Settings.DB_KeepRecordsEnabled, FALSE);
}

TEST_F(OptionsSheet, TheInterfacePageShowsTheColoursAndTheLineAndWritesBackTheChoices)
{
    g_Settings.V_LineStyle = PS_DOT;
    g_Settings.V_ColorLine = RGB(255, 0, 0);
    g_Settings.V_ColorFirst = RGB(0, 255, 0);
    g_Settings.V_ColorSec = RGB(0, 0, 255);
    Open(kInterface);
    CDlgOptView& page = options->m_view;
    // PS_DOT shows as "Dot".
    EXPECT_EQ(ComboText(page, IDC_OPT_LINE_STYLE), L"Dot");
    EXPECT_EQ(page.m_lineColor.GetSelectedColor(), RGB(255, 0, 0));
    EXPECT_EQ(page.m_colorFirst.GetSelectedColor(), RGB(0, 255, 0));
    EXPECT_EQ(page.m_colorSecond.GetSelectedColor(), RGB(0, 0, 255));
    // The highlight box starts ticked from the default settings.
    EXPECT_TRUE(Checked(page, IDC_OPT_COLOR_HILIGHT));
    EXPECT_EQ(page.m_sample.m_nLineStyle, PS_DOT);
    EXPECT_EQ(page.m_sample.m_crLine, RGB(255, 0, 0));
    Screenshot(L"options-interface");

    // "Dash" and a new line colour reach the sample at once, g_Settings only on OK.
    SelectCombo(page, IDC_OPT_LINE_STYLE, 3);
    EXPECT_EQ(page.m_sample.m_nLineStyle, PS_DASH);
    page.m_lineColor.SetSelectedColor(RGB(0, 128, 0));
    // The page takes the accepted colour from wParam and the picker's id from lParam.
    SendMessageW(page, kWmColorAccepted, RGB(0, 128, 0), IDC_OPT_LINE_COLOR);
    EXPECT_EQ(page.m_sample.m_crLine, RGB(0, 128, 0));
    page.m_colorSecond.SetSelectedColor(RGB(1, 2, 3));
    SendMessageW(page, kWmColorAccepted, RGB(1, 2, 3), IDC_OPT_COLOR_SECOND);
    // Unticking the highlight box writes FALSE on OK.
    Click(page, IDC_OPT_COLOR_HILIGHT);
    EXPECT_TRUE(IsWindowEnabled(page.m_colorFirst)) << "the pickers stay enabled";
    EXPECT_EQ(g_Settings.V_LineStyle, PS_DOT);

    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.V_LineStyle, PS_DASH);
    EXPECT_EQ(g_Settings.V_ColorLine, RGB(0, 128, 0));
    // The first colour was not touched and comes back as shown.
    EXPECT_EQ(g_Settings.V_ColorFirst, RGB(0, 255, 0));
    EXPECT_EQ(g_Settings.V_ColorSec, RGB(1, 2, 3));
    EXPECT_EQ(g_Settings.V_ColorHilight, FALSE);
}

TEST_F(OptionsSheet, ALineStyleOutsideTheListSelectsNothingAndStays)
{
    // 4 matches no entry in the style list.
    g_Settings.V_LineStyle = 4;
    Open(kInterface);
    // Nothing is selected, and OK leaves the stored style unchanged.
    EXPECT_EQ(SendMessageW(Item(options->m_view, IDC_OPT_LINE_STYLE), CB_GETCURSEL, 0, 0), CB_ERR);
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.V_LineStyle, 4);
}

TEST_F(OptionsSheet, TheAdaptersPageKeepsDisabledNamesOfDevicesNotListed)
{
    // With no adapters in the manager the page lists no rows, so this name matches none.
    g_Settings.Adapter_Disabled = {"\\Device\\NPF_{gone}"};
    g_Settings.Adapter_PromiscMode = TRUE;
    Open(kAdapters);
    CDlgOptAdapter& page = options->m_adapters;
    EXPECT_TRUE(Checked(page, IDC_OPT_PROMISCUOUS));
    // The check-driver box starts ticked from the default settings.
    EXPECT_TRUE(Checked(page, IDC_OPT_CHECK_DRIVER));
    Screenshot(L"options-adapters");
    Click(page, IDC_OPT_PROMISCUOUS);
    Click(page, IDC_OPT_CHECK_DRIVER);
    ASSERT_TRUE(Press(PSBTN_OK));
    EXPECT_EQ(g_Settings.Adapter_PromiscMode, FALSE);
    EXPECT_EQ(g_Settings.Adapter_CheckDriver, FALSE);
    EXPECT_EQ(g_Settings.Adapter_Disabled, std::vector<std::string>{"\\Device\\NPF_{gone}"});
    // The kept name reaches the manager as well as the settings.
    EXPECT_EQ(manager.GetDisabledNames(), std::vector<std::string>{"\\Device\\NPF_{gone}"});
    EXPECT_FALSE(manager.IsPromiscuous());
}

TEST(AdapterOpenFailureText, NamesTheAdapterAndTakesOutsideTextLiterally)
{
    // The % sequences come out literally; with the promiscuous flag the text adds " with
    // promiscuous mode".
    EXPECT_EQ(AdapterOpenFailureText(L"eth0 %s %n", true, L"no such device %d"),
              L"Can't open adapter eth0 %s %n with promiscuous mode:\nno such device %d");
    EXPECT_EQ(AdapterOpenFailureText(L"lo", false, L"denied"), L"Can't open adapter lo:\ndenied");
}
} // namespace
