// The main window in process: the frame with its view on a fresh database, counting packets that
// the tests hand to the view's packet sink (no adapter is opened), driven with messages.
#include "MainFrame.h"

#include "AdapterManager.h"
#include "ArmedFailure.h"
#include "ByteCount.h"
#include "CmdUI.h"
#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "FilterSheet.h"
#include "FrameInProcess.h"
#include "HostNameCache.h"
#include "MessageBox.h"
#include "OptionsSheet.h"
#include "Profile.h"
#include "Settings.h"
#include "PopupMenu.h"
#include "ShellOpen.h"
#include "SqlRows.h"
#include "StatusBar.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "WndProcHook.h"
#include "resource.h"

#include <winsock2.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Upper bound in milliseconds for every wait on the packet worker or the pending hosts. The loops
// compare GetTickCount differences, and unsigned DWORD subtraction keeps each difference right
// when the tick counter wraps.
constexpr DWORD kPatience = 10000;
const char kLocal[] = "10.77.0.1"; // this computer, for the "My computer" filters
const char kRemote[] = "8.8.8.8";  // a host in the country table
// Put into the host-name cache by SetUpTestSuite under kRemote's address, so the host row, its
// name cell and the copy commands have a known name to compare.
const char kNameOfRemote[] = "dns.remote.test";

// Texts of the message boxes shown in the process, in order. RecordMessageBox fills it, and tests
// clear it before the part they check.
std::vector<std::wstring> g_messageBoxes;
// Targets the shell-open handler was asked to open, collected in order instead of being opened.
std::vector<std::wstring> g_openedPages;

// Message-box handler installed through fw::SetMessageBoxHandler: it keeps the text and answers
// IDOK at once, without waiting for a user.
int RecordMessageBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_messageBoxes.push_back(text);
    return IDOK;
}

// Shell-open handler that records the target and reports success.
bool RecordShellOpen(const std::wstring& target)
{
    g_openedPages.push_back(target);
    return true;
}

// The address in the network byte order inet_addr returns. Hosts, caches and GetIp() all compare
// against this form, and the sort test applies ntohl to turn it into an ordered number.
uint32_t Ip(const char* dotted)
{
    return inet_addr(dotted);
}

// The rows of a query on the view's database file, read through a connection of its own.
std::string Sql(const std::string& path, const char* sql)
{
    // A connection of its own, so the rows read are those committed to the file. SqlRows joins
    // columns with commas and rows with semicolons, as the expected texts show.
    CTarnSQLiteDB db;
    db.OpenFile(path.c_str());
    return SqlRows(db, sql);
}

// Counts the texts written into a list's cells, by (row, column).
class CellWriteCounter : public CWndProcHook
{
public:
    // Write count per (row, subitem). A cell that was never written has no entry, and operator[]
    // in the checks creates it as 0.
    std::map<std::pair<int, int>, int> writes;

    // Counts each item or item-text write, then lets the list handle the message, so the list
    // changes as it would without the hook.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == LVM_SETITEMTEXTW || message == LVM_SETITEMW)
        {
            const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            ++writes[{int(wParam), item->iSubItem}];
        }
        // The hook only observes. Passing every message on keeps the list's own behaviour.
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};
} // namespace

// Runs before the TallyView suite (same file, defined first): the process-wide engine objects
// are then still empty. Each test starts the main window on a file of its own.
class TallyViewStartUp : public ::testing::Test
{
protected:
    // Each start-up test gets fresh Settings, its own stored settings and the recording message
    // box. Autosave is off, so only the window's own shutdown could write the file.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        // The process id in the key keeps separate runs of the tests from sharing stored settings.
        fw::SetRegistryKey(L"Tollgate Tests", L"StartUp" + std::to_wstring(GetCurrentProcessId()));
        fw::SetMessageBoxHandler(RecordMessageBox);
        g_Settings = Settings{};
        g_Settings.DB_AutoSaveEnabled = FALSE;
        g_Settings.G_CheckUpdate = FALSE; // no test asks the maker's server
        g_messageBoxes.clear();
    }

    // Creates and shows the frame on the file, without adapters.
    void Start(CMainFrame& frame)
    {
        // Hands the frame this test's database path before the window is loaded and shown.
        frame.SetViewEnvironment(TestViewEnvironment(path));
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        frame.InitialUpdateFrame();
        // Lets whatever start-up posted be handled before the test looks at the lists.
        PumpMessages();
    }

    TempFolder folder;
    // Declared after folder. Members initialise in declaration order, so folder exists when its
    // path is taken.
    const std::string path = folder.PathOf("traffic.db");
};

TEST_F(TallyViewStartUp, AFileThatIsNoDatabaseGetsNoDefaultFiltersAndIsNotWritten)
{
    // 4096 bytes of 'x' carry no SQLite header, so the file cannot be opened as a database.
    const std::string garbage(4096, 'x');
    TempFolder::WriteBytes(path, garbage);
    {
        CMainFrame frame;
        Start(frame);
        // An ASSERT failure inside Start only returns from Start. HasFatalFailure stops the test
        // here instead.
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(frame.GetTallyView()->GetFilterList().GetItemCount(), 0);
        EXPECT_EQ(CFilterFactory::Instance().GetCount(), 0);
        // Destroyed inside the scope, so the frame's shutdown has run before the message boxes and
        // the file are checked.
        frame.DestroyWindow();
    }
    // The user saw why, and the file is as it was: no default filter, no save at the end.
    ASSERT_EQ(g_messageBoxes.size(), 1u);
    // rfind from position 0 tests for a prefix: the one message starts with the application-error
    // header.
    EXPECT_EQ(g_messageBoxes[0].rfind(L"Application Error[ ", 0), 0u);
    // A byte-for-byte compare: the start did not write even one byte into the file.
    EXPECT_EQ(TempFolder::ReadBytes(path), garbage);
}

TEST_F(TallyViewStartUp, AFileWhoseLoadFailsMidwayIsNeverWritten)
{
    // The second filter's hosts fail to load after their first row (a RECV column computed by a
    // function that fails for one address once armed). The records not read would come back as
    // new ones, and a save would write them beside the rows already there.
    CAdapterManager::Instance().SetLocalAddressesForTest({Ip(kLocal)});
    ArmedFailure::Install(); // before the connections open
    {
        CTarnSQLiteDB db;
        db.OpenFile(path.c_str());
        // HOSTS is created first with a generated RECV column. Opening the manager then adds the
        // other tables, MAIN among them, which the insert below fills.
        db.RunSql("create table HOSTS(ID integer, IP char(16), SENT float, UPDATED char(24), "
                  "RECV float as (armed_failure(IP = '10.0.2.2')));");
        CDatabaseManager tables;
        ASSERT_TRUE(tables.Open(path.c_str()));
        tables.Close();
        db.RunSql("insert into MAIN values (1, 'A', 0, 0, '0.0.0.0', 1, 1),"
                  " (2, 'B', 0, 0, '0.0.0.0', 1, 1);"
                  "insert into HOSTS (ID, IP, SENT, UPDATED) values (1, '10.0.1.1', 1, NULL),"
                  " (2, '10.0.2.1', 1, NULL), (2, '10.0.2.2', 1, NULL), (2, '10.0.2.3', 1, NULL);");
    }
    // Snapshot of the finished file, compared once the window is gone.
    const std::string before = TempFolder::ReadBytes(path);
    // Armed only after setup, so creating the tables and inserting the rows read RECV without
    // failing.
    ArmedFailure::Arm(true);
    {
        CMainFrame frame;
        Start(frame);
        ASSERT_FALSE(HasFatalFailure());
        // Filters stay registered after the failed load, which the counting below needs.
        ASSERT_GT(CFilterFactory::Instance().GetCount(), 0);

        // Counting goes on, and the save at the end finds the file closed.
        Capture(*frame.GetTallyView(), kRemote, 80, kLocal, 40000, 1000);
        Filter* counting = CFilterFactory::Instance().GetFilter(0);
        // Polls under the lock the worker counts under, until the first packet shows or kPatience
        // runs out.
        for (DWORD start = GetTickCount(); GetTickCount() - start < kPatience; Sleep(5))
        {
            CTarnLocker::Guard hold(static_cast<CFilter*>(counting)->GetLock());
            if (counting->GetReceived() > 0)
                break;
        }
        EXPECT_GT(counting->GetReceived(), 0);
        frame.DestroyWindow();
    }
    // Disarmed before the checks, so later reads of this file and the suites after this one work
    // normally.
    ArmedFailure::Arm(false);
    // Exactly one box, the injected load failure. The shutdown added no second one.
    ASSERT_EQ(g_messageBoxes.size(), 1u);
    EXPECT_NE(g_messageBoxes[0].find(L"injected"), std::wstring::npos) << g_messageBoxes[0];
    // Compared with == inside EXPECT_TRUE, so a mismatch prints the message and not two file
    // images.
    EXPECT_TRUE(TempFolder::ReadBytes(path) == before) << "the file was written";

    // The suites after this one start from an empty registry.
    CFilterFactory& registry = CFilterFactory::Instance();
    // Always removes index 0, because each removal shifts the rest down.
    while (registry.GetCount() > 0)
        registry.RemoveFilter(registry.GetFilter(0));
}

// Runs before the TallyView suite too, and leaves the registry and the database manager empty
// and closed for it.
TEST(TallyViewShutDown, EveryPacketQueuedBeforeTheWindowClosesReachesTheFile)
{
    SKIP_WITHOUT_DISPLAY();
    fw::SetRegistryKey(L"Tollgate Tests", L"ShutDown" + std::to_wstring(GetCurrentProcessId()));
    fw::SetMessageBoxHandler(RecordMessageBox);
    g_Settings = Settings{};
    g_Settings.DB_AutoSaveEnabled = FALSE;
    g_Settings.G_CheckUpdate = FALSE;
    g_messageBoxes.clear();
    // kLocal becomes this computer's address, which CreateNewFilter(true) makes the filter count.
    CAdapterManager::Instance().SetLocalAddressesForTest({Ip(kLocal)});
    CFilterFactory& registry = CFilterFactory::Instance();
    TempFolder folder;
    const std::string path = folder.PathOf("traffic.db");
    // 1000 packets of 100 bytes each: every table must end at 100000 received.
    constexpr int kPackets = 1000;
    // Kept outside the frame's scope, because the queries are built after the window is destroyed.
    int id = -1;
    {
        CMainFrame frame;
        frame.SetViewEnvironment(TestViewEnvironment(path));
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
        frame.InitialUpdateFrame();
        PumpMessages();
        CTallyView* view = frame.GetTallyView();
        CFilter* filter = registry.CreateNewFilter(true); // this computer's, without rules
        {
            CTarnLocker::Guard hold(filter->GetLock());
            filter->SetName("Last packets");
            id = filter->GetId();
        }
        // Saved before it is shown, so the filter has a MAIN row for the final totals to land in.
        registry.SaveFilter(*filter);
        view->AddFilterItem(filter);

        // The worker is held at the filter while the packets queue and the window closes: they
        // are still queued when the shutdown begins.
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread holder(
            [filter, held]
            {
                CTarnLocker::Guard hold(filter->GetLock());
                SetEvent(held);
                // The holder keeps the lock for a second, meant to span the queueing and the start
                // of the window's destruction.
                Sleep(1000);
            });
        // Waits at most kPatience. The handle is closed at once, because only this wait needed it.
        WaitForSingleObject(held, kPatience);
        CloseHandle(held);
        for (int i = 0; i < kPackets; ++i)
            Capture(*view, kRemote, 80, kLocal, 40000, 100);
        // The shutdown begins with the packets still queued behind the held lock. What the file
        // shows afterwards is what the shutdown drained and saved.
        frame.DestroyWindow();
        // The holder lets the lock go by itself after its sleep. Joining only waits for that
        // thread to end.
        holder.join();
    }
    const std::string filterId = std::to_string(id);
    // The filter's total, the sum over its days and its one host row all hold the full 1000 × 100
    // bytes.
    EXPECT_EQ(Sql(path, ("select RECV from MAIN where ID = " + filterId).c_str()), "100000.0");
    EXPECT_EQ(Sql(path, ("select sum(RECV) from HISTORY where ID = " + filterId).c_str()),
              "100000.0");
    EXPECT_EQ(Sql(path, ("select RECV from HOSTS where ID = " + filterId).c_str()), "100000.0");
    EXPECT_TRUE(g_messageBoxes.empty());

    CDatabaseManager::Instance().Close(); // the folder goes with its file
    // The registry is detached from the store before it is emptied, so the removals below have no
    // store to write to.
    registry.SetStore(nullptr);
    while (registry.GetCount() > 0)
        registry.RemoveFilter(registry.GetFilter(0));
}

