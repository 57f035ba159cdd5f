// The caption static: its text, then an etched line through its middle to the right edge.
#include "GroupStatic.h"

#include "Dc.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(GroupStatic, DrawsTheCaptionAndAnEtchedLineFromFourPixelsAfterIt)
{
    SKIP_WITHOUT_DISPLAY();
    TestHost host;
    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // Runs with a caption and with an empty one; for the empty caption the width is 0, so the line
    // must start at x = 4.
    for (const wchar_t* text : {L"Filter rules", L""})
    {
        SCOPED_TRACE(std::wstring(L"caption \"") + text + L"\"");
        const HWND plain = CreateWindowExW(0, L"STATIC", text, WS_CHILD | WS_VISIBLE, 10, 10, 300,
                                           21, host, nullptr, nullptr, nullptr);
        ASSERT_NE(plain, nullptr);
        // The font is set before subclassing, and the test measures the text below with the same
        // font.
        SendMessageW(plain, WM_SETFONT, WPARAM(font), FALSE);
        CGroupStatic caption;
        ASSERT_TRUE(caption.SubclassWindow(plain));
        caption.Invalidate();
        caption.UpdateWindow();

        int width = 0;
        {
            fw::ClientDc dc(caption);
            fw::SelectScope select(dc, font);
            width = dc.GetTextExtent(text).cx;
        }
        // For example, a caption 60 pixels wide puts the first shadow pixel at x = 64.
        const int start = 4 + width;
        // 21 / 2 = 10, so the shadow row is 10 and the highlight row under it is 11.
        const int middle = 21 / 2;
        EXPECT_EQ(PixelAt(caption, start, middle), shadow);
        EXPECT_EQ(PixelAt(caption, start, middle + 1), highlight);
        EXPECT_EQ(PixelAt(caption, 200, middle), shadow);
        // At the last column, row 10 holds the highlight, not the shadow.
        EXPECT_EQ(PixelAt(caption, 299, middle), highlight); // the right edge's highlight
        // The pixel just before the start, and the rows above and below the line, must not carry
        // the line's colours.
        EXPECT_NE(PixelAt(caption, start - 1, middle), shadow);
        EXPECT_NE(PixelAt(caption, 200, middle - 1), shadow);
        EXPECT_NE(PixelAt(caption, 200, middle + 2), highlight);
        caption.DestroyWindow();
    }
}
} // namespace
