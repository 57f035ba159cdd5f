// The save dialog's seam and the form of its filter, and the pop-up menu's seam with the menus of
// the resources it shows.
#include "FileDialog.h"
#include "PopupMenu.h"

#include "resource.h"

#include <gtest/gtest.h>

namespace
{
// Holds a copy of the last request ChooseReport received, so the test can check what
// AskSaveFileName passed on.
fw::SaveFileRequest g_request;

// Acts as the installed save handler: it records the request and answers true with a fixed path,
// as if a file had been chosen.
bool ChooseReport(const fw::SaveFileRequest& request, std::wstring& path)
{
    g_request = request;
    path = L"C:\\r\\Report.htm";
    return true;
}

UINT g_shownItems = 0;

// Records how many items the menu given to the pop-up handler holds, and returns 0.
UINT CountItems(HMENU popup, UINT, POINT, HWND)
{
    g_shownItems = UINT(GetMenuItemCount(popup));
    return 0;
}
} // namespace

TEST(FileDialog, TheFilterReachesTheSystemWithNulsAndRequestsReachTheHandler)
{
    const std::wstring filter =
        fw::ToSystemFilter(L"CSV files (*.csv)|*.csv|HTML files (*.htm;)|*.htm||");
    // Each | becomes a NUL. The explicit length of 51 keeps the embedded NULs and the closing
    // double NUL, which a plain literal would cut at the first NUL.
    EXPECT_EQ(filter,
              std::wstring(L"CSV files (*.csv)\0*.csv\0HTML files (*.htm;)\0*.htm\0\0", 51));

    // The previous handler is kept so it can be put back at the end; the value returned there
    // shows ChooseReport was the one installed.
    const fw::SaveFileHandler before = fw::SetSaveFileHandler(ChooseReport);
    fw::SaveFileRequest request;
    request.filter = L"a|*.a||";
    request.defaultExtension = L"csv";
    request.initialFolder = L"C:\\r\\";
    std::wstring path;
    EXPECT_TRUE(fw::AskSaveFileName(request, path));
    EXPECT_EQ(path, L"C:\\r\\Report.htm");
    EXPECT_EQ(g_request.initialFolder, L"C:\\r\\");
    EXPECT_EQ(g_request.defaultExtension, L"csv");
    EXPECT_EQ(fw::SetSaveFileHandler(before), &ChooseReport);
}

TEST(PopupMenu, AResourceMenuIsOwnedOnceAndItsPopUpGoesThroughTheHandler)
{
    fw::MenuResource menu(IDR_REPORT_MENU);
    ASSERT_NE(menu.Get(), nullptr);
    ASSERT_NE(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);
    const HMENU handle = menu.Get();
    // Moving empties the source, so only one MenuResource holds the handle.
    fw::MenuResource moved(std::move(menu));
    EXPECT_EQ(menu.Get(), nullptr);
    EXPECT_EQ(moved.Get(), handle);
    EXPECT_EQ(fw::MenuResource(1).Get(), nullptr); // no such menu

    fw::SetPopupMenuHandler(CountItems);
    fw::ShowPopupMenu(moved.GetSubMenu(0), TPM_LEFTALIGN, POINT{}, nullptr);
    EXPECT_EQ(g_shownItems, 3u);
    fw::SetPopupMenuHandler(nullptr);

    // Move-assigning over a MenuResource must destroy the menu it held before taking the new one.
    moved = fw::MenuResource(IDR_REPORT_MENU);
    EXPECT_FALSE(IsMenu(handle)); // the menu held before was destroyed
}
