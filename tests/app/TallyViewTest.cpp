// The main window in process: the frame with its view on a fresh database, counting packets that
// the tests hand to the view's packet sink (no adapter is opened), driven with messages.
#include "MainFrame.h"

#include "AdapterManager.h"
#include "ByteCount.h"
#include "CmdUI.h"
#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "HostNameCache.h"
#include "MessageBox.h"
#include "Profile.h"
#include "Settings.h"
#include "ShellOpen.h"
#include "StatusBar.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "WndProcHook.h"
#include "resource.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Milliseconds that WaitForReceived keeps polling before it gives up.
constexpr DWORD kPatience = 10000;
const char kLocal[] = "10.77.0.1"; // this computer, for the "My computer" filters
const char kRemote[] = "8.8.8.8";  // a host in the country table
// Put into the host name cache in advance, so the host list shows this name without any lookup.
const char kNameOfRemote[] = "dns.remote.test";

// Filled by the handlers installed below, in place of real message boxes and opened pages, for the
// tests to inspect.
std::vector<std::wstring> g_messageBoxes;
std::vector<std::wstring> g_openedPages;

// Returns IDOK, so no box appears and the program goes on as if the user had confirmed.
int RecordMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_messageBoxes.push_back(text);
    return IDOK;
}

// Reports success, as if the page had opened.
bool RecordShellOpen(const std::wstring& target)
{
    g_openedPages.push_back(target);
    return true;
}

// inet_addr gives network byte order, which is the form used for the local addresses, the host
// name cache and the captured frames.
uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// An Ethernet frame carrying UDP from source:sourcePort to destination:destinationPort with the
// given IP total length, handed to the sink as a capture thread would.
void Capture(IPacketAnalyzer& sink, const char* source, uint16_t sourcePort,
             const char* destination, uint16_t destinationPort, uint16_t ipLength)
{
    // The frame's layout and its minimum length are the same as in FrameInProcess.cpp's Capture:
    // 14 bytes of Ethernet, a 20-byte IPv4 header, then the UDP ports.
    std::vector<uint8_t> frame(14 + ipLength);
    frame[12] = 0x08;
    uint8_t* ip = frame.data() + 14;
    ip[0] = 0x45;
    ip[2] = ipLength >> 8;
    ip[3] = ipLength & 0xFF;
    ip[9] = 17;
    const uint32_t from = Ip(source), to = Ip(destination);
    std::memcpy(ip + 12, &from, 4);
    std::memcpy(ip + 16, &to, 4);
    const uint16_t ports[] = {htons(sourcePort), htons(destinationPort)};
    std::memcpy(ip + 20, ports, 4);
    pcap_pkthdr header{};
    header.caplen = header.len = static_cast<bpf_u_int32>(frame.size());
    sink.AnalyzePacket(PacketInfo{&header, frame.data(), 14});
}

// The program's folder in the build tree, where the country files are generated.
std::wstring CountryFolder()
{
    // Walks up from the test executable to the build folder, the same way as in
    // FrameInProcess.cpp.
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\'));     // tests\app
    folder.resize(folder.rfind(L'\\'));     // tests
    folder.resize(folder.rfind(L'\\') + 1); // the build folder
    return folder + L"bin\\";
}

