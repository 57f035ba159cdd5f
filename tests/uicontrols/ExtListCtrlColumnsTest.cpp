/*
 * Checks that CExtListCtrl saves and restores its column widths and order, handles header clicks
 * and sorting, and shows a tooltip for each cell, using a real window inside TestHost.
 * ListColumns::SetUp skips the test when there is no display, then deletes the test profile tree,
 * so each test starts with no stored widths or order. MakeList adds the four columns before it
 * loads the stored values, and the test at ALoadBeforeAnyColumn shows why that order matters.
 * HeaderClicks and CellTips build on this fixture: they fill in rows, drive the list with
 * WM_NOTIFY messages they build themselves, with real header mouse input or through
 * fw::PreTranslateMessage, and then read back the sort state, the row texts and the tooltip ids.
 */
#include "ExtListCtrl.h"

#include "MessageLoop.h"
#include "Profile.h"
#include "ToolTipService.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace
{
constexpr DWORD kListStyle = WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED;
constexpr UINT kListId = 104;
// Section and value names that the list reads with LoadColumnWidths and LoadColumnOrder and writes
// when it is destroyed; Stored reads them back under the same names.
const wchar_t kSection[] = L"FilterView";
const wchar_t kWidthValue[] = L"Columns width";
const wchar_t kOrderValue[] = L"Columns order";

class ListColumns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(host.IsWindow());
        fw::SetRegistryKey(L"Tollgate Tests", L"uicontrols_tests");
        // Removing the whole tree clears anything an earlier test saved, so "<absent>" in Stored
        // means this test wrote nothing.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tollgate Tests\\uicontrols_tests");
    }

    // A list with four columns of 25, 150, 100 and 75 pixels, laid out the way its owners do.
    std::unique_ptr<CExtListCtrl> MakeList(bool save = true)
    {
        auto list = std::make_unique<CExtListCtrl>();
        EXPECT_TRUE(list->Create(kListStyle, {0, 0, 540, 380}, host, kListId));
        // With save false, destroying the list writes nothing back, so cases that seed the profile
        // themselves cannot disturb later cases.
        list->m_bSaveColumns = save;
        list->m_strSection = kSection;
        list->AddColumn(L"#", 25);
        list->AddColumn(L"Filter", 150);
        list->AddColumn(L"Received", 100);
        list->AddColumn(L"Sent", 75);
        // The loads must come after AddColumn; a load made before any column exists only records
        // the value name for saving.
        list->LoadColumnWidths(kWidthValue);
        list->LoadColumnOrder(kOrderValue);
        return list;
    }

    std::vector<int> Widths(const CExtListCtrl& list)
    {
        std::vector<int> widths;
        for (int i = 0; i < list.GetColumnCount(); ++i)
            widths.push_back(list.GetColumnWidth(i));
        return widths;
    }

    // The "<absent>" default tells a missing value apart from an empty one.
    static std::wstring Stored(const wchar_t* value)
    {
        return fw::GetProfileString(kSection, value, L"<absent>");
    }

    TestHost host;
};

TEST_F(ListColumns, SavesWidthsAndOrderWhenDestroyedAndRestoresThemWhenMadeAgain)
{
    auto list = MakeList();
    list->SetColumnWidth(1, 210);
    list->SetColumnWidth(3, 60);
    list->SetColumnOrderArray({0, 2, 1, 3});
    list->DestroyWindow();
    // Every field, the last one included, is followed by a comma.
    EXPECT_EQ(Stored(kWidthValue), L"25,210,100,60,");
    EXPECT_EQ(Stored(kOrderValue), L"0,2,1,3,");

    auto again = MakeList();
    EXPECT_EQ(Widths(*again), (std::vector<int>{25, 210, 100, 60}));
    EXPECT_EQ(again->GetColumnOrderArray(), (std::vector<int>{0, 2, 1, 3}));
}

