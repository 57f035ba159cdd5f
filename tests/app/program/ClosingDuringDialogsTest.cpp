// Closing the program while one of its modal loops runs: for every dialog the main window's
// commands open, WM_CLOSE (or the end of the session) arrives inside the loop. The program's own
// loop runs as in the program, the heap quarantines what it frees, and afterwards no freed block
// was written or deleted twice, the dialog ended as Cancel, and the totals reached traffic.db.
#include "MainFrame.h"

#include "AdapterManager.h"
#include "DatabaseManager.h"
#include "FileDialog.h"
#include "FilterFactory.h"
#include "FrameInProcess.h"
#include "TarnException.h"
#include "HostNameCache.h"
#include "MessageBox.h"
#include "Profile.h"
#include "QuarantineHeap.h"
#include "Settings.h"
#include "SqlRows.h"
#include "TallyApp.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr UINT kSafetyMs = 20000; // a loop still running then is ended and the test fails
constexpr UINT kLookMs = 20;      // how often the driver looks for the dialog it waits for
const char kLocal[] = "10.77.0.1";
const char kRemote[] = "8.8.8.8";
const wchar_t kStandInTitle[] = L"System dialog stand-in";

// The application object: commands that reach it (About) and its message loop, as in the program.
CTallyApp g_app;

uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

std::string Sql(const std::string& path, const char* sql)
{
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    return SqlRows(db, sql);
}

// How the driver closes the program once the dialog it waits for is up.
enum class Closing
{
    kPostClose,  // WM_CLOSE posted to the main window, as the close box or tgctl does
    kEndSession, // WM_ENDSESSION(TRUE) sent, as the system does when the user logs off
};

// One step of the driver: the window of this thread titled title is up (enabled: it is the
// innermost); then act runs, on that window.
struct Step
{
    std::wstring title;
    std::function<void(HWND)> act;
};

struct DriverRun
{
    HWND frame = nullptr;
    std::vector<Step> steps;
    size_t next = 0;
    bool timedOut = false;
    std::function<void()> onEndSession; // what the test looks at as WM_ENDSESSION returns
} g_run;

BOOL CALLBACK FindTitled(HWND hwnd, LPARAM found)
{
    wchar_t title[128] = L"";
    GetWindowTextW(hwnd, title, int(std::size(title)));
    if (g_run.next >= g_run.steps.size() || g_run.steps[g_run.next].title != title ||
        !IsWindowEnabled(hwnd))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

void CALLBACK Drive(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_run.next >= g_run.steps.size())
    {
        KillTimer(nullptr, id);
        return;
    }
    HWND window = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindTitled, reinterpret_cast<LPARAM>(&window));
    if (!window)
        return;
    const Step& step = g_run.steps[g_run.next++];
    step.act(window);
}

// Whether the main window (and with it the view, whose object is deleted with its window) went
// while the handler that ran the loop was still on the stack, to go on using it.
bool g_inHandler = false;
bool g_frameGoneInHandler = false;

LRESULT CALLBACK WatchFrameDestruction(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && HWND(wParam) == g_run.frame && g_inHandler)
        g_frameGoneInHandler = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK Safety(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_run.timedOut = true;
    // Every loop, ours and the system's, ends on WM_QUIT and hands it on to the one outside.
    PostQuitMessage(1);
}

// The step that closes the program.
Step CloseWhenUp(std::wstring title, Closing how)
{
    return {std::move(title), [how](HWND)
            {
                if (how == Closing::kPostClose)
                {
                    PostMessageW(g_run.frame, WM_CLOSE, 0, 0);
                    return;
                }
                SendMessageW(g_run.frame, WM_ENDSESSION, TRUE, 0);
                if (g_run.onEndSession)
                    g_run.onEndSession();
            }};
}