class TallyView : public ::testing::Test
{
protected:
    // One window for the whole suite, shared by every test in definition order. Each test inherits
    // the filters, selection, sort and counts the earlier ones left.
    static void SetUpTestSuite()
    {
        // Without DISPLAY nothing is created, and SetUp skips each test.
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
        g_Settings.G_CheckUpdate = FALSE; // no test asks the maker's server
        // This computer's address and the remote's name are set before the window opens, so the
        // "My computer" filters count the test packets and the remote's row is named from the
        // start.
        CAdapterManager::Instance().SetLocalAddressesForTest({Ip(kLocal)});
        CHostNameCache::Instance().Add(Ip(kRemote), kNameOfRemote);

        s_main = new FrameInProcess;
        s_frame = &s_main->Frame();
        // The database lives in s_main's own folder, where DbPath finds it.
        ASSERT_TRUE(s_main->Open(true));
    }

    // Deleting s_main closes the window. The statics are cleared, so a later SetUp finds no frame.
    static void TearDownTestSuite()
    {
        delete s_main;
        s_main = nullptr;
        s_frame = nullptr;
    }

    // Fetches the view again for each test from the shared frame.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_NE(s_frame, nullptr);
        view = s_frame->GetTallyView();
        ASSERT_NE(view, nullptr);
    }

    // The row of the filter named name, or -1.
    int RowOf(const wchar_t* name)
    {
        // Matches the name column (1) exactly. Rows move as tests sort and remove, so tests look
        // rows up by name and never keep an index.
        CExtListCtrl& list = view->GetFilterList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 1) == name)
                return row;
        return -1;
    }

    // Column 0's item data is the row's filter pointer. The cast assumes each row holds a CFilter.
    CFilter* FilterAt(int row)
    {
        return static_cast<CFilter*>(view->GetFilterList().GetItemData(row, 0));
    }

    // Waits until the worker has counted the filter's received total up to bytes.
    bool WaitForReceived(CFilter* filter, double bytes)
    {
        // Returns true only if the total lands exactly on bytes. If 1000 is expected and the total
        // reaches 1100, it returns false at once and does not wait on.
        for (DWORD start = GetTickCount(); GetTickCount() - start < kPatience; Sleep(5))
        {
            // The guard ends with each pass, before Sleep runs, so the worker can take the lock
            // and count between polls.
            CTarnLocker::Guard hold(filter->GetLock());
            if (filter->GetReceived() >= bytes)
                return filter->GetReceived() == bytes;
        }
        return false;
    }

    // Sends the refresh timer's WM_TIMER directly, so redraws happen when the test asks and not on
    // the real timer's schedule.
    void Tick() { view->Send(WM_TIMER, CTallyView::kRefreshTimer); }

    // Clicks a row of the filter list as the user does: the row becomes the selection mark and
    // NM_CLICK reaches the view.
    void ClickFilterRow(int row)
    {
        // Presses 40 pixels in from the row's left edge and halfway down, inside the row.
        // PumpMessages then lets the notifications the click produced reach the view.
        CExtListCtrl& list = view->GetFilterList();
        RECT cell{};
        list.GetItemRect(row, cell, LVIR_BOUNDS);
        const LPARAM point = MAKELPARAM(cell.left + 40, (cell.top + cell.bottom) / 2);
        list.Send(WM_LBUTTONDOWN, MK_LBUTTON, point);
        list.Send(WM_LBUTTONUP, 0, point);
        PumpMessages();
    }

    static FrameInProcess* s_main;
    static CMainFrame* s_frame;
    CTallyView* view = nullptr;
};

FrameInProcess* TallyView::s_main = nullptr;
CMainFrame* TallyView::s_frame = nullptr;

TEST_F(TallyView, AnEmptyDatabaseGetsTheFourDefaultFiltersWithTheFirstSelected)
{
    CExtListCtrl& list = view->GetFilterList();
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
    // The first row is both the selection the commands act on and the filter whose details are
    // shown.
    EXPECT_EQ(view->GetSelectedFilter(), FilterAt(0));
    EXPECT_EQ(view->GetShownFilter(), FilterAt(0));
    EXPECT_TRUE(g_messageBoxes.empty());
    // The defaults are in the file from the start.
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), 4);
}

TEST_F(TallyView, CountsFromTheSinkReachTheRowsAndOnlyChangedCellsAreWritten)
{
    const int http = RowOf(L"HTTP Traffic");
    const int ftp = RowOf(L"FTP Traffic");
    ASSERT_GE(http, 0);
    CFilter* filter = FilterAt(http);
    double before;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        before = filter->GetReceived();
    }
    // Counting starts here, so the writes of earlier redraws are not included.
    CellWriteCounter counter;
    ASSERT_TRUE(counter.AttachTo(view->GetFilterList()));

    Capture(*view, kRemote, 80, kLocal, 40000, 1000); // the HTTP filter counts port 80
    ASSERT_TRUE(WaitForReceived(filter, before + 1000));
    Tick();
    // Columns 3 and 5 are received and total. With nothing sent, both show the new received count.
    EXPECT_EQ(view->GetFilterList().GetItemText(http, 3), FormatByteCount(before + 1000, 0));
    EXPECT_EQ(view->GetFilterList().GetItemText(http, 5), FormatByteCount(before + 1000, 0));
    // Received and total changed; sent and the idle FTP row were left alone.
    EXPECT_EQ((counter.writes[{http, 3}]), 1);
    EXPECT_EQ((counter.writes[{http, 5}]), 1);
    EXPECT_EQ((counter.writes[{http, 4}]), 0);
    EXPECT_EQ((counter.writes[{ftp, 3}]), 0);
    // A second tick with no new counts writes nothing, because unchanged cells are not rewritten.
    counter.writes.clear();
    Tick();
    EXPECT_TRUE(counter.writes.empty());
    // Detached before the counter goes out of scope, so the list's procedure no longer leads into
    // it.
    counter.AttachTo(nullptr);
}

TEST_F(TallyView, ClickingAFilterShowsItsHostsWithNameAndCountryAndItsDays)
{
    const int http = RowOf(L"HTTP Traffic");
    CFilter* filter = FilterAt(http);
    double received;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        // 500 more than now, because the earlier test already counted into this filter.
        received = filter->GetReceived() + 500;
    }
    // The same remote host as before on a new source port, so the filter still holds one host.
    Capture(*view, kRemote, 80, kLocal, 40001, 500);
    ASSERT_TRUE(WaitForReceived(filter, received));
    ClickFilterRow(http);
    ASSERT_EQ(view->GetShownFilter(), filter);
    // This tick draws the details of the filter the click chose to show.
    Tick();

    CExtListCtrl& hosts = view->GetHostList();
    ASSERT_EQ(hosts.GetItemCount(), 1);
    EXPECT_EQ(hosts.GetItemText(0, 0), L"8.8.8.8");
    EXPECT_EQ(hosts.GetItemText(0, 1), FromUtf8(kNameOfRemote));
    EXPECT_EQ(hosts.GetItemText(0, 2), L"United States");
    EXPECT_FALSE(hosts.GetItemText(0, 6).empty());
    CExtListCtrl& days = view->GetHistoryList();
    ASSERT_EQ(days.GetItemCount(), 1);
    EXPECT_EQ(days.GetItemText(0, 0).size(), 10u); // "YYYY-MM-DD"
    {
        // Read under the filter's lock, because the worker may change the host while the cell is
        // compared.
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(hosts.GetItemText(0, 3),
                  FormatByteCount(filter->GetHosts().GetAt(0)->GetReceived(), 0));
    }
    // The one day holds the filter's whole received total, the earlier test's bytes included.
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
    // All 250 are counted before the first tick, so the ticks find 250 hosts pending at once.
    ASSERT_TRUE(WaitForReceived(counting, before + 250 * 100));
    // Each tick draws at most 100: 100, then 200, then the last 50.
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

    auto states = [&]
    {
        // Routes both update commands through the frame, as the menus and tool bar would, and
        // reads whether each ends up enabled.
        fw::CmdUI suspend(ID_FILTER_SUSPEND), resume(ID_FILTER_RESUME);
        s_frame->RouteUpdateCommand(suspend);
        s_frame->RouteUpdateCommand(resume);
        return std::make_pair(suspend.IsEnabled(), resume.IsEnabled());
    };
    EXPECT_EQ(states(), std::make_pair(true, false));

    // Sent to the frame: the filter stops counting, its row turns to the paused image, and the two
    // commands swap.
    s_frame->Send(WM_COMMAND, ID_FILTER_SUSPEND);
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_FALSE(filter->IsEnabled());
    }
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
    // The mark goes back to the FTP row, where the tests after this one expect a selection.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, ftp);
}

TEST_F(TallyView, TheStatusBarShowsTheCommandsPromptWhileItsMenuItemIsSelected)
{
    // The main menu is the menu bar's; its Filter pop-up is what the user sees.
    const HMENU menu = s_frame->GetRebar().GetMenuBar().GetMenu();
    ASSERT_NE(menu, nullptr);
    // Position 2 of the menu bar's menu is the Filter pop-up, after File and Edit.
    const HMENU filterMenu = GetSubMenu(menu, 2);
    s_frame->Send(WM_MENUSELECT, MAKEWPARAM(ID_FILTER_ADD, MF_STRING), LPARAM(filterMenu));
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"Add a new filter");
    // Flags of 0xFFFF with a null menu are how WM_MENUSELECT reports a closed menu. The pane
    // returns to its idle text.
    s_frame->Send(WM_MENUSELECT, MAKEWPARAM(0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"For help, press F1.");
}

TEST_F(TallyView, SplitWindowHidesTheDetailsAndKeepsTheBarPosition)
{
    // The splitter position in pixels before hiding. ID_SPLIT_WINDOW toggles S_Show each time.
    const int position = view->GetSplitter().m_nPosition;
    ASSERT_GT(position, 0);
    s_frame->Send(WM_COMMAND, ID_SPLIT_WINDOW);
    EXPECT_EQ(g_Settings.S_Show, 0);
    const RECT client = view->GetClientRect();
    const RECT list = view->GetFilterList().GetWindowRect();
    // With the details hidden, the filter list fills the whole client height.
    EXPECT_EQ(list.bottom - list.top, client.bottom - client.top);
    // Resizing while hidden keeps the position the bar had.
    SetWindowPos(*s_frame, nullptr, 0, 0, 700, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_Settings.S_Position, position);
    // Back to the size the other tests expect before the details are shown again.
    SetWindowPos(*s_frame, nullptr, 0, 0, 760, 520, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    s_frame->Send(WM_COMMAND, ID_SPLIT_WINDOW);
    EXPECT_EQ(g_Settings.S_Show, 1);
    EXPECT_EQ(view->GetSplitter().m_nPosition, position);
    const RECT shown = view->GetFilterList().GetWindowRect();
    // Shown again, the filter list is exactly as tall as the kept position.
    EXPECT_EQ(shown.bottom - shown.top, position);
}

TEST_F(TallyView, HelpOpensTheHelpPageOfTheRunningVersion)
{
    g_openedPages.clear();
    // The expected target puts the running version in its query string.
    s_frame->Send(WM_COMMAND, ID_HELP);
    ASSERT_EQ(g_openedPages.size(), 1u);
    EXPECT_EQ(g_openedPages[0], L"https://tollgate.example/help/?v=2.9.0");
}

TEST_F(TallyView, ErrorsOfOtherThreadsAreShownOnceEachByTheWindowsThread)
{
    g_messageBoxes.clear();
    std::thread reporter(
        [&]
        {
            // The third argument decides whether an error is shown. The repeat of the first while
            // it waits is dropped, and the quiet one never shows.
            view->OnError(CTarnException("capture failed", 0, true));
            view->OnError(CTarnException("capture failed", 0, true)); // a repeat while waiting
            view->OnError(CTarnException("quiet", 0, false));
        });
    reporter.join();
    EXPECT_TRUE(g_messageBoxes.empty()); // nothing shows on the reporting thread
    // Pumping this thread, the window's thread, runs the report the other thread posted.
    PumpMessages();
    ASSERT_EQ(g_messageBoxes.size(), 1u);
    // The header with the code 0 in brackets, then the message and a newline.
    EXPECT_EQ(g_messageBoxes[0], L"Application Error[ 0 ]:\ncapture failed\n");
}

namespace
{
// What a drawn filter list shows, whatever its font: the selected row, and no other, filled with
// the highlight colour; letters in the first row's name cell, right of its image.
void ExpectTheFilterListDrawn(CExtListCtrl& list, int selected)
{
    // Paints the list now, so the pixels read below are current.
    list.UpdateWindow();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    for (int row = 0; row < list.GetItemCount(); ++row)
    {
        RECT bounds{};
        list.GetItemRect(row, bounds, LVIR_BOUNDS);
        // Sampled 3 pixels in from the right edge of the client area, where a row's fill shows and
        // no text is drawn.
        const COLORREF fill =
            PixelAt(list, list.m_nClientWidth - 3, (bounds.top + bounds.bottom) / 2);
        EXPECT_EQ(fill == highlight, row == selected) << "row " << row;
    }
    RECT name{};
    list.GetSubItemRect(0, 1, LVIR_LABEL, name);
    int dark = 0;
    for (int y = name.top; y < name.bottom; ++y)
    {
        // Starts past the small icon's width plus 4 pixels, so the image's pixels do not count as
        // letters.
        for (int x = name.left + GetSystemMetrics(SM_CXSMICON) + 4; x < name.right; ++x)
        {
            const COLORREF pixel = PixelAt(list, x, y);
            // A pixel is dark when all its channels are under 100. More than 20 dark pixels means
            // letters were drawn.
            dark += std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}) < 100;
        }
    }
    EXPECT_GT(dark, 20) << "the first row's name is written";
}
} // namespace

