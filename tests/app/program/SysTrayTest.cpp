// Tests of the tray window: the icon's record and its life in the notification area, the left and
// right clicks, clicks while a modal window runs and the shell's restart; the shell and the menu
// loop are replaced by recorders.
#include "SysTray.h"

#include "resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// GetEnvironmentVariableW returns 0 for a variable that is not set; the macro expands to an
// unbraced if, so it must stand as a statement of its own.
#define SKIP_WITHOUT_DISPLAY()                                                                     \
    if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))                                          \
    GTEST_SKIP() << "no X display; scripts/test runs these tests under Xvfb"

// Handles only what is already queued for this thread and returns as soon as the queue is empty;
// it never waits.
void PumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// What the tray asked of the system, in order. The calls are plain functions, so they record
// into one object of the test program.
struct NotifyCall
{
    DWORD message;
    // A copy of the record as it was at the call, so later changes the tray makes to its own
    // record do not reach the log.
    NOTIFYICONDATAW data;
};

struct TrackCall
{
    HMENU popup;
    UINT flags;
    POINT point;
    HWND owner;
    // Read inside RecordTrack because the default item only matters while the menu is up;
    // GetMenuDefaultItem with TRUE gives a position, so 0 means the first item.
    UINT defaultItem; // while the menu is shown
};

struct SystemLog
{
    std::vector<NotifyCall> notifications;
    std::vector<HWND> foreground;
    std::vector<TrackCall> tracks;
    // One sequence across all three recorders, so a test can check how shell, foreground and menu
    // calls interleave.
    std::vector<std::string> order;
    // Filled only by RecordRealShell; the other recorders leave it empty.
    std::vector<BOOL> shellResults; // of the real shell, where a test hands calls on to it
};

SystemLog g_log;

BOOL RecordNotify(DWORD message, NOTIFYICONDATAW* data)
{
    g_log.notifications.push_back({message, *data});
    // Every message other than NIM_ADD and NIM_DELETE is logged as "other".
    g_log.order.push_back(message == NIM_ADD ? "add" : message == NIM_DELETE ? "delete" : "other");
    return TRUE;
}

BOOL RecordForeground(HWND window)
{
    g_log.foreground.push_back(window);
    g_log.order.push_back("foreground");
    return TRUE;
}

BOOL RecordTrack(HMENU popup, UINT flags, POINT point, HWND owner)
{
    g_log.tracks.push_back({popup, flags, point, owner, GetMenuDefaultItem(popup, TRUE, 0)});
    g_log.order.push_back("track");
    return TRUE;
}

// The call is logged like any other first, then the same record goes to the real shell and its
// result is both kept and returned.
BOOL RecordRealShell(DWORD message, NOTIFYICONDATAW* data)
{
    RecordNotify(message, data);
    g_log.shellResults.push_back(Shell_NotifyIconW(message, data));
    return g_log.shellResults.back();
}

// Installs the tray's system calls for the life of the scope.
class ReplacedSystemCalls
{
public:
    explicit ReplacedSystemCalls(const CSysTray::SystemCalls& calls)
        : m_before(CSysTray::SetSystemCalls(calls))
    {
        // Each scope starts from an empty log, so counts in a test see only that test's calls.
        g_log = {};
    }
    ~ReplacedSystemCalls() { CSysTray::SetSystemCalls(m_before); }

    ReplacedSystemCalls(const ReplacedSystemCalls&) = delete;
    ReplacedSystemCalls& operator=(const ReplacedSystemCalls&) = delete;

private:
    CSysTray::SystemCalls m_before;
};

// The main frame's stand-in: a top-level window, hidden as in the tray, that records how its size
// changed.
class OwnerWindow : public fw::Window
{
public:
    OwnerWindow()
    {
        // Created without WS_VISIBLE and never shown, so it starts hidden, like a frame that lives
        // in the tray.
        Create(0, DefaultClassName(), L"Tray owner", WS_OVERLAPPEDWINDOW, RECT{100, 100, 500, 400},
               nullptr, nullptr);
    }
    ~OwnerWindow() override { DestroyWindow(); }

    std::vector<UINT> sizes;

protected:
    // Only the size type is kept; the width and height are ignored.
    bool OnSize(UINT type, int, int) override
    {
        sizes.push_back(type);
        return false;
    }
};

bool CreateTrayWindow(CSysTray& tray, HWND frame)
{
    // A visible child of the frame with control id 1 and an empty rectangle.
    return tray.Create(0, fw::Window::DefaultClassName(), nullptr, WS_CHILD | WS_VISIBLE, RECT{},
                       frame, reinterpret_cast<HMENU>(UINT_PTR(1)));
}

