// The report dialog on a real window: the filters it lists and ticks, the four sort choices kept
// in the settings, the filters it hands over, and the filter list's menu.
#include "DlgTrafficReport.h"

#include "FilterFactory.h"
#include "PopupMenu.h"
#include "ReportTestSupport.h"
#include "Settings.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
// Shared with RecordPopupMenu, which as a plain function has no other place to keep them.
std::vector<std::wstring> g_menuItems;
int g_menusShown = 0;
UINT g_chosenCommand = 0;

// Records the pop-up's items and "chooses" one the way the system does: a command to the owner.
UINT RecordPopupMenu(HMENU popup, UINT, POINT, HWND owner)
{
    ++g_menusShown;
    g_menuItems.clear();
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
    {
        // Item texts longer than the buffer are cut.
        wchar_t text[64] = L"";
        GetMenuStringW(popup, UINT(i), text, int(std::size(text)), MF_BYPOSITION);
        g_menuItems.push_back(text);
    }
    // Posted rather than sent, so the command arrives only after the menu call returns; RightClick
    // pumps the queue to deliver it.
    if (g_chosenCommand)
        PostMessageW(owner, WM_COMMAND, g_chosenCommand, 0);
    return 0;
}

std::wstring ComboText(const fw::Window& dialog, int id)
{
    const HWND combo = dialog.GetDlgItem(id);
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // No selection gives a marker no real choice has, so a test can tell an empty combo from a
    // chosen item.
    if (index == CB_ERR)
        return L"(none)";
    wchar_t text[64] = L"";
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return text;
}

class TrafficReportDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_Settings = Settings{};
        fw::SetPopupMenuHandler(RecordPopupMenu);
        g_menusShown = 0;
        g_chosenCommand = 0;
        // Three filters in a known order; only the second is created with false.
        for (const char* name : {"Internet", "Suspended \xC3\xA9t\xC3\xA9", "FTP"})
        {
            CFilter* filter =
                registry.CreateNewFilter(std::string(name) != "Suspended \xC3\xA9t\xC3\xA9");
            // Each name is set while the filter's own lock is held.
            CTarnLocker::Guard hold(filter->GetLock());
            filter->SetName(name);
        }
    }

    // The handler is put back after each test, so no later test records into these globals.
    void TearDown() override { fw::SetPopupMenuHandler(nullptr); }

    bool Ticked(CDlgTrafficReport& dialog, int row)
    {
        // In a check-box list view, state image 2 is ticked and 1 is unticked.
        return dialog.GetFilterList().GetItemState(row, LVIS_STATEIMAGEMASK) ==
               INDEXTOSTATEIMAGEMASK(2);
    }

    void Click(CDlgTrafficReport& dialog, int id)
    {
        // Sent as the button itself would send it: the control id with BN_CLICKED and the
        // control's handle as lParam.
        dialog.Send(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
    }

    void RightClick(CDlgTrafficReport& dialog, HWND on)
    {
        RECT place{};
        GetWindowRect(on, &place);
        // The point is in screen coordinates, five pixels inside the control's corner.
        dialog.Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(on),
                    MAKELPARAM(place.left + 5, place.top + 5));
        PumpMessages();
    }

    CFilterFactory registry;
};
} // namespace

