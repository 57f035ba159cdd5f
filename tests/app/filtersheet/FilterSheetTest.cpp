// The filter sheet and its pages, driven modeless with messages: no test waits on a modal loop.
#include "FilterSheet.h"

#include "DlgFilterMac.h"
#include "Filter.h"
#include "FilterFactory.h"
#include "MacAddress.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "UiTestSupport.h"
#include "resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Text of every message box the sheet tried to show, in order. Each test or case clears it first,
// then compares it with the exact messages it expects, or with empty when input is accepted.
std::vector<std::wstring> g_boxes;

// Installed in SetUp in place of the real message box, so validation failures return at once
// instead of entering a modal loop. It keeps only the text, drops caption and flags, and answers
// IDOK as if the user dismissed the box.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

// Packs four octets with the first one in the lowest byte. For example, Address(10, 0, 0, 1) is
// 0x0100000A, which is the form the filter's Ip getters are compared against.
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24;
}

// Swaps the two bytes of a 16-bit port. For example, NetPort(80) is 0x5000 (20480) and NetPort(1)
// is 256, matching how the filter stores ports, while the list still shows 80.
int NetPort(int port)
{
    return ((port & 0xFF) << 8) | (port >> 8);
}

// Reads into a zeroed 128-character buffer, so an empty control gives an empty string and longer
// text is cut off.
std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

// LVM_GETITEMTEXTW takes the row in wParam and the column in iSubItem. In these tests column 0
// holds the rule type, column 1 its value and column 2 the action.
std::wstring CellText(HWND list, int row, int column)
{
    wchar_t text[128] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(row), LPARAM(&item));
    return text;
}

// Sends the BN_CLICKED notification straight to the page's dialog procedure, so the click is
// handled before this returns and the test can check the result immediately.
void Click(HWND page, int id)
{
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(page, id)));
}

void Choose(HWND page, int id, int index)
{
    // CB_SETCURSEL changes the selection without notifying the parent.
    SendDlgItemMessageW(page, id, CB_SETCURSEL, WPARAM(index), 0);
    // The CBN_SELCHANGE is therefore sent by hand so the page reacts as to a user choice,
    // relabelling fields and enabling or disabling them.
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(GetDlgItem(page, id)));
}

// Types a rule into an IP or Port Filter page and presses Add.
void AddRule(HWND page, int type, const wchar_t* first, const wchar_t* second, int action = 1)
{
    // The type goes through Choose first so the page relabels and enables the two fields before
    // the text is typed into them.
    Choose(page, IDC_FILTER_TYPE, type);
    // Only the selection is set, since the action needs no reaction. Index 1 shows as "Include"
    // and 0 as the other action.
    SendDlgItemMessageW(page, IDC_FILTER_ACTION, CB_SETCURSEL, WPARAM(action), 0);
    SetDlgItemTextW(page, IDC_FILTER_FIRST, first);
    SetDlgItemTextW(page, IDC_FILTER_SECOND, second);
    // Add either appends a row to the page's list or shows one message box, which RecordBox
    // captures in g_boxes.
    Click(page, IDC_FILTER_ADD);
}