TEST_F(TallyView, TheMainWindowLooksRight)
{
    const int selected = RowOf(L"HTTP Traffic");
    ClickFilterRow(selected);
    Tick();
    PumpMessages();
    s_frame->UpdateWindow();
    EXPECT_TRUE(SaveScreenshot(*s_frame, L"main-view"));
    ExpectTheFilterListDrawn(view->GetFilterList(), selected);
}

namespace
{
// The threads of this process now.
std::set<DWORD> ThreadsOfThisProcess()
{
    // The Toolhelp snapshot lists the threads of every process, and only this process's are kept.
    // A failed snapshot yields an empty set.
    std::set<DWORD> threads;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            threads.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return threads;
}

// How many threads run now that did not run before; a thread that only passes by is waited out.
size_t ThreadsAddedSince(const std::set<DWORD>& before, size_t expected)
{
    // Polls for up to two seconds until the number of ids missing from before equals expected.
    // Otherwise it returns the last count seen, so a thread that is just starting or ending is
    // waited out.
    size_t added = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 2000; Sleep(20))
    {
        const std::set<DWORD> now = ThreadsOfThisProcess();
        added = static_cast<size_t>(std::count_if(
            now.begin(), now.end(), [&](DWORD thread) { return before.count(thread) == 0; }));
        if (added == expected)
            break;
    }
    return added;
}

// Records when the view's autosave timer fires.
class AutoSaveTicks : public CWndProcHook
{
public:
    // Tick counts at which each autosave WM_TIMER arrived, used to measure the mean period.
    std::vector<DWORD> times;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_TIMER && wParam == CTallyView::kAutoSaveTimer)
            times.push_back(GetTickCount());
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }
};
} // namespace

TEST_F(TallyView, SwitchingAutosaveOffAndOnAgainRunsOneSaverWithTheNewPeriod)
{
    // As the Options sheet applies what the user accepted.
    auto apply = [&](BOOL enabled, DWORD period)
    {
        // Sets the two settings and applies them as the sheet does. The view starts, keeps or
        // stops its saver from what it finds.
        g_Settings.DB_AutoSaveEnabled = enabled;
        g_Settings.DB_AutoSave = period;
        COptionsSheet::ApplyToView(view, g_Settings.G_View);
    };
    apply(FALSE, 1000);
    ASSERT_FALSE(view->IsAutoSaveRunning());
    // The threads running with no saver. Each later count is taken against this set.
    const std::set<DWORD> withoutSaver = ThreadsOfThisProcess();

    apply(TRUE, 1000);
    apply(TRUE, 1000); // accepted again unchanged: still the one saver
    EXPECT_TRUE(view->IsAutoSaveRunning());
    // Exactly one new thread: the repeated apply did not start a second saver.
    EXPECT_EQ(ThreadsAddedSince(withoutSaver, 1), 1u);
    apply(FALSE, 1000);
    EXPECT_FALSE(view->IsAutoSaveRunning());
    // Off again: the saver's thread has ended within the two-second wait.
    EXPECT_EQ(ThreadsAddedSince(withoutSaver, 0), 0u);

    // On again with another period (shorter than the settings allow, to be measured quickly).
    AutoSaveTicks ticks;
    ASSERT_TRUE(ticks.AttachTo(*view));
    apply(TRUE, 250);
    EXPECT_TRUE(view->IsAutoSaveRunning());
    EXPECT_EQ(ThreadsAddedSince(withoutSaver, 1), 1u);
    // The new period is also stored in the profile.
    EXPECT_EQ(fw::GetProfileInt(L"Main\\Settings", L"DB_AutoSave", 0), 250u);
    // Collects up to six ticks or waits five seconds, pumping so the timer messages reach the
    // hook.
    for (DWORD start = GetTickCount(); ticks.times.size() < 6 && GetTickCount() - start < 5000;)
    {
        PumpMessages();
        Sleep(10);
    }
    ticks.AttachTo(nullptr);
    apply(FALSE, 250);
    ASSERT_GE(ticks.times.size(), 3u) << "the timer runs";
    // The mean gap between the first and last tick. For example, six ticks spanning 1250 ms give
    // 1250 / 5 = 250 ms.
    const DWORD mean = (ticks.times.back() - ticks.times.front()) / DWORD(ticks.times.size() - 1);
    // 250 ms was asked for. The lower bound allows for timer jitter.
    EXPECT_GE(mean, 200u);
    EXPECT_LT(mean, 600u) << "the old period of 1000 ms still runs";
}

TEST_F(TallyView, AHostTimeTheRuntimeCannotConvertLeavesItsCellEmpty)
{
    auto* filter = static_cast<CFilter*>(view->GetShownFilter());
    ASSERT_NE(filter, nullptr);
    CFilterHost* host;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        // AddHost creates the record, and the fields the view reads are filled in under the lock,
        // as the worker would.
        host = static_cast<CFilterHost*>(filter->AddHost(Ip("192.0.2.77")));
        host->SetIp(Ip("192.0.2.77"));
        host->SetFilter(filter);
        host->SetHostName("odd.test");
        host->SetReceived(100);
        host->SetLastUpdate(-86400LL * 365 * 100); // a century before 1970
    }
    // UpdateHostItem gives the host a row when it has none and stores that row in the host.
    view->UpdateHostItem(host);
    const int row = host->GetListRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(view->GetHostList().GetItemText(row, 0), L"192.0.2.77");
    // The address still shows. Only the time cell stays empty.
    EXPECT_EQ(view->GetHostList().GetItemText(row, 6), L"");
    {
        CTarnLocker::Guard hold(filter->GetLock());
        host->SetLastUpdate(40000000000LL); // after the year 3000
    }
    view->UpdateHostItem(host);
    // The row exists now, so this update rewrites the same row.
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
    // A minimised placement comes back normal, or maximised when WPF_RESTORETOMAXIMIZED is set.
    // Other show commands pass through unchanged.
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
// NIM_* messages sent to the tray, in order, kept here instead of reaching the shell.
std::vector<DWORD> g_trayCalls;

BOOL RecordTray(DWORD message, NOTIFYICONDATAW*)
{
    g_trayCalls.push_back(message);
    return TRUE;
}

// Replaces SetForegroundWindow and reports success without changing focus.
BOOL NoForeground(HWND)
{
    return TRUE;
}
} // namespace

TEST_F(TallyView, MinimisingWithHideSetSendsTheWindowToTheTrayAndRestoreBringsItBack)
{
    // Starts from the default calls and swaps only the two that reach the shell. The previous set
    // is kept to be restored at the end.
    CSysTray::SystemCalls calls = CSysTray::DefaultSystemCalls();
    calls.notifyIcon = RecordTray;
    calls.setForegroundWindow = NoForeground;
    const CSysTray::SystemCalls previous = CSysTray::SetSystemCalls(calls);
    g_trayCalls.clear();
    g_Settings.G_Hide = TRUE;

    // Without a window manager only WM_SIZE says that the window was minimised.
    s_frame->ShowWindow(SW_MINIMIZE);
    // Hidden rather than left minimised, with one icon added.
    EXPECT_FALSE(IsWindowVisible(*s_frame));
    EXPECT_TRUE(s_frame->GetTray().IsIconShown());
    EXPECT_EQ(g_trayCalls, (std::vector<DWORD>{NIM_ADD}));

    // Restoring removes the icon again: one NIM_ADD, then one NIM_DELETE.
    s_frame->Send(WM_COMMAND, ID_TRAY_RESTORE);
    EXPECT_TRUE(IsWindowVisible(*s_frame));
    EXPECT_FALSE(IsIconic(*s_frame));
    EXPECT_FALSE(s_frame->GetTray().IsIconShown());
    EXPECT_EQ(g_trayCalls, (std::vector<DWORD>{NIM_ADD, NIM_DELETE}));

    g_Settings.G_Hide = FALSE;
    CSysTray::SetSystemCalls(previous);
    // Puts the frame back at the position and size the tests after this one expect.
    SetWindowPos(*s_frame, nullptr, 500, 480, 760, 520, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bars at the top of the main window: the menu bar and the tool bar in the rebar.

namespace
{
// Where the real cursor waits while pop-ups are shown, away from every test window.
constexpr POINT kCursorAway{1270, 1010};

// Plays the test's part in the menu loop: each time a pop-up opens, the next step posts its keys.
class PopupKeys : public CWndProcHook
{
public:
    // Each pop-up handle, in the order the menu loop opened them.
    std::vector<HMENU> opened;
    // Keys per opened pop-up: the nth pop-up gets steps[n], and pop-ups past the end of the list
    // get none.
    std::vector<std::vector<WPARAM>> steps;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A nonzero HIWORD(lParam) marks the window menu, which is ignored.
        if (message == WM_INITMENUPOPUP && !HIWORD(lParam))
        {
            opened.push_back(reinterpret_cast<HMENU>(wParam));
            if (m_nNextStep < steps.size())
            {
                for (WPARAM key : steps[m_nNextStep])
                {
                    // Posted, not sent, so the menu loop reads the keys after this handler
                    // returns.
                    PostMessageW(m_hWndHooked, WM_KEYDOWN, key, 1);
                    PostMessageW(m_hWndHooked, WM_KEYUP, key, 1);
                }
                ++m_nNextStep;
            }
        }
        return CWndProcHook::WindowProc(message, wParam, lParam);
    }

private:
    // Index of the next step to post. It only grows, so each step is used once.
    size_t m_nNextStep = 0;
};

// Set by the timer callback when it had to end the loop.
bool g_menuTimedOut = false;

// Clicks a button of the menu bar; returns when the menu loop of its pop-ups has ended, ending a
// loop that still runs after five seconds.
void ClickMenuButton(CMenuBar& bar, int index)
{
    // The cursor is moved away first, so hovering does not change which item the menu loop
    // selects.
    SetCursorPos(kCursorAway.x, kCursorAway.y);
    RECT item{};
    bar.GetItemRect(index, item);
    g_menuTimedOut = false;
    // A thread timer with no window. The menu loop dispatches it, and its callback ends the loop
    // after five seconds.
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000,
                                    [](HWND, UINT, UINT_PTR, DWORD)
                                    {
                                        g_menuTimedOut = true;
                                        EndMenu();
                                    });
    bar.Send(WM_LBUTTONDOWN, MK_LBUTTON,
             MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
    // The loop has ended by now, so a timeout could only have fired inside it.
    KillTimer(nullptr, timer);
    PumpMessages();
    EXPECT_FALSE(g_menuTimedOut) << "the menu loop was still running";
}

// Pixels of a button's image area (the 34 rows from its top, above its label) that are plainly
// coloured, and those in the light greys of the disabled images.
std::pair<int, int> ColouredAndGreyPixels(fw::ToolBar& bar, UINT command)
{
    RECT item{};
    bar.GetItemRect(bar.CommandToIndex(command), item);
    int coloured = 0;
    int grey = 0;
    for (int y = item.top; y < item.top + 34; ++y)
    {
        for (int x = item.left; x < item.right; ++x)
        {
            const COLORREF pixel = PixelAt(bar, x, y);
            const int high = std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)});
            const int low = std::min({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)});
            // Coloured means the channels spread by more than 60, as in (200, 80, 40). Grey means
            // a spread under 6 with every channel from 150 to 215, as in (180, 182, 178). Other
            // pixels count as neither.
            if (high - low > 60)
                ++coloured;
            else if (high - low < 6 && low >= 150 && high <= 215)
                ++grey;
        }
    }
    return {coloured, grey};
}
} // namespace