// A system dialog (a message box, a common dialog) as the system runs it: a dialog of the
// system's class in the system's modal loop, which ends on IDCANCEL or EndDialog.
INT_PTR CALLBACK StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK))
    {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

int g_standInRuns = 0;

INT_PTR RunStandInDialog(HWND owner)
{
    ++g_standInRuns;
    // DLGTEMPLATE, then menu, class and title (each a WORD array), no controls.
    struct alignas(4)
    {
        DLGTEMPLATE header;
        WORD menu, windowClass;
        wchar_t title[std::size(kStandInTitle)];
    } dialog{};
    dialog.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.header.cx = 120;
    dialog.header.cy = 40;
    std::memcpy(dialog.title, kStandInTitle, sizeof kStandInTitle);
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialog.header, owner, StandInProc,
                                   0);
}

int StandInMessageBox(HWND owner, const std::wstring&, const std::wstring&, UINT)
{
    const INT_PTR result = RunStandInDialog(owner);
    return result > 0 ? int(result) : IDCANCEL;
}

bool StandInSaveDialog(const fw::SaveFileRequest& request, std::wstring& path)
{
    if (RunStandInDialog(request.owner) != IDOK)
        return false;
    path = L"C:\\never-written.csv";
    return true;
}

class ClosingDuringDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        fw::SetRegistryKey(L"Tollgate Tests",
                           L"Closing" + std::to_wstring(GetCurrentProcessId()));
        g_Settings = Settings{};
        g_Settings.DB_AutoSaveEnabled = FALSE;
        g_Settings.G_CheckUpdate = FALSE; // no test asks the maker's server
        previousBox = fw::SetMessageBoxHandler(StandInMessageBox);
        previousSave = fw::SetSaveFileHandler(StandInSaveDialog);
        g_standInRuns = 0;
        CAdapterManager::Instance().SetLocalAddressesForTest({Ip(kLocal)});

        frame = new CMainFrame;
        frame->SetViewEnvironment(TestViewEnvironment(DbPath()));
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME));
        g_app.SetMainFrame(frame);
        frame->InitialUpdateFrame();
        SetWindowPos(*frame, nullptr, 500, 480, 760, 520, SWP_NOZORDER | SWP_NOACTIVATE);
        frame->ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
        g_run = DriverRun{};
        g_run.frame = *frame;
        quarantine::Reset();
    }

    void TearDown() override
    {
        if (!frame)
            return;
        if (frame->IsWindow())
            frame->DestroyWindow();
        g_app.SetMainFrame(nullptr);
        delete frame;
        // WM_QUIT of a main frame that went outside the loop.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        {
        }
        // The next test starts on an empty registry and a file of its own.
        CDatabaseManager::Instance().Close();
        CFilterFactory& registry = CFilterFactory::Instance();
        registry.SetStore(nullptr);
        while (registry.GetCount() > 0)
            registry.RemoveFilter(registry.GetFilter(0));
        fw::SetMessageBoxHandler(previousBox);
        fw::SetSaveFileHandler(previousSave);
    }

    std::string DbPath() const { return folder.PathOf("traffic.db"); }

    CTallyView& View() { return *frame->GetTallyView(); }

    // Counts kPackets datagrams of kBytes from the internet through the view's sink and waits
    // until "Internet Traffic" has them.
    void CountTraffic()
    {
        CFilter* internet = nullptr;
        CFilterFactory& registry = CFilterFactory::Instance();
        for (int i = 0; i < registry.GetCount(); ++i)
        {
            auto* filter = static_cast<CFilter*>(registry.GetFilter(i));
            if (filter->GetName() == std::string("Internet Traffic"))
                internet = filter;
        }
        ASSERT_NE(internet, nullptr);
        for (int i = 0; i < kPackets; ++i)
            Capture(View(), kRemote, 40001, kLocal, 40002, kBytes);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(5))
        {
            CTarnLocker::Guard hold(internet->GetLock());
            if (internet->GetReceived() >= kPackets * kBytes)
                return;
        }
        FAIL() << "the worker did not count the traffic";
    }

    // A thread that ends the process should the user-interface thread hang where no timer can
    // reach it (waiting for a lock that was freed, say): the test fails instead of hanging.
    class HangGuard
    {
    public:
        HangGuard()
            : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
              m_thread(CreateThread(nullptr, 0, Watch, m_done, 0, nullptr))
        {
        }
        ~HangGuard()
        {
            SetEvent(m_done);
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
            CloseHandle(m_done);
        }
        HangGuard(const HangGuard&) = delete;
        HangGuard& operator=(const HangGuard&) = delete;

    private:
        static DWORD WINAPI Watch(void* done)
        {
            if (WaitForSingleObject(done, 2 * kSafetyMs) == WAIT_OBJECT_0)
                return 0;
            std::fprintf(stderr, "the user-interface thread hung: the test fails\n");
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
            return 1;
        }

        HANDLE m_done;
        HANDLE m_thread;
    };

    // Hands the command (none: the view's error box) to the main window and runs the program's
    // loop until the main window is gone (WM_QUIT), with the steps driving the dialogs inside.
    void RunCommand(UINT command, std::vector<Step> steps)
    {
        g_run.steps = std::move(steps);
        const UINT_PTR drive = SetTimer(nullptr, 0, kLookMs, Drive);
        const UINT_PTR safety = SetTimer(nullptr, 0, kSafetyMs, Safety);
        g_frameGoneInHandler = false;
        const HHOOK hook =
            SetWindowsHookExW(WH_CBT, WatchFrameDestruction, nullptr, GetCurrentThreadId());
        {
            const HangGuard guard;
            // The command's handler (or the view's error box) runs its loop in here, as when the
            // program's loop dispatches it; then the loop runs until the main window is gone.
            g_inHandler = true;
            if (command)
                frame->Send(WM_COMMAND, command);
            else
                View().Send(CTallyView::kWmShowError);
            g_inHandler = false;
            g_app.Run();
        }
        UnhookWindowsHookEx(hook);
        EXPECT_FALSE(g_frameGoneInHandler)
            << "the main window and its view went under the handler that ran the loop";
        KillTimer(nullptr, drive);
        KillTimer(nullptr, safety);
        EXPECT_FALSE(g_run.timedOut) << "a loop still ran " << kSafetyMs << " ms later";
        EXPECT_EQ(g_run.next, g_run.steps.size()) << "not every dialog came up";
    }

    // The heap saw no use after free, and the program closed and saved as it always does.
    void ExpectClosedCleanly()
    {
        const quarantine::Findings found = quarantine::Check();
        EXPECT_EQ(found.doubleDeletes, 0u);
        EXPECT_EQ(found.foreignDeletes, 0u);
        EXPECT_EQ(found.writtenAfterFree, 0u);
        EXPECT_FALSE(frame->IsWindow());
        EXPECT_EQ(g_app.GetMainFrame(), nullptr);
        EXPECT_EQ(InternetTotal(), kSavedTotal);
    }

    std::string InternetTotal()
    {
        return Sql(DbPath(), "select RECV from MAIN where NAME = 'Internet Traffic'");
    }

    std::string FilterNames()
    {
        return Sql(DbPath(), "select NAME from MAIN order by ID");
    }

    static constexpr int kPackets = 3;
    static constexpr int kBytes = 1000;
    static constexpr const char* kSavedTotal = "3000.0"; // RECV is a REAL column
    static constexpr const char* kDefaultNames =
        "Internet Traffic;Local Traffic;HTTP Traffic;FTP Traffic";
    TempFolder folder;
    CMainFrame* frame = nullptr;
    fw::MessageBoxHandler previousBox = nullptr;
    fw::SaveFileHandler previousSave = nullptr;
};

