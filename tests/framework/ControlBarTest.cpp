// Control bars in a frame: where the frame places them, how they join and leave it, and the idle
// update pass that reaches them.
#include "ControlBar.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// A bar of a fixed thickness across the side it is docked at, counting its idle updates.
class SizedBar : public fw::ControlBar
{
public:
    int thickness = 0;
    int updates = 0;

    // Every bar is created with fw::kIdTopBar as its child id, whatever side it is aligned to.
    bool Make(HWND parent, DWORD barStyle, int across, bool visible = true)
    {
        SetBarStyle(barStyle);
        thickness = across;
        return CreateChild(DefaultClassName(), visible ? WS_VISIBLE : 0, {0, 0, 0, 0}, parent,
                           fw::kIdTopBar);
    }

    SIZE CalcFixedLayout(bool stretch, bool horz) override
    {
        const SIZE least = ControlBar::CalcFixedLayout(stretch, horz);
        // Keeps the base class's least length along the docked side and replaces the breadth
        // across it with thickness.
        return horz ? SIZE{least.cx, thickness} : SIZE{thickness, least.cy};
    }

    void OnUpdateCmdUI(fw::Frame&, bool) override { ++updates; }
};

using ControlBars = FrameFixture;

RECT RectInFrame(HWND frame, HWND child)
{
    RECT rect{};
    GetWindowRect(child, &rect);
    // Mapping two points converts the screen rectangle into the frame's client coordinates.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool Joined(const fw::Frame& frame, const fw::ControlBar& bar)
{
    const auto& bars = frame.GetControlBars();
    return std::find(bars.begin(), bars.end(), &bar) != bars.end();
}

TEST_F(ControlBars, TheFrameLaysOutItsBarsAlongTheirSidesAndTheViewInTheRest)
{
    SizedBar top, bottom, left;
    ASSERT_TRUE(top.Make(frame, fw::kBarAlignTop, 30));
    ASSERT_TRUE(bottom.Make(frame, fw::kBarAlignBottom, 20));
    ASSERT_TRUE(left.Make(frame, fw::kBarAlignLeft, 40));
    SetWindowPos(frame, nullptr, 20, 20, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE);

    const RECT client = frame.GetClientRect();
    const int statusTop = RectInFrame(frame, frame.statusBar).top;
    const RECT topRect = RectInFrame(frame, top);
    const RECT bottomRect = RectInFrame(frame, bottom);
    const RECT leftRect = RectInFrame(frame, left);
    const RECT viewRect = RectInFrame(frame, *frame.GetActiveView());
    // The top bar takes the full width and 30 pixels, the bottom bar the 20 pixels above the
    // status bar, and the left bar 40 pixels between them; the view gets the rest.
    EXPECT_EQ(topRect, (RECT{0, 0, client.right, 30}));
    EXPECT_EQ(bottomRect, (RECT{0, statusTop - 20, client.right, statusTop}));
    EXPECT_EQ(leftRect, (RECT{0, 30, 40, statusTop - 20}));
    EXPECT_EQ(viewRect, (RECT{40, 30, client.right, statusTop - 20}));

    // A hidden bar takes no room.
    top.ShowWindow(SW_HIDE);
    frame.RecalcLayout();
    EXPECT_EQ(RectInFrame(frame, *frame.GetActiveView()).top, 0);
}

TEST_F(ControlBars, ABarJoinsTheFrameAboveItWhenMadeAndLeavesWhenItsWindowGoes)
{
    // A bar below another child still belongs to the frame, which does not place it.
    fw::Window holder;
    ASSERT_TRUE(
        holder.CreateChild(fw::Window::DefaultClassName(), WS_VISIBLE, {0, 0, 50, 50}, frame, 1));
    SizedBar inner;
    ASSERT_TRUE(inner.Make(holder, fw::kBarAlignTop, 10));
    EXPECT_EQ(inner.GetParentFrame(), &frame);
    EXPECT_TRUE(Joined(frame, inner));
    frame.RecalcLayout();
    // The frame lists the inner bar but does not place it, so it keeps its zero height.
    EXPECT_EQ(inner.GetWindowRect().bottom - inner.GetWindowRect().top, 0);

    inner.DestroyWindow();
    EXPECT_FALSE(Joined(frame, inner));
    {
        SizedBar shortLived;
        ASSERT_TRUE(shortLived.Make(frame, fw::kBarAlignTop, 10));
        EXPECT_TRUE(Joined(frame, shortLived));
    }
    // The destructor takes the bar out of the frame's list just as DestroyWindow does.
    EXPECT_TRUE(frame.GetControlBars().empty());
}

TEST_F(ControlBars, TheIdleUpdateReachesEveryShownBarBeforeTheFramesOwn)
{
    SizedBar shown, hidden;
    ASSERT_TRUE(shown.Make(frame, fw::kBarAlignTop, 10));
    ASSERT_TRUE(hidden.Make(frame, fw::kBarAlignTop, 10, false));
    frame.Send(fw::kWmIdleUpdateCmdUI);
    EXPECT_EQ(shown.updates, 1);
    EXPECT_EQ(hidden.updates, 0);
    EXPECT_EQ(frame.idleUpdates, 1);
}

TEST(ControlBar, TheInsideLosesTheEdgesAndBordersWhichAVerticalBarTurns)
{
    struct Case
    {
        DWORD style;
        bool horz;
        RECT inside;
    };
    // Borders: left 1, top 2, right 3, bottom 4.
    const Case cases[] = {
        {0, true, {1, 2, 97, 46}},
        {0, false, {2, 1, 96, 47}},
        {fw::kBarBorderTop | fw::kBarBorderBottom, true, {1, 3, 97, 45}},
        {fw::kBarBorderAny | fw::kBarBorder3d, true, {3, 4, 95, 44}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        SizedBar bar;
        bar.SetBarStyle(c.style);
        bar.SetBorders(1, 2, 3, 4);
        RECT rect{0, 0, 100, 50};
        bar.CalcInsideRect(rect, c.horz);
        EXPECT_EQ(rect, c.inside);
    }
}
} // namespace
