// The Options sheet against the main window: what an accepted sheet changes reaches the view's
// lists (grid lines and row colours, read back as pixels), its periodic save and the profile.
#include "MainFrame.h"

#include "AdapterManager.h"
#include "ColorPopup.h"
#include "DatabaseManager.h"
#include "FrameInProcess.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "OptionsSheet.h"
#include "Profile.h"
#include "Settings.h"
#include "TallyView.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Texts of the message boxes raised while RecordBox is installed.
std::vector<std::wstring> g_boxes;

// Installed for the whole suite: it keeps the text and answers IDOK without showing anything.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

// A profile name for each process; ProfileKey is where the registry keeps it.
std::wstring ProfileName()
{
    return L"OptionsView" + std::to_wstring(GetCurrentProcessId());
}

std::wstring ProfileKey()
{
    return L"Software\\Tollgate Tests\\" + ProfileName();
}

class OptionsView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without a display no frame is built; s_frame stays null and each test's SetUp skips.
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            return;
        // The frame loads the settings: a profile left by an earlier run (Wine reuses process
        // ids) must not be in it.
        RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
        fw::SetRegistryKey(L"Tollgate Tests", ProfileName());
        s_before = fw::SetMessageBoxHandler(RecordBox);
        g_Settings = Settings{};
        // The periodic save starts off, so the database test can switch it on.
        g_Settings.DB_AutoSaveEnabled = FALSE;
        g_Settings.G_CheckUpdate = FALSE;
        s_main = new FrameInProcess;
        s_frame = &s_main->Frame();
        ASSERT_TRUE(s_main->Open(true));
    }

    static void TearDownTestSuite()
    {
        // Nothing was built when the suite had no display.
        if (!s_main)
            return;
        delete s_main;
        s_main = nullptr;
        s_frame = nullptr;
        fw::SetMessageBoxHandler(s_before);
        RegDeleteTreeW(HKEY_CURRENT_USER, ProfileKey().c_str());
    }

    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_NE(s_frame, nullptr);
        // The tests share one frame, and with it this view and its lists.
        view = s_frame->GetTallyView();
        ASSERT_NE(view, nullptr);
        g_boxes.clear();
    }

    // Opens the sheet on a page, lets change() work on it, presses OK (or Cancel) and applies
    // the result as the Options command does.
    template <typename Change> INT_PTR RunSheet(int page, bool ok, Change change)
    {
        COptionsSheet options(*s_frame, &manager);
        EXPECT_TRUE(options.m_sheet.Create(*s_frame));
        EXPECT_TRUE(options.m_sheet.SetActivePage(page));
        change(options);
        // Read before the sheet writes g_Settings back, so ApplyToView gets the unit that was in
        // force.
        const int oldUnit = g_Settings.G_View;
        const int id = ok ? IDOK : IDCANCEL;
        SendMessageW(options.m_sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     LPARAM(options.m_sheet.GetDlgItem(id)));
        fw::MessageLoop().PumpWaitingMessages();
        EXPECT_TRUE(options.m_sheet.HasEnded());
        // A cancelled sheet applies nothing.
        if (options.m_sheet.GetResult() == IDOK)
            COptionsSheet::ApplyToView(view, oldUnit);
        return options.m_sheet.GetResult();
    }

    // A point of the filter list below its rows on the first column's grid line.
    COLORREF GridLinePixel()
    {
        CExtListCtrl& list = view->GetFilterList();
        list.UpdateWindow();
        // The right edge of the column shown first, where a vertical grid line falls; two pixels
        // above the bottom is below the rows.
        const int x = list.GetColumnWidth(list.GetColumnOrderArray()[0]) - 1;
        return PixelAt(list, x, list.GetClientRect().bottom - 2);
    }
    // A point of the second row's background.
    COLORREF SecondRowPixel()
    {
        CExtListCtrl& list = view->GetFilterList();
        RECT row{};
        // Row 1 is the second row; the point sits two pixels inside its right end, one below its
        // top.
        list.GetItemRect(1, row, LVIR_BOUNDS);
        return PixelAt(list, row.right - 2, row.top + 1);
    }

    static FrameInProcess* s_main;
    static CMainFrame* s_frame;
    static fw::MessageBoxHandler s_before;
    CAdapterManager manager; // no adapters
    CTallyView* view = nullptr;
};

FrameInProcess* OptionsView::s_main = nullptr;
CMainFrame* OptionsView::s_frame = nullptr;
fw::MessageBoxHandler OptionsView::s_before = nullptr;

