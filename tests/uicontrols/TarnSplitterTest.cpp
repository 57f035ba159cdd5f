/*
 * Checks CTarnSplitter through its members and mouse messages: clamping of the bar, laying out two
 * sibling panes around it, hit testing, centring, full and tracker drags, keeping the bar's place
 * over resizes, and giving the focus to the pane last clicked. Each test builds a splitter on the
 * fixture's host, hands it pane0 and pane1 (or leaves its panes unset), moves the bar directly or
 * by sending messages, then reads m_nPosition, the panes' rectangles in the host, or pixels off
 * the screen. The figures rest on a client area of 300 by 400 and a bar 4 thick, or 8 with a
 * client edge, so that centring gives (400 - 4) / 2 = 198.
 */
#include "TarnSplitter.h"

#include "SolidWindow.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
constexpr DWORD kSplitterStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr UINT kSplitterId = 33;
constexpr COLORREF kPane0Colour = RGB(0, 128, 255);
constexpr COLORREF kPane1Colour = RGB(255, 128, 0);

// Rectangles are compared as strings so that a failure prints both sets of edges.
std::string Describe(const RECT& rect)
{
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "}";
}

LPARAM At(int x, int y)
{
    // MAKELPARAM keeps only the low 16 bits of each coordinate, so negative points such as y = -1
    // go in as 0xFFFF.
    return MAKELPARAM(x, y);
}

// A splitter over the host with two sibling panes made before it, as the main view has them.
// The figures below assume the sizing frame of 4 and the edge of 2 that Wine's metrics give.
class Splitter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(pane0.Create(host, {0, 0, 10, 10}));
        ASSERT_TRUE(pane1.Create(host, {0, 0, 10, 10}));
        ASSERT_EQ(GetSystemMetrics(SM_CYSIZEFRAME), 4);
        ASSERT_EQ(GetSystemMetrics(SM_CYEDGE), 2);
    }

    // A horizontal splitter 300 wide whose client area is 400 high.
    std::unique_ptr<CTarnSplitter> MakeSplitter(DWORD exStyle = 0, bool withPanes = true)
    {
        // With a client edge the window is made 2 * SM_CYEDGE = 4 larger each way, so the client
        // area stays 300 by 400 in every case.
        const int frame = (exStyle & WS_EX_CLIENTEDGE) ? 2 * GetSystemMetrics(SM_CYEDGE) : 0;
        auto splitter = std::make_unique<CTarnSplitter>();
        EXPECT_TRUE(splitter->Create(kSplitterStyle, {0, 0, 300 + frame, 400 + frame}, host,
                                     kSplitterId, exStyle));
        if (withPanes)
        {
            // The panes are the host's children, not the splitter's, so the splitter only
            // positions them.
            splitter->m_hPane[0] = pane0;
            splitter->m_hPane[1] = pane1;
        }
        return splitter;
    }

    void Resize(CTarnSplitter& splitter, int width, int height)
    {
        splitter.MoveWindow({0, 0, width, height});
    }

    int PaneHeight(const SolidWindow& pane)
    {
        // Heights are read in the host's coordinates, where the splitter lies at the origin.
        const RECT rect = pane.GetRectInParent();
        return rect.bottom - rect.top;
    }

    TestHost host{{0, 0, 560, 460}};
    SolidWindow pane0{kPane0Colour};
    SolidWindow pane1{kPane1Colour};
};

TEST_F(Splitter, ClampsTheBarSoThatEachPaneKeepsItsShare)
{
    struct Case
    {
        DWORD exStyle;
        int asked;
        int shown;
    };
    // Each row gives the client-edge style, the position asked for and the position the splitter
    // must keep; -1 asks for the centre, while -2 is clamped like any other low value.
    const Case cases[] = {
        // Without a client edge each pane keeps two edges: 4 .. 400 - 4 - 4.
        {0, -1, 198},
        {0, 3, 4},
        {0, 4, 4},
        {0, 100, 100},
        {0, 392, 392},
        {0, 393, 392},
        {0, -2, 4},
        // With one the bar is 8 thick and pane 0 collapses below two edges.
        {WS_EX_CLIENTEDGE, -1, 196},
        {WS_EX_CLIENTEDGE, 3, 0},
        {WS_EX_CLIENTEDGE, 4, 4},
        {WS_EX_CLIENTEDGE, 392, 392},
        {WS_EX_CLIENTEDGE, 393, 392},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "client edge " << (c.exStyle != 0) << ", " << c.asked);
        const auto splitter = MakeSplitter(c.exStyle);
        // Guards the figures above: if the frame arithmetic in MakeSplitter were wrong, every case
        // would be off.
        ASSERT_EQ(splitter->m_rcClient.bottom - splitter->m_rcClient.top, 400);
        splitter->SetSplitterPos(c.asked, true);
        EXPECT_EQ(splitter->m_nPosition, c.shown);
        RECT bar{};
        ASSERT_TRUE(splitter->GetBarRect(bar));
        // The bar keeps its thickness whatever position was asked for.
        EXPECT_EQ(bar.bottom - bar.top, c.exStyle ? 8 : 4);
    }
}