// Saves the sheet as the screen shows it once every part of it has been painted again.
bool Shoot(HWND sheet, const wchar_t* name)
{
    // RDW_ALLCHILDREN with RDW_UPDATENOW repaints the sheet and every page control synchronously.
    // PumpMessages then handles anything the repaint queued before the capture.
    RedrawWindow(sheet, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    return SaveScreenshot(sheet, name);
}

// A hidden owner that stands in for the main frame.
class Owner : public fw::Window
{
public:
    Owner()
    {
        // Created without WS_VISIBLE, so it never appears. It still gives sheets an owner that a
        // modal run can disable.
        Create(0, DefaultClassName(), L"owner", WS_POPUP, RECT{0, 0, 100, 100}, nullptr, nullptr);
    }
};

class FilterSheetTest : public ::testing::Test
{
protected:
    // Skips the test on machines without a display. Otherwise it routes all message boxes into
    // g_boxes, keeping the previous handler so TearDown can put it back.
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        g_boxes.clear();
        previousBox = fw::SetMessageBoxHandler(RecordBox);
    }

    // Restores the handler even when the test failed, so later suites get ordinary message boxes.
    void TearDown() override { fw::SetMessageBoxHandler(previousBox); }

    // Opens the sheet modeless and shown without being activated.
    void Open(CFilterSheet& sheet)
    {
        // The order matters. The registry must be set before Begin, because a new filter is
        // registered there by the time Open returns, which the Add tests check with GetCount() ==
        // 1. Begin must then come before Create.
        sheet.SetRegistry(registry);
        sheet.Begin();
        ASSERT_TRUE(sheet.Create(owner));
        // Shows the sheet without activating it, so a running desktop keeps its focus while the
        // pages still get real window messages.
        SetWindowPos(sheet, nullptr, 20, 20, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        PumpMessages();
    }

    // Presses a button and hands the result to the sheet as DoModal would; the result.
    INT_PTR Press(CFilterSheet& sheet, int button)
    {
        // Handles the button's messages, then checks whether the sheet ended. A refused OK leaves
        // it open and this returns 0. Otherwise End is given the sheet's own result, as DoModal
        // would after its loop, and that result is returned.
        sheet.PressButton(button);
        fw::MessageLoop().PumpWaitingMessages();
        if (!sheet.HasEnded())
            return 0;
        sheet.End(sheet.GetResult());
        return sheet.GetResult();
    }

    CFilter* ExistingFilter(const char* name, bool enabled)
    {
        // Creates the filter through the registry, so it counts toward GetCount and the sheet
        // edits an already registered filter.
        CFilter* filter = registry.CreateNewFilter(enabled);
        filter->SetName(name);
        return filter;
    }

    CFilterFactory registry;
    Owner owner;
    fw::MessageBoxHandler previousBox = nullptr;
};

TEST_F(FilterSheetTest, AddWithAHostAndRulesRegistersTheFilterCountingWithItsRulesInOrder)
{
    // A null filter with true opens the sheet to add a filter, and Open leaves exactly one newly
    // registered filter behind.
    CFilterSheet sheet(nullptr, true);
    Open(sheet);
    CFilter* filter = sheet.GetFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(registry.GetCount(), 1);
    EXPECT_FALSE(filter->IsEnabled()); // not counting while edited
    EXPECT_EQ(sheet.GetText(), L"Filter");

    const HWND general = sheet.m_pageGeneral;
    // The non-ASCII letter checks the name's conversion. It comes back as the UTF-8 bytes
    // "\xc3\xa9".
    SetDlgItemTextW(general, IDC_FILTER_NAME, L"Mine \u00e9");
    CheckDlgButton(general, IDC_FILTER_STORE_HOSTS, BST_UNCHECKED);
    // Host type values double as combo box indices, so the constant can be passed as the index.
    Choose(general, IDC_FILTER_TYPE, Filter::kCustomIp);
    SetDlgItemTextW(general, IDC_FILTER_ADDRESS, L"192.168.1.20");

    // Leaving the General page validates it first. Page 1 holds the IP rules and page 2 the port
    // rules.
    ASSERT_TRUE(sheet.SetActivePage(1));
    const HWND ip = sheet.m_pageIp;
    AddRule(ip, IFilterParamIp::kSubnet, L"10.0.0.0", L"255.0.0.0", 0);
    AddRule(ip, IFilterParamIp::kAddress, L"10.1.2.3", L"", 1);
    ASSERT_TRUE(sheet.SetActivePage(2));
    const HWND port = sheet.m_pagePort;
    AddRule(port, IFilterParamPort::kRange, L"20", L"21", 1);
    // No message box means all three rules were accepted into the lists.
    EXPECT_TRUE(g_boxes.empty());

    // OK copies every page into the same filter object and enables it, as the next checks show.
    EXPECT_EQ(Press(sheet, PSBTN_OK), IDOK);

    EXPECT_EQ(sheet.GetFilter(), filter);
    EXPECT_TRUE(filter->IsEnabled());
    EXPECT_EQ(filter->GetName(), "Mine \xc3\xa9");
    EXPECT_FALSE(filter->GetStoreHosts());
    EXPECT_EQ(filter->GetHostType(), Filter::kCustomIp);
    EXPECT_EQ(filter->GetIp(), Address(192, 168, 1, 20));
    ASSERT_EQ(filter->GetParamIpCount(), 2);
    EXPECT_EQ(filter->GetParamIp(0)->GetType(), IFilterParamIp::kSubnet);
    EXPECT_EQ(filter->GetParamIp(0)->GetIp1(), Address(10, 0, 0, 0));
    EXPECT_EQ(filter->GetParamIp(0)->GetIp2(), Address(255, 0, 0, 0));
    EXPECT_EQ(filter->GetParamIp(0)->GetAction(), 0);
    EXPECT_EQ(filter->GetParamIp(1)->GetType(), IFilterParamIp::kAddress);
    EXPECT_EQ(filter->GetParamIp(1)->GetIp1(), Address(10, 1, 2, 3));
    EXPECT_EQ(filter->GetParamIp(1)->GetIp2(), 0u); // a single address keeps 0 as second value
    ASSERT_EQ(filter->GetParamPortCount(), 1);
    EXPECT_EQ(filter->GetParamPort(0)->GetType(), IFilterParamPort::kRange);
    // Ports are stored byte-swapped. NetPort(20) is 5120 and NetPort(21) is 5376.
    EXPECT_EQ(filter->GetParamPort(0)->GetPort1(), NetPort(20));
    EXPECT_EQ(filter->GetParamPort(0)->GetPort2(), NetPort(21));
}

TEST_F(FilterSheetTest, AddThenCancelLeavesNoFilterInTheRegistry)
{
    CFilterSheet sheet(nullptr, true);
    Open(sheet);
    ASSERT_EQ(registry.GetCount(), 1);
    SetDlgItemTextW(sheet.m_pageGeneral, IDC_FILTER_NAME, L"Gone");

    // Cancelling an added filter unregisters it, so the count goes back to 0 and the sheet hands
    // out no filter.
    EXPECT_EQ(Press(sheet, PSBTN_CANCEL), IDCANCEL);

    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_EQ(sheet.GetFilter(), nullptr);
}

TEST_F(FilterSheetTest, EditingLeavesASuspendedOrCountingFilterAsItWasOnOkAndOnCancel)
{
    // Covers all four combinations of a suspended or counting filter closed with OK or Cancel.
    // Each pass registers a fresh filter and opens its own sheet.
    for (const bool enabled : {false, true})
        for (const int button : {PSBTN_OK, PSBTN_CANCEL})
        {
            SCOPED_TRACE(testing::Message() << "enabled " << enabled << ", button " << button);
            CFilter* filter = ExistingFilter("Edited", enabled);
            CFilterSheet sheet(filter, false);
            Open(sheet);
            // The result is not checked here. Only the enabled state and the filter pointer
            // matter.
            Press(sheet, button);
            EXPECT_EQ(filter->IsEnabled(), enabled);
            EXPECT_EQ(sheet.GetFilter(), filter);
        }
}

TEST_F(FilterSheetTest, EditingAMacFilterWithoutChangesKeepsItsHostAndRules)
{
    CFilter* filter = ExistingFilter("MAC", true);
    filter->SetHostType(Filter::kCustomMac);
    filter->SetIp(Address(10, 0, 0, 9));
    filter->SetMac({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    filter->SetStoreHosts(false);
    // The rule is created by the filter but belongs to it only once AddParamPort takes it.
    auto rule = filter->CreateParamPort();
    rule->SetType(IFilterParamPort::kSingle);
    rule->SetPort1(NetPort(80));
    rule->SetAction(1);
    filter->AddParamPort(std::move(rule));

    CFilterSheet sheet(filter, false);
    Open(sheet);
    const HWND general = sheet.m_pageGeneral;
    EXPECT_EQ(ItemText(general, IDC_FILTER_NAME), L"MAC");
    // The six MAC bytes are shown as uppercase hex pairs joined by dashes.
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS_LABEL), L"MAC Address:");
    EXPECT_EQ(IsDlgButtonChecked(general, IDC_FILTER_STORE_HOSTS), BST_UNCHECKED);
    // The Select button is visible only while the host type is a custom MAC.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(general, IDC_FILTER_SELECT_MAC)));
    ASSERT_TRUE(sheet.SetActivePage(2));
    const HWND list = GetDlgItem(sheet.m_pagePort, IDC_FILTER_PORT_RULES);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(CellText(list, 0, 0), L"Single");
    EXPECT_EQ(CellText(list, 0, 1), L"80");
    EXPECT_EQ(CellText(list, 0, 2), L"Include");

    // OK with no edits must keep the stored IP even though the field showed the MAC. It must also
    // keep the port rule, which was read back from the list.
    EXPECT_EQ(Press(sheet, PSBTN_OK), IDOK);

    EXPECT_EQ(filter->GetMac(), (std::vector<uint8_t>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
    EXPECT_EQ(filter->GetIp(), Address(10, 0, 0, 9));
    EXPECT_EQ(filter->GetHostType(), Filter::kCustomMac);
    ASSERT_EQ(filter->GetParamPortCount(), 1);
    EXPECT_EQ(filter->GetParamPort(0)->GetPort1(), NetPort(80));
}

TEST_F(FilterSheetTest, TheGeneralPageRefusesAHostThatIsNotAnAddressAndKeepsTheFocusOnIt)
{
    const struct
    {
        int type;
        const wchar_t* text;
        bool accepted;
    } cases[] = {
        {Filter::kCustomIp, L"10.0.0.300", false},
        {Filter::kCustomIp, L"host", false},
        {Filter::kCustomIp, L"24", false},
        {Filter::kCustomMac, L"00-11-22-33-44", false},
        {Filter::kCustomMac, L"0011.2233.4455", false},
        {Filter::kCustomIp, L"255.255.255.255", true},
        {Filter::kCustomMac, L"aa-bb-cc-dd-ee-ff", true},
        {Filter::kMyComputer, L"anything", true},
    };
    CFilter* filter = ExistingFilter("Host", true);
    CFilterSheet sheet(filter, false);
    Open(sheet);
    const HWND general = sheet.m_pageGeneral;
    for (const auto& c : cases)
    {
        // The pointer difference gives the case's index in the table.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        // A refused page change leaves page 0 active and an accepted one moves to page 1, so each
        // case starts again from the General page.
        if (sheet.GetActiveIndex() != 0)
        {
            ASSERT_TRUE(sheet.SetActivePage(0));
        }
        Choose(general, IDC_FILTER_TYPE, c.type);
        SetDlgItemTextW(general, IDC_FILTER_ADDRESS, c.text);

        // The case is accepted only if the call succeeds and page 1 is really active. kMyComputer
        // takes any text, because its address field is not read.
        EXPECT_EQ(sheet.SetActivePage(1) && sheet.GetActiveIndex() == 1, c.accepted);

        if (!c.accepted)
        {
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            // Exactly one message box per refusal. Its text must name the kind of address that was
            // expected.
            ASSERT_EQ(g_boxes.size(), 1u);
            EXPECT_NE(g_boxes[0].find(c.type == Filter::kCustomIp ? L"IP address" : L"MAC address"),
                      std::wstring::npos);
            // After a refusal the focus goes back to the address field, so the user can correct it
            // at once.
            EXPECT_EQ(GetFocus(), GetDlgItem(general, IDC_FILTER_ADDRESS));
        }
    }
    // OK refuses the same way: the sheet stays open and the filter unchanged.
    if (sheet.GetActiveIndex() != 0)
    {
        ASSERT_TRUE(sheet.SetActivePage(0));
    }
    Choose(general, IDC_FILTER_TYPE, Filter::kCustomIp);
    // "1.2.3" has only three parts, so OK refuses it just as a page change would.
    SetDlgItemTextW(general, IDC_FILTER_ADDRESS, L"1.2.3");
    // The sheet did not end, so Press returns 0.
    EXPECT_EQ(Press(sheet, PSBTN_OK), 0);
    EXPECT_FALSE(sheet.HasEnded());
    // The filter still has the host type it was created with.
    EXPECT_EQ(filter->GetHostType(), Filter::kMyComputer);
    // Cancel still closes a sheet that OK refused.
    EXPECT_EQ(Press(sheet, PSBTN_CANCEL), IDCANCEL);
}

TEST_F(FilterSheetTest, ChangingTheHostTypeRelabelsTheFieldAndShowsSelectOnlyForMac)
{
    CFilterSheet sheet(nullptr, true);
    Open(sheet);
    const HWND general = sheet.m_pageGeneral;
    const HWND address = GetDlgItem(general, IDC_FILTER_ADDRESS);
    const HWND select = GetDlgItem(general, IDC_FILTER_SELECT_MAC);
    // A new filter: this computer, the store-hosts box checked.
    EXPECT_EQ(SendDlgItemMessageW(general, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(IsDlgButtonChecked(general, IDC_FILTER_STORE_HOSTS), BST_CHECKED);
    // With this computer as the host, the address field is disabled and Select is hidden.
    EXPECT_FALSE(IsWindowEnabled(address));
    EXPECT_FALSE(IsWindowVisible(select));

    // Switching to MAC shows MAC-format text, relabels the field, enables it and shows Select.
    Choose(general, IDC_FILTER_TYPE, Filter::kCustomMac);
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS), L"00-00-00-00-00-00");
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS_LABEL), L"MAC Address:");
    EXPECT_TRUE(IsWindowEnabled(address));
    EXPECT_TRUE(IsWindowVisible(select));
    EXPECT_TRUE(Shoot(sheet, L"filter-sheet-general"));

    // Switching back changes only the label and the enabled state. The text typed for the MAC
    // stays in the field.
    Choose(general, IDC_FILTER_TYPE, Filter::kMyComputer);
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS), L"00-00-00-00-00-00"); // the text stays
    EXPECT_EQ(ItemText(general, IDC_FILTER_ADDRESS_LABEL), L"IP Address:");
    EXPECT_FALSE(IsWindowEnabled(address));
    EXPECT_FALSE(IsWindowVisible(select));
    // Cancelling also unregisters the new filter before the fixture's registry goes away.
    Press(sheet, PSBTN_CANCEL);
}

