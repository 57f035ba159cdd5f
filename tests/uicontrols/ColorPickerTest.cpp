// The colour picker: its size, its swatch, the owner-drawn style of a subclassed button, and the
// theme data it draws with, opened once and closed again.
#include "ColorPicker.h"

#include "PickerHost.h"
#include "UxThemeCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The arrow's expected size is the largest of five edge widths and the scroll thumb, taken over
// both axes. For example, edge 2 and thumb 17 give 17.
int ArrowSize()
{
    return std::max(std::max(5 * GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CXHTHUMB)),
                    std::max(5 * GetSystemMetrics(SM_CYEDGE), GetSystemMetrics(SM_CYVTHUMB)));
}

// A point well inside the swatch of a picker 90 pixels wide.
constexpr POINT kSwatch{30, 10};

TEST(ColorPicker, ASubclassedButtonBecomesOwnerDrawnAndFitsItsArrow)
{
    SKIP_WITHOUT_DISPLAY();
    TestHost host;
    // The 10 by 5 push button at (20, 30) is far too small for the arrow.
    const HWND button =
        CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 30, 10, 5,
                        host, HMENU(UINT_PTR(1010)), nullptr, nullptr);
    CColorPicker picker;
    ASSERT_TRUE(picker.SubclassWindow(button));
    // Subclassing switches the button's type to owner-drawn.
    EXPECT_EQ(picker.GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    RECT place = picker.GetWindowRect();
    MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&place), 2);
    const int arrow = ArrowSize();
    // The top-left corner stays at (20, 30). The width becomes two arrows plus two horizontal
    // edges, and the height one arrow plus two vertical edges. An arrow of 17 with edges of 2
    // gives 38 by 21.
    EXPECT_EQ(place, (RECT{20, 30, 20 + 2 * (arrow + GetSystemMetrics(SM_CXEDGE)),
                           30 + arrow + 2 * GetSystemMetrics(SM_CYEDGE)}));
    // A fresh picker's colour is the button face colour.
    EXPECT_EQ(picker.GetSelectedColor(), GetSysColor(COLOR_BTNFACE));
}

TEST(ColorPicker, ShowsItsColourAsTheSwatchAndTheFaceColourForDefaultOrDisabled)
{
    SKIP_WITHOUT_DISPLAY();
    for (bool classic : {true, false})
    {
        SCOPED_TRACE(classic ? "classic" : "themed");
        UxThemeCounter theme(classic);
        PickerHost host;
        // The host's picker is 90 pixels wide, which kSwatch depends on.
        const int width = host.picker.GetClientRect().right;
        EXPECT_EQ(width, 90) << "a wider button keeps its width";
        host.picker.SetSelectedColor(RGB(0, 0, 255));
        EXPECT_EQ(PixelAt(host.picker, kSwatch.x, kSwatch.y), RGB(0, 0, 255));
        // With CLR_DEFAULT, the swatch shows the face colour rather than a colour of its own.
        host.picker.SetSelectedColor(CLR_DEFAULT);
        EXPECT_EQ(PixelAt(host.picker, kSwatch.x, kSwatch.y), GetSysColor(COLOR_BTNFACE));
        host.picker.SetSelectedColor(RGB(0, 0, 255));
        PumpMessages();
        Sleep(200); // Wine shows what a window drew a moment later
        SaveScreenshot(host.picker, classic ? L"color-picker-classic" : L"color-picker-themed");
        // When disabled, the swatch shows the face colour even though blue is still selected.
        EnableWindow(host.picker, FALSE);
        host.picker.UpdateWindow();
        EXPECT_EQ(PixelAt(host.picker, kSwatch.x, kSwatch.y), GetSysColor(COLOR_BTNFACE));
    }
}

TEST(ColorPicker, OpensItsThemeOnceAcross200PaintsAndClosesIt)
{
    SKIP_WITHOUT_DISPLAY();
    for (bool classic : {true, false})
    {
        SCOPED_TRACE(classic ? "classic" : "themed");
        UxThemeCounter theme(classic);
        // The expected counts follow whether themes are actually active, not only the mode
        // requested.
        const bool themed = UxIsThemeActive() != FALSE;
        {
            PickerHost host;
            // Two hundred repaints must reuse one theme handle instead of opening a new one each
            // time.
            for (int i = 0; i < 200; ++i)
            {
                host.picker.Invalidate();
                host.picker.UpdateWindow();
            }
            // The pop-up's open time paints the picker too.
            CColorPopup* popup = host.Open();
            ASSERT_NE(popup, nullptr);
            popup->UpdateWindow();
            SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
            host.picker.UpdateWindow();
            // There is one open when themed and none otherwise, and nothing is closed while the
            // picker lives.
            EXPECT_EQ(theme.opened, themed ? 1 : 0);
            EXPECT_EQ(theme.closed, 0);
            if (themed)
            {
                // WM_THEMECHANGED closes the old handle, and the next paint opens another, giving
                // 2 opened and 1 closed.
                SendMessageW(host.picker, WM_THEMECHANGED, 0, 0);
                host.picker.Invalidate();
                host.picker.UpdateWindow();
                EXPECT_EQ(theme.opened, 2);
                EXPECT_EQ(theme.closed, 1);
            }
            else
                EXPECT_EQ(theme.drawn, 0);
        }
        // Once the host is destroyed, every handle opened has been closed again.
        EXPECT_EQ(theme.opened, theme.closed);
    }
}
} // namespace
