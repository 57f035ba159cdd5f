/*
 * Checks the frame class through FrameFixture's hidden TestFrame, TestView and TestApplication,
 * which log what reaches them in g_events. The tests cover what LoadFrame builds from the
 * IDR_TESTFRAME resources and the view and status-bar layout. They also cover command routing from
 * view to frame to application, where the first handler returning true stops the route. Menu
 * update rules at WM_INITMENUPOPUP, status-bar prompts, teardown on exit and session end, and when
 * a view deletes itself are checked too. The expected lists are read in order, so a change in
 * routing order shows as a reordered log.
 */
#include "Frame.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Frames = FrameFixture;

TEST_F(Frames, LoadingMakesAHiddenFrameWithTheResourcesOfItsId)
{
    EXPECT_FALSE(IsWindowVisible(frame));
    EXPECT_EQ(frame.GetText(), L"Frame Test Title");
    ASSERT_NE(GetMenu(frame), nullptr);
    // Position 1 of the Commands menu holds ID_FRAME_CMD, which shows the menu came from the
    // resources.
    EXPECT_EQ(GetMenuItemID(CommandsMenu(), 1), UINT(ID_FRAME_CMD));
    EXPECT_NE(frame.GetAccelerators(), nullptr);
    // Nonzero answers mean both a large and a small icon were set.
    EXPECT_NE(frame.Send(WM_GETICON, ICON_BIG), 0);
    EXPECT_NE(frame.Send(WM_GETICON, ICON_SMALL), 0);
    // The view exists before the derived frame's own creation steps run.
    EXPECT_TRUE(frame.viewBeforeOwnSteps);
    ASSERT_NE(frame.GetActiveView(), nullptr);
    EXPECT_EQ(frame.GetActiveView()->GetDlgCtrlID(), int(fw::kIdFirstPane));
    EXPECT_EQ(frame.GetActiveView()->GetParentFrame(), &frame);
    EXPECT_EQ(frame.statusBar.GetDlgCtrlID(), int(fw::kIdStatusBar));
    EXPECT_EQ(frame.statusBar.GetPaneText(), L"Ready for tests");
    EXPECT_TRUE(g_events.empty()); // no initial update yet

    // The initial update happens only when asked for, and it reaches the view.
    frame.InitialUpdateFrame();
    EXPECT_EQ(g_events, std::vector<std::string>{"view initial update"});
}