LRESULT Click(const CSysTray& tray, UINT mouseMessage)
{
    // Sends what the shell would send for the icon: the icon id as wParam and the mouse message as
    // lParam; Send is synchronous, so the tray has handled the click when it returns.
    return tray.Send(CSysTray::kCallbackMessage, CSysTray::kIconId, LPARAM(mouseMessage));
}

bool IsIconAlive(HICON icon)
{
    // GetIconInfo fails once the icon is destroyed; on success it makes copies of both bitmaps,
    // which are deleted here.
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return false;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return true;
}

bool WasPosted(HWND window, UINT message)
{
    MSG msg;
    bool found = false;
    // Every message queued for the window is removed, not just up to the first match, so a call
    // before a click empties the queue.
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
        found = found || msg.message == message;
    return found;
}

class SysTrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also skips the test body; owner is already built by then, because
        // members are initialised before SetUp runs.
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(owner.IsWindow());
        tray = std::make_unique<CSysTray>();
        ASSERT_TRUE(CreateTrayWindow(*tray, owner));
    }

    // Declared first, so the recorders are in place before owner and tray exist and, since members
    // are destroyed in reverse order, stay in place until both are gone.
    ReplacedSystemCalls calls{{RecordNotify, RecordForeground, RecordTrack}};
    OwnerWindow owner;
    std::unique_ptr<CSysTray> tray;
};