// Counts the texts written into a list's cells, by (row, column).
class CellWriteCounter : public CWndProcHook
{
public:
    // Counts every call, including those that write the same text again, so a count of 0 means the
    // cell was not touched at all.
    std::map<std::pair<int, int>, int> writes;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Both messages can set a cell's text, so both are counted.
        if (message == LVM_SETITEMTEXTW || message == LVM_SETITEMW)
        {
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            ++writes[{int(wParam), item->iSubItem}];
        }
        // Passes the message on, so the list still changes as it would without the hook.
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// Runs before the TallyView suite (same file, defined first): the process-wide engine objects
// are then still empty.
TEST(TallyViewStartUp, AFileThatIsNoDatabaseGetsNoDefaultFiltersAndIsNotWritten)
{
    SKIP_WITHOUT_DISPLAY();
    // The key includes the process ID, so two runs at the same time do not share stored settings.
    fw::SetRegistryKey(L"Tollgate Tests", L"StartUp" + std::to_wstring(GetCurrentProcessId()));
    fw::SetMessageBoxHandler(RecordMessageBox);
    // Fresh settings, so nothing from an earlier test carries over.
    g_Settings = Settings{};
    // With autosave off, only a save at close could change the file, and the final check rules
    // that out.
    g_Settings.DB_AutoSaveEnabled = FALSE;
    g_messageBoxes.clear();
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    // 4096 bytes of 'x' do not form an SQLite file, so opening it fails when the view first uses
    // it.
    const std::string garbage(4096, 'x');
    TempFolder::WriteBytes(path, garbage);
    {
        // Scoped so that the frame is destroyed, along with any save it makes on closing, before
        // the file is checked.
        CMainFrame frame;
        ViewEnvironment environment;
        environment.databasePath = FromUtf8(path);
        environment.countryFolder = CountryFolder();
        environment.openAdapters = false;
        environment.checkDriver = false;
        frame.SetViewEnvironment(environment);
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        frame.InitialUpdateFrame();
        PumpMessages();
        EXPECT_EQ(frame.GetTallyView()->GetFilterList().GetItemCount(), 0);
        EXPECT_EQ(CFilterFactory::Instance().GetCount(), 0);
        frame.DestroyWindow();
    }
    // The user saw why, and the file is as it was: no default filter, no save at the end.
    ASSERT_EQ(g_messageBoxes.size(), 1u);
    // rfind with position 0 can only match at the start, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(g_messageBoxes[0].rfind(L"Application Error[ ", 0), 0u);
    EXPECT_EQ(TempFolder::ReadBytes(path), garbage);
}

class TallyView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without a display the suite sets up nothing; s_frame stays null and each test's SetUp
        // skips it.
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            return;
        fw::SetRegistryKey(L"Tollgate Tests",
                           L"TallyView" + std::to_wstring(GetCurrentProcessId()));
        fw::SetMessageBoxHandler(RecordMessageBox);
        fw::SetShellOpenHandler(RecordShellOpen);
        g_Settings = Settings{};
        g_messageBoxes.clear();
        g_Settings.G_View = 0; // bytes: every packet shows
        g_Settings.DB_AutoSaveEnabled = FALSE;
        s_folder = new TempFolder;
        // Makes kLocal one of this computer's addresses, so packets sent to it count as received.
        CAdapterManager::Instance().SetLocalAddressesForTest({Ip(kLocal)});
        CHostNameCache::Instance().Add(Ip(kRemote), kNameOfRemote);