TEST_F(TallyView, TheMenuBarSitsAboveTheToolBarsRowAndTheWindowHasNoMenuOfItsOwn)
{
    EXPECT_EQ(GetMenu(*s_frame), nullptr);
    CMainRebar& rebar = s_frame->GetRebar();
    // Two bands, the menu bar first and then the tool bar.
    ASSERT_EQ(rebar.Send(RB_GETBANDCOUNT), 2);
    auto band = [&](int index)
    {
        REBARBANDINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = RBBIM_CHILD | RBBIM_STYLE;
        rebar.Send(RB_GETBANDINFOW, index, LPARAM(&info));
        return info;
    };
    EXPECT_EQ(band(0).hwndChild, rebar.GetMenuBar().GetHwnd());
    EXPECT_EQ(band(1).hwndChild, rebar.GetToolBar().GetHwnd());
    // RBBS_BREAK puts the tool bar on a row of its own, which gives the rebar its two rows.
    EXPECT_TRUE(band(1).fStyle & RBBS_BREAK);
    EXPECT_EQ(rebar.Send(RB_GETROWCOUNT), 2);
    EXPECT_LE(rebar.GetMenuBar().GetWindowRect().bottom, rebar.GetToolBar().GetWindowRect().top);
    // The view starts where the rebar ends.
    EXPECT_EQ(view->GetWindowRect().top, rebar.GetWindowRect().bottom);

    CMenuBar& menuBar = rebar.GetMenuBar();
    const wchar_t* texts[] = {L"&File", L"&Edit", L"&Filter", L"&View", L"&Help"};
    ASSERT_EQ(menuBar.GetButtonCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(menuBar.GetButtonText(i), texts[i]);
}

TEST_F(TallyView, TheToolBarHoldsSevenLabelledButtonsInThreeGroups)
{
    CFlatToolBar& bar = s_frame->GetRebar().GetToolBar();
    struct Place
    {
        UINT command; // 0 for a separator
        int image;
        const wchar_t* text;
    };
    // Expected buttons by index: two filter-state buttons, a separator, add/remove/edit, a
    // separator, then options and help, with images 0 to 6 in order.
    const Place places[] = {
        {ID_FILTER_RESUME, 0, L"Resume"},
        {ID_FILTER_SUSPEND, 1, L"Suspend"},
        {0, 0, L""},
        {ID_FILTER_ADD, 2, L"Add"},
        {ID_FILTER_REMOVE, 3, L"Remove"},
        {ID_FILTER_EDIT, 4, L"Edit"},
        {0, 0, L""},
        {ID_OPTIONS, 5, L"Options"},
        {ID_HELP, 6, L"Help"},
    };
    ASSERT_EQ(bar.GetButtonCount(), 9);
    for (int i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        const Place& place = places[i];
        TBBUTTON button;
        ASSERT_TRUE(bar.GetButton(i, button));
        // A separator is known by BTNS_SEP, and only its style is checked.
        EXPECT_EQ(bool(button.fsStyle & BTNS_SEP), place.command == 0);
        if (place.command == 0)
            continue;
        EXPECT_EQ(UINT(button.idCommand), place.command);
        EXPECT_EQ(button.iBitmap, place.image);
        EXPECT_EQ(bar.GetButtonText(i), place.text);
        RECT item{};
        bar.GetItemRect(i, item);
        // A width of 32 to 56 and a height over 40 fit a 32-pixel image with its label below.
        EXPECT_GE(item.right - item.left, 32);
        EXPECT_LE(item.right - item.left, 56);
        EXPECT_GT(item.bottom - item.top, 32 + 8); // the label under the image
    }
}

TEST_F(TallyView, TheUpdateRulesReachTheToolBarAndADisabledCommandShowsItsGreyImage)
{
    const int ftp = RowOf(L"FTP Traffic");
    ClickFilterRow(ftp);
    CFlatToolBar& bar = s_frame->GetRebar().GetToolBar();
    // Reads the bar's own state flags, which the update pass sets from the command rules.
    auto enabled = [&](UINT command)
    { return (bar.Send(TB_GETSTATE, command) & TBSTATE_ENABLED) != 0; };
    auto look = [&](UINT command)
    {
        bar.UpdateWindow();
        return ColouredAndGreyPixels(bar, command);
    };

    // The marked filter counts: Suspend applies, Resume does not and shows bitmap 129's image.
    s_frame->Send(fw::kWmIdleUpdateCmdUI);
    EXPECT_FALSE(enabled(ID_FILTER_RESUME));
    EXPECT_TRUE(enabled(ID_FILTER_SUSPEND));
    // A disabled button shows no coloured pixel and more than 50 grey ones.
    EXPECT_EQ(look(ID_FILTER_RESUME).first, 0);
    EXPECT_GT(look(ID_FILTER_RESUME).second, 50);
    EXPECT_GT(look(ID_FILTER_SUSPEND).first, 50);

    // Suspending swaps which button is enabled, and the coloured image follows.
    s_frame->Send(WM_COMMAND, ID_FILTER_SUSPEND);
    s_frame->Send(fw::kWmIdleUpdateCmdUI);
    EXPECT_TRUE(enabled(ID_FILTER_RESUME));
    EXPECT_FALSE(enabled(ID_FILTER_SUSPEND));
    EXPECT_GT(look(ID_FILTER_RESUME).first, 50);
    EXPECT_EQ(look(ID_FILTER_SUSPEND).first, 0);

    s_frame->Send(WM_COMMAND, ID_FILTER_RESUME);
    s_frame->Send(fw::kWmIdleUpdateCmdUI);
    // The bar stays usable: the rebar's own pass leaves the bars in its bands enabled.
    EXPECT_TRUE(IsWindowEnabled(bar));
    EXPECT_TRUE(IsWindowEnabled(s_frame->GetRebar().GetMenuBar()));
}

TEST_F(TallyView, PointingAtAToolBarButtonShowsItsPromptAndItsTip)
{
    CFlatToolBar& bar = s_frame->GetRebar().GetToolBar();
    RECT item{};
    bar.GetItemRect(bar.CommandToIndex(ID_FILTER_ADD), item);
    // Points at the image part of the button, 10 pixels from its top, so the bar reports the hot
    // command to the status bar.
    bar.Send(WM_MOUSEMOVE, 0, MAKELPARAM((item.left + item.right) / 2, item.top + 10));
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"Add a new filter");

    wchar_t tip[80] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = bar;
    tool.uId = ID_FILTER_ADD;
    tool.lpszText = tip;
    // Asks the bar's tooltip control for the tool whose id is the command id.
    SendMessageW(HWND(bar.Send(TB_GETTOOLTIPS)), TTM_GETTEXTW, std::size(tip), LPARAM(&tool));
    EXPECT_EQ(std::wstring(tip), L"Add");

    // Leaving the bar restores the idle status text.
    bar.Send(WM_MOUSELEAVE);
    EXPECT_EQ(s_frame->GetStatusBarControl().GetPaneText(), L"For help, press F1.");
}

TEST_F(TallyView, TheMenuBarOpensFilterOnAClickAndRightMovesOnToView)
{
    CMenuBar& bar = s_frame->GetRebar().GetMenuBar();
    const HMENU menu = bar.GetMenu();
    PopupKeys keys;
    // Filter, then View, where Down passes the separator to "Split Window", the view's command.
    keys.steps = {{VK_RIGHT}, {VK_DOWN, VK_RETURN}};
    // Hooked on the frame, where the menu bar's pop-ups send WM_INITMENUPOPUP.
    ASSERT_TRUE(keys.AttachTo(*s_frame));
    // Checked afterwards: Enter on the View item ran ID_SPLIT_WINDOW, which flips S_Show.
    const BYTE shown = g_Settings.S_Show;
    ClickMenuButton(bar, 2);
    keys.AttachTo(nullptr);
    EXPECT_EQ(keys.opened, (std::vector<HMENU>{GetSubMenu(menu, 2), GetSubMenu(menu, 3)}));
    EXPECT_NE(g_Settings.S_Show, shown);
    // Toggled back, so the details show for the tests that follow.
    s_frame->Send(WM_COMMAND, ID_SPLIT_WINDOW);
    EXPECT_EQ(g_Settings.S_Show, shown);
    // No button stays hot once the loop has ended.
    EXPECT_EQ(bar.GetHotItem(), -1);
}

TEST_F(TallyView, AnItemChosenFromTheMenuBarReachesTheFramesHandler)
{
    CMenuBar& bar = s_frame->GetRebar().GetMenuBar();
    PopupKeys keys;
    keys.steps = {{VK_RETURN}}; // "&Contents", selected as the pop-up opens
    ASSERT_TRUE(keys.AttachTo(*s_frame));
    g_openedPages.clear();
    ClickMenuButton(bar, 4);
    keys.AttachTo(nullptr);
    ASSERT_EQ(keys.opened.size(), 1u);
    // The same page the Help command opens.
    EXPECT_EQ(g_openedPages, (std::vector<std::wstring>{CMainFrame::GetHelpPage()}));
}

TEST_F(TallyView, AltAEAndRStillGiveTheirCommands)
{
    // Without a window menu nothing can gray an accelerator's command away, and the menu bar
    // takes no keys: the table alone decides.
    class CommandRecorder : public fw::Window
    {
    public:
        std::vector<UINT> commands;

    protected:
        bool OnCommand(UINT id, UINT, HWND) override
        {
            commands.push_back(id);
            return true;
        }
    };
    CommandRecorder recorder;
    // A hidden popup window is the target, so the accelerator commands reach the recorder and not
    // the frame.
    ASSERT_TRUE(recorder.Create(0, fw::Window::DefaultClassName(), nullptr, WS_POPUP, RECT{},
                                nullptr, nullptr));
    ASSERT_NE(s_frame->GetAccelerators(), nullptr);
    // Alt held down, as the accelerator check reads it from the key state.
    BYTE keys[256] = {};
    // TranslateAccelerator reads Alt from the thread's key state. It is set here and the old value
    // put back afterwards.
    GetKeyboardState(keys);
    const BYTE alt = keys[VK_MENU];
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    for (WPARAM key : {'A', 'E', 'R'})
    {
        // Bit 29 of lParam is the context code that marks Alt as held for WM_SYSKEYDOWN. The low
        // bits give a repeat count of 1.
        MSG msg{recorder, WM_SYSKEYDOWN, key, LPARAM(1) | (LPARAM(1) << 29), 0, {}};
        EXPECT_TRUE(TranslateAcceleratorW(recorder, s_frame->GetAccelerators(), &msg));
    }
    keys[VK_MENU] = alt;
    SetKeyboardState(keys);
    EXPECT_EQ(recorder.commands,
              (std::vector<UINT>{ID_FILTER_ADD, ID_FILTER_EDIT, ID_FILTER_REMOVE}));
}

TEST_F(TallyView, TheMainWindowWithItsBarsLooksRight)
{
    const int selected = RowOf(L"HTTP Traffic");
    ClickFilterRow(selected);
    Tick();
    // The update pass first, so the buttons show their current state in the screenshot and the
    // pixel checks.
    s_frame->Send(fw::kWmIdleUpdateCmdUI);
    PumpMessages();
    s_frame->UpdateWindow();
    EXPECT_TRUE(SaveScreenshot(*s_frame, L"main-window-bars"));
    ExpectTheFilterListDrawn(view->GetFilterList(), selected);
    // The selected filter counts: Resume shows its grey image, Suspend its coloured one.
    CFlatToolBar& bar = s_frame->GetRebar().GetToolBar();
    const auto [resumeColoured, resumeGrey] = ColouredAndGreyPixels(bar, ID_FILTER_RESUME);
    EXPECT_EQ(resumeColoured, 0);
    EXPECT_GT(resumeGrey, 50);
    EXPECT_GT(ColouredAndGreyPixels(bar, ID_FILTER_SUSPEND).first, 50);
}

