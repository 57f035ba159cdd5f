// The main view's Generate Report command on the program's own main window: the kind of report
// the chosen file asks for, the summary in the filter list's order with the lists' columns as
// headers, and counting that goes on while the user is asked about replacing files.
#include "MainFrame.h"

#include "CmdUI.h"
#include "DatabaseManager.h"
#include "FilterFactory.h"
#include "FrameInProcess.h"
#include "MessageBox.h"
#include "Profile.h"
#include "ReportTestSupport.h"
#include "Settings.h"
#include "TempFolder.h"
#include "TextConversion.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace reporttest;

namespace
{
CFilter* g_lockedFilter = nullptr;
std::atomic<bool> g_lockTaken{false};
bool g_takenWhileAsked = false;

// While the question is on screen, the packet worker's way in: the registry's lock, then the
// filter's. Neither may be held by the report.
int TakeLocksWhileAsked(HWND, const std::wstring&, const std::wstring&, UINT)
{
    std::thread worker(
        []
        {
            CTarnLocker::Guard registry(CFilterFactory::Instance().GetLock());
            CTarnLocker::Guard filter(g_lockedFilter->GetLock());
            g_lockTaken = true;
        });
    for (int i = 0; i < 200 && !g_lockTaken; ++i)
        Sleep(10);
    g_takenWhileAsked = g_lockTaken;
    if (g_takenWhileAsked)
        worker.join();
    else
        worker.detach(); // it gets the locks once the report lets them go
    return IDNO;
}

class ReportCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!GetEnvironmentVariableW(L"DISPLAY", nullptr, 0))
            return;
        fw::SetRegistryKey(L"Tollgate Tests",
                           L"ReportCommand" + std::to_wstring(GetCurrentProcessId()));
        g_Settings = Settings{};
        g_Settings.DB_AutoSaveEnabled = FALSE;
        g_Settings.G_CheckUpdate = FALSE; // no test asks the maker's server
        s_main = new FrameInProcess;
        s_frame = &s_main->Frame();
        s_main->Open(false); // SetUp finds no window when it could not be loaded
    }

    static void TearDownTestSuite()
    {
        delete s_main;
        s_main = nullptr;
        s_frame = nullptr;
    }

    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(s_frame && s_frame->IsWindow());
        view = s_frame->GetTallyView();
        ASSERT_EQ(view->GetFilterList().GetItemCount(), 4); // the default filters
    }

    Filter* Registered(int index) { return CFilterFactory::Instance().GetFilter(index); }

    static FrameInProcess* s_main;
    static CMainFrame* s_frame;
    CTallyView* view = nullptr;
    ReportFolder folder;
    MessageBoxes boxes;
};

FrameInProcess* ReportCommand::s_main = nullptr;
CMainFrame* ReportCommand::s_frame = nullptr;
} // namespace

TEST_F(ReportCommand, IsTheViewsCommandAndAlwaysOffered)
{
    fw::CmdUI ui(ID_GENERATE_REPORT);
    EXPECT_TRUE(s_frame->RouteUpdateCommand(ui));
    EXPECT_TRUE(ui.IsEnabled());
}

TEST_F(ReportCommand, TheSummaryFollowsTheFilterListAndTheHeadersTheListsColumns)
{
    // Sorted by name the list shows FTP, HTTP, Internet, Local; the user dragged the host list's
    // columns about.
    ASSERT_TRUE(view->GetFilterList().SortByColumnText(1, true));
    view->GetHostList().SetColumnOrderArray({6, 5, 4, 3, 2, 1, 0});
    const std::wstring path = folder.PathOf(L"Report.htm");
    ASSERT_TRUE(view->GenerateReport({Registered(0), Registered(2)}, path, ReportOrder{}));

    const std::string main = ReadFileBytes(path);
    const size_t http = main.find(">HTTP Traffic</a>");
    const size_t internet = main.find(">Internet Traffic</a>");
    ASSERT_NE(http, std::string::npos);
    ASSERT_NE(internet, std::string::npos);
    EXPECT_LT(http, internet);
    EXPECT_NE(main.find("<td align=\"left\">1</td>\r\n<td align=\"left\"><a "
                        "href=\"Report_filter2.htm\">HTTP Traffic</a>"),
              std::string::npos);
    EXPECT_NE(main.find("<th align=\"center\">&nbsp;#</th>\r\n<th align=\"left\">&nbsp;Filter "
                        "Name</th>"),
              std::string::npos);
    const std::string section = ReadFileBytes(folder.PathOf(L"Report_filter1.htm"));
    EXPECT_NE(section.find("<th align=\"left\">&nbsp;IP Address</th>\r\n<th "
                           "align=\"left\">&nbsp;Hostname</th>"),
              std::string::npos);
    EXPECT_NE(section.find("<th align=\"right\">&nbsp;Total</th>\r\n<th align=\"left\">&nbsp;Last "
                           "Update</th>"),
              std::string::npos);
    view->GetHostList().SetColumnOrderArray({0, 1, 2, 3, 4, 5, 6});
}

TEST_F(ReportCommand, TheExtensionCsvInAnyCaseChoosesTheCsvExport)
{
    g_Settings.G_CsvDelimiter = L",";
    ASSERT_TRUE(view->GenerateReport({Registered(1)}, folder.PathOf(L"data.CSV"), ReportOrder{}));
    EXPECT_FALSE(FileExists(folder.PathOf(L"data.CSV")));
    EXPECT_EQ(ReadFileBytes(folder.PathOf(L"data_ip1.csv")), "\xEF\xBB\xBF# IP: Local Traffic\r\n");
    EXPECT_TRUE(FileExists(folder.PathOf(L"data_history1.csv")));

    ASSERT_TRUE(view->GenerateReport({Registered(1)}, folder.PathOf(L"data.txt"), ReportOrder{}));
    EXPECT_NE(ReadFileBytes(folder.PathOf(L"data.txt")).find("Local Traffic"), std::string::npos);
    EXPECT_FALSE(view->GenerateReport({}, folder.PathOf(L"none.htm"), ReportOrder{}));
    EXPECT_FALSE(FileExists(folder.PathOf(L"none.htm")));
}

TEST_F(ReportCommand, CountingGoesOnWhileTheUserIsAskedAboutReplacingFiles)
{
    g_lockedFilter = static_cast<CFilter*>(Registered(0));
    g_lockTaken = false;
    g_takenWhileAsked = false;
    const std::wstring path = folder.PathOf(L"taken.htm");
    WriteFileBytes(path, "mine");
    fw::SetMessageBoxHandler(TakeLocksWhileAsked);
    EXPECT_FALSE(view->GenerateReport({Registered(0)}, path, ReportOrder{}));
    EXPECT_TRUE(g_takenWhileAsked);
    EXPECT_EQ(ReadFileBytes(path), "mine");
}
