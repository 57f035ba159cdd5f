/*
 * Checks that a dialog's data exchange writes its four fields into their controls when the dialog
 * is created, and reads them back on UpdateData(true). It also checks that a refused integer stops
 * the exchange, reports through the message-box handler, and leaves focus and a full selection on
 * the bad control. ExchangeDialog binds public fields with known starting values in
 * DoDataExchange. The fixture swaps in RecordBox before creating the dialog on the frame, and
 * TearDown puts the earlier handler back. The last test checks placeholder substitution apart from
 * any dialog.
 */
#include "DataExchange.h"

#include "Dialog.h"
#include "FrameTestSupport.h"
#include "MessageBox.h"
#include "PropertySheetTestIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The texts of the message boxes asked for, in order. It is cleared in SetUp and again per case,
// so an empty vector means no box was requested.
std::vector<std::wstring> g_boxes;

// Stands in for the real box: it keeps only the text and answers IDOK, so no modal loop starts and
// the test needs no user.
int RecordBox(HWND, const std::wstring& text, const std::wstring&, UINT)
{
    g_boxes.push_back(text);
    return IDOK;
}

class ExchangeDialog : public fw::Dialog
{
public:
    ExchangeDialog() : Dialog(IDD_EXCHANGE) {}

    // Each starting value differs from what the tests type, so a changed field proves its control
    // was read. Combo index 1 selects "one" of the three items added in OnInitDialog.
    int number = 7;
    int check = 1;
    int combo = 1;
    std::wstring text = L"initial";
    // Read on every exchange, so setting it after Create affects only later UpdateData calls. When
    // set, the number is limited to 1..10.
    bool useRange = false;

protected:
    bool OnInitDialog() override
    {
        // The items go in before the base OnInitDialog runs, so the index written during
        // initialisation has an item to select.
        const HWND combo = GetDlgItem(IDC_SHEET_COMBO);
        for (const wchar_t* item : {L"zero", L"one", L"two"})
            SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(item));
        return Dialog::OnInitDialog();
    }

    // The number is exchanged first, so a refused number stops the exchange before the text is
    // read. The integer test shows this with "kept".
    void DoDataExchange(fw::DataExchange& dx) override
    {
        if (useRange)
            dx.IntRange(IDC_SHEET_NUMBER, number, 1, 10);
        else
            dx.Int(IDC_SHEET_NUMBER, number);
        dx.Check(IDC_SHEET_CHECK, check);
        dx.ComboIndex(IDC_SHEET_COMBO, combo);
        dx.Text(IDC_SHEET_TEXT, text);
    }
};

class DataExchangeTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // When the base fixture skipped for want of a display, no handler is swapped and no dialog
        // is made.
        if (IsSkipped())
            return;
        g_boxes.clear();
        // The handler is process-wide, so the old one is kept for TearDown to restore.
        previousBox = fw::SetMessageBoxHandler(RecordBox);
        ASSERT_TRUE(dialog.Create(frame));
    }

    void TearDown() override
    {
        fw::SetMessageBoxHandler(previousBox);
        dialog.DestroyWindow();
        FrameFixture::TearDown();
    }

    // Reads at most 63 characters plus the terminator, which is enough for the values used here.
    std::wstring ItemText(int id) const
    {
        wchar_t text[64] = {};
        GetDlgItemTextW(dialog, id, text, 64);
        return text;
    }

    ExchangeDialog dialog;
    fw::MessageBoxHandler previousBox = nullptr;
};

TEST_F(DataExchangeTest, InitialisingTheDialogWritesEveryFieldToItsControl)
{
    EXPECT_EQ(ItemText(IDC_SHEET_NUMBER), L"7");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SHEET_CHECK), BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SHEET_COMBO, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(ItemText(IDC_SHEET_TEXT), L"initial");
}