TEST_F(ListColumns, AppliesTheStoredFieldsThatItCanUse)
{
    struct Case
    {
        const wchar_t* widths;
        std::vector<int> expectedWidths;
        const wchar_t* order;
        std::vector<int> expectedOrder;
    };
    // Trace of "0,,x, +90": the fields 0, empty and x are skipped, and " +90" is read as 90 for
    // column 3. In "31px" the leading 31 is used, and the fifth fields (34 and 9) are ignored. An
    // order with empty fields keeps the default index at those positions. Orders with a duplicate,
    // an index of 4 or more, or a negative index are rejected whole.
    const Case cases[] = {
        {L"", {25, 150, 100, 75}, L"", {0, 1, 2, 3}},
        // Fewer fields: the rest keep theirs.
        {L"40,", {40, 150, 100, 75}, L"1,0,", {1, 0, 2, 3}},
        // A zero, empty or unreadable width leaves its column alone; blanks and signs are read.
        {L"0,,x, +90", {25, 150, 100, 90}, L"3,,,0", {3, 1, 2, 0}},
        {L"30,31px,32,33,34,", {30, 31, 32, 33}, L"2,3,0,1,9,", {2, 3, 0, 1}},
        // An order that does not name each column once is not applied.
        {L"", {25, 150, 100, 75}, L"1,1,", {0, 1, 2, 3}},
        {L"", {25, 150, 100, 75}, L"0,1,2,7,", {0, 1, 2, 3}},
        {L"", {25, 150, 100, 75}, L"-1,", {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.widths) + L" | " + c.order));
        fw::WriteProfileString(kSection, kWidthValue, c.widths);
        fw::WriteProfileString(kSection, kOrderValue, c.order);
        auto list = MakeList(false);
        EXPECT_EQ(Widths(*list), c.expectedWidths);
        EXPECT_EQ(list->GetColumnOrderArray(), c.expectedOrder);
    }
}

TEST_F(ListColumns, WritesNothingWhenTheOwnerDidNotAskForIt)
{
    MakeList(false)->DestroyWindow();
    EXPECT_EQ(Stored(kWidthValue), L"<absent>");
    EXPECT_EQ(Stored(kOrderValue), L"<absent>");
}

TEST_F(ListColumns, ALoadBeforeAnyColumnOnlyNamesTheValueToSaveUnder)
{
    // This "10,10," is never applied, because no column exists when LoadColumnWidths runs.
    fw::WriteProfileString(kSection, kWidthValue, L"10,10,");
    auto list = std::make_unique<CExtListCtrl>();
    ASSERT_TRUE(list->Create(kListStyle, {0, 0, 540, 380}, host, kListId));
    list->m_bSaveColumns = true;
    list->m_strSection = kSection;
    list->LoadColumnWidths(kWidthValue);
    list->AddColumn(L"A", 50);
    list->AddColumn(L"B", 60);
    EXPECT_EQ(Widths(*list), (std::vector<int>{50, 60}));
    // Destroying the list saves the widths under the name recorded by the early load.
    list.reset();
    EXPECT_EQ(Stored(kWidthValue), L"50,60,");
    // Never loaded, so never named: nothing to save under.
    EXPECT_EQ(Stored(kOrderValue), L"<absent>");
}

class HeaderClicks : public ListColumns
{
protected:
    void SetUp() override
    {
        ListColumns::SetUp();
        // An ASSERT or skip in the base SetUp returns only from that function, so the derived
        // SetUp has to check before it goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        list = MakeList(false);
        // The texts sort differently by code unit than by number or by letter case, and "10"
        // appears twice; column 1 gets "tag " plus the text so a test can check that whole rows
        // moved.
        for (const wchar_t* text : {L"9", L"10", L"B", L"a", L"10"})
        {
            const int row = list->AddItem(text);
            list->SetItemText(row, 1, std::wstring(L"tag ") + text);
        }
        // Clears whatever arrived while the list was being filled, so tests count only what their
        // own clicks cause.
        host.notifications.clear();
    }