// The filter commands, sorting and the clipboard. They come last: they add and remove filters.
namespace
{
// A pop-up as it was when shown, after its owner's command-update pass.
struct ShownPopup
{
    HWND owner;
    // The id at position 0, which tells the pop-ups apart.
    UINT firstItem;
    // The default item's id, or UINT(-1) when there is none. GMDI_USEDISABLED lets a disabled item
    // count.
    UINT defaultItem;
    // The greyed state of position 7, the Clear item of the filter pop-up.
    bool clearGreyed;
    bool suspendGreyed;
    bool resumeGreyed;
    bool resetAllGreyed;
};
std::vector<ShownPopup> g_popups;

// Popup-menu handler. It sends the owner WM_INITMENUPOPUP, as a real pop-up would, so the owner's
// update pass greys items. It then records the result and returns 0, so no command runs.
UINT RecordPopup(HMENU popup, UINT, POINT, HWND owner)
{
    SendMessageW(owner, WM_INITMENUPOPUP, WPARAM(popup), 0);
    auto greyed = [popup](UINT item, UINT by)
    { return (GetMenuState(popup, item, by) & MF_GRAYED) != 0; };
    g_popups.push_back(
        {owner, GetMenuItemID(popup, 0), GetMenuDefaultItem(popup, FALSE, GMDI_USEDISABLED),
         greyed(7, MF_BYPOSITION), greyed(ID_FILTER_SUSPEND, MF_BYCOMMAND),
         greyed(ID_FILTER_RESUME, MF_BYCOMMAND), greyed(ID_FILTER_RESET_ALL, MF_BYCOMMAND)});
    return 0;
}

std::wstring ClipboardText()
{
    // Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data)))
        {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

void SetClipboardText(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The size includes the terminating null. After SetClipboardData the clipboard owns the block,
    // so it is not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}
} // namespace

class TallyViewCommands : public TallyView
{
protected:
    // A click on a column heading, as the header sends it to its list.
    void ClickHeader(CExtListCtrl& list, int column)
    {
        // Sends HDN_ITEMCLICKW as if from the list's header, for the given column with the left
        // button.
        NMHEADERW header{};
        header.hdr.hwndFrom = reinterpret_cast<HWND>(list.Send(LVM_GETHEADER));
        header.hdr.idFrom = 0;
        header.hdr.code = HDN_ITEMCLICKW;
        header.iItem = column;
        header.iButton = 0;
        list.Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }

    // A filter of this computer without rules, with a row and a MAIN row.
    CFilter* AddCountingFilter(const char* name)
    {
        CFilterFactory& registry = CFilterFactory::Instance();
        // CreateNewFilter(true) makes a filter for this computer without rules. Its name is set
        // under its lock.
        CFilter* filter = registry.CreateNewFilter(true);
        {
            CTarnLocker::Guard hold(filter->GetLock());
            filter->SetName(name);
        }
        // Saved before it is shown, so the filter has its MAIN row for the commands that change
        // it.
        registry.SaveFilter(*filter);
        view->AddFilterItem(filter);
        return filter;
    }

    int RowOfFilter(Filter* filter)
    {
        CExtListCtrl& list = view->GetFilterList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemData(row, 0) == filter)
                return row;
        return -1;
    }

    int RowOfHost(const wchar_t* address)
    {
        CExtListCtrl& list = view->GetHostList();
        for (int row = 0; row < list.GetItemCount(); ++row)
            if (list.GetItemText(row, 0) == address)
                return row;
        return -1;
    }

    void SelectHostRow(int row)
    {
        CExtListCtrl& hosts = view->GetHostList();
        // Sets both the selected state and the mark, as a click would leave them.
        hosts.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        hosts.Send(LVM_SETSELECTIONMARK, 0, row);
    }

    // Counts packets from each address into the filter and waits until all are counted.
    void CountFrom(CFilter* filter, const std::vector<std::pair<const char*, uint16_t>>& packets)
    {
        // Starts from the current total, because this filter may already have counted other
        // packets of this computer.
        double expected;
        {
            CTarnLocker::Guard hold(filter->GetLock());
            expected = filter->GetReceived();
        }
        // Each packet goes to port 80 of kLocal, and expected grows by its length. Lengths {30,
        // 400} from 0 expect 430.
        for (const auto& [address, length] : packets)
        {
            Capture(*view, address, 80, kLocal, 40000, length);
            expected += length;
        }
        ASSERT_TRUE(WaitForReceived(filter, expected));
        // Then draws the hosts these packets changed.
        DrawPendingHosts();
    }

    // Ticks until the worker has queued, and the view drawn, every changed host (of every
    // filter: the pending set is shared).
    void DrawPendingHosts()
    {
        // Ticks while hosts are still pending. Once none are, it waits 20 ms and looks again,
        // returning only if the worker added nothing in that gap. It gives up after kPatience.
        for (DWORD start = GetTickCount(); GetTickCount() - start < kPatience;)
        {
            Tick();
            if (view->GetPendingHosts().GetCount() != 0)
                continue;
            Sleep(20);
            if (view->GetPendingHosts().GetCount() == 0)
                return;
        }
    }

    // The file the suite's window was opened on, in s_main's folder.
    std::string DbPath() { return s_main->Folder().PathOf("traffic.db"); }
};

TEST_F(TallyViewCommands, SortingTheFilterListOrdersByValueBothWaysAndKeepsTheSelectedFilter)
{
    CExtListCtrl& list = view->GetFilterList();
    // Received counts whose texts sort otherwise than their values.
    const std::pair<const wchar_t*, double> counts[] = {{L"Internet Traffic", 9},
                                                        {L"Local Traffic", 10},
                                                        {L"HTTP Traffic", 100},
                                                        {L"FTP Traffic", 2}};
    // Sent is set to 0, so received also decides the total.
    for (const auto& [name, received] : counts)
    {
        CFilter* filter = FilterAt(RowOf(name));
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetReceived(received);
        filter->SetSent(0);
    }
    // The tick draws the new counts before sorting.
    Tick();
    CFilter* selected = FilterAt(RowOf(L"HTTP Traffic"));
    ClickFilterRow(RowOf(L"HTTP Traffic"));

    auto received = [&](int row)
    {
        CTarnLocker::Guard hold(FilterAt(row)->GetLock());
        return FilterAt(row)->GetReceived();
    };
    // Two clicks on the same column: the second reverses the first.
    for (int click = 0; click < 2; ++click)
    {
        SCOPED_TRACE(click);
        ClickHeader(list, 3);
        EXPECT_EQ(view->GetSortList(), &list);
        EXPECT_EQ(view->GetSortColumn(), 3);
        const bool ascending = view->IsSortAscending();
        // Strict order holds because the four counts differ.
        for (int row = 1; row < list.GetItemCount(); ++row)
            EXPECT_TRUE(ascending ? received(row - 1) < received(row)
                                  : received(row - 1) > received(row));
        // The highlighted row is the one the commands act on.
        const int mark = static_cast<int>(list.Send(LVM_GETSELECTIONMARK));
        EXPECT_EQ(view->GetSelectedFilter(), selected);
        // The marked row is selected, and it is the only selected row.
        EXPECT_EQ(list.GetItemState(mark, LVIS_SELECTED), UINT(LVIS_SELECTED));
        EXPECT_EQ(list.Send(LVM_GETSELECTEDCOUNT), 1);
    }
    // "#" after another column: by the numbers the cells show, which moved with their rows.
    auto numbers = [&]
    {
        // The texts of the "#" column top to bottom. They moved with their rows when sorted by
        // received.
        std::vector<std::wstring> shown;
        for (int row = 0; row < list.GetItemCount(); ++row)
            shown.push_back(list.GetItemText(row, 0));
        return shown;
    };
    const std::vector<std::wstring> byReceived = numbers();
    std::vector<std::wstring> upwards;
    for (int row = 0; row < list.GetItemCount(); ++row)
        upwards.push_back(std::to_wstring(row + 1));
    ASSERT_NE(byReceived, upwards) << "the received order must differ from the numbered one";
    for (int click = 0; click < 2; ++click)
    {
        SCOPED_TRACE(testing::Message() << "# click " << click);
        ClickHeader(list, 0);
        // Ascending gives 1, 2, 3, 4 from the top, and descending gives 4, 3, 2, 1.
        std::vector<std::wstring> expected = upwards;
        if (!view->IsSortAscending())
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(numbers(), expected);
        EXPECT_EQ(view->GetSelectedFilter(), selected);
    }

    // The direction flips with every click, on any list.
    const bool before = view->IsSortAscending();
    // One click on a new column. The direction is whatever the flip gives.
    ClickHeader(list, 1);
    EXPECT_NE(view->IsSortAscending(), before);
    std::vector<std::wstring> names;
    for (int row = 0; row < list.GetItemCount(); ++row)
        names.push_back(list.GetItemText(row, 1));
    std::vector<std::wstring> sorted = names;
    // Names compared as wide strings, the order the list's own cell texts must follow here.
    std::sort(sorted.begin(), sorted.end());
    if (!view->IsSortAscending())
        std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(view->GetSelectedFilter(), selected);
}

TEST_F(TallyViewCommands, TheListsOwnTextSortKeepsTheSelectionMarkOnItsRow)
{
    CExtListCtrl& list = view->GetFilterList();
    ClickFilterRow(RowOf(L"Local Traffic"));
    Filter* selected = view->GetSelectedFilter();
    for (bool ascending : {true, false})
    {
        // SortByColumnText is the list's own text sort, not the view's header handling.
        ASSERT_TRUE(list.SortByColumnText(1, ascending));
        EXPECT_EQ(view->GetSelectedFilter(), selected);
        const int mark = static_cast<int>(list.Send(LVM_GETSELECTIONMARK));
        EXPECT_EQ(list.GetItemText(mark, 1), L"Local Traffic");
    }
}

TEST_F(TallyViewCommands, SortingTheHostsAndDaysOrdersByValueAndTellsEachRecordItsRow)
{
    // Names whose ordinal text order (B, aa, zz) differs from the order of their addresses.
    CHostNameCache::Instance().Add(Ip("9.0.0.1"), "zz.sort.test");
    CHostNameCache::Instance().Add(Ip("10.0.0.2"), "aa.sort.test");
    CHostNameCache::Instance().Add(Ip("100.1.1.1"), "B.sort.test");
    CFilter* filter = AddCountingFilter("Sort hosts");
    ClickFilterRow(RowOfFilter(filter));
    // Addresses and counts whose texts sort otherwise than their values.
    CountFrom(filter, {{"9.0.0.1", 30}, {"10.0.0.2", 400}, {"100.1.1.1", 5000}, {"2.2.2.2", 60}});
    {
        // Two more days with 7 and 9 received, which makes three day rows with today's.
        CTarnLocker::Guard hold(filter->GetLock());
        filter->AddHistoryItem(1700000000)->SetReceived(7);
        filter->AddHistoryItem(1600000000)->SetReceived(9);
    }
    // Redraws the shown filter's details in full, so the two added days appear.
    view->ShowFilterDetails(true);
    CExtListCtrl& hosts = view->GetHostList();
    CExtListCtrl& days = view->GetHistoryList();
    ASSERT_EQ(hosts.GetItemCount(), 4);
    ASSERT_EQ(days.GetItemCount(), 3);

    // Host rows carry a CFilterHost and day rows a HistoryItem as column 0's data.
    auto host = [&](int row) { return static_cast<CFilterHost*>(hosts.GetItemData(row, 0)); };
    auto day = [&](int row) { return static_cast<HistoryItem*>(days.GetItemData(row, 0)); };
    struct Case
    {
        CExtListCtrl* list;
        int column;
        std::function<double(int)> key;
    };
    const Case cases[] = {
        {&hosts, 0, [&](int row) { return double(ntohl(host(row)->GetIp())); }},
        {&hosts, 3, [&](int row) { return host(row)->GetReceived(); }},
        {&hosts, 5, [&](int row) { return host(row)->GetReceived() + host(row)->GetSent(); }},
        {&days, 0, [&](int row) { return double(day(row)->GetDay()); }},
        {&days, 1, [&](int row) { return day(row)->GetReceived(); }},
    };
    for (const Case& c : cases)
    {
        for (int click = 0; click < 2; ++click)
        {
            SCOPED_TRACE(testing::Message() << c.column << " click " << click);
            ClickHeader(*c.list, c.column);
            const bool ascending = view->IsSortAscending();
            for (int row = 0; row < c.list->GetItemCount(); ++row)
            {
                if (row > 0)
                    EXPECT_TRUE(ascending ? c.key(row - 1) < c.key(row)
                                          : c.key(row - 1) > c.key(row));
                // After each sort, every record's stored row equals its position. Later single-row
                // updates find their row through it.
                if (c.list == &hosts)
                    EXPECT_EQ(host(row)->GetListRow(), row);
                else
                    EXPECT_EQ(day(row)->GetListRow(), row);
            }
        }
    }
    // Names sort by the text their cells show (numbers ordered as text here).
    for (int click = 0; click < 2; ++click)
    {
        ClickHeader(hosts, 1);
        std::vector<std::wstring> names;
        for (int row = 0; row < hosts.GetItemCount(); ++row)
            names.push_back(hosts.GetItemText(row, 1));
        std::vector<std::wstring> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        if (!view->IsSortAscending())
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_EQ(names, sorted);
    }

    // Sorted by received before the screenshot and the redraw check.
    ClickHeader(hosts, 3);
    s_frame->UpdateWindow();
    EXPECT_TRUE(SaveScreenshot(*s_frame, L"main-view-hosts-sorted"));

    // A host that changes is redrawn in its new row.
    CountFrom(filter, {{"2.2.2.2", 1000}});
    const int row = RowOfHost(L"2.2.2.2");
    // 60 earlier plus 1000 gives 1060. The row is looked up again because the host may have moved.
    EXPECT_EQ(hosts.GetItemText(row, 3), FormatByteCount(1060, 0));
}

TEST_F(TallyViewCommands, CopyPutsTheSelectedHostsCellsOnTheClipboard)
{
    CFilter* filter = AddCountingFilter("Clipboard");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{kRemote, 300}, {"192.0.2.7", 40}});
    CExtListCtrl& hosts = view->GetHostList();