TEST_F(Splitter, KeepsTheBarsShareOfTheRoom)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(99, false);
    // 99 of the 396 pixels left beside a 4-pixel bar is a quarter, kept as 2500 in
    // ten-thousandths.
    EXPECT_EQ(splitter->m_nKeepValue, 2500); // 99 of 396
    splitter->m_nKeepMode = 4;
    splitter->SetSplitterPos(100, false);
    // Under mode 4 the value kept is 400 - 100 - 4 = 296.
    EXPECT_EQ(splitter->m_nKeepValue, 296); // the length of pane 1
}

TEST_F(Splitter, LaysOutThePanesAroundTheBar)
{
    const auto splitter = MakeSplitter();
    // Before any position is set, not even a point where the bar would lie counts as a hit.
    EXPECT_FALSE(splitter->HitTest(10, 150)) << "no bar before a position";
    splitter->SetSplitterPos(150, true);
    // At 150 the bar covers rows 150 to 153, and pane 1 starts right below it at 154.
    EXPECT_EQ(Describe(pane0.GetRectInParent()), Describe({0, 0, 300, 150}));
    EXPECT_EQ(Describe(pane1.GetRectInParent()), Describe({0, 154, 300, 400}));

    const struct
    {
        int x, y;
        bool onBar;
    } points[] = {
        {10, 149, false}, {10, 150, true}, {10, 153, true},  {10, 154, false},
        {-1, 152, true},  {0, 152, true},  {300, 152, true}, {301, 152, false},
        {10, -1, true},   {-1, -1, true},  {-1, 160, false},
    };
    for (const auto& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        EXPECT_EQ(splitter->HitTest(point.x, point.y), point.onBar);
    }
}

TEST_F(Splitter, AVerticalBarDividesTheWidth)
{
    auto splitter = std::make_unique<CTarnSplitter>();
    splitter->m_bVertical = true;
    ASSERT_TRUE(splitter->Create(kSplitterStyle, {0, 0, 300, 400}, host, kSplitterId));
    splitter->m_hPane[0] = pane0;
    splitter->m_hPane[1] = pane1;
    splitter->SetSplitterPos(100, true);
    EXPECT_EQ(Describe(pane0.GetRectInParent()), Describe({0, 0, 100, 400}));
    // Vertically the bar takes columns 100 to 103, and pane 1 begins at 104.
    EXPECT_EQ(Describe(pane1.GetRectInParent()), Describe({104, 0, 300, 400}));
    EXPECT_TRUE(splitter->HitTest(102, -1));
}

TEST_F(Splitter, OnePaneAloneFillsTheRectangleWithoutABar)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(150, true);
    // Pane 1 alone is shown; the position of 150 is set before, so the test proves the bar
    // vanishes even when it has a place.
    splitter->m_nSinglePane = 1;
    splitter->RecalcLayout();
    EXPECT_EQ(Describe(pane1.GetRectInParent()), Describe({0, 0, 300, 400}));
    RECT rect{};
    EXPECT_FALSE(splitter->GetBarRect(rect));
    // Pane 0 has no rectangle while pane 1 is shown alone.
    EXPECT_FALSE(splitter->GetPaneRect(0, rect));
    EXPECT_FALSE(splitter->HitTest(10, 152));
}

TEST_F(Splitter, FirstPaintCentresTheBarAndPaintsPanesWithoutWindowsEmpty)
{
    const auto splitter = MakeSplitter(0, false);
    // Without a size-driven layout the splitter still holds -1 ("centre"), which the first paint
    // resolves.
    EXPECT_EQ(splitter->m_nPosition, -1);
    splitter->Invalidate(true);
    splitter->UpdateWindow();
    // Invalidate and UpdateWindow alone may leave paints queued; pumping lets them run before
    // pixels are read.
    PumpMessages();
    EXPECT_EQ(splitter->m_nPosition, 198);
    EXPECT_EQ(PixelAt(*splitter, 150, 200), GetSysColor(COLOR_BTNFACE)) << "the bar";
    EXPECT_EQ(PixelAt(*splitter, 150, 100), GetSysColor(COLOR_APPWORKSPACE)) << "pane 0";
    EXPECT_EQ(PixelAt(*splitter, 150, 300), GetSysColor(COLOR_APPWORKSPACE)) << "pane 1";
    EXPECT_NE(PixelAt(*splitter, 0, 0), GetSysColor(COLOR_APPWORKSPACE)) << "the sunken edge";
}