TEST_F(OptionsView, AcceptedGridLinesAndRowColoursReachTheListsAndTheProfile)
{
    ASSERT_GE(view->GetFilterList().GetItemCount(), 2);
    const COLORREF noLine = GridLinePixel();
    // Red must not be there already, or the check after OK would prove nothing.
    ASSERT_NE(noLine, RGB(255, 0, 0));

    // Cancelled: nothing changes.
    EXPECT_EQ(RunSheet(3, false,
                       [](COptionsSheet& options)
                       {
                           SendMessageW(GetDlgItem(options.m_view, IDC_OPT_LINE_STYLE),
                                        CB_SETCURSEL, 1, 0);
                           SendMessageW(options.m_view, WM_COMMAND,
                                        MAKEWPARAM(IDC_OPT_LINE_STYLE, CBN_SELCHANGE), 0);
                       }),
              IDCANCEL);
    // The style stays -1 as the frame loaded it.
    EXPECT_EQ(g_Settings.V_LineStyle, -1);
    EXPECT_EQ(GridLinePixel(), noLine);

    EXPECT_EQ(RunSheet(3, true,
                       [](COptionsSheet& options)
                       {
                           CDlgOptView& page = options.m_view;
                           SendMessageW(GetDlgItem(page, IDC_OPT_LINE_STYLE), CB_SETCURSEL, 1, 0);
                           SendMessageW(page, WM_COMMAND,
                                        MAKEWPARAM(IDC_OPT_LINE_STYLE, CBN_SELCHANGE), 0);
                           page.m_lineColor.SetSelectedColor(RGB(255, 0, 0));
                           SendMessageW(page, kWmColorAccepted, RGB(255, 0, 0), IDC_OPT_LINE_COLOR);
                           page.m_colorSecond.SetSelectedColor(RGB(250, 200, 120));
                           SendMessageW(page, kWmColorAccepted, RGB(250, 200, 120),
                                        IDC_OPT_COLOR_SECOND);
                       }),
              IDOK);
    // Index 1 of the style list is PS_SOLID.
    EXPECT_EQ(g_Settings.V_LineStyle, PS_SOLID);
    EXPECT_EQ(GridLinePixel(), RGB(255, 0, 0));
    EXPECT_EQ(SecondRowPixel(), RGB(250, 200, 120));
    int stored = -1;
    ASSERT_TRUE(ReadSettingDword(L"V_LineStyle", stored));
    EXPECT_EQ(stored, PS_SOLID);
    DWORD color = 0;
    ASSERT_TRUE(ReadSettingDword(L"V_ColorSec", color));
    EXPECT_EQ(color, RGB(250, 200, 120));

    // "Enable colors" off: the rows lose their alternating colour.
    RunSheet(3, true,
             [](COptionsSheet& options)
             { SendMessageW(GetDlgItem(options.m_view, IDC_OPT_COLOR_HILIGHT), BM_CLICK, 0, 0); });
    EXPECT_EQ(g_Settings.V_ColorHilight, FALSE);
    EXPECT_NE(SecondRowPixel(), RGB(250, 200, 120));
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(OptionsView, TheDatabasePageStartsAndStopsThePeriodicSave)
{
    EXPECT_FALSE(view->IsAutoSaveRunning());
    // Autosave starts off, so the click ticks it; 2 minutes become 2 * 60000 = 120000 ms.
    RunSheet(2, true,
             [](COptionsSheet& options)
             {
                 SendMessageW(GetDlgItem(options.m_database, IDC_OPT_AUTOSAVE), BM_CLICK, 0, 0);
                 SetDlgItemTextW(options.m_database, IDC_OPT_MINUTES, L"2");
             });
    EXPECT_EQ(g_Settings.DB_AutoSaveEnabled, TRUE);
    EXPECT_EQ(g_Settings.DB_AutoSave, 120000u);
    EXPECT_TRUE(view->IsAutoSaveRunning());
    // The profile holds the new interval too.
    EXPECT_EQ(fw::GetProfileInt(kSettingsSection, L"DB_AutoSave", 0), 120000u);

    // A second click unticks the box and stops the save.
    RunSheet(2, true,
             [](COptionsSheet& options)
             { SendMessageW(GetDlgItem(options.m_database, IDC_OPT_AUTOSAVE), BM_CLICK, 0, 0); });
    EXPECT_FALSE(view->IsAutoSaveRunning());
}

TEST_F(OptionsView, AChangedUnitShowsInTheFilterRows)
{
    g_Settings.G_View = 2;
    RunSheet(0, true,
             [](COptionsSheet& options)
             {
                 const HWND units = GetDlgItem(options.m_general, IDC_OPT_UNIT);
                 // No CBN_SELCHANGE is sent; the page reads the current selection on OK, and index
                 // 0 writes G_View 0.
                 SendMessageW(units, CB_SETCURSEL, 0, 0);
             });
    EXPECT_EQ(g_Settings.G_View, 0);
    // The refresh timer redraws the rows in the new unit.
    view->Send(WM_TIMER, CTallyView::kRefreshTimer);
    const std::wstring received = view->GetFilterList().GetItemText(0, 3);
    // Column 3 shows its value without the "Mb" of the old unit.
    EXPECT_NE(received.find(L"0"), std::wstring::npos) << received;
    EXPECT_EQ(received.find(L"Mb"), std::wstring::npos) << received;
}
} // namespace