    const int named = RowOfHost(L"8.8.8.8");
    SelectHostRow(named);
    // ID_EDIT_COPY copies every column of the selected host, joined by "; ".
    s_frame->Send(WM_COMMAND, ID_EDIT_COPY);
    std::wstring expected;
    for (int column = 0; column < hosts.GetColumnCount(); ++column)
        expected += (column ? L"; " : L"") + hosts.GetItemText(named, column);
    EXPECT_EQ(ClipboardText(), expected);
    s_frame->Send(WM_COMMAND, ID_COPY_IP);
    EXPECT_EQ(ClipboardText(), L"8.8.8.8");
    s_frame->Send(WM_COMMAND, ID_COPY_HOSTNAME);
    EXPECT_EQ(ClipboardText(), L"dns.remote.test");

    // A host without a name (whatever the resolver may find later): an empty cell between its
    // separators, and no copy of it.
    const int unnamed = RowOfHost(L"192.0.2.7");
    SelectHostRow(unnamed);
    hosts.SetItemText(unnamed, 1, L"");
    s_frame->Send(WM_COMMAND, ID_EDIT_COPY);
    expected.clear();
    for (int column = 0; column < hosts.GetColumnCount(); ++column)
        expected += (column ? L"; " : L"") + hosts.GetItemText(unnamed, column);
    EXPECT_EQ(ClipboardText(), expected);
    EXPECT_EQ(ClipboardText().rfind(L"192.0.2.7; ; ", 0), 0u);
    // A marker text, so a copy of an empty name is seen to leave the clipboard alone.
    SetClipboardText(L"unchanged");
    s_frame->Send(WM_COMMAND, ID_COPY_HOSTNAME);
    EXPECT_EQ(ClipboardText(), L"unchanged");

    // A name decoded from UTF-8 arrives unchanged.
    auto* host = static_cast<CFilterHost*>(hosts.GetItemData(unnamed, 0));
    {
        CTarnLocker::Guard hold(filter->GetLock());
        // The two escaped bytes form one UTF-8 character. The copy must hold the single wide
        // character the expectation names.
        host->SetHostName("b\xC3\xBC"
                          "cher.test");
    }
    view->UpdateHostItem(host);
    s_frame->Send(WM_COMMAND, ID_COPY_HOSTNAME);
    EXPECT_EQ(ClipboardText(), L"b\u00FCcher.test");
}

TEST_F(TallyViewCommands, RowDataAbove4GBSurvivesSortingAndCopying)
{
    CFilter* filter = AddCountingFilter("High memory");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{"192.0.2.1", 100}, {"192.0.2.2", 200}});
    // MEM_TOP_DOWN asks for the highest free address, above 4 GB in a 64-bit process, so item data
    // kept in fewer bits would show.
    void* memory = VirtualAlloc(nullptr, sizeof(CFilterHost),
                                MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    ASSERT_NE(memory, nullptr);
    EXPECT_GT(reinterpret_cast<uintptr_t>(memory), uintptr_t{0xFFFFFFFF});
    // Placement new builds the host in that memory, and it is destroyed by hand at the end.
    auto* high = new (memory) CFilterHost;
    high->SetIp(Ip("192.0.2.200"));
    high->SetReceived(5);
    high->SetFilter(filter);
    view->UpdateHostItem(high);

    CExtListCtrl& hosts = view->GetHostList();
    // Two sorts move the rows. The item data must still be the full pointer.
    ClickHeader(hosts, 0);
    ClickHeader(hosts, 3);
    const int row = high->GetListRow();
    ASSERT_GE(row, 0);
    EXPECT_EQ(hosts.GetItemData(row, 0), high);
    SelectHostRow(row);
    s_frame->Send(WM_COMMAND, ID_COPY_IP);
    EXPECT_EQ(ClipboardText(), L"192.0.2.200");

    view->ShowFilterDetails(true); // the rows of the filter's own hosts only
    // Destroyed and released only after the details were rebuilt without its row.
    high->~CFilterHost();
    VirtualFree(memory, 0, MEM_RELEASE);
}

TEST_F(TallyViewCommands, ExcludeAddsTheRuleToTheShownFilterAndItsPacketsStopCounting)
{
    CFilter* filter = AddCountingFilter("Exclude");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{"198.51.100.1", 100}, {"198.51.100.2", 100}});
    // Another filter is selected now, without its details being shown.
    CFilter* other = FilterAt(RowOf(L"Local Traffic"));
    const int otherRules = other->GetParamIpCount();
    // The mark moves to another filter, but the details still show this one, which the rule
    // commands change.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOf(L"Local Traffic"));

    SelectHostRow(RowOfHost(L"198.51.100.1"));
    s_frame->Send(WM_COMMAND, ID_EXCLUDE_IP);
    s_frame->Send(WM_COMMAND, ID_EXCLUDE_IP); // twice: two equal rules
    SelectHostRow(RowOfHost(L"198.51.100.2"));
    s_frame->Send(WM_COMMAND, ID_INCLUDE_IP);
    EXPECT_EQ(other->GetParamIpCount(), otherRules);
    // Indexes 0 and 1 hold the two excludes, and index 2 the include.
    ASSERT_EQ(filter->GetParamIpCount(), 3);
    const IFilterParamIp* last = filter->GetParamIp(1);
    EXPECT_EQ(last->GetType(), IFilterParamIp::kAddress);
    EXPECT_EQ(last->GetAction(), IFilterParamIp::kExclude);
    EXPECT_EQ(last->GetIp1(), Ip("198.51.100.1"));
    EXPECT_EQ(filter->GetParamIp(2)->GetAction(), IFilterParamIp::kInclude);
    const std::string id = std::to_string(filter->GetId());
    // TYPE 0 is an address, and ACTION is 0 for exclude and 1 for include, matching the values
    // compared above.
    EXPECT_EQ(Sql(DbPath(), ("select TYPE, IP1, ACTION from IP_FILTER where ID = " + id).c_str()),
              "0,198.51.100.1,0;0,198.51.100.1,0;0,198.51.100.2,1");

    // The excluded host's packets no longer count; the other's still do (the worker counts in
    // order, so the second has been seen once the total moved).
    double received;
    {
        CTarnLocker::Guard hold(filter->GetLock());
        received = filter->GetReceived();
    }
    // 500 bytes from the excluded host, then 70 from the included one.
    Capture(*view, "198.51.100.1", 80, kLocal, 40000, 500);
    Capture(*view, "198.51.100.2", 80, kLocal, 40000, 70);
    EXPECT_TRUE(WaitForReceived(filter, received + 70));
    // The mark goes back to this test's filter.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOfFilter(filter));
}

TEST_F(TallyViewCommands, ExcludeWritesItsRuleWithoutHoldingTheFiltersLock)
{
    CFilter* filter = AddCountingFilter("Exclude busy");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{"198.51.100.9", 100}});
    SelectHostRow(RowOfHost(L"198.51.100.9"));

    // Another reader of the file holds the rule's save at its COMMIT, after the rows were
    // written; meanwhile the packet worker must be able to count in the filter.
    CTarnSQLiteDB reader(0);
    reader.OpenFile(DbPath().c_str());
    // With this read transaction open, the view's save can write its journal but must wait to
    // commit.
    reader.RunSql("begin; select count(*) from MAIN;");
    bool freeWhileWriting = false;
    std::thread watcher(
        [&]
        {
            // The journal file appears once the save has begun writing.
            const std::string journal = DbPath() + "-journal";
            for (DWORD start = GetTickCount(); GetTickCount() - start < kPatience; Sleep(5))
            {
                if (GetFileAttributesA(journal.c_str()) != INVALID_FILE_ATTRIBUTES)
                    break;
            }
            std::atomic<bool> taken{false};
            // Plays the packet worker's part: it gets the lock only if nothing holds it during the
            // save.
            std::thread worker(
                [&]
                {
                    CTarnLocker::Guard hold(filter->GetLock());
                    taken = true;
                });
            // Waits up to two seconds, then commits either way, so the save can finish.
            for (DWORD start = GetTickCount(); !taken && GetTickCount() - start < 2000;)
                Sleep(5);
            freeWhileWriting = taken;
            reader.RunSql("commit");
            worker.join();
        });
    // Runs the save on this thread and returns after it commits, which it can do once the watcher
    // commits.
    s_frame->Send(WM_COMMAND, ID_EXCLUDE_IP);
    watcher.join();

    EXPECT_TRUE(freeWhileWriting) << "the view held the filter's lock while the file was written";
    EXPECT_EQ(Sql(DbPath(), ("select IP1, ACTION from IP_FILTER where ID = " +
                             std::to_string(filter->GetId()))
                                .c_str()),
              "198.51.100.9,0");
}

TEST_F(TallyViewCommands, ResetZeroesTheTotalsAndLeavesHostsAndDays)
{
    CFilter* filter = AddCountingFilter("Reset");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{"203.0.113.1", 100}});
    // Reset zeroes received, sent and total, but keeps the hosts and days.
    s_frame->Send(WM_COMMAND, ID_FILTER_RESET);
    Tick();
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(filter->GetTotal(), 0);
        EXPECT_EQ(filter->GetHosts().GetCount(), 1);
        EXPECT_EQ(filter->GetHistory().GetCount(), 1);
    }
    const int row = RowOfFilter(filter);
    // Received, sent and total show 0 after the tick.
    for (int column = 3; column <= 5; ++column)
        EXPECT_EQ(view->GetFilterList().GetItemText(row, column), L"0");

    CountFrom(filter, {{"203.0.113.1", 100}});
    s_frame->Send(WM_COMMAND, ID_FILTER_RESET_ALL);
    CExtListCtrl& list = view->GetFilterList();
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.GetItemText(i, 5), L"0"); // at once, without a tick
        CTarnLocker::Guard hold(FilterAt(i)->GetLock());
        EXPECT_EQ(FilterAt(i)->GetTotal(), 0);
    }
    // Reset All also leaves the host rows.
    EXPECT_EQ(view->GetHostList().GetItemCount(), 1);
}

TEST_F(TallyViewCommands, ClearCapturedIpWhileTheSaverSavesLeavesNoHostAndNoRow)
{
    g_messageBoxes.clear();
    CFilter* filter = AddCountingFilter("Clear");
    ClickFilterRow(RowOfFilter(filter));
    std::vector<std::string> addresses;
    // 200 distinct hosts of 64 bytes each.
    for (int i = 1; i <= 200; ++i)
        addresses.push_back("172.16.0." + std::to_string(i));
    std::vector<std::pair<const char*, uint16_t>> packets;
    for (const std::string& address : addresses)
        packets.emplace_back(address.c_str(), 64);
    CountFrom(filter, packets);
    CDatabaseManager& database = CDatabaseManager::Instance();
    // The first save writes all 200 host rows, so the clear has rows to delete.
    database.SaveAll(CFilterFactory::Instance());
    const std::string count =
        "select count(*) from HOSTS where ID = " + std::to_string(filter->GetId());
    ASSERT_EQ(Sql(DbPath(), count.c_str()), "200");
    ASSERT_EQ(view->GetHostList().GetItemCount(), 200);

    // The saver saves in a loop while packets change every host, and the clear comes in between.
    std::atomic<bool> stop{false};
    // Saves back to back on another thread, racing the clear.
    std::thread saver(
        [&]
        {
            while (!stop)
                database.SaveAll(CFilterFactory::Instance());
        });
    // Every host changes again, so each save has rows to write while the clear runs.
    CountFrom(filter, packets);
    s_frame->Send(WM_COMMAND, ID_CLEAR_CAPTURED_IP);
    Sleep(200); // more saves, which find nothing to write
    stop = true;
    saver.join();

    EXPECT_EQ(view->GetHostList().GetItemCount(), 0);
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(filter->GetHosts().GetCount(), 0);
        EXPECT_EQ(filter->GetHistory().GetCount(), 1); // days stay
    }
    // The file agrees: no save that still held the old hosts wrote them back after the clear.
    EXPECT_EQ(Sql(DbPath(), count.c_str()), "0");
    // No host waits to be drawn for a record the clear removed. The tick after it shows no error.
    EXPECT_EQ(view->GetPendingHosts().GetCount(), 0u);
    Tick();
    EXPECT_TRUE(g_messageBoxes.empty());
}

TEST_F(TallyViewCommands, ClearRemovesTheRowsOfTheShownFilterOnly)
{
    CFilter* filter = AddCountingFilter("Clear history");
    ClickFilterRow(RowOfFilter(filter));
    CountFrom(filter, {{"203.0.113.9", 100}});
    CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
    const std::string id = std::to_string(filter->GetId());
    ASSERT_EQ(Sql(DbPath(), ("select count(*) from HISTORY where ID = " + id).c_str()), "1");

    // Clears the shown filter's days from the list, the filter and the file, and keeps its host.
    s_frame->Send(WM_COMMAND, ID_CLEAR_HISTORY);
    EXPECT_EQ(view->GetHistoryList().GetItemCount(), 0);
    EXPECT_EQ(view->GetHostList().GetItemCount(), 1);
    EXPECT_EQ(Sql(DbPath(), ("select count(*) from HISTORY where ID = " + id).c_str()), "0");
    {
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_EQ(filter->GetHistory().GetCount(), 0);
        EXPECT_EQ(filter->GetHosts().GetCount(), 1);
    }

    // Clearing a filter that is selected but not shown leaves the lists alone.
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOf(L"FTP Traffic"));
    // Clears hosts of a filter that is not shown, so the shown host row stays.
    s_frame->Send(WM_COMMAND, ID_CLEAR_CAPTURED_IP);
    EXPECT_EQ(view->GetHostList().GetItemCount(), 1);
    view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOfFilter(filter));
}