TEST_F(DataExchangeTest, SavingReadsEveryControlBack)
{
    SetDlgItemTextW(dialog, IDC_SHEET_NUMBER, L"-42");
    CheckDlgButton(dialog, IDC_SHEET_CHECK, BST_UNCHECKED);
    // WPARAM(-1) clears the selection, so the exchange must store CB_GETCURSEL's -1.
    SendDlgItemMessageW(dialog, IDC_SHEET_COMBO, CB_SETCURSEL, WPARAM(-1), 0);
    SetDlgItemTextW(dialog, IDC_SHEET_TEXT, L"typed text");

    EXPECT_TRUE(dialog.UpdateData(true));

    EXPECT_EQ(dialog.number, -42);
    EXPECT_EQ(dialog.check, 0);
    EXPECT_EQ(dialog.combo, -1); // no selection
    EXPECT_EQ(dialog.text, L"typed text");
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(DataExchangeTest, AnIntegerFieldAcceptsOnlyAWholeIntegerWithBlanksAround)
{
    struct Case
    {
        const wchar_t* text;
        bool accepted;
        int value;
    };
    // An optional sign and surrounding blanks are accepted. Empty, blank, trailing junk, inner
    // space, hex, a lone sign, a decimal point and one past INT_MAX are refused. INT_MIN is spelt
    // -2147483647 - 1 because 2147483648 does not fit in int.
    const Case cases[] = {
        {L"12", true, 12},
        {L"  -5 ", true, -5},
        {L"+3", true, 3},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"", false, 0},
        {L"   ", false, 0},
        {L"12a", false, 0},
        {L"1 2", false, 0},
        {L"0x10", false, 0},
        {L"-", false, 0},
        {L"2147483648", false, 0},
        {L"1.5", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "text \"" << std::string(c.text, c.text + wcslen(c.text)) << "\"");
        g_boxes.clear();
        // Sentinels are reset each pass, so a refusal can show that neither field changed.
        dialog.number = 99;
        dialog.text = L"kept";
        SetDlgItemTextW(dialog, IDC_SHEET_NUMBER, c.text);
        SetDlgItemTextW(dialog, IDC_SHEET_TEXT, L"changed");
        // Focus starts on the text control, so finding it on the number control afterwards means
        // the refusal moved it.
        SetFocus(dialog.GetDlgItem(IDC_SHEET_TEXT));

        EXPECT_EQ(dialog.UpdateData(true), c.accepted);

        if (c.accepted)
        {
            EXPECT_EQ(dialog.number, c.value);
            EXPECT_EQ(dialog.text, L"changed");
            EXPECT_TRUE(g_boxes.empty());
            continue;
        }
        EXPECT_EQ(dialog.number, 99);
        // The exchange stops at the refused field: the fields after it keep their values.
        EXPECT_EQ(dialog.text, L"kept");
        EXPECT_EQ(g_boxes, std::vector<std::wstring>{L"Enter an integer."});
        EXPECT_EQ(GetFocus(), dialog.GetDlgItem(IDC_SHEET_NUMBER));
        // Starting start at 1 makes the first check fail if EM_GETSEL writes nothing. The expected
        // selection is the whole text, 0 to its length.
        DWORD start = 1, end = 0;
        SendDlgItemMessageW(dialog, IDC_SHEET_NUMBER, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, DWORD(wcslen(c.text)));
    }
}

TEST_F(DataExchangeTest, ARangedIntegerNamesItsBoundsWhenRefused)
{
    // Set after Create, so only the exchanges below use the 1..10 range.
    dialog.useRange = true;
    const struct
    {
        const wchar_t* text;
        bool accepted;
    } cases[] = {{L"1", true}, {L"10", true}, {L"0", false}, {L"11", false}, {L"ten", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        g_boxes.clear();
        SetDlgItemTextW(dialog, IDC_SHEET_NUMBER, c.text);
        EXPECT_EQ(dialog.UpdateData(true), c.accepted);
        // Both out-of-range numbers and "ten", which is not a number, give the one message that
        // names the bounds.
        const std::vector<std::wstring> expected =
            c.accepted ? std::vector<std::wstring>{}
                       : std::vector<std::wstring>{L"Enter an integer between 1 and 10."};
        EXPECT_EQ(g_boxes, expected);
    }
}

TEST_F(DataExchangeTest, OkEndsADialogOnlyWhenItsFieldsAreAccepted)
{
    // The raw handle is copied so IsWindow can still be asked about it after the dialog is
    // destroyed.
    const HWND hwnd = dialog;
    SetDlgItemTextW(dialog, IDC_SHEET_NUMBER, L"x");
    // Send is synchronous: on return, "x" has been refused with one box and the dialog is still
    // open.
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(dialog.GetDlgItem(IDOK)));
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(g_boxes.size(), 1u);

    SetDlgItemTextW(dialog, IDC_SHEET_NUMBER, L"5");
    dialog.Send(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(dialog.GetDlgItem(IDOK)));
    // "5" is accepted, so the window is gone and the field holds 5: OK ran the exchange before
    // ending the dialog.
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(dialog.number, 5);
}

TEST(SubstituteArguments, ReplacesNumberedPlaceholdersAndLeavesTheRest)
{
    // Placeholders count from one: %2 takes the second argument.
    EXPECT_EQ(fw::SubstituteArguments(L"%2 before %1", {L"a", L"b"}), L"b before a");
    // A placeholder with no matching argument, a bare trailing % and a % before a space are all
    // left as written.
    EXPECT_EQ(fw::SubstituteArguments(L"100% and %3 and %", {L"a"}), L"100% and %3 and %");
}
} // namespace
