/*
 * Checks the ownership and restore rules of the device-context wrappers. A Dc given a handle
 * leaves it alive, and a MemoryDc deletes its context at scope end and passes it on when moved.
 * SelectScope and SaveDcScope put back what was current, ClientDc is released to its own window,
 * and PaintDc validates the window. Deletion is detected through GDI's GetObjectType returning 0.
 * The WindowDcs fixture shows a borderless popup before each window test and skips without a
 * display.
 */
#include "Dc.h"

#include "GdiObject.h"
#include "Window.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
TEST(Dc, AViewNeverDeletesTheContextItWasGiven)
{
    const HDC borrowed = CreateCompatibleDC(nullptr);
    {
        fw::Dc view(borrowed);
        view.SetTextColor(RGB(1, 2, 3));
    }
    // The context is still a memory DC and keeps the colour set through the view, so the view
    // neither deleted nor restored it.
    EXPECT_EQ(GetObjectType(borrowed), DWORD(OBJ_MEMDC));
    EXPECT_EQ(GetTextColor(borrowed), RGB(1, 2, 3));
    DeleteDC(borrowed);
}

TEST(Dc, AMemoryContextIsDeletedWithItsScope)
{
    HDC raw = nullptr;
    {
        fw::MemoryDc first;
        // After the move only second owns the context, so it is deleted once, at the end of the
        // block.
        fw::MemoryDc second(std::move(first));
        EXPECT_FALSE(first);
        raw = second;
        EXPECT_EQ(GetObjectType(raw), DWORD(OBJ_MEMDC));
    }
    // 0 means the handle no longer names a GDI object.
    EXPECT_EQ(GetObjectType(raw), 0u);
}

TEST(Dc, FillingLeavesTheFillAsBackgroundColour)
{
    fw::MemoryDc dc;
    fw::Bitmap bitmap(CreateCompatibleBitmap(dc, 4, 4));
    // A bitmap is selected so the fill has a surface to draw on.
    fw::SelectScope select(dc, bitmap);
    dc.FillSolidRect({0, 0, 4, 4}, RGB(10, 20, 30));
    // The test expects FillSolidRect to leave the background colour set to the fill.
    EXPECT_EQ(dc.GetBkColor(), RGB(10, 20, 30));
}

TEST(Dc, SelectScopePutsThePreviousObjectBack)
{
    fw::MemoryDc dc;
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_PEN);
    const fw::Pen pen(PS_SOLID, 1, RGB(255, 0, 0));
    {
        fw::SelectScope select(dc, pen);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen.Get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), before);
}

TEST(Dc, SaveDcScopeRestoresColoursAndSelections)
{
    fw::MemoryDc dc;
    dc.SetTextColor(RGB(1, 1, 1));
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    {
        fw::SaveDcScope saved(dc);
        dc.SetTextColor(RGB(2, 2, 2));
        // The font is changed with a raw SelectObject that no wrapper tracks, so only the saved DC
        // state can put it back.
        SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    }
    EXPECT_EQ(dc.GetTextColor(), RGB(1, 1, 1));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
}

class WindowDcs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        // A WS_POPUP with no border at {700, 600, 800, 700} has a 100-by-100 client area.
        ASSERT_TRUE(window.Create(0, fw::Window::DefaultClassName(), nullptr, WS_POPUP,
                                  {700, 600, 800, 700}, nullptr, nullptr));
        // Shown without activation, then the pending messages are pumped so the window is settled
        // before the test draws.
        window.ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
    }

    fw::Window window;
};

TEST_F(WindowDcs, AClientContextIsReleasedToItsOwnWindow)
{
    HDC first = nullptr;
    {
        fw::ClientDc dc(window);
        EXPECT_EQ(dc.GetWindow(), window.GetHwnd());
        first = dc;
        fw::ClientDc moved(std::move(dc));
        EXPECT_FALSE(dc);
        EXPECT_EQ(moved.Get(), first);
    }
    // Released once: the window's next context is the same one again.
    fw::ClientDc again(window);
    EXPECT_EQ(again.Get(), first);
}

TEST_F(WindowDcs, APaintContextValidatesTheWindow)
{
    // Marks the whole client area invalid without erasing; the assertion confirms an update region
    // exists.
    window.Invalidate(false);
    RECT update{};
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    {
        fw::PaintDc dc(window);
        EXPECT_TRUE(dc);
        // 100 is the client width, so the paint rectangle covers the whole area.
        EXPECT_EQ(dc.GetPaintStruct().rcPaint.right, 100);
    }
    // An empty update region after the scope means the paint context validated the window.
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}
} // namespace