TEST_F(SysTrayTest, AddIconHandsTheShellTheFullRecordWithTheSmallProgramIcon)
{
    tray->AddIcon(owner, L"Tollgate");

    ASSERT_EQ(g_log.notifications.size(), 1u);
    const NotifyCall& call = g_log.notifications[0];
    EXPECT_EQ(call.message, DWORD(NIM_ADD));
    EXPECT_EQ(call.data.cbSize, sizeof(NOTIFYICONDATAW));
    EXPECT_EQ(call.data.hWnd, tray->GetHwnd());
    EXPECT_EQ(call.data.uID, 128u);
    EXPECT_EQ(call.data.uFlags, UINT(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(call.data.uCallbackMessage, UINT(WM_USER + 1));
    EXPECT_STREQ(call.data.szTip, L"Tollgate");

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(call.data.hIcon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    // The icon's colour bitmap is as wide as the system's small icon.
    EXPECT_EQ(bitmap.bmWidth, GetSystemMetrics(SM_CXSMICON));

    EXPECT_TRUE(tray->IsIconShown());
    EXPECT_EQ(tray->GetOwner(), owner.GetHwnd());
}

TEST_F(SysTrayTest, TipIsCutToTheCharactersTheRecordHolds)
{
    const struct
    {
        std::wstring tip;
        std::wstring expected;
    } cases[] = {
        {L"", L""},
        {std::wstring(127, L'a'), std::wstring(127, L'a')},
        {std::wstring(127, L'b') + L"c", std::wstring(127, L'b')},
        {std::wstring(300, L'd'), std::wstring(127, L'd')},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tip.size());
        // Each case starts from an empty log and removes its icon again, so the next AddIcon is
        // not ignored as an icon already shown.
        g_log = {};
        tray->AddIcon(owner, c.tip);
        tray->RemoveIcon();
        ASSERT_EQ(g_log.notifications.size(), 2u);
        EXPECT_EQ(std::wstring(g_log.notifications[0].data.szTip), c.expected);
    }
}

TEST_F(SysTrayTest, AddingWhileShownChangesNothing)
{
    OwnerWindow other;
    tray->AddIcon(owner, L"Tollgate");
    // The second AddIcon makes no shell call and does not take the other window as its owner.
    tray->AddIcon(other, L"Other");

    EXPECT_EQ(g_log.notifications.size(), 1u);
    EXPECT_EQ(tray->GetOwner(), owner.GetHwnd());
}

TEST_F(SysTrayTest, RemoveIconTakesTheSameIconOutOfTheTray)
{
    tray->AddIcon(owner, L"Tollgate");
    tray->RemoveIcon();

    ASSERT_EQ(g_log.notifications.size(), 2u);
    const NotifyCall& call = g_log.notifications[1];
    EXPECT_EQ(call.message, DWORD(NIM_DELETE));
    EXPECT_EQ(call.data.hWnd, tray->GetHwnd());
    EXPECT_EQ(call.data.uID, 128u);
    EXPECT_FALSE(tray->IsIconShown());
}

TEST_F(SysTrayTest, RemovingAnIconNeverAddedDoesNothing)
{
    tray->RemoveIcon();
    // Destroying a tray whose icon was never added makes no NIM_DELETE call either.
    tray.reset();

    EXPECT_TRUE(g_log.notifications.empty());
}

TEST_F(SysTrayTest, TheIconIsLoadedOnceAndReleasedOnlyWithTheTray)
{
    tray->AddIcon(owner, L"Tollgate");
    tray->RemoveIcon();
    tray->AddIcon(owner, L"Tollgate");
    tray->RemoveIcon();

    ASSERT_EQ(g_log.notifications.size(), 4u);
    const HICON icon = g_log.notifications[0].data.hIcon;
    // The second add hands the shell the same handle, so the icon is loaded only once.
    EXPECT_EQ(g_log.notifications[2].data.hIcon, icon);
    EXPECT_TRUE(IsIconAlive(icon));

    tray.reset();
    // The icon outlives RemoveIcon and is destroyed only with the tray.
    EXPECT_FALSE(IsIconAlive(icon));
}

TEST_F(SysTrayTest, AnIconThatCannotBeLoadedIsNotAdded)
{
    // A module without icon 128.
    CSysTray bare(GetModuleHandleW(L"ntdll.dll"));
    // The tray built from this module is made a window the same way as the fixture's tray.
    ASSERT_TRUE(CreateTrayWindow(bare, owner));

    bare.AddIcon(owner, L"Tollgate");

    EXPECT_TRUE(g_log.notifications.empty());
    EXPECT_FALSE(bare.IsIconShown());
}

TEST_F(SysTrayTest, ClosingTheFrameLeavesNoIconBehind)
{
    tray->AddIcon(owner, L"Tollgate");

    // The frame goes first and the tray after it, and the icon is still deleted exactly once.
    owner.DestroyWindow();
    tray.reset();

    EXPECT_EQ(g_log.order, (std::vector<std::string>{"add", "delete"}));
}

TEST_F(SysTrayTest, SetMenuOwnsTheMenuAndReleasesTheOneBefore)
{
    const HMENU first = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    const HMENU second = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    ASSERT_TRUE(first && second);

    tray->SetMenu(first);
    tray->SetMenu(second);
    // Replacing the menu destroys the one before, and destroying the tray destroys the one it
    // holds.
    EXPECT_FALSE(IsMenu(first));
    EXPECT_TRUE(IsMenu(second));

    tray.reset();
    EXPECT_FALSE(IsMenu(second));
}

TEST_F(SysTrayTest, RightClickTracksTheTrayMenuForTheOwnerWithRestoreAsDefault)
{
    const HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    tray->SetMenu(menu);
    tray->AddIcon(owner, L"Tollgate");
    POINT cursor{};
    GetCursorPos(&cursor);
    // Empties the owner's queue, so the later check sees only what the click posted.
    WasPosted(owner, WM_NULL);

    Click(*tray, WM_RBUTTONDOWN);

    ASSERT_EQ(g_log.tracks.size(), 1u);
    const TrackCall& track = g_log.tracks[0];
    // The tray shows the first submenu of the loaded menu, and its first item is the restore
    // command.
    EXPECT_EQ(track.popup, GetSubMenu(menu, 0));
    EXPECT_EQ(GetMenuItemID(track.popup, 0), UINT(ID_TRAY_RESTORE));
    EXPECT_EQ(track.defaultItem, 0u);
    EXPECT_EQ(track.flags, UINT(TPM_LEFTALIGN | TPM_LEFTBUTTON));
    EXPECT_EQ(track.owner, owner.GetHwnd());
    // The menu opens at the cursor position read before the click.
    EXPECT_EQ(track.point.x, cursor.x);
    EXPECT_EQ(track.point.y, cursor.y);
    // The owner is made the foreground window first, or the menu would not close when the
    // user clicks elsewhere; a posted message afterwards lets it close after a choice.
    EXPECT_EQ(g_log.foreground, std::vector<HWND>{owner.GetHwnd()});
    EXPECT_EQ(g_log.order, (std::vector<std::string>{"add", "foreground", "track"}));
    EXPECT_TRUE(WasPosted(owner, WM_NULL));
    EXPECT_TRUE(tray->IsIconShown());
}

TEST_F(SysTrayTest, RightClickWithoutMenuShowsNothing)
{
    tray->AddIcon(owner, L"Tollgate");

    Click(*tray, WM_RBUTTONDOWN);

    EXPECT_TRUE(g_log.tracks.empty());
}

TEST_F(SysTrayTest, OtherMouseMessagesDoNothing)
{
    tray->SetMenu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU)));
    tray->AddIcon(owner, L"Tollgate");

    // Moves, button-ups and the middle button are all ignored: no menu, no foreground call, no
    // change of size or visibility.
    for (const UINT message : {WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN})
    {
        SCOPED_TRACE(message);
        Click(*tray, message);
    }

    EXPECT_TRUE(g_log.tracks.empty());
    EXPECT_TRUE(g_log.foreground.empty());
    EXPECT_TRUE(owner.sizes.empty());
    EXPECT_FALSE(IsWindowVisible(owner));
}