TEST_F(FilterSheetTest, TheIpPageChecksEachRuleBeforeAddingIt)
{
    const struct
    {
        int type;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* message; // null: added, with this cell text
        const wchar_t* cell;
        // This control must have the focus after a refusal. Accepted cases leave it 0 and never
        // read it.
        int focus;
    } cases[] = {
        {IFilterParamIp::kRange, L"10.0.0.1", L"10.0.0.1", L"Invalid IP range", nullptr,
         IDC_FILTER_SECOND},
        {IFilterParamIp::kRange, L"10.0.0.1", L"10.0.0.2", nullptr, L"10.0.0.1 - 10.0.0.2", 0},
        {IFilterParamIp::kRange, L"10.0.0.200", L"10.0.1.1", nullptr, L"10.0.0.200 - 10.0.1.1", 0},
        {IFilterParamIp::kRange, L"10.0.0.1", L"", L"Invalid IP range", nullptr, IDC_FILTER_SECOND},
        {IFilterParamIp::kRange, L"10.0.0.1", L"10.0.0.x", L"Invalid IP range", nullptr,
         IDC_FILTER_SECOND},
        {IFilterParamIp::kSubnet, L"192.168.1.0", L"255.255.255.0", nullptr,
         L"192.168.1.0 / 255.255.255.0", 0},
        {IFilterParamIp::kSubnet, L"192.168.1.0", L"", L"Invalid subnet mask", nullptr,
         IDC_FILTER_SECOND},
        {IFilterParamIp::kSubnet, L"192.168.1.0", L"24", L"Invalid subnet mask", nullptr,
         IDC_FILTER_SECOND},
        {IFilterParamIp::kAddress, L"10.9.8.7", L"1.1.1.1", nullptr, L"10.9.8.7", 0},
        {IFilterParamIp::kAddress, L"ten", L"", L"Invalid IP address", nullptr, IDC_FILTER_FIRST},
    };
    CFilterSheet sheet(nullptr, true);
    Open(sheet);
    ASSERT_TRUE(sheet.SetActivePage(1));
    const HWND page = sheet.m_pageIp;
    const HWND list = GetDlgItem(page, IDC_FILTER_IP_RULES);
    // A new filter's list starts empty with "Include" chosen.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // Index 1 is "Include", the action AddRule also uses by default.
    EXPECT_EQ(SendDlgItemMessageW(page, IDC_FILTER_ACTION, CB_GETCURSEL, 0, 0), 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        // Row count before the attempt. A refused rule must leave it unchanged, and an accepted
        // one must add one row at the end.
        const LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        AddRule(page, c.type, c.first, c.second);
        if (c.message)
        {
            EXPECT_EQ(g_boxes, std::vector<std::wstring>{c.message});
            EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), rows);
            EXPECT_EQ(GetFocus(), GetDlgItem(page, c.focus));
            continue;
        }
        EXPECT_TRUE(g_boxes.empty());
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), rows + 1);
        EXPECT_EQ(CellText(list, int(rows), 1), c.cell);
        EXPECT_EQ(CellText(list, int(rows), 2), L"Include");
    }
    EXPECT_EQ(sheet.m_pageIp.GetRules().back().GetIp2(), 0u);
    // Row height 16, whatever the list view measured before it had its object.
    RECT row{};
    // For LVM_GETITEMRECT, left carries which rectangle is wanted on input and the call overwrites
    // it with the result.
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 0, LPARAM(&row));
    // A row height of 16 means the row's text in the list is drawn at this fixed height.
    EXPECT_EQ(row.bottom - row.top, 16);
    EXPECT_TRUE(Shoot(sheet, L"filter-sheet-ip"));
    Press(sheet, PSBTN_CANCEL);
}

