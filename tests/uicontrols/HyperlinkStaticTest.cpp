// The link static taken over from a plain static control, as a dialog takes it over from its
// template: colours, underlining, the hand cursor's area and the click notification.
#include "HyperlinkStatic.h"

#include "GdiObject.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr UINT kLinkId = 1064;
const wchar_t kAddress[] = L"https://www.example.test/";

// A host that hands its children a font, as a dialog does, and records their clicks.
class LinkHost : public TestHost
{
public:
    explicit LinkHost(bool withFont)
    {
        if (withFont)
            font = fw::Font(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    }
    ~LinkHost() override { font.Release(); } // a stock object, never deleted

    fw::Font font;
    std::vector<std::pair<UINT, UINT>> commands; // id, notification

protected:
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message == WM_GETFONT)
        {
            result = reinterpret_cast<LRESULT>(font.Get());
            return true;
        }
        if (message == WM_COMMAND && lParam)
            commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TestHost::OnMessage(message, wParam, lParam, result);
    }
};

// Pixels of the control drawn in a colour close to pure red or pure blue.
int CountPixels(HWND hwnd, bool red)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int count = 0;
    for (int y = 0; y < client.bottom; ++y)
    {
        for (int x = 0; x < client.right; ++x)
        {
            const COLORREF pixel = PixelAt(hwnd, x, y);
            const int strong = red ? GetRValue(pixel) : GetBValue(pixel);
            const int other = red ? GetBValue(pixel) : GetRValue(pixel);
            if (strong > 200 && other < 80 && GetGValue(pixel) < 80)
                ++count;
        }
    }
    return count;
}

// A right-aligned static twice as wide as its text, then taken over by the link.
class Link : public ::testing::Test
{
protected:
    void Make(LinkHost& host)
    {
        plain =
            CreateWindowExW(0, L"STATIC", kAddress, WS_CHILD | WS_VISIBLE | SS_RIGHT, 20, 20, 400,
                            20, host, reinterpret_cast<HMENU>(UINT_PTR(kLinkId)), nullptr, nullptr);
        ASSERT_NE(plain, nullptr);
        SendMessageW(plain, WM_SETFONT, WPARAM(host.font.Get()), FALSE);
        ASSERT_TRUE(link.SubclassWindow(plain));
        link.UpdateWindow();
    }

    LPARAM At(int x, int y) const { return MAKELPARAM(x, y); }

    HWND plain = nullptr;
    CHyperlinkStatic link;
};

TEST_F(Link, ShowsBlueUnderlinedAndRedWhileTheMouseIsOverIt)
{
    SKIP_WITHOUT_DISPLAY();
    LinkHost host(true);
    Make(host);
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(link.m_strText, kAddress);
    ASSERT_TRUE(link.m_bFontCreated);
    LOGFONTW font{};
    GetObjectW(link.m_font, sizeof font, &font);
    EXPECT_TRUE(font.lfUnderline);
    EXPECT_GT(CountPixels(link, false), 20);
    EXPECT_EQ(CountPixels(link, true), 0);

    link.Send(WM_MOUSEMOVE, 0, At(5, 5));
    link.UpdateWindow();
    EXPECT_TRUE(link.m_bHover);
    EXPECT_GT(CountPixels(link, true), 20);
    EXPECT_EQ(CountPixels(link, false), 0);

    link.Send(WM_MOUSELEAVE);
    link.UpdateWindow();
    EXPECT_FALSE(link.m_bHover);
    EXPECT_GT(CountPixels(link, false), 20);
    EXPECT_EQ(GetCursor(), link.m_hArrowCursor);
}

TEST_F(Link, TheHandShowsOverTheTextsSizeAtTheTopLeftNotWhereTheRightAlignedTextIs)
{
    SKIP_WITHOUT_DISPLAY();
    LinkHost host(true);
    Make(host);
    link.Send(WM_MOUSEMOVE, 0, At(2, 2)); // the first move only starts the hover
    link.Send(WM_MOUSEMOVE, 0, At(2, 2));
    ASSERT_TRUE(link.m_bExtentValid);
    ASSERT_LT(link.m_sizeText.cx, 200);
    EXPECT_EQ(GetCursor(), link.m_hHandCursor);
    link.Send(WM_MOUSEMOVE, 0, At(link.m_sizeText.cx - 1, link.m_sizeText.cy - 1));
    EXPECT_EQ(GetCursor(), link.m_hHandCursor);
    link.Send(WM_MOUSEMOVE, 0, At(link.m_sizeText.cx, 2));
    EXPECT_EQ(GetCursor(), link.m_hArrowCursor);
    link.Send(WM_MOUSEMOVE, 0, At(395, 5)); // over the drawn text
    EXPECT_EQ(GetCursor(), link.m_hArrowCursor);

    // A new text is drawn, but the hand keeps the area of the text read when taken over.
    const SIZE before = link.m_sizeText;
    link.SetText(std::wstring(kAddress) + L"and/a/much/longer/path");
    link.Send(WM_MOUSEMOVE, 0, At(before.cx + 5, 2));
    EXPECT_EQ(GetCursor(), link.m_hArrowCursor);
    EXPECT_EQ(link.m_sizeText.cx, before.cx);
}

TEST_F(Link, AClickAnywhereInTheControlReachesTheParentAsAClickNotification)
{
    SKIP_WITHOUT_DISPLAY();
    LinkHost host(true);
    Make(host);
    link.Send(WM_LBUTTONDOWN, MK_LBUTTON, At(390, 10));
    link.Send(WM_LBUTTONUP, 0, At(390, 10));
    EXPECT_EQ(host.commands, (std::vector<std::pair<UINT, UINT>>{{kLinkId, STN_CLICKED}}));
}

TEST_F(Link, UnderAParentWithoutAFontItHasNoExtentAndTheArrowShowsEverywhere)
{
    SKIP_WITHOUT_DISPLAY();
    LinkHost host(false);
    Make(host);
    EXPECT_FALSE(link.m_bFontCreated);
    link.Send(WM_MOUSEMOVE, 0, At(2, 2));
    link.Send(WM_MOUSEMOVE, 0, At(2, 2));
    EXPECT_FALSE(link.m_bExtentValid);
    EXPECT_EQ(GetCursor(), link.m_hArrowCursor);
    link.UpdateWindow();
    EXPECT_GT(CountPixels(link, true), 0); // still drawn, in the red of the hover
}
} // namespace
