// The framework's tool bar in a frame: button states from the update rules, commands, prompts,
// tips and the string pool.
#include "ToolBar.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A tool bar along the top of the test frame, one button per command the tests route.
class ToolBars : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(bar.CreateEx(frame, TBSTYLE_FLAT, WS_VISIBLE,
                                 fw::kBarAlignTop | fw::kBarToolTips | fw::kBarFlyBy, {},
                                 fw::kIdTopBar));
        const UINT ids[] = {ID_VIEW_CMD,     0,           ID_UNCLAIMED, ID_RULE_DISABLED,
                            ID_RULE_CHECKED, ID_FRAME_CMD};
        ASSERT_TRUE(bar.SetButtons(ids, int(std::size(ids))));
        SetWindowPos(frame, nullptr, 20, 20, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    LPARAM CentreOf(int index) const
    {
        RECT item{};
        bar.GetItemRect(index, item);
        return MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    }

    BYTE StateOf(UINT id) const { return BYTE(bar.Send(TB_GETSTATE, id)); }

    fw::ToolBar bar;
};

TEST_F(ToolBars, TheIdleUpdateSetsEachButtonFromItsCommandsRule)
{
    // Enabled as made; the update pass is what disables and checks them.
    ASSERT_TRUE(StateOf(ID_UNCLAIMED) & TBSTATE_ENABLED);
    frame.Send(fw::kWmIdleUpdateCmdUI);

    struct Case
    {
        UINT id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {ID_VIEW_CMD, true, false},       {ID_UNCLAIMED, false, false},
        {ID_RULE_DISABLED, false, false}, {ID_RULE_CHECKED, true, true},
        {ID_FRAME_CMD, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CommandName(c.id));
        EXPECT_EQ((StateOf(c.id) & TBSTATE_ENABLED) != 0, c.enabled);
        EXPECT_EQ((StateOf(c.id) & TBSTATE_CHECKED) != 0, c.checked);
    }
    EXPECT_TRUE(g_events.empty()); // rules never run the commands
}

TEST_F(ToolBars, AClickedButtonsCommandTakesTheFramesRoute)
{
    const int frameButton = bar.CommandToIndex(ID_FRAME_CMD);
    bar.Send(WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(frameButton));
    bar.Send(WM_LBUTTONUP, 0, CentreOf(frameButton));
    EXPECT_EQ(g_events, (std::vector<std::string>{"view frame-cmd", "frame frame-cmd"}));
}

TEST_F(ToolBars, PointingAtAButtonShowsItsPromptAndLeavingTheIdleText)
{
    bar.Send(WM_MOUSEMOVE, 0, CentreOf(bar.CommandToIndex(ID_VIEW_CMD)));
    EXPECT_EQ(frame.statusBar.GetPaneText(), L"View command prompt");
    bar.Send(WM_MOUSEMOVE, 0, CentreOf(bar.CommandToIndex(ID_UNCLAIMED)));
    EXPECT_EQ(frame.statusBar.GetPaneText(), L""); // a command without a string
    bar.Send(WM_MOUSELEAVE);
    EXPECT_EQ(frame.statusBar.GetPaneText(), L"Ready for tests");

    // Without fly-by the status bar stays as it is.
    bar.SetBarStyle(bar.GetBarStyle() & ~fw::kBarFlyBy);
    bar.Send(WM_MOUSEMOVE, 0, CentreOf(bar.CommandToIndex(ID_VIEW_CMD)));
    EXPECT_EQ(frame.statusBar.GetPaneText(), L"Ready for tests");
}

TEST_F(ToolBars, AButtonsTipIsTheTextAfterTheNewLineOfItsCommandsString)
{
    const auto tip = reinterpret_cast<HWND>(bar.Send(TB_GETTOOLTIPS));
    ASSERT_NE(tip, nullptr);
    auto tipOf = [&](UINT id)
    {
        wchar_t text[80] = {};
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = bar;
        tool.uId = id;
        tool.lpszText = text;
        SendMessageW(tip, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
        return std::wstring(text);
    };
    EXPECT_EQ(tipOf(ID_VIEW_CMD), L"View tip");
    EXPECT_EQ(tipOf(ID_FRAME_CMD), L""); // a prompt without a tip

    bar.SetBarStyle(bar.GetBarStyle() & ~fw::kBarToolTips);
    EXPECT_EQ(tipOf(ID_VIEW_CMD), L"");
}

TEST_F(ToolBars, EachTextGoesIntoThePoolOnceEvenALongOne)
{
    // The pool takes a list of texts that ends with an empty one: a text passed without that end
    // would bring whatever follows it into the pool as further texts.
    const std::wstring longText(300, L'x');
    const int first = bar.AddString(longText);
    ASSERT_GE(first, 0);
    EXPECT_EQ(bar.AddString(L"next"), first + 1);

    ASSERT_TRUE(bar.SetButtonText(0, L"View it"));
    EXPECT_EQ(bar.GetButtonText(0), L"View it");
    EXPECT_EQ(bar.GetItemID(0), UINT(ID_VIEW_CMD)); // the button kept its command
    EXPECT_EQ(bar.GetButtonText(2), L"");
}

TEST_F(ToolBars, TheFrameAnswersATipThatNoBarAnswered)
{
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = nullptr;
    info.hdr.idFrom = ID_VIEW_CMD;
    info.hdr.code = TTN_GETDISPINFOW;
    info.lpszText = info.szText;
    frame.Send(WM_NOTIFY, ID_VIEW_CMD, reinterpret_cast<LPARAM>(&info));
    ASSERT_NE(info.lpszText, nullptr);
    EXPECT_EQ(std::wstring(info.lpszText), L"View tip");
}
} // namespace
