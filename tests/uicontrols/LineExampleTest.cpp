// The line sample: the classic and the themed field, the line in its style and colour, and theme
// data opened once and closed again.
#include "LineExample.h"

#include "UiTestSupport.h"
#include "UxThemeCounter.h"

#include <gtest/gtest.h>

namespace
{
// Only left and top are used to place the static; its 100 by 20 size is passed on its own and
// matches 110-10 and 30-10, so the sample's mid row is y=10.
constexpr RECT kPlace{10, 10, 110, 30};

struct Sample
{
    // The plain STATIC child is subclassed into CLineExample, so every paint the test reads comes
    // from the sample's drawing code.
    explicit Sample(HWND host)
    {
        const HWND plain = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, kPlace.left,
                                           kPlace.top, 100, 20, host, nullptr, nullptr, nullptr);
        EXPECT_TRUE(sample.SubclassWindow(plain));
    }
    // Invalidate followed by UpdateWindow forces a paint at once, so PixelAt sees the new style
    // and colour; setting the fields alone repaints nothing, as the second test shows.
    void Show(int style, COLORREF color)
    {
        sample.m_nLineStyle = style;
        sample.m_crLine = color;
        sample.Invalidate();
        sample.UpdateWindow();
    }
    CLineExample sample;
};

TEST(LineExample, ClassicLookIsAWhiteSunkenFieldWithTheLineThroughItsMiddle)
{
    SKIP_WITHOUT_DISPLAY();
    // The counter records theme data opened, closed and drawn.
    UxThemeCounter theme(true);
    TestHost host;
    Sample line(host);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);

    // Style -1 paints only the sunken field: shadow at the top-left pixel, highlight at the
    // bottom-right (99,19), and white inside.
    line.Show(-1, RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(line.sample, 0, 0), shadow);
    EXPECT_EQ(PixelAt(line.sample, 99, 19), highlight);
    EXPECT_EQ(PixelAt(line.sample, 50, 10), RGB(255, 255, 255)) << "no line for style -1";

    // The solid line covers x=2 to 97 on row 10, leaving the two border columns on each side (1
    // and 98 stay white) and the row above untouched.
    line.Show(PS_SOLID, RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(line.sample, 2, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(line.sample, 97, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(line.sample, 1, 10), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(line.sample, 98, 10), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(line.sample, 50, 9), RGB(255, 255, 255));

    // A dashed line leaves gaps.
    line.Show(PS_DASH, RGB(0, 0, 255));
    // White pixels among the 96 inner columns 2 to 97; more than 10 of them proves the dash
    // pattern left gaps.
    int gaps = 0;
    for (int x = 2; x < 98; ++x)
        gaps += PixelAt(line.sample, x, 10) == RGB(255, 255, 255);
    EXPECT_GT(gaps, 10);
    EXPECT_EQ(PixelAt(line.sample, 2, 10), RGB(0, 0, 255));

    // Without visual styles the theme calls are never made.
    EXPECT_EQ(theme.opened, 0);
    EXPECT_EQ(theme.drawn, 0);
}

TEST(LineExample, ChangesShowOnlyOnceTheOwnerInvalidatesTheSample)
{
    SKIP_WITHOUT_DISPLAY();
    UxThemeCounter theme(true);
    TestHost host;
    Sample line(host);
    line.Show(PS_SOLID, RGB(255, 0, 0));
    line.sample.m_crLine = RGB(0, 128, 0);
    line.sample.UpdateWindow();
    EXPECT_EQ(PixelAt(line.sample, 50, 10), RGB(255, 0, 0));
    line.sample.Invalidate();
    line.sample.UpdateWindow();
    EXPECT_EQ(PixelAt(line.sample, 50, 10), RGB(0, 128, 0));
}

TEST(LineExample, ThemedLookOpensItsThemeOnceAndClosesItAgain)
{
    SKIP_WITHOUT_DISPLAY();
    UxThemeCounter theme(false);
    if (!UxIsThemeActive())
        GTEST_SKIP() << "visual styles are off in this prefix";
    TestHost host;
    {
        Sample line(host);
        // 200 alternating paints open the theme only once, and each paint makes one themed draw
        // whatever the style.
        for (int i = 0; i < 200; ++i)
            line.Show(i % 2 ? PS_SOLID : -1, RGB(255, 0, 0));
        EXPECT_EQ(theme.opened, 1);
        EXPECT_EQ(theme.closed, 0);
        EXPECT_EQ(theme.drawn, 200);
        line.Show(PS_SOLID, RGB(255, 0, 0));
        EXPECT_EQ(PixelAt(line.sample, 50, 10), RGB(255, 0, 0));

        // A new theme: the old data is closed and opened again at the next paint.
        SendMessageW(line.sample, WM_THEMECHANGED, 0, 0);
        line.Show(PS_SOLID, RGB(255, 0, 0));
        EXPECT_EQ(theme.closed, 1);
        EXPECT_EQ(theme.opened, 2);
    }
    // Destroying the sample closes its last theme data, so opens and closes balance.
    EXPECT_EQ(theme.opened, theme.closed);
}
} // namespace