        // One frame serves the whole suite, so each test sees the counts left by earlier tests and
        // reads its starting totals first.
        s_frame = new CMainFrame;
        ViewEnvironment environment;
        environment.databasePath = FromUtf8(s_folder->PathOf("traffic.db"));
        environment.countryFolder = CountryFolder();
        environment.openAdapters = false;
        environment.checkDriver = false;
        s_frame->SetViewEnvironment(environment);
        ASSERT_TRUE(s_frame->LoadFrame(IDR_MAINFRAME));
        s_frame->InitialUpdateFrame();
        // A fixed position and size, so the layout and the screenshot do not depend on the
        // desktop.
        SetWindowPos(*s_frame, nullptr, 500, 480, 760, 520, SWP_NOZORDER | SWP_NOACTIVATE);
        s_frame->ShowWindow(SW_SHOWNOACTIVATE);
        // Handles the messages queued while the frame was being created, before the first test
        // runs.
        PumpMessages();
    }

    static void TearDownTestSuite()
    {
        // The suite set nothing up when there was no display.
        if (!s_frame)
            return;
        s_frame->DestroyWindow();
        delete s_frame;
        s_frame = nullptr;
        CDatabaseManager::Instance().Close(); // the folder goes with its file
        delete s_folder;
    }

    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        // SetUpTestSuite's ASSERT ends only that function, so a frame that failed to load is
        // caught here, in every test.
        ASSERT_NE(s_frame, nullptr);
        view = s_frame->GetTallyView();
        ASSERT_NE(view, nullptr);
    }

    // The row of the filter named name, or -1.
    int RowOf(const wchar_t* name)
    {
        CExtListCtrl& list = view->GetFilterList();
        // Names are in column 1; the first row with an exact match is returned.
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 1) == name)
                return row;
        return -1;
    }

    CFilter* FilterAt(int row)
    {
        // Column 0's item data holds the row's CFilter pointer.
        return static_cast<CFilter*>(view->GetFilterList().GetItemData(row, 0));
    }

    // Waits until the worker has counted the filter's received total up to bytes.
    bool WaitForReceived(CFilter* filter, double bytes)
    {
        // Polls every 5 ms; the unsigned subtraction stays right even if the tick count wraps.
        for (DWORD start = GetTickCount(); GetTickCount() - start < kPatience; Sleep(5))
        {
            // The lock is held while reading, because the worker thread updates the total under
            // the same lock.
            CTarnLocker::Guard hold(filter->GetLock());
            // Once the total has reached bytes, it must equal it exactly: waiting for 2000 but
            // finding 2500 returns false.
            if (filter->GetReceived() >= bytes)
                return filter->GetReceived() == bytes;
        }
        return false;
    }

    // Sends the refresh timer's message straight to the view, so the lists update at once instead
    // of on the next timer tick.
    void Tick() { view->Send(WM_TIMER, CTallyView::kRefreshTimer); }

    // Clicks a row of the filter list as the user does: the row becomes the selection mark and
    // NM_CLICK reaches the view.
    void ClickFilterRow(int row)
    {
        CExtListCtrl& list = view->GetFilterList();
        RECT cell{};
        list.GetItemRect(row, cell, LVIR_BOUNDS);
        // A point 40 pixels inside the row's left edge and halfway down it, so the click lands on
        // the row.
        const LPARAM point = MAKELPARAM(cell.left + 40, (cell.top + cell.bottom) / 2);
        list.Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
        list.Send(WM_LBUTTONUP, 0, point);
        PumpMessages();
    }

    static TempFolder* s_folder;
    static CMainFrame* s_frame;
    CTallyView* view = nullptr;
};

TempFolder* TallyView::s_folder = nullptr;
CMainFrame* TallyView::s_frame = nullptr;

TEST_F(TallyView, AnEmptyDatabaseGetsTheFourDefaultFiltersWithTheFirstSelected)
{
    CExtListCtrl& list = view->GetFilterList();
    // The database file is new, so exactly the four defaults are present.
    ASSERT_EQ(list.GetItemCount(), 4);
    const wchar_t* names[] = {L"Internet Traffic", L"Local Traffic", L"HTTP Traffic",
                              L"FTP Traffic"};
    for (int row = 0; row < 4; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.GetItemText(row, 0), std::to_wstring(row + 1));
        EXPECT_EQ(list.GetItemText(row, 1), names[row]);
        EXPECT_EQ(list.GetItemText(row, 2), L"0.0.0.0");
        EXPECT_EQ(list.GetItemText(row, 3), L"0");
        EXPECT_EQ(list.GetItemParam(row, 1)->m_nImage, CTallyView::kImageRunning);
    }
    // The first filter is both selected and shown in the detail lists.
    EXPECT_EQ(view->GetSelectedFilter(), FilterAt(0));
    EXPECT_EQ(view->GetShownFilter(), FilterAt(0));
    EXPECT_TRUE(g_messageBoxes.empty());
    // The defaults are in the file from the start.
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), 4);
}