TEST_F(FilterSheetTest, ThePortPageRefusesPortsOutsideTheirRangeAndBackwardRanges)
{
    const struct
    {
        int type;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* message;
        const wchar_t* cell;
    } cases[] = {
        {IFilterParamPort::kRange, L"20", L"21", nullptr, L"20 - 21"},
        {IFilterParamPort::kRange, L"21", L"20", L"Invalid port range", nullptr},
        {IFilterParamPort::kRange, L"21", L"21", L"Invalid port range", nullptr},
        {IFilterParamPort::kRange, L"21", L"", L"Invalid port range", nullptr},
        {IFilterParamPort::kRange, L"1000", L"70000", L"Enter a port number between 0 and 65535.",
         nullptr},
        {IFilterParamPort::kSingle, L"70000", L"", L"Enter a port number between 0 and 65535.",
         nullptr},
        {IFilterParamPort::kSingle, L"-1", L"", L"Enter a port number between 0 and 65535.",
         nullptr},
        {IFilterParamPort::kSingle, L"http", L"", L"Enter a port number between 0 and 65535.",
         nullptr},
        {IFilterParamPort::kSingle, L"80", L"", nullptr, L"80"},
        {IFilterParamPort::kSingle, L"65535", L"9", nullptr, L"65535"},
    };
    CFilterSheet sheet(nullptr, true);
    Open(sheet);
    ASSERT_TRUE(sheet.SetActivePage(2));
    const HWND page = sheet.m_pagePort;
    const HWND list = GetDlgItem(page, IDC_FILTER_PORT_RULES);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        // Rows before the attempt, compared the same way as on the IP page. The focus is not
        // checked here.
        const LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        AddRule(page, c.type, c.first, c.second);
        if (c.message)
        {
            EXPECT_EQ(g_boxes, std::vector<std::wstring>{c.message});
            EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), rows);
            continue;
        }
        EXPECT_TRUE(g_boxes.empty());
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), rows + 1);
        EXPECT_EQ(CellText(list, int(rows), 1), c.cell);
    }
    // A single port keeps 0 as its second port, whatever the disabled field holds.
    EXPECT_EQ(sheet.m_pagePort.GetRules().back().GetPort2(), 0);
    // The last case chose a single port, so the first field is labelled for one port and the
    // second is disabled.
    EXPECT_EQ(ItemText(page, IDC_FILTER_FIRST_LABEL), L"Port:");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FILTER_SECOND)));
    EXPECT_TRUE(Shoot(sheet, L"filter-sheet-port"));
    Press(sheet, PSBTN_CANCEL);
}

