/*
 * Drives fw::PropertySheet and fw::PropertyPage through the frame fixture. A TestSheet holds three
 * TestPages built from the test templates, and each page logs its init, kill-active, apply, OK and
 * cancel calls to g_log so the tests can check which pages were called and in what order. Message
 * boxes go to RecordBox instead of the screen, so a refused field shows up as text in g_boxes. The
 * tests cover creating only the first page, the OK, Cancel and Help buttons, validation keeping a
 * page current, a failed apply keeping the sheet open, owner-drawn row measuring, and a modal run
 * through the framework's loop.
 */
#include "PropertySheet.h"

#include "DataExchange.h"
#include "FrameTestSupport.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "PropertyPage.h"
#include "PropertySheetTestIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_log;
std::vector<std::wstring> g_boxes;

// Returns IDOK so a validation message counts as acknowledged and the code goes on.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

// A list whose rows are as high as it says, so that a test can tell whether its own measuring
// reached the list view.
class MeasuredList : public fw::Window
{
public:
    // The test checks that an inserted row is exactly this tall.
    static constexpr UINT kRowHeight = 27;

protected:
    // Returning true reports the item as measured, so the itemHeight set here is what the list
    // view gets.
    bool MeasureItem(MEASUREITEMSTRUCT& item) override
    {
        item.itemHeight = kRowHeight;
        return true;
    }
};

class TestPage : public fw::PropertyPage
{
public:
    // PSP_HASHELP marks each page as having help, so the sheet's Help button is enabled on every
    // page.
    TestPage(UINT templateId, std::string name) : PropertyPage(templateId, PSP_HASHELP), name(name)
    {
    }

    std::string name;
    int number = 1;
    std::wstring text;
    bool failApply = false;
    // A message posted to the page's first edit once the page exists.
    UINT keyOnInit = 0;
    HWND ownerAtInit = nullptr;
    bool ownerEnabledAtInit = true;
    MeasuredList list;

protected:
    bool OnInitDialog() override
    {
        g_log.push_back("init " + name);
        // The owner is read during page initialisation, while DoModal still has it disabled, so
        // the modal test can check both the owner and its state.
        ownerAtInit = GetWindow(GetSheetHwnd(), GW_OWNER);
        ownerEnabledAtInit = ownerAtInit && IsWindowEnabled(ownerAtInit);
        // The key is posted rather than sent, so it arrives through the message loop and its
        // PreTranslateMessage chain once the dialog is running.
        const bool result = PropertyPage::OnInitDialog();
        if (keyOnInit)
        {
            // The Fields template has a number edit; the other two templates have a text edit.
            const int edit =
                GetTemplateId() == IDD_SHEET_PAGE_FIELDS ? IDC_SHEET_NUMBER : IDC_SHEET_TEXT;
            PostMessageW(GetDlgItem(edit), WM_KEYDOWN, keyOnInit, 1);
        }
        return result;
    }

    void DoDataExchange(fw::DataExchange& dx) override
    {
        if (GetTemplateId() == IDD_SHEET_PAGE_FIELDS)
        {
            // The exchange attaches the page's MeasuredList object to the list control, which the
            // row-measuring test relies on.
            dx.Control(IDC_SHEET_LIST, list);
            // A non-numeric entry is refused with "Enter an integer." and keeps the page current,
            // as the refused-fields test shows.
            dx.Int(IDC_SHEET_NUMBER, number);
        }
        else
        {
            dx.Text(IDC_SHEET_TEXT, text);
        }
    }

    bool OnKillActive() override
    {
        g_log.push_back("kill " + name);
        return PropertyPage::OnKillActive();
    }

    // When failApply is set the expression stops before the base call, so a failing page never
    // reaches PropertyPage::OnApply.
    bool OnApply() override
    {
        g_log.push_back("apply " + name);
        return !failApply && PropertyPage::OnApply();
    }

    // OnOK and OnCancel do not call the base; they only log.
    void OnOK() override { g_log.push_back("ok " + name); }
    void OnCancel() override { g_log.push_back("cancel " + name); }
};

class TestSheet : public fw::PropertySheet
{
public:
    explicit TestSheet(HWND parent = nullptr) : PropertySheet(L"Test Sheet", parent)
    {
        // PSH_NOAPPLYNOW hides the Apply button and PSH_HASHELP shows Help.
        AddSheetFlags(PSH_NOAPPLYNOW | PSH_HASHELP);
        // Pages are added in tab order: Fields, Plain, Last.
        AddPage(fields);
        AddPage(plain);
        AddPage(last);
    }

    TestPage fields{IDD_SHEET_PAGE_FIELDS, "Fields"};
    TestPage plain{IDD_SHEET_PAGE_PLAIN, "Plain"};
    TestPage last{IDD_SHEET_PAGE_LAST, "Last"};
};

class PropertySheetTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (IsSkipped())
            return;
        g_log.clear();
        g_boxes.clear();
        previousBox = fw::SetMessageBoxHandler(RecordBox);
    }

    void TearDown() override
    {
        fw::SetMessageBoxHandler(previousBox);
        FrameFixture::TearDown();
    }

    // Reads a tab's label through the sheet's tab control, up to 63 characters plus the NUL.
    std::wstring TabText(HWND sheet, int index) const
    {
        const HWND tab = HWND(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        wchar_t text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tab, TCM_GETITEMW, WPARAM(index), LPARAM(&item));
        return text;
    }

    // Shown without being activated: destroying an active window waits for a window manager.
    bool Open(TestSheet& sheet)
    {
        // The sheet is made modeless with the frame as its parent; this returns false if the sheet
        // could not be made.
        if (!sheet.Create(frame))
            return false;
        sheet.ShowWindow(SW_SHOWNOACTIVATE);
        return true;
    }

    fw::MessageBoxHandler previousBox = nullptr;
};

TEST_F(PropertySheetTest, ShowsEachPageUnderItsTemplateCaptionAndMakesOnlyTheFirstPage)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));

    EXPECT_EQ(sheet.GetText(), L"Test Sheet");
    EXPECT_EQ(TabText(sheet, 0), L"Fields");
    EXPECT_EQ(TabText(sheet, 1), L"Plain");
    EXPECT_EQ(TabText(sheet, 2), L"Last");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // Pages are created only when first shown.
    EXPECT_TRUE(sheet.fields.IsCreated());
    EXPECT_FALSE(sheet.plain.IsCreated());
    EXPECT_FALSE(sheet.last.IsCreated());
    EXPECT_EQ(sheet.fields.GetSheetHwnd(), sheet.GetHwnd());
    EXPECT_EQ(g_log, std::vector<std::string>{"init Fields"});

    // No Apply button; a Help button.
    const HWND apply = sheet.GetDlgItem(0x3021);
    EXPECT_TRUE(!apply || !IsWindowVisible(apply));
    const HWND help = sheet.GetDlgItem(IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(IsWindowVisible(help));
}

TEST_F(PropertySheetTest, OkAppliesOnlyTheCreatedPagesInPageOrder)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    ASSERT_TRUE(sheet.SetActivePage(2));
    const HWND hwnd = sheet;
    g_log.clear();

    sheet.PressButton(PSBTN_OK);
    fw::MessageLoop().PumpWaitingMessages();

    // OK first kills the active page, Last, then applies and OKs each created page in page order.
    // Plain was never shown, so it is skipped.
    EXPECT_EQ(g_log, (std::vector<std::string>{"kill Last", "apply Fields", "ok Fields",
                                               "apply Last", "ok Last"}));
    EXPECT_TRUE(sheet.HasEnded());
    EXPECT_EQ(sheet.GetResult(), IDOK);
    EXPECT_FALSE(IsWindow(hwnd));
    // Once the sheet has closed, the pages' windows are gone too.
    EXPECT_FALSE(sheet.fields.IsCreated());
}

TEST_F(PropertySheetTest, APageWhoseFieldsAreRefusedStaysCurrentWithTheFocusOnTheField)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    SetDlgItemTextW(sheet.fields, IDC_SHEET_NUMBER, L"abc");

    // Leaving Fields validates it. "abc" is refused, so the switch does not happen and Plain is
    // never created.
    sheet.SetActivePage(1);

    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.plain.IsCreated());
    EXPECT_EQ(g_boxes, std::vector<std::wstring>{L"Enter an integer."});
    EXPECT_EQ(GetFocus(), sheet.fields.GetDlgItem(IDC_SHEET_NUMBER));

    // OK asks the current page first: refused again, the sheet stays.
    sheet.PressButton(PSBTN_OK);
    fw::MessageLoop().PumpWaitingMessages();
    EXPECT_FALSE(sheet.HasEnded());
    EXPECT_TRUE(sheet.IsWindow());
    // The second refusal shows the same message again, which makes two boxes.
    EXPECT_EQ(g_boxes.size(), 2u);

    SetDlgItemTextW(sheet.fields, IDC_SHEET_NUMBER, L"31");
    sheet.PressButton(PSBTN_OK);
    fw::MessageLoop().PumpWaitingMessages();
    EXPECT_EQ(sheet.GetResult(), IDOK);
    // Once the entry is accepted, the exchange stores 31 in number.
    EXPECT_EQ(sheet.fields.number, 31);
}

