// What the frame, application and dialog tests share: an application, a frame with a status bar
// and a view, each logging the commands and messages that reach it, on the resources of
// FrameTest.rc.
#pragma once

#include "Application.h"
#include "CmdUI.h"
#include "Frame.h"
#include "FrameTestIds.h"
#include "StatusBar.h"
#include "UnhandledException.h"
#include "View.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What reached the test objects, in order; the view deletes itself, so the log lives outside it.
inline std::vector<std::string> g_events;
inline std::vector<std::wstring> g_exceptions;

inline std::string CommandName(UINT id)
{
    switch (id)
    {
    case ID_VIEW_CMD:
        return "view-cmd";
    case ID_FRAME_CMD:
        return "frame-cmd";
    case ID_BOTH_CMD:
        return "both-cmd";
    case ID_APP_CMD:
        return "app-cmd";
    case ID_UNCLAIMED:
        return "unclaimed";
    case ID_APP_EXIT:
        return "exit";
    case ID_HELP:
        return "help";
    }
    return std::to_string(id);
}

class TestView : public fw::View
{
public:
    ~TestView() override { g_events.push_back("view deleted"); }

    bool OnUpdateCommand(fw::CmdUI& ui) override
    {
        return ui.GetId() == ID_VIEW_CMD || ui.GetId() == ID_BOTH_CMD;
    }

    void OnInitialUpdate() override { g_events.push_back("view initial update"); }

protected:
    bool OnCommand(UINT id, UINT, HWND) override
    {
        g_events.push_back("view " + CommandName(id));
        return id == ID_VIEW_CMD || id == ID_BOTH_CMD;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT&) override
    {
        if (message == WM_ENDSESSION)
            g_events.push_back("view end session " + std::to_string(wParam));
        else if (message == WM_DESTROY)
            g_events.push_back("view destroyed");
        return false;
    }
};

class TestFrame : public fw::Frame
{
public:
    fw::StatusBar statusBar;
    bool withView = true;
    bool viewBeforeOwnSteps = false;
    int idleUpdates = 0;
    int quitOnIdle = -1; // the exit code to post on the first idle update, or -1

    bool OnUpdateCommand(fw::CmdUI& ui) override
    {
        switch (ui.GetId())
        {
        case ID_FRAME_CMD:
        case ID_BOTH_CMD:
        case ID_HELP:
            return true;
        case ID_RULE_DISABLED:
            ui.Enable(false);
            return true;
        case ID_RULE_CHECKED:
            ui.SetCheck(1);
            return true;
        }
        return false;
    }

protected:
    fw::View* CreateView() override
    {
        if (!withView)
            return nullptr;
        auto* view = new TestView;
        if (!view->CreateView(m_hWnd))
        {
            delete view;
            return nullptr;
        }
        return view;
    }

    bool OnCreate(const CREATESTRUCTW& create) override
    {
        if (!Frame::OnCreate(create))
            return false;
        viewBeforeOwnSteps = GetActiveView() && GetActiveView()->IsWindow();
        if (!statusBar.Create(m_hWnd))
            return false;
        SetStatusBar(&statusBar);
        return true;
    }

    bool OnCommand(UINT id, UINT, HWND control) override
    {
        if (control)
            return false;
        g_events.push_back("frame " + CommandName(id));
        return id == ID_FRAME_CMD || id == ID_BOTH_CMD || id == ID_HELP;
    }

    void OnIdleUpdate() override
    {
        ++idleUpdates;
        if (quitOnIdle != -1)
            PostQuitMessage(quitOnIdle);
    }
};

class TestApplication : public fw::Application
{
public:
    bool OnCommand(UINT id) override
    {
        g_events.push_back("app " + CommandName(id));
        return id == ID_APP_CMD || Application::OnCommand(id);
    }

    bool OnUpdateCommand(fw::CmdUI& ui) override
    {
        return ui.GetId() == ID_APP_CMD || Application::OnUpdateCommand(ui);
    }

    // The loop's filter, for tests that hand it single messages.
    bool Filter(MSG& msg) { return PreTranslate(msg); }
};

inline void RecordException(std::exception_ptr error)
{
    g_exceptions.push_back(fw::DescribeException(error));
}

// Removes the WM_QUIT that destroying the main frame posts; its exit code, or -1 when none.
inline int TakeQuitMessage()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) ? int(msg.wParam) : -1;
}

// An application whose main frame (hidden, with view and status bar) exists for each test.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_events.clear();
        g_exceptions.clear();
        previousReporter = fw::SetExceptionReporter(RecordException);
        ASSERT_TRUE(frame.LoadFrame(IDR_TESTFRAME));
        app.SetMainFrame(&frame);
    }

    void TearDown() override
    {
        frame.DestroyWindow();
        TakeQuitMessage();
        EXPECT_EQ(g_exceptions, std::vector<std::wstring>{});
        fw::SetExceptionReporter(previousReporter);
    }

    HMENU CommandsMenu() const { return GetSubMenu(GetMenu(frame), 0); }

    TestApplication app;
    TestFrame frame;
    fw::ExceptionReporter previousReporter = nullptr;
};