TEST_F(FilterSheetTest, RemovingSelectedRulesKeepsTheOthersInOrderOnBothRulePages)
{
    CFilter* filter = ExistingFilter("Rules", true);
    CFilterSheet sheet(filter, false);
    Open(sheet);
    ASSERT_TRUE(sheet.SetActivePage(1));
    const HWND ip = sheet.m_pageIp;
    // Five single-address rules and then three single ports give both lists known rows to remove
    // from.
    for (const wchar_t* address : {L"1.0.0.1", L"1.0.0.2", L"1.0.0.3", L"1.0.0.4", L"1.0.0.5"})
        AddRule(ip, IFilterParamIp::kAddress, address, L"");
    ASSERT_TRUE(sheet.SetActivePage(2));
    const HWND port = sheet.m_pagePort;
    for (const wchar_t* number : {L"1", L"2", L"3"})
        AddRule(port, IFilterParamPort::kSingle, number, L"");

    // Sets LVIS_SELECTED on each listed row without clearing the others, so several rows end up
    // selected at once.
    const auto select = [](HWND list, std::initializer_list<int> rows)
    {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED;
        for (int row : rows)
        {
            state.state = LVIS_SELECTED;
            SendMessageW(list, LVM_SETITEMSTATE, WPARAM(row), LPARAM(&state));
        }
    };
    select(GetDlgItem(ip, IDC_FILTER_IP_RULES), {0, 2, 4});
    Click(ip, IDC_FILTER_REMOVE);
    // Removing the second port leaves ports 1 and 3, in that order.
    select(GetDlgItem(port, IDC_FILTER_PORT_RULES), {1});
    Click(port, IDC_FILTER_REMOVE);
    EXPECT_EQ(CellText(GetDlgItem(ip, IDC_FILTER_IP_RULES), 1, 1), L"1.0.0.4");

    // The removals reach the filter only through OK, which writes both lists back in their shown
    // order.
    EXPECT_EQ(Press(sheet, PSBTN_OK), IDOK);

    ASSERT_EQ(filter->GetParamIpCount(), 2);
    EXPECT_EQ(filter->GetParamIp(0)->GetIp1(), Address(1, 0, 0, 2));
    EXPECT_EQ(filter->GetParamIp(1)->GetIp1(), Address(1, 0, 0, 4));
    ASSERT_EQ(filter->GetParamPortCount(), 2);
    EXPECT_EQ(filter->GetParamPort(0)->GetPort1(), NetPort(1));
    EXPECT_EQ(filter->GetParamPort(1)->GetPort1(), NetPort(3));
}