// Selects the filter list's row as the user does, so that Edit and Clone act on it.
void SelectRow(CTallyView& view, int row)
{
    CExtListCtrl& list = view.GetFilterList();
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.Send(LVM_SETSELECTIONMARK, 0, row);
}

// Presses a button of our own dialog (or sheet) as the user does.
Step Press(std::wstring title, int button)
{
    return {std::move(title),
            [button](HWND window)
            { PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0); }};
}
} // namespace

TEST_F(ClosingDuringDialogs, TheErrorBoxEndsAndTheNextIsNotShown)
{
    CountTraffic();
    View().ReportException(CTarnException("first failure", 1, true));
    View().ReportException(CTarnException("second failure", 2, true));
    RunCommand(0, {CloseWhenUp(kStandInTitle, Closing::kPostClose)});
    EXPECT_EQ(g_standInRuns, 1);
    ExpectClosedCleanly();
}

TEST_F(ClosingDuringDialogs, TheErrorBoxEndsWhenTheSessionEndsAfterEverythingWasSaved)
{
    CountTraffic();
    View().ReportException(CTarnException("a failure", 1, true));
    std::string savedWhenAnswered;
    g_run.onEndSession = [&] { savedWhenAnswered = InternetTotal(); };
    RunCommand(0, {CloseWhenUp(kStandInTitle, Closing::kEndSession)});
    EXPECT_EQ(savedWhenAnswered, kSavedTotal);
    ExpectClosedCleanly();
}

