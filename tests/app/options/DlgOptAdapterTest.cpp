// The Adapters page on the capture tests' own network (scripts/test-network): unticking the test
// host's adapter stops its counting and disables it by name; ticking it again counts again.
#include "DlgOptAdapter.h"

#include "AdapterManager.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "OptionsSheet.h"
#include "PacketParser.h"
#include "Settings.h"
#include "TarnLocker.h"
#include "TestNetwork.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Texts of the message boxes raised while RecordBox is installed; the tests expect it empty
// wherever no box may appear.
std::vector<std::wstring> g_boxes;

// SetUp installs this as the message box handler: it keeps the text and answers IDOK at once, so
// no box blocks the test thread.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

// Polls every 20 ms until condition holds or ms milliseconds have gone by, then asks once more so
// that a change during the last sleep still counts; the default 5000 allows at most 250 sleeps.
bool WaitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 20)
    {
        if (condition())
            return true;
        Sleep(20);
    }
    return condition();
}

// Counts the peer's datagrams to one port of this host.
class PortCounter : public IPacketAnalyzer
{
public:
    explicit PortCounter(uint16_t port) : m_port(port) {}
    void AnalyzePacket(const PacketInfo& packet) override
    {
        PacketItem item;
        // Counts only datagrams that parse, carry ports, come from the peer's address and whose
        // destination port, in network byte order and so passed through ntohs, is m_port.
        if (ParsePacket(packet, item) && item.hasPorts &&
            item.sourceAddress == testnet::PeerAddress() && ntohs(item.destinationPort) == m_port)
        {
            // AnalyzePacket is fed by the capture while Count is read by the test thread, so both
            // take m_lock.
            CTarnLocker::Guard hold(m_lock);
            ++m_count;
        }
    }
    void OnError(const CTarnException&) override {}
    int Count()
    {
        CTarnLocker::Guard hold(m_lock);
        return m_count;
    }

private:
    uint16_t m_port;
    CTarnLocker m_lock;
    int m_count = 0;
};

constexpr uint16_t kPort = 47113;

class AdaptersPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        if (!testnet::IsAvailable())
            GTEST_SKIP() << "the capture test network does not exist here (it needs root)";
        // The veth is the device holding the test host's address; its name is what the page's
        // ticks and Adapter_Disabled refer to.
        m_veth = testnet::FindDeviceWithAddress(testnet::TestHostAddress());
        ASSERT_FALSE(m_veth.empty());
        // Fresh settings for each test, with promiscuous mode off to match the manager set below.
        g_Settings = Settings{};
        g_Settings.Adapter_PromiscMode = FALSE;
        g_boxes.clear();
        m_before = fw::SetMessageBoxHandler(RecordBox);
        // The counter becomes the sink and promiscuous mode is set before Refresh opens the
        // adapters.
        manager.SetSink(&counter);
        manager.SetPromiscuous(false);
        manager.Refresh();
        host = std::make_unique<TestHost>(RECT{1180, 920, 1280, 1024});
    }
    void TearDown() override
    {
        // The host window goes first, then the manager closes its adapters, and the earlier box
        // handler is restored last.
        host.reset();
        manager.CloseAll();
        fw::SetMessageBoxHandler(m_before);
    }

    // Opens the Adapters page, sets the veth row's tick and presses OK; the row's texts.
    std::vector<std::wstring> AcceptWithTick(bool tick)
    {
        COptionsSheet options(*host, &manager);
        EXPECT_TRUE(options.m_sheet.Create(*host));
        SetWindowPos(options.m_sheet, nullptr, 200, 100, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        // Page 1 is the Adapters page.
        EXPECT_TRUE(options.m_sheet.SetActivePage(1));
        CExtListCtrl& list = options.m_adapters.m_list;
        std::vector<std::wstring> texts;
        shownAddresses.clear();
        for (int row = 0; row < list.GetItemCount(); ++row)
        {
            shownAddresses.push_back(list.GetItemText(row, 1));
            // Only the row whose address column shows the test host's address is the veth; any
            // other row is left alone.
            if (list.GetItemText(row, 1) != L"10.99.0.1")
                continue;
            // A list view keeps the state image index in bits 12 to 15: 2 is the ticked box and 1
            // the empty one.
            wasTicked = (list.GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == 2;
            // Columns 1 to 3, so a listed veth yields three texts.
            for (int column = 1; column < 4; ++column)
                texts.push_back(list.GetItemText(row, column));
            list.SetItemState(row, INDEXTOSTATEIMAGEMASK(tick ? 2 : 1), LVIS_STATEIMAGEMASK);
        }
        // The screenshot is taken only when unticking, which shows the veth's row with its box
        // empty.
        if (!tick)
        {
            PumpMessages();
            Sleep(200); // Wine shows what a window drew a moment later
            EXPECT_TRUE(SaveScreenshot(options.m_sheet, L"options-adapters-network"));
        }
        // IDOK goes through WM_COMMAND as a click on the button would, and the pump lets the sheet
        // act on it and end.
        SendMessageW(options.m_sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     LPARAM(options.m_sheet.GetDlgItem(IDOK)));
        fw::MessageLoop().PumpWaitingMessages();
        EXPECT_TRUE(options.m_sheet.HasEnded());
        return texts;
    }

    bool VethRunning()
    {
        // Walks the adapters under the manager's lock; false when no adapter carries the veth's
        // name.
        CTarnLocker::Guard hold(manager.GetLock());
        for (size_t i = 0; i < manager.GetAdapterCount(); ++i)
            if (manager.GetAdapter(i)->GetName() == m_veth)
                return manager.GetAdapter(i)->IsRunning();
        return false;
    }

    // Sends datagrams and says whether they were counted.
    bool Counts()
    {
        const int before = counter.Count();
        EXPECT_TRUE(testnet::RequestDatagrams(3, 100, 40000, kPort));
        // True when at least the three new datagrams reach the counter within 2000 ms; false when
        // fewer arrive by then.
        return WaitUntil([&] { return counter.Count() >= before + 3; }, 2000);
    }

    PortCounter counter{kPort};
    CAdapterManager manager;
    std::unique_ptr<TestHost> host;
    std::string m_veth;
    bool wasTicked = false;
    std::vector<std::wstring> shownAddresses; // every row's, as the page last opened

private:
    fw::MessageBoxHandler m_before = nullptr;
};

TEST_F(AdaptersPage, SwitchingTheTestAdapterOffStopsItsCountingAndOnAgainCountsAgain)
{
    // Preconditions: the veth starts open and its datagrams are counted before the page touches
    // it.
    ASSERT_TRUE(VethRunning());
    ASSERT_TRUE(Counts());

    const std::vector<std::wstring> texts = AcceptWithTick(false);
    ASSERT_EQ(texts.size(), 3u) << "the veth is listed with its address";
    EXPECT_TRUE(wasTicked);
    EXPECT_FALSE(VethRunning());
    EXPECT_FALSE(Counts());
    EXPECT_EQ(g_Settings.Adapter_Disabled, std::vector<std::string>{m_veth});
    EXPECT_EQ(manager.GetDisabledNames(), std::vector<std::string>{m_veth});

    // A refresh (an address change) leaves it off; the page shows it unticked.
    manager.Refresh();
    EXPECT_FALSE(VethRunning());
    AcceptWithTick(true);
    EXPECT_FALSE(wasTicked);
    EXPECT_TRUE(VethRunning());
    EXPECT_TRUE(Counts());
    EXPECT_TRUE(g_Settings.Adapter_Disabled.empty());
    // Neither switching off nor back on raised a message box.
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(AdaptersPage, TheLoopbackDeviceIsNotOffered)
{
    AcceptWithTick(true);
    EXPECT_EQ(shownAddresses, std::vector<std::wstring>{L"10.99.0.1"})
        << "the test network's devices are the veth and lo";
}

TEST_F(AdaptersPage, AcceptingWithoutChangesStopsAndOpensNothing)
{
    // A disabled name that no row carries; accepting with the veth ticked as it already was must
    // keep this name and leave the veth running.
    g_Settings.Adapter_Disabled = {"\\Device\\NPF_{gone}"};
    AcceptWithTick(true);
    EXPECT_TRUE(VethRunning());
    EXPECT_EQ(g_Settings.Adapter_Disabled, std::vector<std::string>{"\\Device\\NPF_{gone}"});
    EXPECT_TRUE(Counts());
}
} // namespace