TEST_F(FilterSheetTest, DoubleClickingARuleCopiesItBackIntoTheFields)
{
    CFilter* filter = ExistingFilter("Copy", true);
    auto rule = filter->CreateParamIp();
    rule->SetType(IFilterParamIp::kRange);
    rule->SetIp1(Address(10, 0, 0, 1));
    rule->SetIp2(Address(10, 0, 0, 9));
    rule->SetAction(0);
    filter->AddParamIp(std::move(rule));
    CFilterSheet sheet(filter, false);
    Open(sheet);
    ASSERT_TRUE(sheet.SetActivePage(1));
    const HWND page = sheet.m_pageIp;

    // Builds the NM_DBLCLK notification a list view sends, naming row 0. It goes to the page as
    // WM_NOTIFY with the list's ID.
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = GetDlgItem(page, IDC_FILTER_IP_RULES);
    click.hdr.idFrom = IDC_FILTER_IP_RULES;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 0;
    SendMessageW(page, WM_NOTIFY, IDC_FILTER_IP_RULES, LPARAM(&click));

    // The rule's two addresses, its action, its type and the matching "From IP:" label all go back
    // into the input fields.
    EXPECT_EQ(ItemText(page, IDC_FILTER_FIRST), L"10.0.0.1");
    EXPECT_EQ(ItemText(page, IDC_FILTER_SECOND), L"10.0.0.9");
    EXPECT_EQ(SendDlgItemMessageW(page, IDC_FILTER_ACTION, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendDlgItemMessageW(page, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0),
              IFilterParamIp::kRange);
    EXPECT_EQ(ItemText(page, IDC_FILTER_FIRST_LABEL), L"From IP:");
    Press(sheet, PSBTN_CANCEL);
}

// The General page with Select's two seams answered by the test.
class SelectPage : public CDlgFilterGeneral
{
public:
    std::wstring host;
    std::vector<std::wstring> resolved;

protected:
    // Returns the preset host as if the user had typed it and pressed OK.
    bool AskHost(std::wstring& text) override
    {
        text = host;
        return true;
    }
    bool ResolveHost(const std::wstring& text, uint32_t& address) override
    {
        resolved.push_back(text);
        if (text != L"router" && text != L"010.0.0.1")
            return false;
        address = Address(10, 0, 0, 1);
        return true;
    }
};

// Destination of the last ARP request, compared with Address(10, 0, 0, 1) after each case.
uint32_t g_arpAddress = 0;
// Decides whether FakeSendArp succeeds or fails with this code.
DWORD g_arpResult = NO_ERROR;

// Installed through SetSendArp. It records the destination and, on success, writes six fixed bytes
// and sets the length to 6. On failure it overwrites eight bytes and returns the error, leaving
// the length unchanged, so the buffer passed in must hold at least eight bytes.
DWORD FakeSendArp(uint32_t destination, uint32_t, void* mac, ULONG* length)
{
    g_arpAddress = destination;
    auto* bytes = static_cast<uint8_t*>(mac);
    if (g_arpResult != NO_ERROR)
    {
        // A failed call that scribbles on the buffer and leaves a length.
        for (int i = 0; i < 8; ++i)
            bytes[i] = 0xEE;
        return g_arpResult;
    }
    const uint8_t answer[6] = {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};
    std::copy(answer, answer + 6, bytes);
    *length = 6;
    return NO_ERROR;
}

TEST_F(FilterSheetTest, SelectFillsInTheMacAddressThatTheSystemReports)
{
    // The previous ARP function is kept and restored at the end, so other tests get the original.
    const auto previous = CDlgFilterGeneral::SetSendArp(FakeSendArp);
    SelectPage page;
    CFilter* filter = ExistingFilter("Select", true);
    // The filter is attached before the page is added, because the page reads it when its window
    // is created.
    page.SetFilter(filter, false);
    // A plain property sheet that holds only this page lets the overridden AskHost and ResolveHost
    // be used without a CFilterSheet.
    fw::PropertySheet sheet(L"Select");
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create(owner));
    sheet.ShowWindow(SW_SHOWNOACTIVATE);
    // The Select button works only with the MAC host type.
    Choose(page, IDC_FILTER_TYPE, Filter::kCustomMac);
    // The typed name is checked at the end, to show that Select touches nothing but the address
    // field.
    SetDlgItemTextW(page, IDC_FILTER_NAME, L"typed name");

    const struct
    {
        const wchar_t* host;
        DWORD arp;
        const wchar_t* field;
        const wchar_t* message;
        bool resolves;
    } cases[] = {
        {L"10.0.0.1", NO_ERROR, L"02-42-AC-11-00-02", nullptr, false},
        {L"router", NO_ERROR, L"02-42-AC-11-00-02", nullptr, true},
        {L"010.0.0.1", NO_ERROR, L"02-42-AC-11-00-02", nullptr, true}, // not the exact form
        {L"nowhere", NO_ERROR, L"11-22-33-44-55-66", L"Can't resolve: nowhere", true},
        {L"10.0.0.1", ERROR_BAD_NET_NAME, L"00-00-00-00-00-00", L"Detecting MAC address is failed.",
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        page.resolved.clear();
        page.host = c.host;
        g_arpResult = c.arp;
        // The field is reset before each case, so a field left alone reads back as this text.
        SetDlgItemTextW(page, IDC_FILTER_ADDRESS, L"11-22-33-44-55-66");
        Click(page, IDC_FILTER_SELECT_MAC);
        EXPECT_EQ(ItemText(page, IDC_FILTER_ADDRESS), c.field);
        EXPECT_EQ(g_boxes,
                  c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
        EXPECT_EQ(!page.resolved.empty(), c.resolves);
        // The ARP target is checked only when a request was made: on success, or on the ARP
        // failure itself. An unresolved host stops before any request.
        if (!c.message || c.arp != NO_ERROR)
        {
            EXPECT_EQ(g_arpAddress, Address(10, 0, 0, 1));
        }
    }
    // Only the address field changed.
    EXPECT_EQ(ItemText(page, IDC_FILTER_NAME), L"typed name");
    EXPECT_EQ(SendDlgItemMessageW(page, IDC_FILTER_TYPE, CB_GETCURSEL, 0, 0), Filter::kCustomMac);
    // Closes the sheet through Cancel and handles its messages before the ARP function is
    // restored.
    sheet.PressButton(PSBTN_CANCEL);
    fw::MessageLoop().PumpWaitingMessages();
    CDlgFilterGeneral::SetSendArp(previous);
}

// What the "Select MAC Address" box saw of its owner while it ran.
struct MacBoxSeen
{
    // The sheet whose enabled state is sampled while the box is up.
    HWND sheet = nullptr;
    bool found = false;
    HWND owner = nullptr;
    // Starts true, so only a real sample taken inside the box's loop can make it false.
    bool sheetEnabled = true;
    // Set only by EndMacBox, when the box had to be destroyed after five seconds.
    bool timedOut = false;
} g_macBox;

// Returns FALSE to stop the enumeration at the first window with the box's title, storing its
// handle through the LPARAM pointer.
BOOL CALLBACK FindMacBox(HWND hwnd, LPARAM found)
{
    wchar_t title[64] = L"";
    GetWindowTextW(hwnd, title, 64);
    if (std::wstring(title) != L"Select MAC Address")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

// Only top-level windows of this thread are searched, since the box runs modal on the test's own
// thread.
HWND MacBoxOfThisThread()
{
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMacBox, reinterpret_cast<LPARAM>(&box));
    return box;
}

// Runs inside the box's modal loop: looks at its owner, then cancels it.
void CALLBACK InspectMacBox(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND box = MacBoxOfThisThread();
    if (!box)
        return; // not up yet
    // One sample is enough, and the timer is stopped so it cannot act after the box closes.
    KillTimer(nullptr, id);
    g_macBox.found = true;
    g_macBox.owner = GetWindow(box, GW_OWNER);
    g_macBox.sheetEnabled = IsWindowEnabled(g_macBox.sheet) != FALSE;
    // Cancelling ends the box's modal loop, which lets the Click in the test return.
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

// Fails the test instead of hanging it should the box never end.
void CALLBACK EndMacBox(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    g_macBox.timedOut = true;
    // Destroying the box also ends its loop, and the test then fails on timedOut.
    if (const HWND box = MacBoxOfThisThread())
        DestroyWindow(box);
}

TEST_F(FilterSheetTest, TheSelectMacAddressBoxIsOwnedByTheSheetWhichIsDisabledMeanwhile)
{
    CDlgFilterGeneral page;
    CFilter* filter = ExistingFilter("Select owner", true);
    page.SetFilter(filter, false);
    fw::PropertySheet sheet(L"Select owner");
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create(owner));
    sheet.ShowWindow(SW_SHOWNOACTIVATE);
    Choose(page, IDC_FILTER_TYPE, Filter::kCustomMac);
    SetDlgItemTextW(page, IDC_FILTER_ADDRESS, L"11-22-33-44-55-66");
    g_macBox = MacBoxSeen{};
    g_macBox.sheet = sheet;
    // The inspector polls every 20 ms, while the watchdog fires once after five seconds.
    const UINT_PTR inspect = SetTimer(nullptr, 0, 20, InspectMacBox);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, EndMacBox);

    // Blocks inside the box's modal loop until InspectMacBox cancels it.
    Click(page, IDC_FILTER_SELECT_MAC);

    // Both timers are stopped here, in case the box never appeared and neither timer stopped
    // itself.
    KillTimer(nullptr, inspect);
    KillTimer(nullptr, watchdog);
    EXPECT_FALSE(g_macBox.timedOut);
    ASSERT_TRUE(g_macBox.found);
    EXPECT_EQ(g_macBox.owner, static_cast<HWND>(sheet));
    // The sheet was disabled while the box ran. The next line shows it is enabled again once the
    // box closed.
    EXPECT_FALSE(g_macBox.sheetEnabled);
    // Cancelled: the sheet is usable again and the field as it was.
    EXPECT_TRUE(IsWindowEnabled(sheet));
    // Cancel leaves the address field as it was and shows no message.
    EXPECT_EQ(ItemText(page, IDC_FILTER_ADDRESS), L"11-22-33-44-55-66");
    EXPECT_TRUE(g_boxes.empty());
    sheet.PressButton(PSBTN_CANCEL);
    fw::MessageLoop().PumpWaitingMessages();
}

// Timer callbacks receive no context, so the running sheet and what it saw are passed through
// these globals.
CFilterSheet* g_running = nullptr;
HWND g_owner = nullptr;
bool g_ownerEnabledInside = true;
int g_registeredInside = 0;
CFilterFactory* g_registry = nullptr;

// Runs inside the sheet's modal loop: looks at the owner, then cancels the sheet.
void CALLBACK CancelRunningSheet(HWND, UINT, UINT_PTR id, DWORD)
{
    // One-shot timer: it stops itself, so the sheet is cancelled only once.
    KillTimer(nullptr, id);
    if (!g_running)
        return;
    // Sampled inside DoModal's loop, where the owner should be disabled.
    g_ownerEnabledInside = IsWindowEnabled(g_owner) != FALSE;
    g_registeredInside = g_registry->GetCount();
    // Ends the modal loop with IDCANCEL, the result DoModal then returns.
    g_running->PressButton(PSBTN_CANCEL);
}

// Fails the test instead of hanging it should the loop never end.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    // Destroying the sheet's window ends DoModal's loop. The test stops this timer once DoModal
    // returns.
    if (g_running)
        g_running->DestroyWindow();
}