TEST_F(TallyView, CountsFromTheSinkReachTheRowsAndOnlyChangedCellsAreWritten)
{
    // The suite shares one frame, so rows are found by name rather than assumed.
    const int http = RowOf(L"HTTP Traffic");
    const int ftp = RowOf(L"FTP Traffic");
    ASSERT_GE(http, 0);
    CFilter* filter = FilterAt(http);
    // Earlier tests may already have counted bytes for this filter, so its total is read first.
    double before;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        before = filter->GetReceived();
    }
    CellWriteCounter counter;
    // The hook sees every message the filter list receives from here on.
    ASSERT_TRUE(counter.AttachTo(view->GetFilterList()));

    Capture(*view, kRemote, 80, kLocal, 40000, 1000); // the HTTP filter counts port 80
    // Waits for the worker thread to count the packet before the view is refreshed.
    ASSERT_TRUE(WaitForReceived(filter, before + 1000));
    Tick();
    EXPECT_EQ(view->GetFilterList().GetItemText(http, 3), FormatByteCount(before + 1000, 0));
    // Column 5 is expected to show the same figure as column 3.
    EXPECT_EQ(view->GetFilterList().GetItemText(http, 5), FormatByteCount(before + 1000, 0));
    // Received and total changed; sent and the idle FTP row were left alone.
    EXPECT_EQ((counter.writes[{http, 3}]), 1);
    EXPECT_EQ((counter.writes[{http, 5}]), 1);
    EXPECT_EQ((counter.writes[{http, 4}]), 0);
    EXPECT_EQ((counter.writes[{ftp, 3}]), 0);
    counter.writes.clear();
    // Nothing changed since the last tick, so this one must write no cell at all.
    Tick();
    EXPECT_TRUE(counter.writes.empty());
    // Detaches the hook before the counter goes out of scope.
    counter.AttachTo(nullptr);
}

TEST_F(TallyView, ClickingAFilterShowsItsHostsWithNameAndCountryAndItsDays)
{
    const int http = RowOf(L"HTTP Traffic");
    CFilter* filter = FilterAt(http);
    double received;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        // The total expected once this test's 500 bytes are counted.
        received = filter->GetReceived() + 500;
    }
    Capture(*view, kRemote, 80, kLocal, 40001, 500);
    ASSERT_TRUE(WaitForReceived(filter, received));
    // A click is how the view comes to show this filter's hosts and days.
    ClickFilterRow(http);
    ASSERT_EQ(view->GetShownFilter(), filter);
    // The tick fills the host and day lists of the filter now shown.
    Tick();

    CExtListCtrl& hosts = view->GetHostList();
    // Every capture to this filter comes from kRemote, so it has one host, however many packets
    // arrived.
    ASSERT_EQ(hosts.GetItemCount(), 1);
    EXPECT_EQ(hosts.GetItemText(0, 0), L"8.8.8.8");
    EXPECT_EQ(hosts.GetItemText(0, 1), FromUtf8(kNameOfRemote));
    // The country comes from the country files in the build's bin folder.
    EXPECT_EQ(hosts.GetItemText(0, 2), L"United States");
    // Column 6 holds the host's last update time, which the capture has just set.
    EXPECT_FALSE(hosts.GetItemText(0, 6).empty());
    CExtListCtrl& days = view->GetHistoryList();
    ASSERT_EQ(days.GetItemCount(), 1);
    // Ten characters is the length of a date written as "YYYY-MM-DD".
    EXPECT_EQ(days.GetItemText(0, 0).size(), 10u); // "YYYY-MM-DD"
    {
        // The host's figure is read under the filter's lock, because the worker thread writes it.
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(hosts.GetItemText(0, 3),
                  FormatByteCount(filter->GetHosts().GetAt(0)->GetReceived(), 0));
    }
    // The day's row is expected to show the filter's whole received total.
    EXPECT_EQ(days.GetItemText(0, 1), FormatByteCount(received, 0));
}