TEST_F(TallyViewCommands, ClearingAnotherFilterLeavesTheShownFiltersChangedHostsToBeDrawn)
{
    CFilter* shown = AddCountingFilter("Shown while another is cleared");
    CFilter* other = AddCountingFilter("Cleared");
    ClickFilterRow(RowOfFilter(shown));
    CountFrom(shown, {{"198.51.100.40", 100}});
    CountFrom(other, {{"198.51.100.41", 100}});
    const int row = RowOfHost(L"198.51.100.40");
    ASSERT_GE(row, 0);
    // Tracks the host's drawn count: 100 plus 50 for each command run.
    double hostReceived = 100; // both filters count every packet of this computer
    for (const UINT command : {ID_CLEAR_CAPTURED_IP, ID_CLEAR_HISTORY})
    {
        SCOPED_TRACE(command);
        // The shown filter's host changes and waits for the next tick to be drawn.
        double received;
        {
            CTarnLocker::Guard hold(shown->GetLock());
            received = shown->GetReceived();
        }
        Capture(*view, "198.51.100.40", 80, kLocal, 40000, 50);
        hostReceived += 50;
        ASSERT_TRUE(WaitForReceived(shown, received + 50));
        // Waits until the worker has queued the changed host for drawing.
        for (DWORD start = GetTickCount();
             view->GetPendingHosts().GetCount() == 0 && GetTickCount() - start < kPatience;)
            Sleep(5);
        ASSERT_NE(view->GetPendingHosts().GetCount(), 0u);

        // The other filter, selected but not shown, is cleared meanwhile.
        view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOfFilter(other));
        // The clear concerns the other filter. The shown filter's pending host must survive it.
        s_frame->Send(WM_COMMAND, command);
        view->GetFilterList().Send(LVM_SETSELECTIONMARK, 0, RowOfFilter(shown));

        DrawPendingHosts();
        // Drawn with the full count: 150 after the first command, 200 after the second.
        EXPECT_EQ(view->GetHostList().GetItemText(row, 3), FormatByteCount(hostReceived, 0));
    }
}

TEST_F(TallyViewCommands, TheContextMenusOfferTheFilterAndEditPopUpsOwnedByTheFrame)
{
    // The recording handler returns 0, so no command runs from these menus. The old handler is put
    // back at the end.
    const fw::PopupMenuHandler previous = fw::SetPopupMenuHandler(RecordPopup);
    g_popups.clear();
    CExtListCtrl& list = view->GetFilterList();
    // Sends WM_CONTEXTMENU with the clicked window in wParam. The screen point plays no part here.
    auto showOver = [&](HWND window)
    { view->Send(WM_CONTEXTMENU, WPARAM(window), MAKELPARAM(600, 500)); };

    showOver(list);
    showOver(view->GetHostList());
    showOver(view->GetHistoryList()); // no menu there
    ASSERT_EQ(g_popups.size(), 2u);
    // The frame owns the pop-up, so its update handlers set the greyed states.
    EXPECT_EQ(g_popups[0].owner, static_cast<HWND>(*s_frame));
    EXPECT_EQ(g_popups[0].firstItem, UINT(ID_FILTER_ADD));
    EXPECT_EQ(g_popups[0].defaultItem, UINT(ID_FILTER_EDIT));
    EXPECT_FALSE(g_popups[0].clearGreyed);
    EXPECT_FALSE(g_popups[0].suspendGreyed); // the selected filter counts
    EXPECT_TRUE(g_popups[0].resumeGreyed);
    EXPECT_EQ(g_popups[1].firstItem, UINT(ID_EDIT_COPY));
    // The edit pop-up has no default item.
    EXPECT_EQ(g_popups[1].defaultItem, UINT(-1));

    // Without a selected filter: Add is the default, "&Clear", Suspend and Resume are greyed,
    // the rest is offered.
    const int mark = static_cast<int>(list.Send(LVM_GETSELECTIONMARK));
    list.Send(LVM_SETSELECTIONMARK, 0, -1);
    showOver(list);
    ASSERT_EQ(g_popups.size(), 3u);
    EXPECT_EQ(g_popups[2].defaultItem, UINT(ID_FILTER_ADD));
    EXPECT_TRUE(g_popups[2].clearGreyed);
    EXPECT_TRUE(g_popups[2].suspendGreyed);
    EXPECT_TRUE(g_popups[2].resumeGreyed);
    EXPECT_FALSE(g_popups[2].resetAllGreyed);
    // Restores the mark and the handler for the tests that follow.
    list.Send(LVM_SETSELECTIONMARK, 0, mark);
    fw::SetPopupMenuHandler(previous);
}

TEST_F(TallyViewCommands, TheMakersPagesOpenTheirAddresses)
{
    g_openedPages.clear();
    s_frame->Send(WM_COMMAND, ID_SOCIAL_PAGE1);
    s_frame->Send(WM_COMMAND, ID_SOCIAL_PAGE2);
    // Each command opens the page stored in its own setting.
    EXPECT_EQ(g_openedPages,
              (std::vector<std::wstring>{g_Settings.Social_Page1, g_Settings.Social_Page2}));
}

namespace
{
// Stands in for the filter sheet's modal run: records the call, does to the filter what the
// sheet would, and answers as the user chose.
struct SheetCall
{
    HWND owner;
    // The edited filter, or null for Add.
    CFilter* filter;
    bool isNew;
    int id; // of the filter the sheet worked on
};
std::vector<SheetCall> g_sheetCalls;
// The fake sheet's answer. Anything but IDOK cancels.
INT_PTR g_sheetAnswer = IDOK;
bool g_saveDuringSheet = false; // the saver saves while the sheet is open
std::function<void(CFilter*)> g_whileSheetOpen; // runs while the sheet is open, before the answer

INT_PTR FakeFilterSheet(HWND owner, CFilter* filter, bool isNew, CFilter*& created)
{
    // The program's sheet without its window: it registers Add's filter and takes it away again.
    CFilterSheet sheet(filter, isNew, owner);
    // Begin prepares the filter the sheet works on. It is read back from the sheet because, as for
    // Clone, it can differ from the one passed in.
    sheet.Begin();
    filter = sheet.GetFilter();
    // The id is kept, so the file can be checked for it after a cancel.
    g_sheetCalls.push_back({owner, isNew ? nullptr : filter, isNew, filter->GetId()});
    if (g_saveDuringSheet)
        CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
    if (g_whileSheetOpen)
        g_whileSheetOpen(filter);
    // On cancel, End(IDCANCEL) ends the sheet and the chosen answer is returned untouched.
    if (g_sheetAnswer != IDOK)
    {
        sheet.End(IDCANCEL);
        return g_sheetAnswer;
    }
    {
        // Name, custom host type and address are set under the lock, as the sheet's pages would on
        // OK.
        CTarnLocker::Guard hold(filter->GetLock());
        filter->SetName(isNew ? "Added" : "Edited");
        filter->SetHostType(Filter::kCustomIp);
        filter->SetIp(Ip("192.0.2.50"));
    }
    // Two include rules in this order, then one port rule. The tests read them back from the file
    // in the same order.
    for (const char* address : {"192.0.2.1", "192.0.2.2"})
    {
        auto rule = filter->CreateParamIp();
        rule->SetType(IFilterParamIp::kAddress);
        rule->SetIp1(Ip(address));
        rule->SetAction(IFilterParamIp::kInclude);
        filter->AddParamIp(std::move(rule));
    }
    auto port = filter->CreateParamPort();
    port->SetType(0);
    port->SetPort1(htons(443)); // network byte order
    filter->AddParamPort(std::move(port));
    // Ended with IDOK before returning, so the sheet's work is done when the view sees the answer.
    sheet.End(IDOK);
    // Only Add hands its filter back through created.
    if (isNew)
        created = filter;
    return IDOK;
}
} // namespace

class TallyViewSheetCommands : public TallyViewCommands
{
protected:
    void SetUp() override
    {
        TallyViewCommands::SetUp();
        // Installs the fake runner, keeps the previous one for TearDown, and resets the fake's
        // switches for each test.
        previous = CTallyView::SetFilterSheetRunner(FakeFilterSheet);
        g_sheetCalls.clear();
        g_sheetAnswer = IDOK;
        g_saveDuringSheet = false;
        g_whileSheetOpen = nullptr;
    }
    void TearDown() override
    {
        g_whileSheetOpen = nullptr;
        CTallyView::SetFilterSheetRunner(previous);
    }

    // Chosen columns of one table for one filter id, as text read from the file.
    std::string Rows(const char* table, const char* columns, int id)
    {
        return Sql(DbPath(), (std::string("select ") + columns + " from " + table +
                              " where ID = " + std::to_string(id))
                                 .c_str());
    }

    CTallyView::FilterSheetRunner previous = nullptr;
};

TEST_F(TallyViewSheetCommands, AddSavesTheNewFilterOnceWithItsRulesInOrder)
{
    CExtListCtrl& list = view->GetFilterList();
    const int rows = list.GetItemCount();
    g_saveDuringSheet = true; // a save while the sheet is open passes the new filter by
    s_frame->Send(WM_COMMAND, ID_FILTER_ADD);
    ASSERT_EQ(g_sheetCalls.size(), 1u);
    EXPECT_EQ(g_sheetCalls[0].owner, static_cast<HWND>(*s_frame));
    EXPECT_TRUE(g_sheetCalls[0].isNew);
    ASSERT_EQ(list.GetItemCount(), rows + 1);
    // The new row goes last, numbered one past the old count.
    EXPECT_EQ(list.GetItemText(rows, 0), std::to_wstring(rows + 1));
    EXPECT_EQ(list.GetItemText(rows, 1), L"Added");
    EXPECT_EQ(list.GetItemText(rows, 2), L"192.0.2.50");
    CFilter* added = FilterAt(rows);
    const int id = added->GetId();
    // Saved after the sheet: the one MAIN row with the sheet's values.
    CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
    EXPECT_EQ(Rows("MAIN", "NAME, HOST", id), "Added,192.0.2.50");
    // Both includes (ACTION 1), in the order the sheet added them.
    EXPECT_EQ(Rows("IP_FILTER", "TYPE, IP1, ACTION", id), "0,192.0.2.1,1;0,192.0.2.2,1");
    // PORT1 holds 443 though the sheet gave the port in network byte order.
    EXPECT_EQ(Rows("PORT_FILTER", "TYPE, PORT1", id), "0,443");

    // Cancel: the sheet took its filter away again; no row anywhere.
    const int registered = CFilterFactory::Instance().GetCount();
    g_sheetAnswer = IDCANCEL;
    s_frame->Send(WM_COMMAND, ID_FILTER_ADD);
    EXPECT_EQ(list.GetItemCount(), rows + 1);
    // After a cancel, neither a row nor a registered filter remains.
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered);
}

TEST_F(TallyViewSheetCommands, ANewFilterReachesTheFileOnlyOnceItsSheetEndedWithOk)
{
    ClickFilterRow(RowOf(L"Internet Traffic")); // the source of Clone, with rules of its own
    for (const UINT command : {ID_FILTER_ADD, ID_FILTER_CLONE})
    {
        for (const INT_PTR answer : {IDCANCEL, IDOK})
        {
            SCOPED_TRACE(testing::Message() << command << " answer " << answer);
            // What the file holds after a save while the sheet is open: what it would hold if
            // the process were killed then. Every save commits before it returns.
            std::string main, rules;
            int id = -1;
            // Runs inside the sheet: it saves, then reads what the file holds for the new filter's
            // id.
            g_whileSheetOpen = [&](CFilter* filter)
            {
                id = filter->GetId();
                CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
                main = Rows("MAIN", "count(*)", id);
                rules = Rows("IP_FILTER", "count(*)", id);
            };
            g_sheetAnswer = answer;
            s_frame->Send(WM_COMMAND, command);
            ASSERT_GE(id, 0);
            // Nothing of the new filter is in the file while its sheet is open, whatever the
            // answer.
            EXPECT_EQ(main, "0");
            EXPECT_EQ(rules, "0");
            if (answer != IDOK)
            {
                EXPECT_EQ(Rows("MAIN", "count(*)", id), "0");
                continue;
            }
            // The accepted filter's row is the last one.
            CFilter* accepted = FilterAt(view->GetFilterList().GetItemCount() - 1);
            ASSERT_EQ(accepted->GetId(), id);
            {
                CTarnLocker::Guard hold(accepted->GetLock());
                EXPECT_FALSE(accepted->IsDraft());
                EXPECT_TRUE(accepted->IsEnabled());
            }
            EXPECT_EQ(Rows("MAIN", "NAME", id), command == ID_FILTER_ADD ? "Added" : "Edited");
            EXPECT_EQ(Rows("IP_FILTER", "count(*)", id),
                      std::to_string(accepted->GetParamIpCount()));
            // And the saves that follow keep it, once.
            CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
            // One MAIN row after a further save, not two.
            EXPECT_EQ(Rows("MAIN", "count(*)", id), "1");
        }
    }
}