TEST_F(PropertySheetTest, APageThatFailsToApplyKeepsTheSheetOpen)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    ASSERT_TRUE(sheet.SetActivePage(1));
    sheet.plain.failApply = true;

    sheet.PressButton(PSBTN_OK);
    fw::MessageLoop().PumpWaitingMessages();

    EXPECT_FALSE(sheet.HasEnded());
    // A result of 0 means the sheet has not ended yet.
    EXPECT_EQ(sheet.GetResult(), 0);
    EXPECT_TRUE(sheet.IsWindow());
    EXPECT_NE(sheet.GetActiveIndex(), -1);

    sheet.plain.failApply = false;
    g_log.clear();
    sheet.PressButton(PSBTN_OK);
    fw::MessageLoop().PumpWaitingMessages();
    EXPECT_EQ(sheet.GetResult(), IDOK);
    // Fields was created when the sheet opened and Plain by SetActivePage(1), so both are applied;
    // Last never was.
    EXPECT_EQ(g_log, (std::vector<std::string>{"kill Plain", "apply Fields", "ok Fields",
                                               "apply Plain", "ok Plain"}));
}

TEST_F(PropertySheetTest, CancelResetsTheCreatedPagesAndAppliesNone)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    ASSERT_TRUE(sheet.SetActivePage(1));
    const HWND hwnd = sheet;
    g_log.clear();

    sheet.PressButton(PSBTN_CANCEL);
    fw::MessageLoop().PumpWaitingMessages();

    // Cancel calls OnCancel on each created page in page order, and logs no kill or apply.
    EXPECT_EQ(g_log, (std::vector<std::string>{"cancel Fields", "cancel Plain"}));
    EXPECT_EQ(sheet.GetResult(), IDCANCEL);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(PropertySheetTest, HelpReachesTheMainFrameAsTheHelpCommand)
{
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    // g_events comes from the frame fixture and records the commands the frame and its view
    // handled.
    g_events.clear();

    sheet.PressButton(PSBTN_HELP);
    fw::MessageLoop().PumpWaitingMessages();

    // Routed as any command of the frame: the view is asked first.
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.back(), "frame help");
    EXPECT_TRUE(sheet.IsWindow());
}

TEST_F(PropertySheetTest, AnOwnerDrawnListSubclassedByThePageHasTheRowsItsObjectMeasures)
{
    // The list view measures its rows while the page is being made, before the page or the list
    // has an object; the exchange makes it measure again once the list has its object.
    TestSheet sheet;
    ASSERT_TRUE(Open(sheet));
    const HWND list = sheet.fields.GetDlgItem(IDC_SHEET_LIST);
    // Confirms that the exchange attached the page's MeasuredList object to the list control.
    ASSERT_EQ(fw::Window::FromHandle(list), &sheet.fields.list);

    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = 100;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, LPARAM(&column));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"row");
    SendMessageW(list, LVM_INSERTITEMW, 0, LPARAM(&item));
    RECT row{};
    // LVM_GETITEMRECT reads the kind of rectangle it should return from left.
    row.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, LPARAM(&row)));
    // A row exactly kRowHeight tall shows that measuring reached MeasuredList after the list had
    // its object.
    EXPECT_EQ(row.bottom - row.top, LONG(MeasuredList::kRowHeight));
}

// The window the timer callback destroys. It is null between runs, so a late tick does nothing.
TestSheet* g_watched = nullptr;

// A timer set with no window calls this through the thread's message dispatch, and that dispatch
// happens inside the modal loop too.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    // Fails the test instead of hanging it should the loop never end.
    if (g_watched)
        g_watched->DestroyWindow();
}

TEST_F(PropertySheetTest, AModalSheetDisablesTheMainFrameAndTakesItsKeysThroughOurLoop)
{
    // The keys reach the sheet only through the PreTranslateMessage chain of our loop:
    // Enter in a page's edit presses OK, Esc presses Cancel.
    const struct
    {
        UINT key;
        INT_PTR result;
        // The log entry expected to come last.
        const char* last;
    } cases[] = {{VK_RETURN, IDOK, "ok Fields"}, {VK_ESCAPE, IDCANCEL, "cancel Fields"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.last);
        g_log.clear();
        TestSheet sheet;
        sheet.fields.keyOnInit = c.key;
        g_watched = &sheet;
        // If the posted key never closes the sheet, the watchdog destroys it after 5 seconds, so
        // DoModal returns and the checks fail instead of hanging.
        const UINT_PTR timer = SetTimer(nullptr, 0, 5000, Watchdog);

        // DoModal runs the framework's loop until the Enter or Esc key posted at page init ends
        // the sheet.
        const INT_PTR result = sheet.DoModal();

        KillTimer(nullptr, timer);
        g_watched = nullptr;
        EXPECT_EQ(result, c.result);
        ASSERT_FALSE(g_log.empty());
        EXPECT_EQ(g_log.back(), c.last);
        EXPECT_EQ(sheet.fields.ownerAtInit, frame.GetHwnd());
        // The frame was disabled while the sheet ran, and the next check shows it was enabled
        // again afterwards.
        EXPECT_FALSE(sheet.fields.ownerEnabledAtInit);
        EXPECT_TRUE(IsWindowEnabled(frame));
        EXPECT_FALSE(sheet.IsWindow());
    }
}
} // namespace
