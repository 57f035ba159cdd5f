// The tool bar's own layout: buttons measured by their real widths, wrapped into rows at a length,
// written back to the control only where they changed; and the flat tool bar outside a rebar.
#include "LayoutToolBar.h"

#include "FlatToolBar.h"
#include "UiTestSupport.h"
#include "WndProcHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr UINT kControlId = 77;

// A place of the bar: a text button (its width the text's), a plain separator (8 pixels) or a
// separator that holds a control (its width given).
struct Place
{
    const wchar_t* text;
    int width;
    UINT id;
};
Place Button(const wchar_t* text)
{
    return {text, 0, 0};
}
const Place kSeparator{nullptr, 0, 0};
Place Holder(int width)
{
    return {nullptr, width, kControlId};
}

// Counts the buttons deleted from a tool bar.
class DeleteCounter : public CWndProcHook
{
public:
    int deletes = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TB_DELETEBUTTON)
            ++deletes;
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};

class LayoutBar : public ::testing::Test
{
protected:
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    // A dynamically sized bar with the places given; its buttons show text only.
    void Make(const std::vector<Place>& places, const RECT& borders = {})
    {
        ASSERT_TRUE(bar.CreateEx(host, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE,
                                 fw::kBarAlignTop | fw::kBarSizeDynamic, borders, 1));
        bar.MoveWindow({0, 0, 500, 200});
        bar.Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
        std::vector<UINT> ids;
        for (size_t i = 0; i < places.size(); ++i)
            ids.push_back(places[i].text ? UINT(100 + i) : 0);
        bar.SetButtons(ids.data(), int(ids.size()));
        for (size_t i = 0; i < places.size(); ++i)
        {
            if (places[i].text)
            {
                bar.SetButtonInfo(int(i), ids[i], BTNS_BUTTON | BTNS_AUTOSIZE, -1);
                bar.SetButtonText(int(i), places[i].text);
            }
            else
            {
                bar.SetButtonInfo(int(i), places[i].id, BTNS_SEP, places[i].width);
            }
        }
        bar.Send(TB_AUTOSIZE);
    }

    int Width(int index) const
    {
        RECT item{};
        bar.GetItemRect(index, item);
        return item.right - item.left;
    }

    std::vector<int> RowEnds() const
    {
        std::vector<int> ends;
        for (int i = 0; i < bar.GetButtonCount(); ++i)
        {
            TBBUTTON button;
            if (bar.GetButton(i, button) && (button.fsState & TBSTATE_WRAP))
                ends.push_back(i);
        }
        return ends;
    }

    TestHost host;
    CLayoutToolBar bar;
};

TEST_F(LayoutBar, WithoutButtonsItLaysOutToTheControlBarsOwnSize)
{
    Make({}, {3, 2, 5, 4});
    const SIZE fixed = bar.CalcFixedLayout(false, true);
    EXPECT_EQ(fixed.cx, 8);
    EXPECT_EQ(fixed.cy, 6);
    const SIZE stretched = bar.CalcFixedLayout(true, true);
    EXPECT_EQ(stretched.cx, 32767);
    EXPECT_EQ(stretched.cy, 6);
}

TEST_F(LayoutBar, ButtonsOfDifferentWidthsWrapAtThePlainSeparatorFirst)
{
    Make({Button(L"One"), Button(L"Two"), kSeparator, Button(L"A longer third"),
          Button(L"And a much longer fourth")});
    const int widths[] = {Width(0), Width(1), Width(2), Width(3), Width(4)};
    ASSERT_EQ(widths[2], 8);
    ASSERT_GT(widths[3], widths[0] + 20);
    // One row for an unlimited length, its width the sum of the real widths.
    EXPECT_EQ(bar.CalcDynamicLayout(-1, fw::kLayoutHorz | fw::kLayoutHorzDock).cx,
              widths[0] + widths[1] + widths[2] + widths[3] + widths[4]);

    // The third button does not fit after the separator, which ends the first row; the last two
    // do not fit into one row either.
    const int length = widths[0] + widths[1] + widths[2] + widths[3] / 2;
    ASSERT_LT(length, widths[3] + widths[4]);
    const SIZE size = bar.CalcDynamicLayout(length, fw::kLayoutHorz | fw::kLayoutCommit);
    EXPECT_EQ(RowEnds(), (std::vector<int>{2, 3}));
    EXPECT_EQ(size.cx, std::max({widths[0] + widths[1], widths[3], widths[4]}));
    // The control shows the rows as committed.
    RECT first{}, fourth{}, fifth{};
    bar.GetItemRect(0, first);
    bar.GetItemRect(3, fourth);
    bar.GetItemRect(4, fifth);
    EXPECT_EQ(fourth.left, first.left);
    EXPECT_GT(fourth.top, first.top);
    EXPECT_GT(fifth.top, fourth.top);
}

