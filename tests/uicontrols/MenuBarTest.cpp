// The menu bar in a frame: buttons from a menu, the frame's own menu taken away, pop-ups opened by
// clicks and switched by keys and by the mouse in the system's menu loop (driven by keys and
// cursor moves that the test plays into that loop), commands reaching the frame, and keyboard
// access for a frame that routes its keys to the bar.
#include "MenuBar.h"

#include "BarTestFrame.h"
#include "StandardIds.h"
#include "UiTestSupport.h"
#include "WndProcHook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// "&Alpha" has the id 1, which is also the position of the "&Sub" pop-up beside it: a command
// selected in the menu must never be taken for that pop-up.
constexpr UINT kAlpha = 1;
constexpr UINT kGamma = 103;
constexpr UINT kDelta = 104;
constexpr UINT kEpsilon = 201;
constexpr UINT kZeta = 301;
// Where the real cursor waits, away from every test window.
constexpr POINT kCursorAway{1270, 1010};

struct TestMenu
{
    HMENU bar;
    HMENU one;
    HMENU sub;
    HMENU two;
    HMENU three;
};

TestMenu MakeMenu()
{
    TestMenu menu{CreateMenu(), CreatePopupMenu(), CreatePopupMenu(), CreatePopupMenu(),
                  CreatePopupMenu()};
    AppendMenuW(menu.sub, MF_STRING, kGamma, L"&Gamma");
    AppendMenuW(menu.one, MF_STRING, kAlpha, L"&Alpha");
    AppendMenuW(menu.one, MF_POPUP, UINT_PTR(menu.sub), L"&Sub");
    AppendMenuW(menu.one, MF_STRING, kDelta, L"&Delta");
    AppendMenuW(menu.two, MF_STRING, kEpsilon, L"&Epsilon");
    AppendMenuW(menu.three, MF_STRING, kZeta, L"&Zeta");
    AppendMenuW(menu.bar, MF_POPUP, UINT_PTR(menu.one), L"&One");
    AppendMenuW(menu.bar, MF_POPUP, UINT_PTR(menu.two), L"&Two");
    AppendMenuW(menu.bar, MF_POPUP, UINT_PTR(menu.three), L"&Three");
    return menu;
}

// Plays the test's part in the menu loop: each time a pop-up opens, the next step runs (it posts
// keys, moves the cursor or clicks).
class PopupScript : public CWndProcHook
{
public:
    std::vector<HMENU> opened;
    std::vector<std::function<void()>> steps;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITMENUPOPUP)
        {
            opened.push_back(reinterpret_cast<HMENU>(wParam));
            if (m_nNextStep < steps.size())
                steps[m_nNextStep++]();
        }
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }

private:
    size_t m_nNextStep = 0;
};

bool g_menuTimedOut = false;

class MenuBar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        SetCursorPos(kCursorAway.x, kCursorAway.y);
        frameMenu = CreateMenu();
        AppendMenuW(frameMenu, MF_STRING, 9, L"&Frame's own");
        ASSERT_TRUE(frame.Make(frameMenu));
        ASSERT_TRUE(
            bar.CreateEx(frame, 0, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                         fw::kBarAlignTop | fw::kBarSizeDynamic | fw::kBarToolTips | fw::kBarFlyBy,
                         {}, fw::kIdTopBar));
        menu = MakeMenu();
        EXPECT_EQ(bar.LoadMenu(menu.bar), nullptr);
        frame.Show();
        ASSERT_TRUE(script.AttachTo(frame));
    }

    void TearDown() override
    {
        script.AttachTo(nullptr);
        frame.DestroyWindow();
        if (menu.bar)
            DestroyMenu(menu.bar);
        PumpMessages();
    }

    void PostKey(WPARAM key)
    {
        PostMessageW(frame, WM_KEYDOWN, key, 1);
        PostMessageW(frame, WM_KEYUP, key, 1);
    }

    std::function<void()> Keys(std::vector<WPARAM> keys)
    {
        return [this, keys]
        {
            for (WPARAM key : keys)
                PostKey(key);
        };
    }

    POINT ButtonCentre(int index) const
    {
        RECT item{};
        bar.GetItemRect(index, item);
        return {(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    }

    POINT OnScreen(POINT point) const
    {
        ClientToScreen(bar, &point);
        return point;
    }

    // Runs what opens pop-ups; returns when their menu loop has ended. A loop that still runs
    // after five seconds is ended, and the test fails.
    template <typename Action> void InMenuLoop(Action action)
    {
        g_menuTimedOut = false;
        const UINT_PTR timer = SetTimer(nullptr, 0, 5000,
                                        [](HWND, UINT, UINT_PTR, DWORD)
                                        {
                                            g_menuTimedOut = true;
                                            EndMenu();
                                        });
        action();
        KillTimer(nullptr, timer);
        PumpMessages();
        EXPECT_FALSE(g_menuTimedOut) << "the menu loop was still running";
    }

    // Clicks a button as the user does.
    void Click(int index)
    {
        const POINT centre = ButtonCentre(index);
        InMenuLoop([&] { bar.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y)); });
    }

    HMENU frameMenu = nullptr;
    BarTestFrame frame;
    CMenuBar bar;
    TestMenu menu{};
    PopupScript script;
};

