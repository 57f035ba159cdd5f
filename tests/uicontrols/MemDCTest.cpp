#include "MemDC.h"

#include "SolidWindow.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using UIToolkit::CMemDC;

namespace
{
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kGreen = RGB(0, 160, 0);

class MemoryContext : public ::testing::Test
{
protected:
    // The red 200 by 100 window is painted before any test reads its pixels.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(window.Create(host, {0, 0, 200, 100}));
        PumpMessages();
    }

    TestHost host;
    SolidWindow window{kRed};
};

TEST_F(MemoryContext, CopiesBackOnlyTheClipBoxPart)
{
    {
        const fw::ClientDc target(window);
        // The clip box 50,20 to 120,70 becomes the off-screen bounds, so filling the whole window
        // blue reaches only that part.
        IntersectClipRect(target, 50, 20, 120, 70);
        CMemDC dc(target);
        EXPECT_TRUE(dc.IsOffscreen());
        EXPECT_NE(dc.Get(), target.Get());
        const RECT bounds = dc.GetBounds();
        EXPECT_EQ(bounds.left, 50);
        EXPECT_EQ(bounds.top, 20);
        EXPECT_EQ(bounds.right, 120);
        EXPECT_EQ(bounds.bottom, 70);

        dc.FillSolidRect({0, 0, 200, 100}, kBlue);
        EXPECT_EQ(PixelAt(window, 60, 30), kRed) << "nothing reaches the target before the end";
    }
    // Each corner just inside and one pixel past each edge: right and bottom are exclusive, so 120
    // and 70 stay red.
    const struct
    {
        int x, y;
        COLORREF expected;
    } points[] = {
        {50, 20, kBlue}, {119, 69, kBlue}, {85, 45, kBlue}, {49, 20, kRed},
        {50, 19, kRed},  {120, 69, kRed},  {119, 70, kRed}, {5, 5, kRed},
    };
    for (const auto& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.x << "," << point.y);
        EXPECT_EQ(PixelAt(window, point.x, point.y), point.expected);
    }
}

TEST_F(MemoryContext, DrawsInTheTargetsCoordinatesOverItsBackgroundColour)
{
    {
        const fw::ClientDc target(window);
        // With the origin at 30,10, logical 0,0 to 60,40 is device 30,10 to 90,50; the bounds stay
        // logical, hence left and top of 0.
        SetViewportOrgEx(target, 30, 10, nullptr);
        SetBkColor(target, kGreen);
        IntersectClipRect(target, 0, 0, 60, 40); // device 30,10 to 90,50
        CMemDC dc(target);
        const RECT bounds = dc.GetBounds();
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.top, 0);
        dc.FillSolidRect({10, 10, 20, 20}, kBlue);
    }
    EXPECT_EQ(PixelAt(window, 45, 25), kBlue);  // logical 15,15
    EXPECT_EQ(PixelAt(window, 35, 15), kGreen); // logical 5,5: the background fill
    // 89,49 is the last device pixel inside the clip and shows the green background; 95,55 lies
    // outside and keeps red.
    EXPECT_EQ(PixelAt(window, 89, 49), kGreen);
    EXPECT_EQ(PixelAt(window, 95, 55), kRed);
}

TEST(MemoryContextTarget, GoesOffScreenOnlyOverARasterDisplay)
{
    const fw::ClientDc screen(nullptr);
    const fw::MemoryDc memory(screen);
    const HDC metafile = CreateMetaFileW(nullptr);
    ASSERT_NE(metafile, nullptr);
    EXPECT_FALSE(CMemDC::IsDirectTarget(screen));
    EXPECT_FALSE(CMemDC::IsDirectTarget(memory));
    EXPECT_TRUE(CMemDC::IsDirectTarget(metafile));
    DeleteMetaFile(CloseMetaFile(metafile));
}

// No printer exists under the test's Wine; a metafile is the other device that is no raster
// display and so stands in for one.
TEST(MemoryContextTarget, DrawsStraightIntoAPrintingTargetAndLeavesItAlive)
{
    const HDC metafile = CreateMetaFileW(nullptr);
    ASSERT_NE(metafile, nullptr);
    {
        // For a direct target Get returns the metafile itself and drawing lands in it.
        CMemDC dc(metafile);
        EXPECT_FALSE(dc.IsOffscreen());
        EXPECT_EQ(dc.Get(), metafile);
        EXPECT_TRUE(dc.LineTo(10, 10));
    }
    // Closing succeeds only because CMemDC's destructor left the metafile handle open.
    const HMETAFILE recorded = CloseMetaFile(metafile);
    EXPECT_NE(recorded, nullptr) << "the target was deleted with the drawing context";
    DeleteMetaFile(recorded);
}
} // namespace
