// The update check through the main frame: at creation, from its command, the dialog message it
// posts with the text of an understood reply, its update rule, and the frame's end during a check.
#include "MainFrame.h"

#include "CmdUI.h"
#include "DatabaseManager.h"
#include "FrameInProcess.h"
#include "MessageBox.h"
#include "Profile.h"
#include "ReportTestSupport.h"
#include "Settings.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "UpdateServer.h"
#include "WndProcHook.h"
#include "resource.h"

#include <gtest/gtest.h>

using namespace reporttest;

namespace
{
// Takes WM_USER+16 away from the frame, so no test ever waits in the update dialog's loop.
class ShowUpdateCatcher : public CWndProcHook
{
public:
    // How many dialog messages were taken from the frame. Tests compare it before and after
    // pumping, and the last test checks the total for the suite.
    int shown = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The message is counted and answered with 0 without reaching the frame, so the frame's
        // handler for it never runs.
        if (message == CMainFrame::kWmShowUpdate)
        {
            ++shown;
            return 0;
        }
        // Every other message goes on to the frame's own handling.
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};

// Answers any message box with OK at once, so none stops a test waiting for input.
int IgnoreMessageBox(HWND, const std::wstring&, const std::wstring&, UINT)
{
    return IDOK;
}

class UpdateCheck : public ::testing::Test
{
protected:
    // Runs once for the suite. An early return leaves s_server stopped or s_frame null or not a
    // window, and SetUp then fails each test on its assertions instead of using them.
    static void SetUpTestSuite()
    {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            return;
        s_server = new UpdateServer;
        if (!s_server->IsRunning())
            return;
        // The creation's check gets the "same" reply, which the first test expects to read as the
        // latest version.
        s_server->SetScenario("same");
        // The key name includes the process id, so two runs at once do not share stored settings.
        fw::SetRegistryKey(L"Tollgate Tests",
                           L"UpdateCheck" + std::to_wstring(GetCurrentProcessId()));
        fw::SetMessageBoxHandler(IgnoreMessageBox);
        g_Settings = Settings{};
        g_Settings.DB_AutoSaveEnabled = FALSE;
        // Every check the frame makes goes to the local server.
        g_Settings.Update_Server = FromUtf8(s_server->Address());
        s_folder = new TempFolder;
        s_frame = new CMainFrame;
        s_frame->SetViewEnvironment(TestViewEnvironment(s_folder->PathOf("traffic.db")));
        // The check that the creation starts may answer before the catcher is on: its message
        // waits in the queue until the catcher takes it.
        if (!s_frame->LoadFrame(IDR_MAINFRAME))
            return;
        // The catcher is attached before InitialUpdateFrame and stays on the one frame for the
        // whole suite.
        s_catcher.AttachTo(*s_frame);
        s_frame->InitialUpdateFrame();
    }

    // The frame is destroyed only if the last test has not already done it. Then the catcher is
    // detached, the database is closed before its folder is deleted, and the server is stopped by
    // its destructor.
    static void TearDownTestSuite()
    {
        if (s_frame)
        {
            s_frame->DestroyWindow();
            delete s_frame;
            s_frame = nullptr;
        }
        s_catcher.AttachTo(nullptr);
        CDatabaseManager::Instance().Close();
        delete s_folder;
        delete s_server;
    }

    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(s_server && s_server->IsRunning()) << "update_server.py did not start";
        ASSERT_TRUE(s_frame && s_frame->IsWindow());
        // The frame's one checker, reused by every test.
        checker = s_frame->GetVersionChecker();
        ASSERT_NE(checker, nullptr);
    }

    // Waits for the check to end and handles what it posted; the dialog messages seen.
    int FinishCheck(DWORD limitMs = 10000)
    {
        const ULONGLONG start = GetTickCount64();
        // Waits until the check neither runs nor has a thread left, or until the limit passes. In
        // the second case the EXPECT below fails.
        while ((checker->IsRunning() || !checker->HasThreadEnded()) &&
               GetTickCount64() - start < limitMs)
            Sleep(5);
        EXPECT_FALSE(checker->IsRunning());
        // The count is taken before pumping. A dialog message still queued from an earlier check
        // is therefore counted in this call's result.
        const int before = s_catcher.shown;
        PumpMessages();
        return s_catcher.shown - before;
    }

    bool CommandEnabled()
    {
        // Asks the frame's command-update routing whether ID_CHECK_UPDATE is enabled, the same way
        // a menu would.
        fw::CmdUI ui(ID_CHECK_UPDATE);
        s_frame->RouteUpdateCommand(ui);
        return ui.IsEnabled();
    }

    // Sent rather than posted, so the command has run by the time this returns.
    void Command() { s_frame->Send(WM_COMMAND, ID_CHECK_UPDATE); }

    static UpdateServer* s_server;
    static TempFolder* s_folder;
    static CMainFrame* s_frame;
    static ShowUpdateCatcher s_catcher;
    CVersionChecker* checker = nullptr;
};

UpdateServer* UpdateCheck::s_server = nullptr;
TempFolder* UpdateCheck::s_folder = nullptr;
CMainFrame* UpdateCheck::s_frame = nullptr;
ShowUpdateCatcher UpdateCheck::s_catcher;
} // namespace

// shown is a total for the suite, so 1 means the creation's check posted exactly one dialog
// message. The single request means nothing else reached the server.
TEST_F(UpdateCheck, TheCreationChecksAndASameVersionIsTheLatest)
{
    // The fixture's frame was created with G_CheckUpdate set and the server answering 2.9.0.
    FinishCheck();
    EXPECT_EQ(s_catcher.shown, 1);
    EXPECT_EQ(s_frame->GetUpdateText(), L"You are using the latest version.");
    EXPECT_EQ(s_server->GetStats().requests, 1);
}