TEST_F(FilterSheetTest, TheModalSheetOfAddKeepsItsOwnerDisabledAndACancelledFilterIsRemoved)
{
    // The owner is passed to the constructor, so DoModal disables it for as long as the sheet
    // runs.
    CFilterSheet sheet(nullptr, true, owner);
    sheet.SetRegistry(registry);
    g_running = &sheet;
    g_owner = owner;
    g_registry = &registry;
    g_ownerEnabledInside = true;
    // The timer's ID is not kept, because CancelRunningSheet stops its own timer.
    SetTimer(nullptr, 0, 50, CancelRunningSheet);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 5000, Watchdog);

    // DoModal runs its own loop, which dispatches both thread timers.
    const INT_PTR result = sheet.DoModal();

    KillTimer(nullptr, watchdog);
    g_running = nullptr;
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(g_ownerEnabledInside);
    EXPECT_EQ(g_registeredInside, 1); // registered while the sheet ran
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Once the loop ends, the cancelled new filter is unregistered and the owner is enabled again.
    EXPECT_EQ(registry.GetCount(), 0);
    EXPECT_EQ(sheet.GetFilter(), nullptr);
    // DoModal leaves no window behind.
    EXPECT_FALSE(sheet.IsWindow());
}

TEST(DlgFilterMac, ReadsTheHostTextOnOk)
{
    SKIP_WITHOUT_DISPLAY();
    CDlgFilterMac box(nullptr);
    // Created modeless with no owner, so no modal loop is needed.
    ASSERT_TRUE(box.Create(nullptr));
    EXPECT_EQ(box.GetText(), L"Select MAC Address");
    SetDlgItemTextW(box, IDC_FILTER_MAC_HOST, L"printer.lan");
    // OK reads the host field and then destroys the box.
    box.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(box.GetDlgItem(IDOK)));
    // The host text is still available after the window is gone.
    EXPECT_EQ(box.GetHost(), L"printer.lan");
    EXPECT_FALSE(box.IsWindow());
}
} // namespace
