/*
 * Checks the dialog base class both modeless and modal. It covers attachment before the first
 * message, which commands end a dialog, failure on a missing template, the owner being disabled
 * during a modal run, and nested modal loops ended by a frame close or by the session ending.
 * TestDialog logs its handler calls in order, counts the messages that reach it before init, and
 * records its owner's state at init. Timers with thread callbacks run actions inside the modal
 * loops, sharing state through g_nested. Watchdog timers turn a hang into a failure.
 */
#include "Dialog.h"

#include "FrameTestSupport.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "ModalScope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class TestDialog : public fw::Dialog
{
public:
    explicit TestDialog(UINT templateId = IDD_TESTDIALOG) : Dialog(templateId) {}

    std::vector<std::string> calls;
    // Counted by OnMessage, which returns false so every message still gets the default handling.
    size_t messagesBeforeInit = 0;
    bool ownerEnabledAtInit = true;
    HWND ownerAtInit = nullptr;
    bool okOnInit = false;

protected:
    bool OnInitDialog() override
    {
        calls.push_back("init");
        messagesBeforeInit = m_messages;
        ownerAtInit = GetWindow(m_hWnd, GW_OWNER);
        // Checked for null first, so a dialog without an owner records false.
        ownerEnabledAtInit = ownerAtInit && IsWindowEnabled(ownerAtInit);
        if (okOnInit)
            Post(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    }

    void OnOK() override
    {
        calls.push_back("ok");
        Dialog::OnOK();
    }

    void OnCancel() override
    {
        calls.push_back("cancel");
        Dialog::OnCancel();
    }

    bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) override
    {
        ++m_messages;
        return false;
    }

private:
    size_t m_messages = 0;
};

using Dialogs = FrameFixture;

TEST_F(Dialogs, AModelessDialogIsAttachedBeforeItsFirstMessageAndInitialised)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(frame));
    EXPECT_EQ(fw::Window::FromHandle(dialog), &dialog);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"init"});
    // A nonzero count shows messages reached the object before OnInitDialog, so it was attached as
    // the window was created.
    EXPECT_GT(dialog.messagesBeforeInit, 0u);
    EXPECT_EQ(dialog.ownerAtInit, frame.GetHwnd());
    EXPECT_NE(dialog.GetDlgItem(IDC_TEST_EDIT), nullptr);
    // What the handlers leave reaches the dialog manager.
    EXPECT_EQ(dialog.Send(DM_GETDEFID), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_EQ(dialog.GetText(), L"Test dialog");
}

TEST_F(Dialogs, OkCancelEscapeAndTheCloseBoxEndAModelessDialog)
{
    struct Case
    {
        const char* how;
        std::function<void(TestDialog&)> act;
        const char* call;
    };
    const Case cases[] = {
        {"OK clicked",
         [](TestDialog& d)
         { d.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(d.GetDlgItem(IDOK))); },
         "ok"},
        {"Cancel clicked",
         [](TestDialog& d)
         { d.Send(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(d.GetDlgItem(IDCANCEL))); },
         "cancel"},
        {"Escape in the edit box",
         [](TestDialog& d) { PostMessageW(d.GetDlgItem(IDC_TEST_EDIT), WM_KEYDOWN, VK_ESCAPE, 1); },
         "cancel"},
        {"Enter in the edit box",
         [](TestDialog& d) { PostMessageW(d.GetDlgItem(IDC_TEST_EDIT), WM_KEYDOWN, VK_RETURN, 1); },
         "ok"},
        {"the close box", [](TestDialog& d) { d.Post(WM_SYSCOMMAND, SC_CLOSE, 0); }, "cancel"},
    };
    // The posted keystrokes and the close take effect only once this loop pumps them; the sent
    // clicks act at once.
    fw::MessageLoop loop;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        TestDialog dialog;
        ASSERT_TRUE(dialog.Create(frame));
        const HWND hwnd = dialog;
        c.act(dialog);
        loop.PumpWaitingMessages();
        EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", c.call}));
        EXPECT_FALSE(IsWindow(hwnd));
    }
}

TEST_F(Dialogs, OtherCommandsLeaveTheDialogOpen)
{
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(frame));
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, EN_CHANGE),
                LPARAM(dialog.GetDlgItem(IDC_TEST_EDIT)));
    // BN_SETFOCUS from the OK button is a notification, not a click, so the dialog must stay open.
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_SETFOCUS), LPARAM(dialog.GetDlgItem(IDOK)));
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"init"});
}

TEST_F(Dialogs, AMissingTemplateMakesNoDialog)
{
    TestDialog dialog(IDD_MISSING);
    EXPECT_FALSE(dialog.Create(frame));
    // A modal run that cannot start returns -1 and must leave the frame enabled.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_TRUE(dialog.calls.empty());
}

TestDialog* g_watched = nullptr;
bool g_watchdogFired = false;

// Ends the watched dialog with -2, a result no case expects, so a stuck loop shows as both a fired
// flag and a wrong result.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    g_watchdogFired = true;
    if (g_watched)
        g_watched->EndDialog(-2);
}

TEST_F(Dialogs, AModalDialogDisablesTheMainFrameUntilItEnds)
{
    TestDialog dialog(IDD_MODALTEST);
    dialog.okOnInit = true;
    g_watched = &dialog;
    g_watchdogFired = false;
    // Fails the test instead of hanging it should the loop never end.
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000, Watchdog);

    const INT_PTR result = dialog.DoModal();

    // Killed first, so a late tick cannot end a dialog that has already returned.
    KillTimer(nullptr, timer);
    g_watched = nullptr;
    EXPECT_FALSE(g_watchdogFired);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", "ok"}));
    EXPECT_EQ(dialog.ownerAtInit, frame.GetHwnd());
    // The owner was disabled while the dialog initialised and is enabled again afterwards.
    EXPECT_FALSE(dialog.ownerEnabledAtInit);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_FALSE(dialog.IsWindow());
}

