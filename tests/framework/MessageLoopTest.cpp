/*
 * Checks how fw::PreTranslateMessage and fw::MessageLoop offer a message to windows before
 * dispatch. The message goes first to its target window, then up through the parents, skipping
 * windows with no fw object and stopping at the first window that takes it. The loop dispatches
 * only what no window took. The tests also cover an exception from a filter going to the exception
 * reporter without ending the loop, and mouse moves driving the thread's ToolTipService from the
 * first window with tips enabled. Each ChainWindow appends its letter to g_log when it is offered
 * kPosted.
 */
#include "MessageLoop.h"

#include "ToolTipService.h"
#include "UnhandledException.h"
#include "Window.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// A message number of the test's own, so the filters ignore every other message the windows
// receive.
constexpr UINT kPosted = WM_APP + 10;

std::string g_log;

// A window that logs the messages offered to it before dispatch, and those dispatched to it.
class ChainWindow : public fw::Window
{
public:
    explicit ChainWindow(char name) : m_name(name) {}

    // A test sets this so the window claims the message and ends the chain.
    bool take = false;
    bool throwOnOffer = false;
    // -1 means the cursor is over no tool; any other value is reported as the tool id.
    INT_PTR toolId = -1;
    mutable int hitTests = 0;

    bool PreTranslateMessage(MSG& msg) override
    {
        if (msg.message != kPosted)
            return false;
        g_log += m_name;
        if (throwOnOffer)
            throw std::runtime_error("filter failed");
        return take;
    }

    // Counts its calls so a test can see which windows were asked. When toolId is set, it answers
    // with a callback-text tool covering the client area.
    INT_PTR OnToolHitTest(POINT, TOOLINFOW& tool) const override
    {
        ++hitTests;
        if (toolId == -1)
            return -1;
        tool.hwnd = m_hWnd;
        tool.uId = UINT_PTR(toolId);
        tool.rect = GetClientRect();
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        return toolId;
    }

protected:
    // Returns false so the message still gets its default handling; only the log entry matters
    // here.
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT&) override
    {
        if (message == kPosted)
            g_log += std::string("dispatched to ") + m_name + ";";
        return false;
    }

private:
    char m_name;
};

// Installed as the reporter so the thrown exception is swallowed rather than reported.
void IgnoreException(std::exception_ptr)
{
}

class Chain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_log.clear();
        // top is a popup with no parent, so the walk up the parents ends there.
        ASSERT_TRUE(top.Create(0, fw::Window::DefaultClassName(), nullptr, WS_POPUP,
                               {700, 300, 900, 500}, nullptr, nullptr));
        ASSERT_TRUE(middle.CreateChild(fw::Window::DefaultClassName(), WS_VISIBLE, {0, 0, 150, 150},
                                       top, 1));
        // A window without an object between the middle and the bottom one.
        plain =
            CreateWindowExW(0, fw::Window::DefaultClassName(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0,
                            120, 120, middle, nullptr, GetModuleHandleW(nullptr), nullptr);
        // bottom's parent is the plain window, which has no fw object, so the walk must step over
        // it to reach middle.
        ASSERT_TRUE(bottom.CreateChild(fw::Window::DefaultClassName(), WS_VISIBLE, {0, 0, 100, 100},
                                       plain, 2));
        // The window is shown without activation, and pumping clears the creation messages before
        // a test posts anything.
        top.ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
    }

    MSG PostedTo(HWND hwnd)
    {
        MSG msg{};
        msg.hwnd = hwnd;
        msg.message = kPosted;
        return msg;
    }

    ChainWindow top{'t'};
    ChainWindow middle{'m'};
    HWND plain = nullptr;
    ChainWindow bottom{'b'};
    fw::MessageLoop loop;
};

TEST_F(Chain, OffersAMessageFromItsWindowUpThroughTheParents)
{
    // Only hwnd and message are set, because the filters look at nothing more.
    MSG msg = PostedTo(bottom);
    EXPECT_FALSE(fw::PreTranslateMessage(msg));
    // The log reads "bmt": bottom, middle, then top, with the plain window skipped.
    EXPECT_EQ(g_log, "bmt");

    g_log.clear();
    middle.take = true;
    EXPECT_TRUE(fw::PreTranslateMessage(msg));
    // middle took the message, so top is never offered it.
    EXPECT_EQ(g_log, "bm");
}

TEST_F(Chain, TheLoopDispatchesOnlyWhatNoWindowTook)
{
    bottom.Post(kPosted);
    loop.PumpWaitingMessages();
    // Dispatch comes only after all three filters have passed the message up.
    EXPECT_EQ(g_log, "bmtdispatched to b;");

    g_log.clear();
    top.take = true;
    bottom.Post(kPosted);
    loop.PumpWaitingMessages();
    EXPECT_EQ(g_log, "bmt");
}

TEST_F(Chain, AnExceptionFromAFilterIsReportedAndTheLoopGoesOn)
{
    const fw::ExceptionReporter previous = fw::SetExceptionReporter(IgnoreException);
    middle.throwOnOffer = true;
    bottom.Post(kPosted);
    // The quit message queued behind kPosted ends Run with exit code 3 once the filter's exception
    // has been reported.
    PostQuitMessage(3);
    EXPECT_EQ(loop.Run(), 3);
    // middle threw when offered the message, so top never saw it and nothing was dispatched.
    EXPECT_EQ(g_log, "bm");
    fw::SetExceptionReporter(previous);
}

TEST_F(Chain, MouseMessagesGoToTheTipOfTheFirstWindowShowingTips)
{
    middle.EnableToolTips();
    top.EnableToolTips();
    middle.toolId = 5;
    POINT point{10, 10};
    ClientToScreen(bottom, &point);
    MSG move{};
    move.hwnd = bottom;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(10, 10);
    move.pt = point;
    fw::PreTranslateMessage(move);
    // The walk stops at middle, the first window with tips, so top is never hit-tested even though
    // it enables tips too.
    EXPECT_EQ(middle.hitTests, 1);
    EXPECT_EQ(top.hitTests, 0);

    const fw::ToolTipService& tips = fw::ToolTipService::ForThread();
    EXPECT_EQ(tips.GetToolWindow(), middle.GetHwnd());
    EXPECT_EQ(tips.GetToolId(), 5u);
    // The tip holds exactly one tool, the one under the cursor.
    EXPECT_EQ(SendMessageW(tips.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), 1);

    // Off every tool: the tool goes.
    middle.toolId = -1;
    fw::PreTranslateMessage(move);
    EXPECT_EQ(tips.GetToolWindow(), nullptr);
    EXPECT_EQ(SendMessageW(tips.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), 0);

    // A window going away takes its tool along.
    middle.toolId = 6;
    fw::PreTranslateMessage(move);
    EXPECT_EQ(tips.GetToolId(), 6u);
    // Destroying the tool's window must clear the service's record and remove the tool.
    middle.DestroyWindow();
    EXPECT_EQ(tips.GetToolWindow(), nullptr);
    EXPECT_EQ(SendMessageW(tips.GetToolTip(), TTM_GETTOOLCOUNT, 0, 0), 0);
}
} // namespace