TEST_F(SysTrayTest, LeftClickShowsTheOwnerMinimisedThenRestoredAndActiveAndKeepsTheIcon)
{
    tray->AddIcon(owner, L"Tollgate");
    ASSERT_FALSE(IsWindowVisible(owner));

    Click(*tray, WM_LBUTTONDOWN);

    ASSERT_FALSE(owner.sizes.empty());
    // The owner first reports a minimised size and last a restored one.
    EXPECT_EQ(owner.sizes.front(), UINT(SIZE_MINIMIZED));
    EXPECT_EQ(owner.sizes.back(), UINT(SIZE_RESTORED));
    EXPECT_TRUE(IsWindowVisible(owner));
    EXPECT_FALSE(IsIconic(owner));
    EXPECT_EQ(GetActiveWindow(), owner.GetHwnd());
    EXPECT_TRUE(tray->IsIconShown());
    // A left click makes no shell call and no foreground call; only the window itself changes.
    EXPECT_EQ(g_log.order, std::vector<std::string>{"add"});
}

TEST_F(SysTrayTest, AClickWhileAModalWindowRunsBringsThatWindowForwardInstead)
{
    const HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
    tray->SetMenu(menu);
    tray->AddIcon(owner, L"Tollgate");
    // A modal dialog of the owner: shown, active, the owner disabled.
    fw::Window dialog;
    ASSERT_TRUE(dialog.Create(0, fw::Window::DefaultClassName(), L"Modal", WS_POPUP | WS_CAPTION,
                              RECT{200, 200, 400, 300}, owner, nullptr));
    dialog.ShowWindow(SW_SHOW);
    // Disabling the owner while its popup is shown is the state a modal dialog leaves.
    EnableWindow(owner, FALSE);
    // GetLastActivePopup names the dialog, which is what both clicks must bring forward.
    ASSERT_EQ(GetLastActivePopup(owner), dialog.GetHwnd());

    for (const UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN})
    {
        SCOPED_TRACE(message);
        // Cleared for each click, so each one must bring exactly the dialog forward.
        g_log.foreground.clear();
        Click(*tray, message);
        EXPECT_EQ(g_log.foreground, std::vector<HWND>{dialog.GetHwnd()});
    }
    // Neither click tracked the menu or showed or resized the owner.
    EXPECT_TRUE(g_log.tracks.empty());
    EXPECT_TRUE(owner.sizes.empty());
    EXPECT_FALSE(IsWindowVisible(owner));
}

TEST_F(SysTrayTest, TaskbarCreatedAddsTheShownIconAgain)
{
    tray->AddIcon(owner, L"Tollgate");

    // The shell's restart notice adds the shown icon again with the same handle and tip.
    tray->Send(CSysTray::TaskbarCreatedMessage());

    ASSERT_EQ(g_log.order, (std::vector<std::string>{"add", "add"}));
    EXPECT_EQ(g_log.notifications[1].data.hIcon, g_log.notifications[0].data.hIcon);
    EXPECT_STREQ(g_log.notifications[1].data.szTip, L"Tollgate");
    EXPECT_TRUE(tray->IsIconShown());

    tray->RemoveIcon();
    // Once the icon is removed, the same notice adds nothing.
    tray->Send(CSysTray::TaskbarCreatedMessage());
    EXPECT_EQ(g_log.order, (std::vector<std::string>{"add", "add", "delete"}));
}

TEST(SysTrayShellTest, TheShellTakesTheIconAndGivesItBack)
{
    SKIP_WITHOUT_DISPLAY();
    // Calls reach the real shell here, with each result kept in shellResults.
    ReplacedSystemCalls calls{{RecordRealShell, RecordForeground, RecordTrack}};
    OwnerWindow owner;
    CSysTray tray;
    ASSERT_TRUE(CreateTrayWindow(tray, owner));

    tray.AddIcon(owner, L"Tollgate");
    // The tray window handles whatever was queued for it before the icon is removed.
    PumpMessages();
    tray.RemoveIcon();

    // Both the add and the delete succeeded in the real shell.
    EXPECT_EQ(g_log.shellResults, (std::vector<BOOL>{TRUE, TRUE}));
}
} // namespace