// Two dialogs, one opened inside the other's loop, when the main frame is told to close.
struct NestedRun
{
    HWND frame = nullptr;
    UINT closing = WM_CLOSE; // or WM_ENDSESSION (TRUE)
    TestDialog* outer = nullptr;
    TestDialog* inner = nullptr;
    // Set by OpenInnerAndClose once the inner DoModal returns.
    INT_PTR innerResult = 0;
    // Whether the frame still existed right after the inner dialog returned.
    bool frameAfterInner = false;
    std::vector<std::string> eventsAtEndSession;
    // Set only by NestedWatchdog.
    bool timedOut = false;
} g_nested;

int g_boxesShown = 0;

// Counts calls to the box handler, so the test can prove no box was shown while a close was
// pending.
int CountBox(HWND, const std::wstring&, const std::wstring&, UINT)
{
    ++g_boxesShown;
    return IDOK;
}

// Runs from inside the outer modal loop about 10 ms in, and kills its timer first so it fires
// once. In the WM_CLOSE case the close is posted before the inner DoModal, so it is delivered
// while the inner loop runs.
void CALLBACK OpenInnerAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (g_nested.closing == WM_CLOSE)
        PostMessageW(g_nested.frame, WM_CLOSE, 0, 0);
    g_nested.innerResult = g_nested.inner->DoModal();
    g_nested.frameAfterInner = IsWindow(g_nested.frame) != FALSE;
}

// The session ends while the inner dialog runs: sent from the inner loop.
void CALLBACK EndSession(HWND, UINT, UINT_PTR id, DWORD)
{
    // Returns early until the inner dialog exists, so the timer keeps firing until the inner loop
    // is running.
    if (!g_nested.inner->IsWindow())
        return;
    KillTimer(nullptr, id);
    SendMessageW(g_nested.frame, WM_ENDSESSION, TRUE, 0);
    // The log is copied right after the synchronous send, showing what the view heard before
    // WM_ENDSESSION returned.
    g_nested.eventsAtEndSession = g_events;
}

void CALLBACK NestedWatchdog(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_nested.timedOut = true;
    // Posts a quit with code 1 and sets timedOut, which the test asserts on.
    PostQuitMessage(1);
}

TEST_F(Dialogs, ACloseDuringNestedModalDialogsEndsThemInnermostFirstAndThenCloses)
{
    for (const UINT closing : {UINT(WM_CLOSE), UINT(WM_ENDSESSION)})
    {
        SCOPED_TRACE(closing);
        // The first pass ends with the frame destroyed, so the second pass reloads it and makes it
        // the main frame again.
        if (!frame.IsWindow())
        {
            ASSERT_TRUE(frame.LoadFrame(IDR_TESTFRAME));
            app.SetMainFrame(&frame);
        }
        g_events.clear();
        TestDialog outer(IDD_MODALTEST), inner(IDD_MODALTEST);
        // Resets everything the timers and watchdog share before each pass.
        g_nested = NestedRun{};
        g_nested.frame = frame;
        g_nested.closing = closing;
        g_nested.outer = &outer;
        g_nested.inner = &inner;
        const UINT_PTR open = SetTimer(nullptr, 0, 10, OpenInnerAndClose);
        // The end-session timer is needed only for the WM_ENDSESSION pass.
        const UINT_PTR end = closing == WM_ENDSESSION ? SetTimer(nullptr, 0, 10, EndSession) : 0;
        const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, NestedWatchdog);

        const INT_PTR outerResult = outer.DoModal();

        KillTimer(nullptr, open);
        KillTimer(nullptr, end);
        KillTimer(nullptr, watchdog);
        ASSERT_FALSE(g_nested.timedOut);
        // Both ended as Cancel, the inner first; the frame stayed until both had returned.
        EXPECT_EQ(g_nested.innerResult, IDCANCEL);
        EXPECT_EQ(outerResult, IDCANCEL);
        EXPECT_EQ(inner.calls, (std::vector<std::string>{"init", "cancel"}));
        EXPECT_EQ(outer.calls, (std::vector<std::string>{"init", "cancel"}));
        EXPECT_TRUE(g_nested.frameAfterInner);
        EXPECT_TRUE(frame.IsWindow());
        if (closing == WM_ENDSESSION)
        {
            // The view heard of the session's end before the message returned.
            EXPECT_EQ(g_nested.eventsAtEndSession,
                      std::vector<std::string>{"view end session 1"});
        }

        // While the close waits, no loop starts: a Cancel at once.
        EXPECT_TRUE(fw::ModalScope::IsClosePending());
        const fw::MessageBoxHandler previous = fw::SetMessageBoxHandler(CountBox);
        g_boxesShown = 0;
        // While a close is pending the box handler is not called, and the answer is IDCANCEL.
        EXPECT_EQ(fw::ShowMessageBox(L"not shown"), IDCANCEL);
        EXPECT_EQ(g_boxesShown, 0);
        TestDialog late(IDD_MODALTEST);
        EXPECT_EQ(late.DoModal(), IDCANCEL);
        EXPECT_TRUE(late.calls.empty());
        fw::SetMessageBoxHandler(previous);

        // Then the close comes back and the frame goes as it always does.
        fw::MessageLoop().PumpWaitingMessages();
        EXPECT_FALSE(frame.IsWindow());
        EXPECT_EQ(TakeQuitMessage(), 0);
        EXPECT_FALSE(fw::ModalScope::IsClosePending());
    }
}
} // namespace
