// The update dialog on a real window: its text read-only but selectable, the dialog keys, and
// its two buttons.
#include "DlgUpdateVersion.h"

#include "MessageLoop.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

namespace
{
// The text as the dialog receives it, with CRLF line breaks. The tests compare the edit control's
// text against it, so any typing or paste that got through would show up as a difference.
const wchar_t kText[] = L"Tollgate 2.9.1 is available to download on our site.\r\n\r\n"
                        L"What's new:\r\n\r\nFirst\r\nSecond";

// Every target the shell-open handler was given, in order. SetUp clears it, so each test sees only
// what it caused.
std::vector<std::wstring> g_opened;

// Takes the place of really opening a page: it records the target and reports success.
bool RecordShellOpen(const std::wstring& target)
{
    g_opened.push_back(target);
    return true;
}

class UpdateDialog : public ::testing::Test
{
protected:
    // SKIP_WITHOUT_DISPLAY comes first, so nothing is created without a display. Then the settings
    // and the record are reset, shell opens go to the recorder, and the dialog is created with no
    // owner. Its edit control is kept for the tests.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_Settings = Settings{};
        g_opened.clear();
        fw::SetShellOpenHandler(RecordShellOpen);
        ASSERT_TRUE(dialog.Create(nullptr));
        edit = dialog.GetDlgItem(IDC_UPDATE_TEXT);
    }

    // Removes the recorder that SetUp installed, so nothing after the test records into g_opened.
    void TearDown() override { fw::SetShellOpenHandler(nullptr); }

    // A key as the keyboard delivers it to the focused window, through the dialog's keys.
    void Press(HWND to, UINT key)
    {
        // An lParam of 1 means a repeat count of one. 0xC0000001 also sets the previous-state and
        // transition bits that a key release carries.
        PostMessageW(to, WM_KEYDOWN, key, 1);
        PostMessageW(to, WM_KEYUP, key, 0xC0000001);
        // The keys are posted rather than sent, so they pass through the loop's handling of
        // waiting messages. PumpMessages then runs whatever they set off, such as the close or the
        // focus change.
        fw::MessageLoop().PumpWaitingMessages();
        PumpMessages();
    }

    // The dialog is built with the text before SetUp creates its window, so each test gets a fresh
    // one.
    CDlgUpdateVersion dialog{kText};
    HWND edit = nullptr;
};
} // namespace

TEST_F(UpdateDialog, ShowsTheTextReadOnlyAndLetsItBeSelected)
{
    EXPECT_EQ(dialog.GetText(), L"Update Version");
    EXPECT_EQ(fw::Window(edit).GetText(), kText);
    EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY);
    // Typing and deleting change nothing; selecting and copying still work.
    SendMessageW(edit, WM_CHAR, L'x', 1);
    SendMessageW(edit, WM_KEYDOWN, VK_DELETE, 1);
    // A typed character, Delete and a paste all reach the read-only edit. The text still equals
    // kText afterwards.
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(fw::Window(edit).GetText(), kText);
    // Selects the first 8 characters. EM_GETSEL reports start 0 and end 8, so selection still
    // works under ES_READONLY.
    SendMessageW(edit, EM_SETSEL, 0, 8);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 8u);
    // Shown without taking activation. The pump lets it paint before SaveScreenshot.
    dialog.ShowWindow(SW_SHOWNOACTIVATE);
    PumpMessages();
    SaveScreenshot(dialog, L"update-dialog");
}

TEST_F(UpdateDialog, EscapeInTheTextClosesTheDialog)
{
    ::SetFocus(edit);
    // Escape in the edit closes the whole dialog. g_opened staying empty shows the key was not
    // taken as Download.
    Press(edit, VK_ESCAPE);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(UpdateDialog, EnterInTheTextClosesTheDialog)
{
    ::SetFocus(edit);
    Press(edit, VK_RETURN);
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(UpdateDialog, TabLeavesTheTextForTheButtons)
{
    ::SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // Tab moves focus to the Download button rather than being typed into the text. The dialog
    // stays open and the text is unchanged.
    Press(edit, VK_TAB);
    EXPECT_TRUE(dialog.IsWindow());
    EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_UPDATE_DOWNLOAD));
    EXPECT_EQ(fw::Window(edit).GetText(), kText);
}

TEST_F(UpdateDialog, DownloadOpensTheDownloadPageAndLaterOnlyCloses)
{
    // The page the Download click must hand to the shell handler. It is read from the setting at
    // the moment of the click.
    g_Settings.Update_DownloadPage = L"http://127.0.0.1/download";
    // A BN_CLICKED command like the one the button sends, delivered straight to the dialog without
    // a message loop.
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDC_UPDATE_DOWNLOAD, BN_CLICKED),
                reinterpret_cast<LPARAM>(dialog.GetDlgItem(IDC_UPDATE_DOWNLOAD)));
    EXPECT_FALSE(dialog.IsWindow());
    EXPECT_EQ(g_opened, std::vector<std::wstring>{L"http://127.0.0.1/download"});

    // A second dialog checks Later. It closes, and g_opened still holds only the first page, so
    // Later opens nothing.
    CDlgUpdateVersion later(L"You are using the latest version.");
    ASSERT_TRUE(later.Create(nullptr));
    later.Send(WM_COMMAND, MAKEWPARAM(IDC_UPDATE_LATER, BN_CLICKED),
               reinterpret_cast<LPARAM>(later.GetDlgItem(IDC_UPDATE_LATER)));
    EXPECT_FALSE(later.IsWindow());
    EXPECT_EQ(g_opened.size(), 1u);
}