TEST_F(MenuBar, MakesATextButtonPerItemAndTakesTheFramesOwnMenuAway)
{
    ASSERT_EQ(bar.GetButtonCount(), 3);
    const wchar_t* texts[] = {L"&One", L"&Two", L"&Three"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        TBBUTTON button;
        ASSERT_TRUE(bar.GetButton(i, button));
        EXPECT_EQ(button.idCommand, i);
        EXPECT_EQ(button.iBitmap, -1);
        EXPECT_EQ(bar.GetButtonText(i), texts[i]);
    }
    // The bar is laid out along the frame's top; the window menu goes once the bar's message
    // has come, and with it the menu that nobody owns any more.
    EXPECT_EQ(frame.ViewRect().top, bar.GetWindowRect().bottom - bar.GetWindowRect().top);
    PumpMessages();
    EXPECT_EQ(GetMenu(frame), nullptr);
    EXPECT_FALSE(IsMenu(frameMenu));
    EXPECT_TRUE(IsMenu(menu.bar)); // the caller's
}

TEST_F(MenuBar, LoadingAnotherMenuRebuildsTheButtonsAndReusesEqualTexts)
{
    TBBUTTON two;
    ASSERT_TRUE(bar.GetButton(1, two));
    const size_t texts = bar.m_arButtonTexts.size();
    const HMENU other = CreateMenu();
    AppendMenuW(other, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"&Four");
    AppendMenuW(other, MF_POPUP, UINT_PTR(CreatePopupMenu()), L"&Two");
    EXPECT_EQ(bar.LoadMenu(other), menu.bar);
    ASSERT_EQ(bar.GetButtonCount(), 2);
    TBBUTTON again;
    ASSERT_TRUE(bar.GetButton(1, again));
    EXPECT_EQ(again.iString, two.iString);
    EXPECT_EQ(bar.GetButtonText(0), L"&Four");
    EXPECT_EQ(bar.m_arButtonTexts.size(), texts + 1);
    EXPECT_EQ(bar.LoadMenu(menu.bar), other);
    DestroyMenu(other);
}

TEST_F(MenuBar, AClickOpensTheButtonsPopupAndLeftAndRightMoveRoundThePopups)
{
    script.steps = {Keys({VK_RIGHT}), Keys({VK_LEFT}), Keys({VK_LEFT}), Keys({VK_RIGHT}),
                    Keys({VK_ESCAPE})};
    Click(0);
    EXPECT_EQ(script.opened,
              (std::vector<HMENU>{menu.one, menu.two, menu.one, menu.three, menu.one}));
    // The frame routes no keys: Escape leaves no button hot.
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeNone);
    EXPECT_EQ(bar.GetHotItem(), -1);
    EXPECT_FALSE(bar.Send(TB_ISBUTTONPRESSED, 0));
}

TEST_F(MenuBar, RightOnASubmenuItemOpensItAndLeftInsideClosesOnlyIt)
{
    // Down moves from Alpha to Sub; Right opens Sub; Left closes it; Escape closes One.
    script.steps = {Keys({VK_DOWN, VK_RIGHT}), Keys({VK_LEFT, VK_ESCAPE})};
    Click(0);
    EXPECT_EQ(script.opened, (std::vector<HMENU>{menu.one, menu.sub}));
}

TEST_F(MenuBar, AChosenItemReachesTheFrame)
{
    script.steps = {Keys({VK_DOWN, VK_DOWN, VK_RETURN})};
    Click(0);
    EXPECT_EQ(frame.commands, (std::vector<UINT>{kDelta}));
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeNone);
}