TEST_F(Splitter, DoubleClickingAnywhereCentresTheBar)
{
    const auto splitter = MakeSplitter();
    // y = 51 lies on the bar, which runs from 50 to 53, and y = 300 lies in pane 1; both must
    // centre.
    for (const int y : {51, 300})
    {
        SCOPED_TRACE(y);
        splitter->SetSplitterPos(50, true);
        splitter->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(10, y));
        EXPECT_EQ(splitter->m_nPosition, 198);
        EXPECT_EQ(PaneHeight(pane0), 198);
    }
}

TEST_F(Splitter, AFullDragMovesThePanesWithEveryMove)
{
    const auto splitter = MakeSplitter();
    splitter->m_bFullDrag = true;
    splitter->SetSplitterPos(100, true);
    splitter->Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 102));
    EXPECT_EQ(GetCapture(), splitter->GetHwnd());
    // The press at y = 102 is 2 pixels below the bar's top at 100, and that offset is kept for the
    // drag.
    EXPECT_EQ(splitter->m_nDragOffset, 2);
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 162));
    // 162 minus the offset of 2 gives 160.
    EXPECT_EQ(splitter->m_nPosition, 160);
    EXPECT_EQ(PaneHeight(pane0), 160);
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 122));
    EXPECT_EQ(PaneHeight(pane0), 120);
    splitter->Send(WM_LBUTTONUP, 0, At(10, 122));
    EXPECT_EQ(GetCapture(), nullptr);
    splitter->Send(WM_MOUSEMOVE, 0, At(10, 300));
    // After the button is released the capture is gone, so a move that would put the bar at 298
    // leaves it at 120.
    EXPECT_EQ(splitter->m_nPosition, 120) << "no drag without the capture";
}

TEST_F(Splitter, ADragThatWouldAskForMinusOneNeverCentres)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(100, true);
    splitter->Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 100));
    // Pressed at the bar's top the offset is 0, so y = -1 asks for -1, which must clamp to the
    // minimum 4 rather than centre the bar.
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, -1));
    splitter->Send(WM_LBUTTONUP, 0, At(10, -1));
    EXPECT_EQ(splitter->m_nPosition, 4);
}

TEST_F(Splitter, ATrackerDragMovesThePanesOnlyWhenTheCaptureEnds)
{
    const auto splitter = MakeSplitter();
    splitter->m_bFullDrag = false; // what Wine's setting gives
    splitter->SetSplitterPos(100, true);
    // Lets the panes finish painting their colours before the tracker is drawn over them.
    PumpMessages();
    splitter->Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 100));
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 160));
    EXPECT_EQ(splitter->m_nPosition, 160);
    EXPECT_EQ(PaneHeight(pane0), 100) << "the panes wait";

    // The tracker is drawn over pane 1, inverting every other pixel.
    const RECT place = pane1.GetRectInParent();
    // Each of the three colour bytes is flipped.
    const COLORREF inverted = kPane1Colour ^ 0xFFFFFF;
    // Row 161 in the host is converted into pane 1's client coordinates, since pane 1 is a sibling
    // starting at row 104.
    const COLORREF left = PixelAt(pane1, 10, 161 - place.top);
    const COLORREF right = PixelAt(pane1, 11, 161 - place.top);
    // Neighbouring pixels must differ, one inverted and one not; either phase of the pattern is
    // accepted.
    EXPECT_TRUE((left == inverted && right == kPane1Colour) ||
                (left == kPane1Colour && right == inverted))
        << std::hex << left << " " << right;

    splitter->Send(WM_LBUTTONUP, 0, At(10, 160));
    EXPECT_EQ(PaneHeight(pane0), 160);
    PumpMessages();
    // With the bar now at 160, row 161 lies inside the bar itself, so it shows the button face.
    EXPECT_EQ(PixelAt(*splitter, 10, 161), GetSysColor(COLOR_BTNFACE)) << "the tracker is gone";
    EXPECT_EQ(PixelAt(*splitter, 11, 161), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Splitter, ResizingKeepsTheBarsDistanceFromTheTop)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(150, true);
    for (const int height : {350, 450})
    {
        SCOPED_TRACE(height);
        Resize(*splitter, 300, height);
        EXPECT_EQ(splitter->m_nPosition, 150);
        // The bar stays 150 rows from the top while pane 1 stretches or shrinks to the new height.
        EXPECT_EQ(Describe(pane1.GetRectInParent()), Describe({0, 154, 300, height}));
    }
}