TEST_F(TallyViewSheetCommands, EditKeepsASuspendedFilterSuspendedOnEitherButton)
{
    CFilter* filter = AddCountingFilter("To edit");
    const int row = RowOfFilter(filter);
    ClickFilterRow(row);
    // Suspended first. Neither Cancel nor OK may turn it back on.
    s_frame->Send(WM_COMMAND, ID_FILTER_SUSPEND);
    for (INT_PTR answer : {IDCANCEL, IDOK})
    {
        SCOPED_TRACE(answer);
        g_sheetAnswer = answer;
        s_frame->Send(WM_COMMAND, ID_FILTER_EDIT);
        CTarnLocker::Guard hold(filter->GetLock());
        EXPECT_FALSE(filter->IsEnabled());
        EXPECT_EQ(view->GetFilterList().GetItemParam(row, 1)->m_nImage, CTallyView::kImagePaused);
    }
    ASSERT_EQ(g_sheetCalls.size(), 2u);
    EXPECT_EQ(g_sheetCalls[1].filter, filter);
    EXPECT_FALSE(g_sheetCalls[1].isNew);
    EXPECT_EQ(view->GetFilterList().GetItemText(row, 1), L"Edited");
    EXPECT_EQ(Rows("MAIN", "NAME, ENABLED", filter->GetId()), "Edited,0");
    // Resumed, so later tests find it counting.
    s_frame->Send(WM_COMMAND, ID_FILTER_RESUME);
}

TEST_F(TallyViewSheetCommands, EditOfAFilterWhoseInsertFailedInsertsItsRow)
{
    // Registered and shown, but never written: its stored mark is clear.
    CFilter* filter = CFilterFactory::Instance().CreateNewFilter(true);
    view->AddFilterItem(filter);
    ClickFilterRow(RowOfFilter(filter));
    s_frame->Send(WM_COMMAND, ID_FILTER_EDIT);
    // The edit writes a MAIN row, though the filter had none before.
    EXPECT_EQ(Rows("MAIN", "NAME", filter->GetId()), "Edited");
}

TEST_F(TallyViewSheetCommands, ADoubleClickOnTheFilterListEdits)
{
    CExtListCtrl& list = view->GetFilterList();
    ClickFilterRow(0);
    // NM_DBLCLK as the list sends it to the view, with the filter list's control id.
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = CTallyView::kFilterListId;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 0;
    view->Send(WM_NOTIFY, CTallyView::kFilterListId, reinterpret_cast<LPARAM>(&click));
    ASSERT_EQ(g_sheetCalls.size(), 1u);
    EXPECT_EQ(g_sheetCalls[0].filter, FilterAt(0));
    EXPECT_FALSE(g_sheetCalls[0].isNew);
}

TEST_F(TallyViewSheetCommands, CloneCancelledLeavesNoTraceAndAcceptedCountsOnce)
{
    CExtListCtrl& list = view->GetFilterList();
    ClickFilterRow(0);
    const int rows = list.GetItemCount();
    const int registered = CFilterFactory::Instance().GetCount();
    g_sheetAnswer = IDCANCEL;
    g_saveDuringSheet = true;
    s_frame->Send(WM_COMMAND, ID_FILTER_CLONE);
    ASSERT_EQ(g_sheetCalls.size(), 1u);
    // The clone is a different filter from the source at row 0.
    EXPECT_NE(g_sheetCalls[0].filter, FilterAt(0));
    EXPECT_FALSE(g_sheetCalls[0].isNew);
    EXPECT_EQ(list.GetItemCount(), rows);
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered);
    // The cancelled clone's id has no MAIN row, even though a save ran while its sheet was open.
    EXPECT_EQ(Rows("MAIN", "count(*)", g_sheetCalls[0].id), "0");

    g_sheetAnswer = IDOK;
    g_saveDuringSheet = true;
    s_frame->Send(WM_COMMAND, ID_FILTER_CLONE);
    ASSERT_EQ(list.GetItemCount(), rows + 1);
    CFilter* accepted = FilterAt(rows);
    EXPECT_EQ(accepted, g_sheetCalls[1].filter);
    {
        CTarnLocker::Guard hold(accepted->GetLock());
        EXPECT_TRUE(accepted->IsEnabled());
    }
    CDatabaseManager::Instance().SaveAll(CFilterFactory::Instance());
    EXPECT_EQ(Rows("MAIN", "NAME, ENABLED", accepted->GetId()), "Edited,1"); // one row
}

namespace
{
// Name typed on the General page. An empty string leaves the name the sheet filled in.
const wchar_t* g_sheetName = L"";
// The button the driven sheet presses.
int g_sheetButton = PSBTN_OK;

// The program's filter sheet, driven modeless: the name typed on the General page, then OK or
// Cancel pressed.
INT_PTR ModelessFilterSheet(HWND owner, CFilter* filter, bool isNew, CFilter*& created)
{
    // The real sheet, created as a window and driven by typing and a button press.
    CFilterSheet sheet(filter, isNew, owner);
    sheet.Begin();
    // If the window cannot be created, the sheet ends as cancelled.
    if (!sheet.Create(owner))
    {
        sheet.End(IDCANCEL);
        return IDCANCEL;
    }
    // Shown without taking activation, then pumped so the pages exist before the name is typed.
    sheet.ShowWindow(SW_SHOWNOACTIVATE);
    PumpMessages();
    if (*g_sheetName)
        SetDlgItemTextW(sheet.m_pageGeneral, IDC_FILTER_NAME, g_sheetName);
    // Pressing the button, then pumping, lets the pages' handlers run before the result is read.
    sheet.PressButton(g_sheetButton);
    PumpMessages();
    const INT_PTR result = sheet.GetResult();
    sheet.End(result);
    // Only Add hands its filter back through created.
    if (result == IDOK && isNew)
        created = sheet.GetFilter();
    return result;
}
} // namespace

TEST_F(TallyViewCommands, TheFilterSheetAddsEditsAndClonesThroughTheView)
{
    const CTallyView::FilterSheetRunner previous =
        CTallyView::SetFilterSheetRunner(ModelessFilterSheet);
    CExtListCtrl& list = view->GetFilterList();
    CFilterFactory& registry = CFilterFactory::Instance();
    const int rows = list.GetItemCount();
    // Counts before the runs: each cancel must leave both unchanged.
    const int registered = registry.GetCount();

    // Add, Cancel: no trace.
    g_sheetName = L"Through the sheet";
    g_sheetButton = PSBTN_CANCEL;
    s_frame->Send(WM_COMMAND, ID_FILTER_ADD);
    EXPECT_EQ(list.GetItemCount(), rows);
    EXPECT_EQ(registry.GetCount(), registered);
    // The file has no row with the cancelled name.
    EXPECT_EQ(Sql(DbPath(), "select count(*) from MAIN where NAME = 'Through the sheet'"), "0");

    // Add, OK: a counting filter with its row and one MAIN row.
    g_sheetButton = PSBTN_OK;
    s_frame->Send(WM_COMMAND, ID_FILTER_ADD);
    ASSERT_EQ(list.GetItemCount(), rows + 1);
    EXPECT_EQ(list.GetItemText(rows, 1), L"Through the sheet");
    CFilter* added = FilterAt(rows);
    {
        CTarnLocker::Guard hold(added->GetLock());
        EXPECT_TRUE(added->IsEnabled());
    }
    CDatabaseManager::Instance().SaveAll(registry);
    EXPECT_EQ(Sql(DbPath(), "select count(*) from MAIN where NAME = 'Through the sheet'"), "1");

    // Edit of the suspended filter, Cancel then OK: it stays suspended.
    ClickFilterRow(rows);
    // The click just selected the new row at index rows, which is now suspended.
    s_frame->Send(WM_COMMAND, ID_FILTER_SUSPEND);
    g_sheetName = L"Renamed in the sheet";
    for (int button : {PSBTN_CANCEL, PSBTN_OK})
    {
        SCOPED_TRACE(button);
        g_sheetButton = button;
        s_frame->Send(WM_COMMAND, ID_FILTER_EDIT);
        CTarnLocker::Guard hold(added->GetLock());
        EXPECT_FALSE(added->IsEnabled());
    }
    EXPECT_EQ(list.GetItemText(rows, 1), L"Renamed in the sheet");
    EXPECT_EQ(Sql(DbPath(),
                  ("select NAME from MAIN where ID = " + std::to_string(added->GetId())).c_str()),
              "Renamed in the sheet");

    // Clone, Cancel: no row, no filter, no MAIN row.
    g_sheetButton = PSBTN_CANCEL;
    s_frame->Send(WM_COMMAND, ID_FILTER_CLONE);
    EXPECT_EQ(list.GetItemCount(), rows + 1);
    EXPECT_EQ(registry.GetCount(), registered + 1);
    // The cancelled clone left no second row with the source's name.
    EXPECT_EQ(Sql(DbPath(), "select count(*) from MAIN where NAME = 'Renamed in the sheet'"), "1");
    // The main window is usable again.
    EXPECT_TRUE(IsWindowEnabled(*s_frame));
    s_frame->Send(WM_COMMAND, ID_FILTER_RESUME);
    // Restores the runner for the tests after this one.
    CTallyView::SetFilterSheetRunner(previous);
}

TEST_F(TallyViewCommands, RemoveOfRowThreeRenumbersAndSelectsAndShowsRowZero)
{
    CExtListCtrl& list = view->GetFilterList();
    // Brings the list to exactly five rows, adding fillers or removing from the bottom.
    while (list.GetItemCount() < 5)
        AddCountingFilter("Filler");
    while (list.GetItemCount() > 5)
    {
        // The mark on the last row, so Remove takes that row.
        list.Send(LVM_SETSELECTIONMARK, 0, list.GetItemCount() - 1);
        s_frame->Send(WM_COMMAND, ID_FILTER_REMOVE);
    }
    // Index 2 is removed. The four rows left renumber 1 to 4, and row 0 becomes both the selected
    // and the shown filter.
    ClickFilterRow(2);
    CFilter* doomed = FilterAt(2);
    const int id = doomed->GetId();
    const int registered = CFilterFactory::Instance().GetCount();

    s_frame->Send(WM_COMMAND, ID_FILTER_REMOVE);
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(CFilterFactory::Instance().GetCount(), registered - 1);
    for (int row = 0; row < 4; ++row)
    {
        EXPECT_EQ(list.GetItemText(row, 0), std::to_wstring(row + 1));
        // Only row 0 is selected and focused.
        EXPECT_EQ(list.GetItemState(row, LVIS_SELECTED | LVIS_FOCUSED),
                  row == 0 ? UINT(LVIS_SELECTED | LVIS_FOCUSED) : 0u);
    }
    EXPECT_EQ(list.Send(LVM_GETSELECTIONMARK), 0);
    EXPECT_EQ(view->GetSelectedFilter(), FilterAt(0));
    EXPECT_EQ(view->GetShownFilter(), FilterAt(0));
    const std::string idText = std::to_string(id);
    // Its MAIN row is deleted too.
    EXPECT_EQ(Sql(DbPath(), ("select count(*) from MAIN where ID = " + idText).c_str()), "0");

    // Down to none: all three lists empty, the commands that need a filter do nothing.
    while (list.GetItemCount() > 0)
        s_frame->Send(WM_COMMAND, ID_FILTER_REMOVE);
    EXPECT_EQ(view->GetShownFilter(), nullptr);
    EXPECT_EQ(view->GetHostList().GetItemCount(), 0);
    EXPECT_EQ(view->GetHistoryList().GetItemCount(), 0);
    // With no filter left, each command does nothing.
    for (UINT command : {ID_FILTER_REMOVE, ID_FILTER_RESET, ID_FILTER_RESET_ALL,
                         ID_CLEAR_CAPTURED_IP, ID_CLEAR_HISTORY, ID_EXCLUDE_IP, ID_EDIT_COPY})
        s_frame->Send(WM_COMMAND, command);
    fw::CmdUI clear(ID_CLEAR_HISTORY);
    s_frame->RouteUpdateCommand(clear);
    EXPECT_FALSE(clear.IsEnabled());
    // No MAIN row is left.
    EXPECT_EQ(Sql(DbPath(), "select count(*) from MAIN"), "0");
}