    // What the header sends its list when a heading is clicked.
    void Click(int column, int button)
    {
        // Built as if the header sent it: hwndFrom is the header and idFrom is 0. Send delivers it
        // straight to the list and skips the header.
        NMHEADERW click{};
        click.hdr.hwndFrom = list->GetHeader();
        click.hdr.idFrom = 0;
        click.hdr.code = HDN_ITEMCLICKW;
        click.iItem = column;
        click.iButton = button;
        list->Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
    }

    std::vector<std::wstring> Column(int column)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts.push_back(list->GetItemText(row, column));
        return texts;
    }

    std::unique_ptr<CExtListCtrl> list;
};

TEST_F(HeaderClicks, UpdateTheSortStateAndReachTheOwnerFromTheList)
{
    struct Step
    {
        int column;
        int button;
        int sortColumn;
        bool ascending;
    };
    // A left click (button 0) on the sorted column flips the direction; a left click on another
    // column sorts it ascending; a right click (button 1) leaves the sort state as it was but is
    // still forwarded.
    const Step steps[] = {
        {1, 0, 1, true}, {1, 0, 1, false}, {1, 0, 1, true},  {2, 0, 2, true},
        {2, 1, 2, true}, {2, 0, 2, false}, {0, 1, 2, false}, {0, 0, 0, true},
    };
    int index = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(index++);
        host.notifications.clear();
        Click(step.column, step.button);
        EXPECT_EQ(list->m_nSortColumn, step.sortColumn);
        EXPECT_EQ(list->m_bSortAscending, step.ascending);
        // Exactly one notification reaches the owner for each click. It carries the list's own
        // window and control id, with the item and button unchanged.
        ASSERT_EQ(host.notifications.size(), 1u);
        const ReceivedNotify& received = host.notifications[0];
        EXPECT_EQ(received.code, UINT(HDN_ITEMCLICKW));
        EXPECT_EQ(received.from, list->GetHwnd());
        EXPECT_EQ(received.id, kListId);
        EXPECT_EQ(received.item, step.column);
        EXPECT_EQ(received.button, step.button);
    }
    // The rows stay as they were unless the owner asked for sorting.
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"9", L"10", L"B", L"a", L"10"}));
}

TEST_F(HeaderClicks, AClickOnTheHeaderItselfReachesTheOwner)
{
    RECT heading{};
    Header_GetItemRect(list->GetHeader(), 2, &heading);
    // The middle of heading 2, at half the header's height, so the click lands on that heading.
    const LPARAM point = MAKELPARAM((heading.left + heading.right) / 2, heading.bottom / 2);
    SendMessageW(list->GetHeader(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(list->GetHeader(), WM_LBUTTONUP, 0, point);
    PumpMessages();
    EXPECT_EQ(list->m_nSortColumn, 2);
    // Both the A and W codes are counted, so the check holds whichever character set the forwarded
    // notification uses.
    const auto clicks = std::count_if(host.notifications.begin(), host.notifications.end(),
                                      [&](const ReceivedNotify& n)
                                      {
                                          return (n.code == UINT(HDN_ITEMCLICKW) ||
                                                  n.code == UINT(HDN_ITEMCLICKA)) &&
                                                 n.from == list->GetHwnd() && n.item == 2;
                                      });
    EXPECT_EQ(clicks, 1);
}

TEST_F(HeaderClicks, SortTheRowsByTextBeforeTheOwnerHearsOfItWhenAsked)
{
    // With m_bAutoSort set, the list sorts its rows before the click reaches the owner.
    list->m_bAutoSort = true;
    int nine = 0;
    // Row 0 holds "9"; once sorted ascending it is at index 2, and its data pointer and selection
    // must move there with it.
    list->SetItemData(0, 0, &nine);
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);

    Click(0, 0);
    // Compared by code unit: "10" before "9", "B" before "a".
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"10", L"10", L"9", L"B", L"a"}));
    // Every cell, the record and the state move with their row.
    for (int row = 0; row < list->GetItemCount(); ++row)
        EXPECT_EQ(list->GetItemText(row, 1), L"tag " + list->GetItemText(row, 0)) << row;
    EXPECT_EQ(list->GetItemData(2, 0), &nine);
    EXPECT_EQ(list->GetItemState(2, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), 0u);

    // A second click on the same column sorts descending; "9" is again third, so its data is
    // checked at index 2 once more.
    Click(0, 0);
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"a", L"B", L"9", L"10", L"10"}));
    EXPECT_EQ(list->GetItemData(2, 0), &nine);
}