TEST_F(Splitter, ShrinkingPullsTheBarBackSoThatTheSecondPaneStaysInSight)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(300, true);
    Resize(*splitter, 300, 200);
    // At a height of 200 the highest allowed position is 200 - 4 - 4 = 192, leaving pane 1 its 4
    // rows.
    EXPECT_EQ(splitter->m_nPosition, 192);
    EXPECT_EQ(Describe(pane1.GetRectInParent()), Describe({0, 196, 300, 200}));
}

TEST_F(Splitter, GrowingBringsTheBarBackToWhereItWasLastAskedFor)
{
    // The owner places the bar while the window still has a small default size.
    const auto splitter = MakeSplitter();
    Resize(*splitter, 300, 100);
    splitter->SetSplitterPos(300, true);
    // A client of 100 allows at most 100 - 4 - 4 = 92.
    EXPECT_EQ(splitter->m_nPosition, 92);
    Resize(*splitter, 300, 400);
    // Once there is room, the 300 asked for earlier is restored instead of the clamped 92.
    EXPECT_EQ(splitter->m_nPosition, 300);

    // The user's drag asks for where the bar stopped, not for where the mouse went.
    splitter->m_bFullDrag = true;
    splitter->Send(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 300));
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 50));
    // Going to 1000 clamps the bar at 392 on the way, but only the last position, 60, is
    // remembered.
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 1000));
    splitter->Send(WM_MOUSEMOVE, MK_LBUTTON, At(10, 60));
    splitter->Send(WM_LBUTTONUP, 0, At(10, 60));
    EXPECT_EQ(splitter->GetRequestedPosition(), 60);
    Resize(*splitter, 300, 40);
    // 40 - 4 - 4 = 32.
    EXPECT_EQ(splitter->m_nPosition, 32);
    Resize(*splitter, 300, 400);
    EXPECT_EQ(splitter->m_nPosition, 60);
}

TEST_F(Splitter, HidingInAnEmptyRectangleKeepsTheBarWhereItWas)
{
    const auto splitter = MakeSplitter();
    splitter->SetSplitterPos(150, true);
    // A 0 by 0 window has an empty client area, and the position is not clamped against it.
    Resize(*splitter, 0, 0);
    EXPECT_TRUE(IsRectEmpty(&splitter->m_rcClient));
    EXPECT_EQ(splitter->m_nPosition, 150);
    Resize(*splitter, 0, 0);
    // A layout pass with no room must also leave the position alone.
    splitter->RecalcLayout();
    EXPECT_EQ(splitter->m_nPosition, 150) << "what the owner saves while the pane is hidden";

    Resize(*splitter, 300, 400);
    EXPECT_EQ(splitter->m_nPosition, 150);
    EXPECT_EQ(PaneHeight(pane0), 150);
}

// Panes that are children of the splitter hand their mouse activation up to it.
TEST_F(Splitter, GivesTheFocusToThePaneLastClicked)
{
    const auto splitter = MakeSplitter(0, false);
    SolidWindow child0(kPane0Colour);
    SolidWindow child1(kPane1Colour);
    ASSERT_TRUE(child0.Create(*splitter, {0, 0, 10, 10}));
    ASSERT_TRUE(child1.Create(*splitter, {0, 0, 10, 10}));
    splitter->m_hPane[0] = child0;
    splitter->m_hPane[1] = child1;
    splitter->SetSplitterPos(150, true);

    const auto click = [&](SolidWindow& pane, int x, int y)
    {
        POINT screen{x, y};
        ClientToScreen(*splitter, &screen);
        SetCursorPos(screen.x, screen.y);
        // WM_MOUSEACTIVATE carries only the hit-test code and the mouse message, not a point, so
        // the cursor is first moved onto the click; the top-level host goes in wParam.
        pane.Post(WM_MOUSEACTIVATE, WPARAM(host.GetHwnd()), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
        PumpMessages();
    };
    // (100, 300) lies in pane 1, below the bar at 150 to 153.
    click(child1, 100, 300);
    EXPECT_EQ(splitter->m_nActivePane, 1);
    // Focusing the splitter must pass the focus on to the pane last activated.
    splitter->SetFocus();
    EXPECT_EQ(GetFocus(), child1.GetHwnd());

    // (100, 20) lies in pane 0.
    click(child0, 100, 20);
    EXPECT_EQ(splitter->m_nActivePane, 0);
    splitter->SetFocus();
    EXPECT_EQ(GetFocus(), child0.GetHwnd());
}
} // namespace
