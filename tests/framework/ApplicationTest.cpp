/*
 * Tests how fw::Application runs a program: RunApplication calls InitInstance, runs the message
 * loop only when start-up succeeded, and always ends with ExitInstance, whose result it returns.
 * ScriptedApplication picks a start-up script through start and records each step together with
 * the exit code that ExitInstance sees. The Applications fixture installs RecordException as the
 * exception reporter and restores the previous one afterwards. The ApplicationLoop tests use
 * FrameFixture to check that Filter translates the main frame's accelerators only for messages
 * aimed at that frame or its children.
 */
#include "Application.h"

#include "FrameTestSupport.h"
#include "MessageLoop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// An application whose start-up and exit are scripted by the test.
class ScriptedApplication : public fw::Application
{
public:
    enum class Start
    {
        Fail,
        Throw,
        QuitAtOnce,
        ShowFrameAndQuitOnIdle
    };

    Start start = Start::Fail;
    TestFrame frame;
    std::vector<std::string> steps;
    int exitResult = -1; // what ExitInstance returns, or -1 for the default

protected:
    bool InitInstance() override
    {
        steps.push_back("init");
        switch (start)
        {
        case Start::Fail:
            // The posted message lets the test show that the loop never ran, because it is still
            // queued afterwards.
            PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
            return false;
        case Start::Throw:
            throw std::runtime_error("start-up failed");
        case Start::QuitAtOnce:
            // Seven becomes the loop's exit code; GetExitCode reports it in ExitInstance, and the
            // default ExitInstance returns it.
            PostQuitMessage(7);
            return true;
        case Start::ShowFrameAndQuitOnIdle:
            // Without a caption Wine leaves the shown window unmanaged: destroying it is quick.
            if (!frame.LoadFrame(IDR_TESTFRAME, WS_POPUP | WS_CLIPCHILDREN))
                return false;
            SetMainFrame(&frame);
            // The test expects the run to end with code 5 after a single idle update of the frame.
            frame.quitOnIdle = 5;
            frame.ShowWindow(SW_SHOWNOACTIVATE);
            return true;
        }
        return false;
    }

    int ExitInstance() override
    {
        steps.push_back("exit " + std::to_string(GetExitCode()));
        // -1 selects the base class's result; any other value replaces it, as in the failed
        // start-up test where 9 is returned while the exit code is 0.
        return exitResult == -1 ? Application::ExitInstance() : exitResult;
    }
};

class Applications : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_events.clear();
        g_exceptions.clear();
        previousReporter = fw::SetExceptionReporter(RecordException);
    }

    void TearDown() override
    {
        TakeQuitMessage();
        fw::SetExceptionReporter(previousReporter);
    }

    fw::ExceptionReporter previousReporter = nullptr;
};

TEST_F(Applications, TheNewestObjectIsTheApplicationUntilItGoes)
{
    EXPECT_EQ(fw::Application::Get(), nullptr);
    {
        fw::Application app;
        EXPECT_EQ(fw::Application::Get(), &app);
        EXPECT_EQ(app.GetAppName(), L"Frame Test");
        EXPECT_EQ(app.GetMainFrame(), nullptr);
    }
    EXPECT_EQ(fw::Application::Get(), nullptr);
}

TEST_F(Applications, AFailedStartUpSkipsTheLoopAndStillExits)
{
    ScriptedApplication app;
    app.exitResult = 9;
    EXPECT_EQ(app.RunApplication(), 9);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"init", "exit 0"}));
    // The loop never ran: the message posted at start-up still waits.
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}

TEST_F(Applications, AnExceptionAtStartUpIsReportedAndEndsTheProgram)
{
    ScriptedApplication app;
    app.start = ScriptedApplication::Start::Throw;
    // The exception is passed to the reporter, ExitInstance still runs with exit code 0, and
    // RunApplication returns 0.
    EXPECT_EQ(app.RunApplication(), 0);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"init", "exit 0"}));
    EXPECT_EQ(g_exceptions, std::vector<std::wstring>{L"start-up failed"});
}

TEST_F(Applications, TheLoopRunsUntilQuitAndItsCodeIsTheExitCode)
{
    ScriptedApplication app;
    app.start = ScriptedApplication::Start::QuitAtOnce;
    EXPECT_EQ(app.RunApplication(), 7);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"init", "exit 7"}));
}

TEST_F(Applications, IdleTimeAsksTheMainFrameToUpdateItsCommands)
{
    ScriptedApplication app;
    app.start = ScriptedApplication::Start::ShowFrameAndQuitOnIdle;
    EXPECT_EQ(app.RunApplication(), 5);
    EXPECT_EQ(app.frame.idleUpdates, 1);
    app.frame.DestroyWindow();
}

using ApplicationLoop = FrameFixture;

TEST_F(ApplicationLoop, TheMainFramesAcceleratorsWorkForItAndItsChildren)
{
    frame.GetActiveView()->Post(WM_KEYDOWN, VK_F6, 1);
    frame.Post(WM_KEYDOWN, VK_F7, 1);
    app.PumpWaitingMessages();
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"view view-cmd", "view frame-cmd", "frame frame-cmd"}));
}

TEST_F(ApplicationLoop, AnAcceleratorOfADisabledCommandDoesNothing)
{
    frame.Post(WM_KEYDOWN, VK_F8, 1);
    app.PumpWaitingMessages();
    EXPECT_EQ(g_events, std::vector<std::string>{});
}

TEST_F(ApplicationLoop, KeysOfOtherWindowsAreNotTranslated)
{
    TestFrame other;
    other.withView = false;
    ASSERT_TRUE(other.LoadFrame(IDR_TESTFRAME));
    MSG msg{};
    msg.hwnd = other;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_F6;
    msg.lParam = 1;
    // The other frame is not the main frame, so Filter leaves its key untranslated; the same key
    // sent to the main frame's view is translated.
    EXPECT_FALSE(app.Filter(msg));
    msg.hwnd = *frame.GetActiveView();
    EXPECT_TRUE(app.Filter(msg));
    EXPECT_EQ(g_events, std::vector<std::string>{"view view-cmd"});
}

} // namespace