TEST_F(HeaderClicks, SortingOrdersAnyListLikeASortOfItsTexts)
{
    list->DeleteAllItems();
    list->Send(WM_SETREDRAW, FALSE);
    // A fixed seed makes the 150 rows the same on every run: values 0 to 39, and about a third of
    // them get an "x" prefix.
    std::mt19937 random(7);
    std::vector<std::wstring> texts;
    for (int i = 0; i < 150; ++i)
    {
        // Few distinct values, so that many rows are equal.
        std::wstring text = std::to_wstring(random() % 40);
        if (random() % 3 == 0)
            text = L"x" + text;
        texts.push_back(text);
        const int row = list->AddItem(L"");
        list->SetItemText(row, 2, text);
        list->SetItemText(row, 3, L"#" + text);
    }
    for (const bool ascending : {true, false})
    {
        SCOPED_TRACE(ascending);
        ASSERT_TRUE(list->SortByColumnText(2, ascending));
        // std::sort on std::wstring compares by code unit; sorting the reversed range gives the
        // descending order.
        std::vector<std::wstring> expected = texts;
        if (ascending)
            std::sort(expected.begin(), expected.end());
        else
            std::sort(expected.rbegin(), expected.rend());
        EXPECT_EQ(Column(2), expected);
        // Column 3 holds "#" plus column 2's text, so a mismatch would mean cells were split from
        // their row.
        for (int row = 0; row < list->GetItemCount(); ++row)
            ASSERT_EQ(list->GetItemText(row, 3), L"#" + list->GetItemText(row, 2)) << row;
    }
}

TEST_F(HeaderClicks, SortingRefusesAMissingColumnAndLeavesShortListsAlone)
{
    // The list has columns 0 to 3, so 4 and -1 are refused.
    EXPECT_FALSE(list->SortByColumnText(4, true));
    EXPECT_FALSE(list->SortByColumnText(-1, true));
    // With the extra arguments (2, 2) and (3, 1), the call succeeds and leaves the rows as they
    // were.
    EXPECT_TRUE(list->SortByColumnText(0, true, 2, 2));
    EXPECT_TRUE(list->SortByColumnText(0, true, 3, 1));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"9", L"10", L"B", L"a", L"10"}));
    list->DeleteAllItems();
    // An empty list and a list with one row both count as sorted.
    EXPECT_TRUE(list->SortByColumnText(0, false));
    list->AddItem(L"only");
    EXPECT_TRUE(list->SortByColumnText(0, false));
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"only"}));
}

class CellTips : public ListColumns
{
protected:
    void SetUp() override
    {
        ListColumns::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        list = MakeList(false);
        // With 100 rows of 18 pixels, row 70 lies below the visible area until the list scrolls.
        list->SetItemHeight(18);
        list->Send(WM_SETREDRAW, FALSE);
        for (int row = 0; row < 100; ++row)
        {
            list->AddItem(L"row " + std::to_wstring(row));
            for (int column = 1; column < 4; ++column)
                list->SetItemText(row, column,
                                  L"cell " + std::to_wstring(row) + L"." + std::to_wstring(column));
        }
        list->Send(WM_SETREDRAW, TRUE);
    }

    POINT CellMiddle(int row, int column)
    {
        RECT cell{};
        list->GetSubItemRect(row, column, LVIR_LABEL, cell);
        return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }

    std::wstring AskForText(UINT_PTR id)
    {
        NMTTDISPINFOW request{};
        request.hdr.hwndFrom = fw::ToolTipService::ForThread().GetToolTip();
        request.hdr.idFrom = id;
        request.hdr.code = TTN_NEEDTEXTW;
        list->Send(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&request));
        return request.lpszText ? request.lpszText : L"<none>";
    }

    std::unique_ptr<CExtListCtrl> list;
};

