/*
 * Tests CExtTabCtrl, which lays sibling windows over its area as pages and shows one at a time.
 * The fixture creates the control at kTabPlace on a TestHost, plus three SolidWindow pages parked
 * at kAside and pushed below the control in the z-order. Tests insert pages, activate them by
 * index or by a simulated click, and move the control. They then check which pages are shown and
 * enabled, where the current page lies compared with ExpectedPageArea, and the colours painted.
 * The screenshot test builds the same arrangement with two CExtListCtrl pages.
 */
#include "ExtTabCtrl.h"

#include "ExtListCtrl.h"
#include "SolidWindow.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
constexpr DWORD kTabStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kTabId = 103;
constexpr RECT kTabPlace{10, 10, 410, 310};
// Starts to the right of and below kTabPlace, so a page not yet laid out does not overlap the
// control.
constexpr RECT kAside{420, 320, 470, 370};

bool IsShownAndEnabled(HWND hwnd)
{
    // Reads the window's own WS_VISIBLE bit; IsWindowVisible would also depend on the parent being
    // visible.
    return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(hwnd);
}

bool IsHiddenAndDisabled(HWND hwnd)
{
    return !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE) && !IsWindowEnabled(hwnd);
}

bool SameRect(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

// Used only in failure messages.
std::string Describe(const RECT& rect)
{
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "}";
}

// The pages are siblings of the control laid over it, as the main view's lists are: made after
// it and so below it in the z-order.
class FlatTabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(tabs.Create(kTabStyle, kTabPlace, host, kTabId));
        // Off the control until a page is laid out.
        ASSERT_TRUE(page0.Create(host, kAside));
        ASSERT_TRUE(page1.Create(host, kAside));
        ASSERT_TRUE(page2.Create(host, kAside));
        // Each page in turn is moved to the bottom of the z-order, so all three end up below the
        // control.
        for (const HWND page : {page0.GetHwnd(), page1.GetHwnd(), page2.GetHwnd()})
            SetWindowPos(page, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void InsertTwoPages()
    {
        tabs.InsertPage(0, &page0, L"Captured IP");
        tabs.InsertPage(1, &page1, L"History");
    }

    // The page area in the host's coordinates: inside the frame, above the tabs.
    RECT ExpectedPageArea()
    {
        RECT firstTab{};
        EXPECT_TRUE(tabs.GetItemRect(0, firstTab));
        const RECT client = tabs.GetClientRect();
        // Client coordinates are turned into host coordinates by adding kTabPlace's corner; this
        // holds because the client area is as large as the window, as the resize test checks. With
        // the control at {10,10,410,310} and a 400-pixel client width, the page spans x 11 to 409
        // and ends two pixels above the first tab.
        return {kTabPlace.left + 1, kTabPlace.top + 1, kTabPlace.left + client.right - 1,
                kTabPlace.top + firstTab.top - 2};
    }

    // Clicks a tab the way the user does; the control tells the host, which hands the
    // notification back to the control.
    void ClickTab(int index)
    {
        RECT rect{};
        ASSERT_TRUE(tabs.GetItemRect(index, rect));
        // The centre of the tab, in the control's client coordinates.
        const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        tabs.Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
        tabs.Send(WM_LBUTTONUP, 0, point);
        PumpMessages();
    }

    TestHost host;
    CExtTabCtrl tabs;
    SolidWindow page0{RGB(0, 128, 255)};
    SolidWindow page1{RGB(255, 128, 0)};
    SolidWindow page2{RGB(0, 160, 0)};
};

TEST_F(FlatTabs, GivesItselfTabsAtTheBottomAndStartsWithoutAPage)
{
    // kTabStyle has neither style bit, so the control must add both itself.
    EXPECT_EQ(tabs.GetStyle() & (TCS_BOTTOM | TCS_OWNERDRAWFIXED),
              DWORD(TCS_BOTTOM | TCS_OWNERDRAWFIXED));
    EXPECT_EQ(tabs.GetCurrentPage(), -1);
    InsertTwoPages();
    RECT firstTab{};
    ASSERT_TRUE(tabs.GetItemRect(0, firstTab));
    const RECT client = tabs.GetClientRect();
    // The first tab lies in the lower half of the client area and inside it.
    EXPECT_GT(firstTab.top, client.bottom / 2);
    EXPECT_LE(firstTab.bottom, client.bottom);
}

TEST_F(FlatTabs, TwoPagesInsertedAreHiddenUntilTheFirstIsActivated)
{
    InsertTwoPages();
    // Inserting sets the current index to 0 but shows nothing until ActivatePage is called.
    EXPECT_EQ(tabs.GetCurrentPage(), 0);
    EXPECT_TRUE(IsHiddenAndDisabled(page0));
    EXPECT_TRUE(IsHiddenAndDisabled(page1));
    EXPECT_EQ(tabs.GetItemText(1), L"History");

    // Activation shows, enables and lays out the page, and selects its tab.
    tabs.ActivatePage(0);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    EXPECT_TRUE(IsShownAndEnabled(page0));
    EXPECT_TRUE(IsHiddenAndDisabled(page1));
    EXPECT_TRUE(SameRect(page0.GetRectInParent(), ExpectedPageArea()))
        << Describe(page0.GetRectInParent()) << " instead of " << Describe(ExpectedPageArea());
}

TEST_F(FlatTabs, ClickingTheSecondTabSwapsThePages)
{
    InsertTwoPages();
    tabs.ActivatePage(0);
    ClickTab(1);

    EXPECT_EQ(tabs.GetCurrentPage(), 1);
    EXPECT_TRUE(IsHiddenAndDisabled(page0));
    EXPECT_TRUE(IsShownAndEnabled(page1));
    EXPECT_TRUE(SameRect(page1.GetRectInParent(), ExpectedPageArea()))
        << Describe(page1.GetRectInParent());
    // The host must never see TCN_SELCHANGE, because the control handles its own change.
    for (const ReceivedNotify& notify : host.notifications)
        EXPECT_NE(notify.code, UINT(TCN_SELCHANGE)) << "the control consumes its own change";

    ClickTab(0);
    EXPECT_EQ(tabs.GetCurrentPage(), 0);
    EXPECT_TRUE(IsShownAndEnabled(page0));
    EXPECT_TRUE(IsHiddenAndDisabled(page1));
}

TEST_F(FlatTabs, ResizingTheControlLaysOutOnlyTheCurrentPage)
{
    InsertTwoPages();
    tabs.ActivatePage(0);
    // Remembered so the test can show the hidden page is not moved by the resize.
    const RECT hiddenPlace = page1.GetRectInParent();

    tabs.MoveWindow({10, 10, 310, 210});
    const RECT client = tabs.GetClientRect();
    // A 300-pixel window gives a 300-pixel client width, so the control has no non-client border.
    EXPECT_EQ(client.right, 300);
    EXPECT_TRUE(SameRect(page0.GetRectInParent(), ExpectedPageArea()))
        << Describe(page0.GetRectInParent()) << " instead of " << Describe(ExpectedPageArea());
    EXPECT_TRUE(SameRect(page1.GetRectInParent(), hiddenPlace));
}

TEST_F(FlatTabs, APageInsertedBeforeTheCurrentOneLeavesThatPageCurrent)
{
    InsertTwoPages();
    tabs.ActivatePage(1);
    // Inserting at 0 shifts page1 from index 1 to 2; the current index follows it, and the new
    // page stays hidden.
    tabs.InsertPage(0, &page2, L"Other");
    EXPECT_EQ(tabs.GetCurrentPage(), 2);
    EXPECT_EQ(tabs.m_pages[2], &page1);
    EXPECT_EQ(tabs.GetCurSel(), 2);
    EXPECT_TRUE(IsHiddenAndDisabled(page2));
    EXPECT_TRUE(IsShownAndEnabled(page1));

    // Activating another page hides the page that was shown, not the one now at its old index.
    tabs.ActivatePage(1);
    // page1 is hidden even though index 1 now holds page0.
    EXPECT_TRUE(IsHiddenAndDisabled(page1));
    EXPECT_TRUE(IsShownAndEnabled(page0));

    // A page inserted after the current one changes nothing.
    SolidWindow page3(RGB(0, 0, 0));
    ASSERT_TRUE(page3.Create(host, kAside));
    // Index 3 comes after the current index 1, so the current index stays.
    tabs.InsertPage(3, &page3, L"Last");
    EXPECT_EQ(tabs.GetCurrentPage(), 1);
}

TEST_F(FlatTabs, ActivatingAPageThatDoesNotExistIsAnError)
{
    InsertTwoPages();
    // With two pages only indexes 0 and 1 exist; a failed activation leaves the current index at
    // 0, which was set by inserting.
    EXPECT_THROW(tabs.ActivatePage(2), std::out_of_range);
    EXPECT_THROW(tabs.ActivatePage(-1), std::out_of_range);
    EXPECT_EQ(tabs.GetCurrentPage(), 0);
}

TEST_F(FlatTabs, PaintingTheControlLeavesThePageLyingOverItAlone)
{
    InsertTwoPages();
    tabs.ActivatePage(0);
    PumpMessages();
    const RECT area = ExpectedPageArea();
    // Half the area's width and height, used in the page's own client coordinates, picks the
    // page's centre.
    const int x = (area.right - area.left) / 2;
    const int y = (area.bottom - area.top) / 2;
    // The page must first be shown painted in its colour, or the later checks would prove nothing.
    ASSERT_EQ(PixelAt(page0, x, y), page0.m_colour);

    // Only the control paints; the page is not asked to draw itself again before we look.
    tabs.Invalidate(true);
    tabs.UpdateWindow();
    EXPECT_EQ(PixelAt(page0, x, y), page0.m_colour);
    // The page's corner lies next to the control's frame, where repainting the control would show
    // first.
    EXPECT_EQ(PixelAt(page0, 0, 0), page0.m_colour);
}

TEST_F(FlatTabs, DrawsAFlatFrameAndTheSelectedTabInTheFaceColour)
{
    InsertTwoPages();
    tabs.ActivatePage(0);
    tabs.Invalidate(true);
    tabs.UpdateWindow();
    PumpMessages();

    RECT selected{};
    RECT other{};
    ASSERT_TRUE(tabs.GetItemRect(0, selected));
    ASSERT_TRUE(tabs.GetItemRect(1, other));
    const RECT client = tabs.GetClientRect();
    const struct
    {
        const char* where;
        int x, y;
        // A COLOR_ index for GetSysColor, not a COLORREF.
        int colour;
    } points[] = {
        {"frame, top left", 0, 0, COLOR_BTNSHADOW},
        {"frame, bottom right", client.right - 1, client.bottom - 1, COLOR_BTNHIGHLIGHT},
        {"strip, top row", client.right - 5, selected.top, COLOR_3DDKSHADOW},
        {"strip, right of the tabs", client.right - 5, selected.top + 3, COLOR_BTNSHADOW},
        {"selected tab", selected.left + 3, selected.top + 2, COLOR_BTNFACE},
        {"selected tab, right edge", selected.right - 1, selected.top + 4, COLOR_3DDKSHADOW},
        {"selected tab, left edge", selected.left, selected.top + 4, COLOR_BTNHIGHLIGHT},
        {"other tab", other.left + 3, other.top + 3, COLOR_BTNSHADOW},
        {"separator right of the other tab", other.right - 1, other.top + 4, COLOR_BTNHIGHLIGHT},
    };
    for (const auto& point : points)
    {
        SCOPED_TRACE(point.where);
        EXPECT_EQ(PixelAt(tabs, point.x, point.y), GetSysColor(point.colour));
    }
}

// The main view's detail area: two lists of rows as the pages of the flat tabs.
TEST(FlatTabsScreenshot, TwoListPages)
{
    SKIP_WITHOUT_DISPLAY();
    TestHost host;
    CExtTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(kTabStyle, {0, 0, 560, 400}, host, kTabId));
    tabs.SetFont(HFONT(GetStockObject(DEFAULT_GUI_FONT)));
    tabs.SetPadding(10, 4);

    const DWORD listStyle = WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL;
    CExtListCtrl hosts;
    CExtListCtrl history;
    // Empty rectangles: only the page that is activated gets laid out by the control.
    ASSERT_TRUE(hosts.Create(listStyle, {}, host, 101));
    ASSERT_TRUE(history.Create(listStyle, {}, host, 102));
    // Both lists get the same row height, full-row selection and alternating row colours.
    for (CExtListCtrl* list : {&hosts, &history})
    {
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
        list->SetItemHeight(18);
        list->SetGridLines(-1, 0);
        list->m_bAlternateRows = true;
        list->m_crRow1 = RGB(255, 255, 255);
        list->m_crRow2 = RGB(235, 242, 255);
    }
    hosts.AddColumn(L"IP Address", 95);
    hosts.AddColumn(L"Hostname", 175);
    hosts.AddColumn(L"Received", 75, LVCFMT_RIGHT);
    hosts.AddColumn(L"Sent", 75, LVCFMT_RIGHT);
    const wchar_t* rows[][4] = {
        {L"10.99.0.2", L"peer.test", L"12.5 KB", L"3.1 KB"},
        {L"10.99.0.3", L"", L"640 B", L"128 B"},
        {L"10.99.0.4", L"mirror.test", L"1.2 MB", L"20.4 KB"},
    };
    for (const auto& row : rows)
    {
        // The first column comes from AddItem; the others are set on the row it returns.
        const int index = hosts.AddItem(row[0]);
        for (int column = 1; column < 4; ++column)
            hosts.SetItemText(index, column, row[column]);
    }
    history.AddColumn(L"Date", 175);
    history.AddItem(L"2024-05-01");

    tabs.InsertPage(0, &hosts, L"Captured IP");
    tabs.InsertPage(1, &history, L"History");
    tabs.ActivatePage(0);
    PumpMessages();
    EXPECT_TRUE(IsShownAndEnabled(hosts));
    // Only the activated page is shown; the second stays hidden and disabled.
    EXPECT_TRUE(IsHiddenAndDisabled(history));
    EXPECT_TRUE(SaveScreenshot(host, L"ext-tab-ctrl"));
}
} // namespace
