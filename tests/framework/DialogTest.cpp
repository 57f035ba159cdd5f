#include "Dialog.h"

#include "FrameTestSupport.h"
#include "MessageLoop.h"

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
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_SETFOCUS), LPARAM(dialog.GetDlgItem(IDOK)));
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"init"});
}

TEST_F(Dialogs, AMissingTemplateMakesNoDialog)
{
    TestDialog dialog(IDD_MISSING);
    EXPECT_FALSE(dialog.Create(frame));
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_TRUE(dialog.calls.empty());
}

TestDialog* g_watched = nullptr;
bool g_watchdogFired = false;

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

    KillTimer(nullptr, timer);
    g_watched = nullptr;
    EXPECT_FALSE(g_watchdogFired);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"init", "ok"}));
    EXPECT_EQ(dialog.ownerAtInit, frame.GetHwnd());
    EXPECT_FALSE(dialog.ownerEnabledAtInit);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_FALSE(dialog.IsWindow());
}
} // namespace