TEST_F(CellTips, EachCellIsAToolOfItsOwn)
{
    TOOLINFOW tool{};
    // A tool id is (row << 10) + column + 1: row 0, column 0 gives 1, and row 1, column 2 gives
    // 1024 + 2 + 1 = 1027.
    EXPECT_EQ(list->OnToolHitTest(CellMiddle(0, 0), tool), 1);
    EXPECT_EQ(list->OnToolHitTest(CellMiddle(1, 2), tool), 1027);
    EXPECT_EQ(tool.hwnd, list->GetHwnd());
    EXPECT_EQ(tool.uId, 1027u);
    EXPECT_EQ(tool.lpszText, LPSTR_TEXTCALLBACKW);
    RECT cell{};
    list->GetSubItemRect(1, 2, LVIR_LABEL, cell);
    EXPECT_TRUE(EqualRect(&tool.rect, &cell));
    EXPECT_EQ(AskForText(1027), L"cell 1.2");

    // Right of the last column, no cell.
    EXPECT_EQ(list->OnToolHitTest({list->GetClientRect().right - 3, CellMiddle(1, 2).y}, tool), -1);
}

TEST_F(CellTips, TheTipOfACellFarDownComesThroughTheMessageLoop)
{
    list->EnsureVisible(70);
    const POINT middle = CellMiddle(70, 3);
    POINT screen = middle;
    ClientToScreen(*list, &screen);
    MSG move{};
    move.hwnd = *list;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(middle.x, middle.y);
    move.pt = screen;
    // PreTranslateMessage returns false, so the move is not consumed; the service still records
    // the list and the id of the cell under the point.
    EXPECT_FALSE(fw::PreTranslateMessage(move));

    const fw::ToolTipService& tips = fw::ToolTipService::ForThread();
    EXPECT_EQ(tips.GetToolWindow(), list->GetHwnd());
    // (70 << 10) + 3 + 1 is 71683.
    const UINT_PTR id = (70 << 10) + 3 + 1;
    EXPECT_EQ(tips.GetToolId(), id);
    EXPECT_EQ(AskForText(id), L"cell 70.3");

    // The tip asks the list itself when it shows.
    SetCursorPos(screen.x, screen.y);
    SendMessageW(tips.GetToolTip(), TTM_POPUP, 0, 0);
    PumpMessages();
    wchar_t shown[100] = L"";
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = *list;
    tool.uId = id;
    tool.lpszText = shown;
    SendMessageW(tips.GetToolTip(), TTM_GETTEXTW, 100, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(shown, L"cell 70.3");

    list->DestroyWindow();
    // Destroying the list makes the service forget it as the tool window.
    EXPECT_EQ(tips.GetToolWindow(), nullptr);
}

TEST_F(CellTips, ShowTheWholeTextUpToTheirBufferInEitherCharacterSet)
{
    const std::wstring longText(100, L'x');
    list->SetItemText(64, 1, longText + L"y");
    const UINT_PTR id = (64 << 10) + 1 + 1;
    // Of the 101 characters, the tip gets only the first 79.
    EXPECT_EQ(AskForText(id), longText.substr(0, 79));

    list->SetItemText(64, 2, L"Gr\u00fc\u00dfe");
    NMTTDISPINFOA narrow{};
    narrow.hdr.idFrom = (64 << 10) + 2 + 1;
    narrow.hdr.code = TTN_NEEDTEXTA;
    list->Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    char expected[16] = "";
    // The expected bytes come from the same thread code page, so the check holds whatever that
    // code page is.
    WideCharToMultiByte(CP_THREAD_ACP, 0, L"Gr\u00fc\u00dfe", -1, expected, 16, nullptr, nullptr);
    EXPECT_STREQ(narrow.szText, expected);

    narrow.hdr.idFrom = id;
    list->Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&narrow));
    // szText holds 80 chars, so the narrow reply also ends after 79 characters.
    EXPECT_EQ(std::string(narrow.szText), std::string(79, 'x'));
}
} // namespace