TEST_F(UpdateCheck, ANewerVersionIsAnnouncedWithItsChangesAndTheCommandWaitsForTheCheck)
{
    // The "split" reply arrives slowly, so the check is still running when the command state is
    // read.
    ASSERT_TRUE(s_server->SetScenario("split")); // slow enough to see the check running
    EXPECT_TRUE(CommandEnabled());
    Command();
    // While a check runs, the command is disabled. FinishCheck is followed by the command being
    // enabled again.
    EXPECT_TRUE(checker->IsRunning());
    EXPECT_FALSE(CommandEnabled());
    EXPECT_EQ(FinishCheck(), 1);
    EXPECT_TRUE(CommandEnabled());
    // The dialog text puts the reply's changes on separate lines joined by CRLF, with the
    // non-ASCII characters decoded.
    EXPECT_EQ(s_frame->GetUpdateText(),
              L"Tollgate 2.9.1 is available to download on our site.\r\n\r\nWhat's new:\r\n\r\n"
              L"First change\r\nSecond change: \u00dcn\u00efcode \u6771");
}

TEST_F(UpdateCheck, ATwoDigitPartCountsAsTheNumberItIs)
{
    ASSERT_TRUE(s_server->SetScenario("twodigit"));
    Command();
    EXPECT_EQ(FinishCheck(), 1);
    // rfind at position 0 tests for a prefix. 2.10.0 is announced as newer than the running 2.9.0
    // because 10 is compared as a number against 9.
    EXPECT_EQ(s_frame->GetUpdateText().rfind(L"Tollgate 2.10.0 is available", 0), 0u);
}

TEST_F(UpdateCheck, AReplyWithADocumentTypeShowsNothingAndNoFileItNamesIsRead)
{
    // A file holding a unique secret. The server names its Unix path in the reply, and the program
    // reaches the same file as the Z: path.
    const std::string secretPath =
        "/tmp/tollgate-secret-" + std::to_string(GetCurrentProcessId()) + ".txt";
    const std::string secret = "SECRET-" + std::to_string(GetTickCount64());
    const std::wstring windowsPath = L"Z:" + FromUtf8(secretPath);
    WriteFileBytes(windowsPath, secret);
    const std::wstring before = s_frame->GetUpdateText();
    // Each scenario is given the file's path. Neither may post a dialog, change the text or bring
    // the secret into it, and the command must be enabled again afterwards.
    for (const char* scenario : {"doctype", "dtd"})
    {
        SCOPED_TRACE(scenario);
        ASSERT_TRUE(s_server->SetScenario(scenario, secretPath));
        Command();
        EXPECT_EQ(FinishCheck(), 0);
        EXPECT_EQ(s_frame->GetUpdateText(), before);
        EXPECT_EQ(s_frame->GetUpdateText().find(FromUtf8(secret)), std::wstring::npos);
        EXPECT_TRUE(CommandEnabled());
    }
    DeleteFileW(windowsPath.c_str());
}

TEST_F(UpdateCheck, NoServerShowsNothingAndTheCommandIsEnabledAgain)
{
    // A port where nothing listens. The setting is restored at the end so later tests reach the
    // server again.
    g_Settings.Update_Server = FromUtf8(UpdateServer::UnusedAddress());
    Command();
    EXPECT_EQ(FinishCheck(), 0);
    EXPECT_TRUE(CommandEnabled());
    g_Settings.Update_Server = FromUtf8(s_server->Address());
}

TEST_F(UpdateCheck, TwoQuickCommandsStartOneCheck)
{
    // The silent server keeps the first check open, so the second command finds it running. The
    // request count rises by one only.
    ASSERT_TRUE(s_server->SetScenario("silent"));
    const int requests = s_server->GetStats().requests;
    Command();
    Command();
    // Gives a second check, had one been started, time to reach the server and be counted.
    Sleep(300);
    EXPECT_EQ(s_server->GetStats().requests, requests + 1);
    EXPECT_TRUE(checker->IsRunning());
}

// Last: it ends the suite's frame.
TEST_F(UpdateCheck, ClosingTheFrameDuringACheckEndsItAtOnceAndJoinsItsThread)
{
    ASSERT_TRUE(s_server->SetScenario("silent"));
    // The check from the previous test may still be running on the silent server. If so, this
    // command does nothing and that check is the one the destroy ends.
    Command(); // unless the one before still runs
    // Waits up to about 2 s for the server to see the connection, so the destroy cuts into an open
    // exchange.
    for (int i = 0; i < 200 && s_server->GetStats().open < 1; ++i)
        Sleep(10);
    ASSERT_TRUE(checker->IsRunning());
    const ULONGLONG start = GetTickCount64();
    // DestroyWindow must stop the check and join its thread before it returns; took measures how
    // long that took.
    s_frame->DestroyWindow();
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_TRUE(checker->HasThreadEnded());
    EXPECT_FALSE(checker->IsRunning());
    std::printf("frame destroyed during a check in %llu ms\n", took);
    EXPECT_LT(took, 1500u);
    Sleep(200);
    // After 200 ms the server must see the connection closed.
    EXPECT_EQ(s_server->GetStats().open, 0);
    delete s_frame;
    s_frame = nullptr;
    // Three dialog messages in the whole suite: one each from the creation's, "split" and
    // "twodigit" checks. The document-type, no-server and silent checks posted none.
    EXPECT_EQ(s_catcher.shown, 3);
}