TEST_F(TrafficReportDialog, OpensWithEveryFilterTickedInRegistryOrderAndTheStoredChoices)
{
    CDlgTrafficReport dialog(nullptr, &registry);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(dialog.GetText(), L"Traffic Report");
    CExtListCtrl& list = dialog.GetFilterList();
    ASSERT_EQ(list.GetItemCount(), 3);
    const wchar_t* names[] = {L"Internet", L"Suspended \u00e9t\u00e9", L"FTP"};
    for (int row = 0; row < 3; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.GetItemText(row, 0), L"");
        EXPECT_EQ(list.GetItemText(row, 1), names[row]);
        EXPECT_TRUE(Ticked(dialog, row));
        // Each row's item data is the registry's filter at the same position.
        EXPECT_EQ(list.GetItemData(row, 0), registry.GetFilter(row));
    }
    EXPECT_EQ(list.GetColumnWidth(0), 35);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    // An empty profile's choices: hosts by total, descending; days by date, ascending.
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HOST_COLUMN), L"Total");
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HOST_DIRECTION), L"Descending");
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HISTORY_COLUMN), L"Date");
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HISTORY_DIRECTION), L"Ascending");
    // The host sort offers 7 choices and the history sort 4.
    EXPECT_EQ(SendMessageW(dialog.GetDlgItem(IDC_REPORT_HOST_COLUMN), CB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(SendMessageW(dialog.GetDlgItem(IDC_REPORT_HISTORY_COLUMN), CB_GETCOUNT, 0, 0), 4);
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    PumpMessages();
    SaveScreenshot(dialog, L"report-dialog");
}

TEST_F(TrafficReportDialog, SavingHandsOverTheTickedFiltersAndKeepsTheChoicesForTheNextReport)
{
    {
        CDlgTrafficReport dialog(nullptr, &registry);
        ASSERT_TRUE(dialog.Create(nullptr));
        SendMessageW(dialog.GetDlgItem(IDC_REPORT_HOST_COLUMN), CB_SETCURSEL, 0, 0);
        SendMessageW(dialog.GetDlgItem(IDC_REPORT_HISTORY_DIRECTION), CB_SETCURSEL, 1, 0);
        // Unticking the second row leaves the first and the third as the filters handed over.
        dialog.GetFilterList().SetItemState(1, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
        Click(dialog, IDOK);
        // OK closes the dialog, but its choices stay readable afterwards.
        EXPECT_FALSE(dialog.IsWindow());
        EXPECT_EQ(dialog.GetChosenFilters(),
                  (std::vector<Filter*>{registry.GetFilter(0), registry.GetFilter(2)}));
        EXPECT_EQ(dialog.GetHostColumn(), 0);
        EXPECT_EQ(dialog.GetHistoryDirection(), 1);
    }
    EXPECT_EQ(g_Settings.Report_HostColumn, 0);
    // The direction settings hold the combo's index, so the untouched Descending host direction is
    // stored as 1, like the history direction set to index 1.
    EXPECT_EQ(g_Settings.Report_HostAsc, 1);
    EXPECT_EQ(g_Settings.Report_HistoryColumn, 0);
    EXPECT_EQ(g_Settings.Report_HistoryAsc, 1);

    // The next opening starts from them, with every filter ticked again.
    CDlgTrafficReport again(nullptr, &registry);
    ASSERT_TRUE(again.Create(nullptr));
    EXPECT_EQ(ComboText(again, IDC_REPORT_HOST_COLUMN), L"IP Address");
    EXPECT_EQ(ComboText(again, IDC_REPORT_HISTORY_DIRECTION), L"Descending");
    EXPECT_TRUE(Ticked(again, 1));
    // Cancel keeps the settings as they were; saving with nothing ticked chooses nothing.
    SendMessageW(again.GetDlgItem(IDC_REPORT_HOST_COLUMN), CB_SETCURSEL, 3, 0);
    Click(again, IDCANCEL);
    EXPECT_EQ(g_Settings.Report_HostColumn, 0);
    CDlgTrafficReport none(nullptr, &registry);
    ASSERT_TRUE(none.Create(nullptr));
    // Sent with only the command id, as a menu choice arrives.
    none.Send(WM_COMMAND, ID_REPORT_DESELECT_ALL);
    Click(none, IDOK);
    EXPECT_TRUE(none.GetChosenFilters().empty());
}

TEST_F(TrafficReportDialog, AStoredChoiceOutsideItsListSelectsNothingAndIsSavedAsNone)
{
    // 7 is one past the last of the 7 host choices, and -1 is below the first.
    g_Settings.Report_HostColumn = 7;
    g_Settings.Report_HistoryAsc = -1;
    CDlgTrafficReport dialog(nullptr, &registry);
    ASSERT_TRUE(dialog.Create(nullptr));
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HOST_COLUMN), L"(none)");
    EXPECT_EQ(ComboText(dialog, IDC_REPORT_HISTORY_DIRECTION), L"(none)");
    Click(dialog, IDOK);
    // OK with nothing selected stores -1, which is CB_ERR.
    EXPECT_EQ(g_Settings.Report_HostColumn, -1);
    EXPECT_EQ(g_Settings.Report_HistoryAsc, -1);
}

TEST_F(TrafficReportDialog, OnlyTheFilterListHasAMenuAndItsCommandsTickTheRows)
{
    CDlgTrafficReport dialog(nullptr, &registry);
    ASSERT_TRUE(dialog.Create(nullptr));
    RightClick(dialog, dialog.GetDlgItem(IDC_REPORT_HOST_COLUMN));
    // Right-clicks on a combo and on the dialog itself show no menu.
    RightClick(dialog, dialog);
    EXPECT_EQ(g_menusShown, 0);

    g_chosenCommand = ID_REPORT_INVERT_SELECTED;
    // With the third row unticked, inverting leaves only the third ticked.
    dialog.GetFilterList().SetItemState(2, INDEXTOSTATEIMAGEMASK(1), LVIS_STATEIMAGEMASK);
    RightClick(dialog, dialog.GetFilterList());
    EXPECT_EQ(g_menusShown, 1);
    EXPECT_EQ(g_menuItems,
              (std::vector<std::wstring>{L"&Select All", L"&Deselect All", L"&Invert Selected"}));
    // Two of three were ticked: only the third is now.
    EXPECT_FALSE(Ticked(dialog, 0));
    EXPECT_FALSE(Ticked(dialog, 1));
    EXPECT_TRUE(Ticked(dialog, 2));

    dialog.Send(WM_COMMAND, ID_REPORT_SELECT_ALL);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Ticked(dialog, row)) << row;
    dialog.Send(WM_COMMAND, ID_REPORT_DESELECT_ALL);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(Ticked(dialog, row)) << row;
}