TEST_F(ClosingDuringDialogs, TheFilterSheetOfAddEndsAsCancelAndAddsNoFilter)
{
    CountTraffic();
    const int registered = CFilterFactory::Instance().GetCount();
    RunCommand(ID_FILTER_ADD, {CloseWhenUp(L"Filter", Closing::kPostClose)});
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered);
    ExpectClosedCleanly();
    EXPECT_EQ(FilterNames(), kDefaultNames);
}

TEST_F(ClosingDuringDialogs, TheFilterSheetOfAddEndsWhenTheSessionEndsAfterEverythingWasSaved)
{
    CountTraffic();
    const int registered = CFilterFactory::Instance().GetCount();
    std::string savedWhenAnswered;
    g_run.onEndSession = [&] { savedWhenAnswered = InternetTotal(); };
    RunCommand(ID_FILTER_ADD, {CloseWhenUp(L"Filter", Closing::kEndSession)});
    EXPECT_EQ(savedWhenAnswered, kSavedTotal);
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered);
    ExpectClosedCleanly();
    EXPECT_EQ(FilterNames(), kDefaultNames);
}

TEST_F(ClosingDuringDialogs, TheFilterSheetOfEditEndsAsCancelAndChangesNothing)
{
    CountTraffic();
    SelectRow(View(), 1);
    RunCommand(ID_FILTER_EDIT,
               {{L"Filter",
                 [](HWND sheet)
                 {
                     // A name typed but never accepted.
                     const HWND page = HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                     SetDlgItemTextW(page, IDC_FILTER_NAME, L"Never accepted");
                     PostMessageW(g_run.frame, WM_CLOSE, 0, 0);
                 }}});
    ExpectClosedCleanly();
    EXPECT_EQ(FilterNames(), kDefaultNames);
}

TEST_F(ClosingDuringDialogs, TheFilterSheetOfCloneEndsAsCancelAndLeavesNoClone)
{
    CountTraffic();
    SelectRow(View(), 0);
    const int registered = CFilterFactory::Instance().GetCount();
    RunCommand(ID_FILTER_CLONE, {CloseWhenUp(L"Filter", Closing::kPostClose)});
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered);
    ExpectClosedCleanly();
    EXPECT_EQ(FilterNames(), kDefaultNames);
}

TEST_F(ClosingDuringDialogs, TheSelectMacAddressBoxAndItsSheetEndAsCancel)
{
    CountTraffic();
    SelectRow(View(), 1);
    RunCommand(ID_FILTER_EDIT,
               {{L"Filter",
                 [](HWND sheet)
                 {
                     const HWND page = HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
                     PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FILTER_SELECT_MAC, BN_CLICKED),
                                  LPARAM(GetDlgItem(page, IDC_FILTER_SELECT_MAC)));
                 }},
                CloseWhenUp(L"Select MAC Address", Closing::kPostClose)});
    ExpectClosedCleanly();
    EXPECT_EQ(FilterNames(), kDefaultNames);
}

TEST_F(ClosingDuringDialogs, TheReportDialogEndsAsCancel)
{
    CountTraffic();
    const std::wstring folderBefore = g_Settings.Report_Folder;
    RunCommand(ID_GENERATE_REPORT, {CloseWhenUp(L"Traffic Report", Closing::kPostClose)});
    EXPECT_EQ(g_standInRuns, 0); // no save dialog after a cancelled report dialog
    ExpectClosedCleanly();
    EXPECT_EQ(g_Settings.Report_Folder, folderBefore);
}