TEST_F(LayoutBar, ASeparatorHoldingAControlNeverEndsARowAndTheControlFollowsIt)
{
    Make({Button(L"Same"), Holder(30), Button(L"Same"), Button(L"Same")});
    ASSERT_EQ(Width(1), 30);
    const int width = Width(0);
    RECT item{};
    bar.GetItemRect(1, item);
    const HWND control =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, item.left, item.top,
                        item.right - item.left, item.bottom - item.top, bar,
                        reinterpret_cast<HMENU>(UINT_PTR(kControlId)), nullptr, nullptr);
    ASSERT_NE(control, nullptr);

    // Room for a button and the control, not for the next button: the row cannot end at the
    // control, so it ends at the first button and the control starts the second row.
    bar.CalcDynamicLayout(width + 30 + width / 2, fw::kLayoutHorz | fw::kLayoutCommit);
    EXPECT_EQ(RowEnds(), (std::vector<int>{0, 2}));
    bar.GetItemRect(1, item);
    RECT placed{};
    GetWindowRect(control, &placed);
    MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed.left, item.left);
    EXPECT_EQ(placed.top, item.top);
}

TEST_F(LayoutBar, OnlyButtonsThatChangedAreWrittenBack)
{
    Make({Button(L"One"), Button(L"Two"), kSeparator, Button(L"A longer third"),
          Button(L"And a much longer fourth")});
    const int length = Width(0) + Width(1) + Width(2) + Width(3) / 2;
    DeleteCounter counter;
    ASSERT_TRUE(counter.AttachTo(bar));
    // The record has reserved bytes that the control leaves as they were: a layout that changes
    // nothing must not take that for a change and make every button anew.
    bar.CalcDynamicLayout(-1, fw::kLayoutHorz | fw::kLayoutHorzDock | fw::kLayoutCommit);
    EXPECT_EQ(counter.deletes, 0);
    bar.CalcDynamicLayout(length, fw::kLayoutHorz | fw::kLayoutCommit);
    EXPECT_EQ(counter.deletes, 2); // the two that now end a row
    counter.deletes = 0;
    bar.CalcDynamicLayout(length, fw::kLayoutHorz | fw::kLayoutCommit);
    EXPECT_EQ(counter.deletes, 0);
    counter.AttachTo(nullptr);
}

TEST_F(LayoutBar, DockingAtASideLaysItOutAgainOneButtonARow)
{
    Make({Button(L"One"), Button(L"Two"), Button(L"Three")});
    bar.SetBarStyle(fw::kBarAlignLeft | fw::kBarSizeDynamic);
    EXPECT_EQ(RowEnds(), (std::vector<int>{0, 1}));
    bar.SetBarStyle(fw::kBarAlignTop | fw::kBarSizeDynamic);
    EXPECT_EQ(RowEnds(), (std::vector<int>{}));
}

TEST_F(LayoutBar, ButtonAndImageSizesTheControlTookAreRemembered)
{
    Make({Button(L"One")});
    const DWORD style = bar.GetStyle() & ~DWORD(TBSTYLE_TRANSPARENT);
    SetWindowLongPtrW(bar, GWL_STYLE, LONG_PTR(style));
    ASSERT_TRUE(bar.Send(TB_SETBITMAPSIZE, 0, MAKELPARAM(20, 18)));
    ASSERT_TRUE(bar.Send(TB_SETBUTTONSIZE, 0, MAKELPARAM(30, 28)));
    EXPECT_EQ(bar.m_sizeImage.cx, 20);
    EXPECT_EQ(bar.m_sizeImage.cy, 18);
    EXPECT_EQ(bar.m_sizeButton.cx, 30);
    EXPECT_EQ(bar.m_sizeButton.cy, 28);
    EXPECT_EQ(bar.GetStyle(), style); // the flat styles were only lent
}

TEST(FlatToolBar, OutsideARebarItHasBordersAndAMoveRepaintsWhatItUncovered)
{
    SKIP_WITHOUT_DISPLAY();
    TestHost host;
    CFlatToolBar bar;
    ASSERT_TRUE(bar.CreateEx(host, 0, WS_CHILD | WS_VISIBLE, fw::kBarAlignTop, {4, 2, 6, 3}, 1));
    EXPECT_FALSE(bar.m_bRebarChild);
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_FLAT);
    bar.MoveWindow({0, 0, 200, 40});
    const RECT client = bar.GetClientRect();
    EXPECT_EQ(client.right, 200 - 4 - 6);
    EXPECT_EQ(client.bottom, 40 - 2 - 3);

    const HWND sibling = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 150, 20, 100,
                                         100, host, nullptr, nullptr, nullptr);
    host.UpdateWindow();
    UpdateWindow(sibling);
    bar.MoveWindow({0, 200, 200, 240});
    RECT dirty{};
    ASSERT_TRUE(GetUpdateRect(host, &dirty, FALSE));
    EXPECT_LE(dirty.top, 0);
    EXPECT_GE(dirty.bottom, 40);
    ASSERT_TRUE(GetUpdateRect(sibling, &dirty, FALSE));
    EXPECT_EQ(dirty, (RECT{0, 0, 50, 20})); // the part of the sibling the bar had covered
}
} // namespace