TEST_F(Frames, TheViewFillsTheClientAreaAboveTheStatusBar)
{
    // Laid out while hidden too, so the test needs no shown (and for Wine, managed) window.
    SetWindowPos(frame, nullptr, 20, 20, 420, 320, SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT client = frame.GetClientRect();
    const int barHeight = frame.statusBar.GetHeight();
    // A zero height would make the layout checks below pass without showing anything.
    ASSERT_GT(barHeight, 0);

    // Turns a child's screen rectangle into frame client coordinates; MapWindowPoints converts
    // both corners as two points.
    auto rectInFrame = [&](HWND child)
    {
        RECT rect{};
        ::GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    };
    const RECT bar = rectInFrame(frame.statusBar);
    EXPECT_EQ(bar.bottom, client.bottom);
    EXPECT_EQ(bar.left, client.left);
    EXPECT_EQ(bar.right, client.right);
    const RECT view = rectInFrame(*frame.GetActiveView());
    EXPECT_EQ(view.left, client.left);
    EXPECT_EQ(view.top, client.top);
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(view.bottom, bar.top);

    // A hidden bar leaves the whole area to the view.
    frame.statusBar.ShowWindow(SW_HIDE);
    // Layout is recalculated explicitly after hiding the bar, and the view is then expected to
    // reach the client bottom.
    frame.RecalcLayout();
    EXPECT_EQ(rectInFrame(*frame.GetActiveView()).bottom, client.bottom);
}

TEST_F(Frames, MenuCommandsGoToTheViewThenTheFrameThenTheApplication)
{
    struct Case
    {
        UINT id;
        std::vector<std::string> reached;
    };
    // Each log entry is a handler that saw the command. A handler returning true stops the route,
    // so an unclaimed command is seen by all three.
    const Case cases[] = {
        {ID_VIEW_CMD, {"view view-cmd"}},
        // Handled by the view, so the frame's own handler never sees it.
        {ID_BOTH_CMD, {"view both-cmd"}},
        {ID_FRAME_CMD, {"view frame-cmd", "frame frame-cmd"}},
        {ID_APP_CMD, {"view app-cmd", "frame app-cmd", "app app-cmd"}},
        {ID_UNCLAIMED, {"view unclaimed", "frame unclaimed", "app unclaimed"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(CommandName(c.id));
        g_events.clear();
        // lParam 0 marks a menu command; TestFrame's OnCommand ignores commands that come from a
        // control.
        frame.Send(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(g_events, c.reached);
    }
    g_events.clear();
    EXPECT_TRUE(frame.RouteCommand(ID_FRAME_CMD));
    // RouteCommand reports whether any handler claimed the command.
    EXPECT_FALSE(frame.RouteCommand(ID_UNCLAIMED));
}

TEST_F(Frames, HelpRequestsFromAnyWindowBecomeTheHelpCommand)
{
    HELPINFO help{};
    help.cbSize = sizeof help;
    EXPECT_EQ(frame.Send(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
    // A child passes the request up to its parent.
    frame.GetActiveView()->Send(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"view help", "frame help", "view help", "frame help"}));
}

TEST_F(Frames, OpeningAMenuAppliesTheUpdateRulesOfItsItems)
{
    const HMENU menu = CommandsMenu();
    auto state = [&](UINT position) { return GetMenuState(menu, position, MF_BYPOSITION); };
    // Preconditions on the states in the resources: position 0 starts grayed even though the view
    // claims it.
    ASSERT_TRUE(state(0) & MF_GRAYED);
    ASSERT_FALSE(state(8) & MF_GRAYED);
    ASSERT_TRUE(state(9) & MF_GRAYED);

    // Low word 0 is the menu's position; the high word FALSE says it is not the system menu.
    frame.Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));

    struct Case
    {
        UINT position;
        const char* item;
        bool enabled;
        bool checked;
    };
    // Claimed items are enabled and unclaimed ones grayed, and the frame's rules for
    // ID_RULE_DISABLED and ID_RULE_CHECKED override that. A pop-up follows whether its first item
    // is claimed.
    const Case cases[] = {
        {0, "handled by the view, disabled in the resources", true, false},
        {1, "handled by the frame", true, false},
        {2, "handled by both", true, false},
        {3, "handled by the application", true, false},
        {5, "claimed by nobody", false, false},
        {6, "a rule that disables", false, false},
        {7, "a rule that checks", true, true},
        {8, "a pop-up whose first item nobody claims", false, false},
        {9, "a pop-up whose first item the view handles", true, false},
        {10, "Exit, the application's", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(!(state(c.position) & MF_GRAYED), c.enabled);
        EXPECT_EQ((state(c.position) & MF_CHECKED) != 0, c.checked);
    }
    // Update rules never run the commands.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Frames, TheSystemMenuIsLeftToTheSystem)
{
    const HMENU menu = CommandsMenu();
    // A TRUE high word marks the system menu, so the resource states are left unchanged.
    frame.Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
    EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(Frames, RoutedUpdateRulesEnableClaimedCommandsAndDisableTheRest)
{
    struct Case
    {
        UINT id;
        bool enabled;
    };
    // ID_APP_EXIT is claimed by the Application base; ID_RULE_DISABLED is claimed but disabled by
    // its rule.
    const Case cases[] = {{ID_VIEW_CMD, true}, {ID_FRAME_CMD, true},  {ID_APP_CMD, true},
                          {ID_APP_EXIT, true}, {ID_UNCLAIMED, false}, {ID_RULE_DISABLED, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A CmdUI on its own, not tied to a menu item, just records what the rules set.
        fw::CmdUI ui(c.id);
        frame.RouteUpdateCommand(ui);
        EXPECT_EQ(ui.IsEnabled(), c.enabled);
    }
}

TEST_F(Frames, HighlightingAMenuItemShowsItsPromptAndClosingTheMenuTheIdleText)
{
    const HMENU menu = CommandsMenu();
    auto select = [&](UINT item, UINT flags, HMENU from)
    {
        frame.Send(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(from));
        return frame.statusBar.GetPaneText();
    };
    EXPECT_EQ(select(ID_VIEW_CMD, MF_HILITE, menu), L"View command prompt");
    EXPECT_EQ(select(ID_FRAME_CMD, MF_HILITE, menu), L"Frame command prompt");
    // A command with no string clears the pane rather than keeping the last prompt.
    EXPECT_EQ(select(ID_UNCLAIMED, MF_HILITE, menu), L""); // no string
    EXPECT_EQ(select(ID_VIEW_CMD, MF_HILITE, menu), L"View command prompt");
    // A pop-up item is given by its position (8, also the id of a string): never a prompt.
    EXPECT_EQ(select(8, MF_POPUP | MF_HILITE, menu), L"");
    EXPECT_EQ(select(ID_VIEW_CMD, MF_HILITE, menu), L"View command prompt");
    EXPECT_EQ(select(0, MF_SEPARATOR | MF_HILITE, menu), L"");
    // Flags 0xFFFF with no menu mean the menu closed, which brings back the idle text.
    EXPECT_EQ(select(0, 0xFFFF, nullptr), L"Ready for tests");
}

TEST_F(Frames, TheExitCommandClosesTheMainFrameAndEndsTheLoop)
{
    const HWND hwnd = frame;
    // The exit command passes through view and frame to the application, which closes the frame.
    // The view is then destroyed and deletes itself, a quit with code 0 is posted, and the main
    // frame is cleared.
    frame.Send(WM_COMMAND, MAKEWPARAM(ID_APP_EXIT, 0), 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(g_events, (std::vector<std::string>{"view exit", "frame exit", "app exit",
                                                  "view destroyed", "view deleted"}));
    EXPECT_EQ(TakeQuitMessage(), 0);
    EXPECT_EQ(app.GetMainFrame(), nullptr);
}

TEST_F(Frames, TheEndOfTheSessionDestroysTheFrameAfterTellingTheView)
{
    const HWND hwnd = frame;
    // FALSE means the session goes on: the view is told, but the frame stays and no quit is
    // posted.
    frame.Send(WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(g_events, std::vector<std::string>{"view end session 0"});
    EXPECT_EQ(TakeQuitMessage(), -1);

    g_events.clear();
    frame.Send(WM_ENDSESSION, TRUE, 0);
    // Gone before the message returns: the process may end right after it.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"view end session 1", "view destroyed", "view deleted"}));
    EXPECT_EQ(TakeQuitMessage(), 0);
}

TEST_F(Frames, AFrameThatIsNotTheMainFrameLeavesTheLoopRunning)
{
    // Destroying a frame that is not the main frame posts no quit and leaves the main frame as it
    // was.
    TestFrame other;
    ASSERT_TRUE(other.LoadFrame(IDR_TESTFRAME));
    other.DestroyWindow();
    EXPECT_EQ(TakeQuitMessage(), -1);
    EXPECT_EQ(app.GetMainFrame(), &frame);
}

class FailingView : public TestView
{
protected:
    // Returning false from OnCreate makes the creation fail.
    bool OnCreate(const CREATESTRUCTW&) override { return false; }
};

TEST_F(Frames, AViewDeletesItselfWhenItsWindowGoesButNotWhenItsCreationFails)
{
    auto* failing = new FailingView;
    // No "view deleted" yet: when creation fails, the view is not deleted for the caller.
    EXPECT_FALSE(failing->CreateView(frame, 5));
    EXPECT_TRUE(g_events.empty());
    delete failing; // still the caller's
    EXPECT_EQ(g_events, std::vector<std::string>{"view deleted"});

    g_events.clear();
    auto* view = new TestView;
    ASSERT_TRUE(view->CreateView(frame, 6));
    EXPECT_EQ(view->GetParentFrame(), &frame);
    // Destroying the window deletes the view, so the pointer must not be used afterwards.
    view->DestroyWindow();
    EXPECT_EQ(g_events, (std::vector<std::string>{"view destroyed", "view deleted"}));
}

TEST_F(Frames, AFrameWithoutAViewRoutesToItselfAndTheApplication)
{
    TestFrame bare;
    // With withView false, CreateView returns nullptr and the frame has no view.
    bare.withView = false;
    ASSERT_TRUE(bare.LoadFrame(IDR_TESTFRAME));
    EXPECT_EQ(bare.GetActiveView(), nullptr);
    g_events.clear();
    bare.Send(WM_COMMAND, MAKEWPARAM(ID_APP_CMD, 0), 0);
    // There is no view entry: routing starts at the frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"frame app-cmd", "app app-cmd"}));
}
} // namespace