TEST_F(ClosingDuringDialogs, TheReportsSaveDialogEndsAsCancelAndNothingIsWritten)
{
    CountTraffic();
    const std::wstring folderBefore = g_Settings.Report_Folder;
    RunCommand(ID_GENERATE_REPORT, {Press(L"Traffic Report", IDOK),
                                    CloseWhenUp(kStandInTitle, Closing::kPostClose)});
    EXPECT_EQ(g_standInRuns, 1);
    ExpectClosedCleanly();
    EXPECT_EQ(g_Settings.Report_Folder, folderBefore);
}

TEST_F(ClosingDuringDialogs, TheOptionsSheetEndsAsCancel)
{
    CountTraffic();
    RunCommand(ID_OPTIONS, {CloseWhenUp(L"Options", Closing::kPostClose)});
    ExpectClosedCleanly();
}

TEST_F(ClosingDuringDialogs, TheAboutBoxEnds)
{
    CountTraffic();
    RunCommand(ID_APP_ABOUT, {CloseWhenUp(L"About Tollgate", Closing::kPostClose)});
    ExpectClosedCleanly();
}

namespace
{
struct BarState
{
    bool suspend = true;
    bool resume = true;
};
std::vector<BarState> g_barsAtBoxes;
CMainFrame* g_startingFrame = nullptr;

BarState ReadBar(CMainFrame& frame)
{
    CFlatToolBar& bar = frame.GetRebar().GetToolBar();
    const auto enabled = [&](UINT command)
    { return (bar.Send(TB_GETSTATE, command) & TBSTATE_ENABLED) != 0; };
    return {enabled(ID_FILTER_SUSPEND), enabled(ID_FILTER_RESUME)};
}

int RecordBarAtBox(HWND, const std::wstring&, const std::wstring&, UINT)
{
    g_barsAtBoxes.push_back(ReadBar(*g_startingFrame));
    return IDOK;
}
} // namespace

// A start on a file that is no database: no filter, and its message box comes before any idle
// pass of the loop. The tool bar must not offer Suspend and Resume meanwhile.
TEST(ToolBarAtStartUp, IsUpdatedBeforeTheWindowFirstShowsAndWhenAModalLoopStarts)
{
    SKIP_WITHOUT_DISPLAY();
    fw::SetRegistryKey(L"Tollgate Tests", L"BarStart" + std::to_wstring(GetCurrentProcessId()));
    g_Settings = Settings{};
    g_Settings.DB_AutoSaveEnabled = FALSE;
    g_Settings.G_CheckUpdate = FALSE;
    const fw::MessageBoxHandler previous = fw::SetMessageBoxHandler(RecordBarAtBox);
    g_barsAtBoxes.clear();
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    TempFolder::WriteBytes(path, std::string(4096, 'x'));
    {
        CMainFrame frame;
        g_startingFrame = &frame;
        frame.SetViewEnvironment(TestViewEnvironment(path));
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        g_app.SetMainFrame(&frame);
        frame.InitialUpdateFrame();
        ASSERT_EQ(frame.GetTallyView()->GetFilterList().GetItemCount(), 0);

        // Shown, before any message was handled: the bar is as its update rules say.
        frame.ShowWindow(SW_SHOWNOACTIVATE);
        const BarState shown = ReadBar(frame);
        EXPECT_FALSE(shown.suspend);
        EXPECT_FALSE(shown.resume);

        // A bar that went stale is set again as the box's loop starts.
        CFlatToolBar& bar = frame.GetRebar().GetToolBar();
        bar.Send(TB_ENABLEBUTTON, ID_FILTER_SUSPEND, TRUE);
        bar.Send(TB_ENABLEBUTTON, ID_FILTER_RESUME, TRUE);
        PumpMessages(); // the database's error box
        ASSERT_EQ(g_barsAtBoxes.size(), 1u);
        EXPECT_FALSE(g_barsAtBoxes[0].suspend);
        EXPECT_FALSE(g_barsAtBoxes[0].resume);

        frame.DestroyWindow();
        g_app.SetMainFrame(nullptr);
        g_startingFrame = nullptr;
    }
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
    CDatabaseManager::Instance().Close();
    CFilterFactory::Instance().SetStore(nullptr);
    fw::SetMessageBoxHandler(previous);
}