TEST_F(TallyView, AtMostAHundredPendingHostsAreDrawnPerTick)
{
    // "Internet Traffic" counts every remote host outside this machine's own subnets.
    const int internet = RowOf(L"Internet Traffic");
    CFilter* counting = FilterAt(internet);
    ClickFilterRow(internet);
    ASSERT_EQ(view->GetShownFilter(), counting);
    Tick(); // whatever was pending before
    // Later counts are measured from the number of rows already shown.
    const int shownBefore = view->GetHostList().GetItemCount();

    double before;
    {
        CTarnLocker::Guard hold(counting->GetLock());
        before = counting->GetReceived();
    }
    for (int i = 1; i <= 250; ++i)
    {
        const std::string source =
            "198.51." + std::to_string(i / 200) + "." + std::to_string(i % 200 + 1);
        CHostNameCache::Instance().Add(Ip(source.c_str()), "named.test"); // no lookup leaves
        Capture(*view, source.c_str(), 5000, kLocal, 6000, 100);
    }
    // 250 packets of 100 bytes each add 25000 to the total.
    ASSERT_TRUE(WaitForReceived(counting, before + 250 * 100));
    // 250 pending hosts are drawn 100, 100 and then 50 at a time, giving running totals of 100,
    // 200 and 250.
    for (int expected : {100, 200, 250})
    {
        Tick();
        EXPECT_EQ(view->GetHostList().GetItemCount(), shownBefore + expected);
    }
}

TEST_F(TallyView, SuspendAndResumeFollowTheSelectedFiltersStateAndToggleItsImage)
{
    const int ftp = RowOf(L"FTP Traffic");
    ClickFilterRow(ftp);
    CFilter* filter = FilterAt(ftp);

    // Routes the update command for both items through the frame, as a menu being opened would,
    // and returns whether each is enabled.
    auto states = [&]
    {
        fw::CmdUI suspend(ID_FILTER_SUSPEND), resume(ID_FILTER_RESUME);
        s_frame->RouteUpdateCommand(suspend);
        s_frame->RouteUpdateCommand(resume);
        return std::make_pair(suspend.IsEnabled(), resume.IsEnabled());
    };
    // A running filter can be suspended but not resumed.
    EXPECT_EQ(states(), std::make_pair(true, false));

    // Sent to the frame, as a click on the menu item would be.
    s_frame->Send(WM_COMMAND, ID_FILTER_SUSPEND);
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_FALSE(filter->IsEnabled());
    }
    // The image in the name column follows the filter's state.
    EXPECT_EQ(view->GetFilterList().GetItemParam(ftp, 1)->m_nImage, CTallyView::kImagePaused);
    EXPECT_EQ(states(), std::make_pair(false, true));

    // A command that reaches the view's window goes to the frame and toggles once.
    view->Send(WM_COMMAND, ID_FILTER_RESUME);
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_TRUE(filter->IsEnabled());
    }
    EXPECT_EQ(view->GetFilterList().GetItemParam(ftp, 1)->m_nImage, CTallyView::kImageRunning);

    // Without a selection mark neither applies.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, -1);
    EXPECT_EQ(states(), std::make_pair(false, false));
    // Restores the selection mark, since the frame is shared with the tests that follow.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, ftp);
}

TEST_F(TallyView, TheStatusBarShowsTheCommandsPromptWhileItsMenuItemIsSelected)
{
    HMENU menu = GetMenu(*s_frame);
    ASSERT_NE(menu, nullptr);
    // Selecting a command's menu item shows that command's prompt.
    s_frame->Send(WM_MENUSELECT, MAKEWPARAM(ID_FILTER_ADD, MF_STRING), LPARAM(menu));
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"Add a new filter");
    // 0xFFFF in both halves with no menu is how a closing menu is reported, and that brings back
    // the idle text.
    s_frame->Send(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"For help, press F1.");
}