TEST_F(MenuBar, ClickingTheOpenButtonClosesItsPopupAndOpensNoOther)
{
    script.steps = {[this]
                    {
                        const POINT at = OnScreen(ButtonCentre(0));
                        PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
                    }};
    Click(0);
    EXPECT_EQ(script.opened, (std::vector<HMENU>{menu.one}));
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(MenuBar, PointingAtAnotherButtonWhileAPopupIsShownSwitchesToIt)
{
    script.steps = {[this]
                    {
                        const POINT at = OnScreen(ButtonCentre(2));
                        SetCursorPos(at.x, at.y);
                    },
                    Keys({VK_ESCAPE})};
    Click(0);
    SetCursorPos(kCursorAway.x, kCursorAway.y);
    EXPECT_EQ(script.opened, (std::vector<HMENU>{menu.one, menu.three}));
}

TEST_F(MenuBar, TheFrameHookSaysWhereLeftAndRightGoFromTheSelectedItem)
{
    bar.SetMode(CMenuBar::kModePopup, 0);
    bar.m_hMenuOpen = menu.one;
    auto select = [&](UINT item, UINT flags, HMENU from)
    {
        frame.Send(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(from));
        return std::make_pair(bool(bar.m_bLeftSwitches), bool(bar.m_bRightSwitches));
    };
    // Left switches from the bar's own pop-up; Right unless the item opens a submenu.
    EXPECT_EQ(select(kAlpha, MF_HILITE, menu.one), std::make_pair(true, true));
    EXPECT_EQ(select(1, MF_POPUP | MF_HILITE, menu.one), std::make_pair(true, false));
    EXPECT_EQ(select(kGamma, MF_HILITE, menu.sub), std::make_pair(false, true));
    bar.SetMode(CMenuBar::kModeNone, -1);
}

TEST_F(MenuBar, TheUpdatePassNeverDisablesAMenuButton)
{
    frame.claimsEveryCommand = false;
    frame.Send(fw::kWmIdleUpdateCmdUI);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(bar.Send(TB_GETSTATE, i) & TBSTATE_ENABLED) << i;
}

TEST_F(MenuBar, ItsFontIsTheSystemsMenuFontAgainAfterAColourChange)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0));
    const HFONT before = bar.GetFont();
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(before, sizeof font, &font));
    EXPECT_EQ(std::wstring(font.lfFaceName), metrics.lfMenuFont.lfFaceName);
    EXPECT_EQ(font.lfHeight, metrics.lfMenuFont.lfHeight);
    frame.Send(WM_SYSCOLORCHANGE);
    EXPECT_NE(bar.GetFont(), before);
    EXPECT_TRUE(GetObjectW(bar.GetFont(), sizeof font, &font));
}

TEST_F(MenuBar, PopupsOpenBesideTheButtonOnTheSideAwayFromTheFramesEdge)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const RECT button{100, 50, 140, 70};
    struct Case
    {
        DWORD side;
        POINT origin;
        RECT exclude;
    };
    const Case cases[] = {
        {fw::kBarAlignTop, {100, 70}, desktop},
        {fw::kBarOrientHorz, {100, 70}, desktop},
        {fw::kBarAlignLeft, {140, 50}, {desktop.left, desktop.top, 140, desktop.bottom}},
        {fw::kBarAlignRight, {100, 50}, {100, desktop.top, desktop.right, desktop.bottom}},
        {fw::kBarAlignBottom, {100, 50}, {desktop.left, 50, desktop.right, desktop.bottom}},
    };
    const DWORD style = bar.GetBarStyle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.side);
        bar.SetBarStyle((style & ~fw::kBarAlignAny) | c.side);
        TPMPARAMS exclude{};
        const POINT origin = bar.GetPopupOrigin(button, exclude);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
        EXPECT_EQ(exclude.cbSize, sizeof exclude);
        EXPECT_EQ(exclude.rcExclude, c.exclude);
    }
    bar.SetBarStyle(style);
}

TEST_F(MenuBar, AFrameThatRoutesItsKeysGetsKeyboardAccessAndItsButtonModeEnds)
{
    bar.m_bFrameRoutesKeys = true;
    auto key = [&](UINT message, WPARAM code, bool alt = false)
    {
        const MSG msg{frame, message, code, LPARAM(1) | (alt ? LPARAM(1) << 29 : 0), 0, {}};
        return bar.HandleFrameKeys(msg);
    };
    // Alt alone makes the first button hot; the arrows move; Escape ends it.
    EXPECT_TRUE(key(WM_SYSKEYDOWN, VK_MENU, true));
    EXPECT_TRUE(key(WM_SYSKEYUP, VK_MENU));
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeButton);
    EXPECT_EQ(bar.GetHotItem(), 0);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_LEFT));
    EXPECT_EQ(bar.GetHotItem(), 2);
    EXPECT_TRUE(key(WM_KEYDOWN, VK_ESCAPE));
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeNone);
    EXPECT_EQ(bar.GetHotItem(), -1);

    // Alt with a mnemonic opens that pop-up; Escape there leaves its button hot, and a click
    // elsewhere in the frame ends that.
    script.steps = {Keys({VK_ESCAPE})};
    InMenuLoop([&] { EXPECT_TRUE(key(WM_SYSKEYDOWN, 'T', true)); });
    EXPECT_EQ(script.opened, (std::vector<HMENU>{menu.two}));
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeButton);
    EXPECT_EQ(bar.GetHotItem(), 1);
    const RECT view = frame.ViewRect();
    frame.Send(WM_PARENTNOTIFY, WM_LBUTTONDOWN, MAKELPARAM(view.left + 5, view.top + 5));
    EXPECT_EQ(bar.m_nTrackMode, CMenuBar::kModeNone);

    // Keys the bar does not know go on to the frame.
    EXPECT_FALSE(key(WM_KEYDOWN, 'Q'));
}
} // namespace