TEST_F(TallyView, SplitWindowHidesTheDetailsAndKeepsTheBarPosition)
{
    // The splitter bar's position before the details are hidden.
    const int position = view->GetSplitter().m_nPosition;
    ASSERT_GT(position, 0);
    s_frame->Send(WM_COMMAND, ID_SPLIT_WINDOW);
    // The toggle is stored in the settings as well as applied to the window.
    EXPECT_EQ(g_Settings.S_Show, 0);
    const RECT client = view->GetClientRect();
    const RECT list = view->GetFilterList().GetWindowRect();
    // With the details hidden, the filter list takes the whole height of the view.
    EXPECT_EQ(list.bottom - list.top, client.bottom - client.top);
    // Resizing while hidden keeps the position the bar had.
    SetWindowPos(*s_frame, nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_Settings.S_Position, position);
    // Back to the size the suite uses.
    SetWindowPos(*s_frame, nullptr, 0, 0, 760, 520, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    s_frame->Send(WM_COMMAND, ID_SPLIT_WINDOW);
    EXPECT_EQ(g_Settings.S_Show, 1);
    // The bar comes back at the position it had before it was hidden.
    EXPECT_EQ(view->GetSplitter().m_nPosition, position);
    const RECT shown = view->GetFilterList().GetWindowRect();
    // The filter list's height then equals the bar's position.
    EXPECT_EQ(shown.bottom - shown.top, position);
}

TEST_F(TallyView, HelpOpensTheHelpPageOfTheRunningVersion)
{
    // The shell-open handler records the target instead of opening it.
    g_openedPages.clear();
    s_frame->Send(WM_COMMAND, ID_HELP);
    ASSERT_EQ(g_openedPages.size(), 1u);
    EXPECT_EQ(g_openedPages[0], L"https://tollgate.varnholt.com/help/?v=2.9.0");
}

TEST_F(TallyView, ErrorsOfOtherThreadsAreShownOnceEachByTheWindowsThread)
{
    g_messageBoxes.clear();
    // Errors are reported from a thread of its own, the way a capture thread would report them.
    std::thread reporter(
        [&]
        {
            view->OnError(CTarnException("capture failed", 0, true));
            view->OnError(CTarnException("capture failed", 0, true)); // a repeat while waiting
            view->OnError(CTarnException("quiet", 0, false));
        });
    reporter.join();
    EXPECT_TRUE(g_messageBoxes.empty()); // nothing shows on the reporting thread
    // Delivers what the reporting thread queued to this thread, the windows thread.
    PumpMessages();
    // One box only: the repeat sent while the first was waiting is dropped, and the error created
    // with false shows no box.
    ASSERT_EQ(g_messageBoxes.size(), 1u);
    EXPECT_EQ(g_messageBoxes[0], L"Application Error[ 0 ]:\ncapture failed\n");
}

TEST_F(TallyView, TheMainWindowLooksRight)
{
    ClickFilterRow(RowOf(L"HTTP Traffic"));
    // Refreshes the lists of the filter that was clicked before the window is drawn.
    Tick();
    PumpMessages();
    // Draws the window now, so the screenshot is taken of the finished window.
    s_frame->UpdateWindow();
    EXPECT_TRUE(SaveScreenshot(*s_frame, L"main-view"));
}

TEST_F(TallyView, SwitchingAutosaveOffAndOnAgainRunsOneSaverWithTheNewPeriod)
{
    g_Settings.DB_AutoSaveEnabled = TRUE;
    // The autosave period in milliseconds.
    g_Settings.DB_AutoSave = 60000;
    view->UpdateAutoSave();
    EXPECT_TRUE(view->IsAutoSaveRunning());
    g_Settings.DB_AutoSaveEnabled = FALSE;
    view->UpdateAutoSave();
    EXPECT_FALSE(view->IsAutoSaveRunning());
    g_Settings.DB_AutoSaveEnabled = TRUE;
    view->UpdateAutoSave();
    EXPECT_TRUE(view->IsAutoSaveRunning());
    g_Settings.DB_AutoSaveEnabled = FALSE;
    // Left off, so no saver keeps running into the tests after this one.
    view->UpdateAutoSave();
}

TEST_F(TallyView, AHostTimeTheRuntimeCannotConvertLeavesItsCellEmpty)
{
    auto* filter = static_cast<CFilter*>(view->GetShownFilter());
    ASSERT_NE(filter, nullptr);
    CFilterHost* host;
    {
        // The host is added under the filter's lock, because the worker thread also adds hosts to
        // it.
        CTarnLocker::Guard hold(filter->GetLock());
        host = static_cast<CFilterHost*>(filter->AddHost(Ip("192.0.2.77")));
        host->SetIp(Ip("192.0.2.77"));
        host->SetFilter(filter);
        host->SetHostName("odd.test");
        host->SetReceived(100);
        host->SetLastUpdate(-86400LL * 365 * 100); // a century before 1970
    }
    // Creates or refreshes the host's row in the list and records which row it is.
    view->UpdateHostItem(host);
    const int row = host->GetListRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->GetHostList().GetItemText(row, 0), L"192.0.2.77");
    // The time cannot be converted, so column 6 stays empty while the address still shows.
    EXPECT_EQ(view->GetHostList().GetItemText(row, 6), L"");
    {
        CTarnLocker::Guard hold(filter->GetLock());
        host->SetLastUpdate(40000000000LL); // after the year 3000
    }
    view->UpdateHostItem(host);
    EXPECT_EQ(view->GetHostList().GetItemText(row, 6), L"");
}

TEST(MainFramePlacement, AMinimisedWindowComesBackNormalOrMaximised)
{
    struct Case
    {
        UINT stored;
        UINT flags;
        UINT applied;
    };
    // Each case gives a stored show state, its flags and the show state expected back.
    const Case cases[] = {
        {SW_SHOWMINIMIZED, 0, SW_SHOWNORMAL},
        {SW_SHOWMINIMIZED, WPF_RESTORETOMAXIMIZED, SW_SHOWMAXIMIZED},
        {SW_MINIMIZE, 0, SW_SHOWNORMAL},
        {SW_SHOWMAXIMIZED, 0, SW_SHOWMAXIMIZED},
        {SW_SHOWNORMAL, 0, SW_SHOWNORMAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        placement.showCmd = c.stored;
        placement.flags = c.flags;
        EXPECT_EQ(CMainFrame::RestorablePlacement(placement).showCmd, c.applied);
    }
}

namespace
{
// The tray messages that RecordTray has received, in order.
std::vector<DWORD> g_trayCalls;

// Records the message, with no icon really added or removed, and reports success.
BOOL RecordTray(DWORD message, NOTIFYICONDATAW*)
{
    g_trayCalls.push_back(message);
    return TRUE;
}

// Reports success without bringing any window forward.
BOOL NoForeground(HWND)
{
    return TRUE;
}
} // namespace

TEST_F(TallyView, MinimisingWithHideSetSendsTheWindowToTheTrayAndRestoreBringsItBack)
{
    CSysTray::SystemCalls calls = CSysTray::DefaultSystemCalls();
    calls.notifyIcon = RecordTray;
    calls.setForegroundWindow = NoForeground;
    // The calls in use before are kept, to be restored when the test ends.
    const CSysTray::SystemCalls previous = CSysTray::SetSystemCalls(calls);
    g_trayCalls.clear();
    // With G_Hide set, minimising hides the window and shows the tray icon.
    g_Settings.G_Hide = TRUE;

    // Without a window manager only WM_SIZE says that the window was minimised.
    s_frame->ShowWindow(SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(*s_frame));
    EXPECT_TRUE(s_frame->GetTray().IsIconShown());
    // Minimising added the icon exactly once.
    EXPECT_EQ(g_trayCalls, (std::vector<DWORD>{NIM_ADD}));

    // The restore command the tray menu sends.
    s_frame->Send(WM_COMMAND, ID_TRAY_RESTORE);
    EXPECT_TRUE(IsWindowVisible(*s_frame));
    EXPECT_FALSE(IsIconic(*s_frame));
    EXPECT_FALSE(s_frame->GetTray().IsIconShown());
    // Restoring removed the icon, after the one add.
    EXPECT_EQ(g_trayCalls, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));

    g_Settings.G_Hide = FALSE;
    CSysTray::SetSystemCalls(previous);
    // The suite's usual position and size again, for the tests that follow.
    SetWindowPos(*s_frame, nullptr, 500, 480, 760, 520, SWP_NOZORDER | SWP_NOACTIVATE);
}
