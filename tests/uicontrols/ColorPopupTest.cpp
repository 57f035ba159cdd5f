// The colour pop-up driven through its picker: cells by mouse and keyboard, the custom entry
// through the colour dialog's seam, the messages the picker's parent sees, and its placement.
#include "ColorPopup.h"
#include "ColorPopupCustom.h"
#include "PickerHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr UINT kId = PickerHost::kId;
constexpr COLORREF kInitial = RGB(1, 2, 3); // in no entry of the table

// Mouse messages carry client coordinates packed with x in the low word and y in the high word.
LPARAM ClientPoint(int x, int y)
{
    return MAKELPARAM(x, y);
}

// This gives the centre of a cell's rectangle. For example, left 4, right 20, top 4 and bottom 20
// give (12, 12). A failed GetCellRect is reported and leaves (0, 0).
POINT CellCentre(CColorPopup& popup, int index)
{
    RECT rect{};
    EXPECT_TRUE(popup.GetCellRect(index, rect));
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// These are the messages the picker's parent should see for an accepted choice. First comes a
// drop-down with the starting colour, then one hot message per cell crossed, then close-up and
// accepted, both carrying the result. All carry the picker's id.
std::vector<PickerMessage> Accepted(COLORREF initial, std::vector<COLORREF> hot, COLORREF result)
{
    std::vector<PickerMessage> expected{{kWmColorDropDown, initial, kId}};
    for (COLORREF color : hot)
        expected.push_back({kWmColorHot, color, kId});
    expected.push_back({kWmColorCloseUp, result, kId});
    expected.push_back({kWmColorAccepted, result, kId});
    return expected;
}

// A cancel follows the same pattern, except that close-up and cancelled carry the initial colour,
// since the choice is dropped.
std::vector<PickerMessage> Cancelled(COLORREF initial, std::vector<COLORREF> hot)
{
    std::vector<PickerMessage> expected{{kWmColorDropDown, initial, kId}};
    for (COLORREF color : hot)
        expected.push_back({kWmColorHot, color, kId});
    expected.push_back({kWmColorCloseUp, initial, kId});
    expected.push_back({kWmColorCancelled, initial, kId});
    return expected;
}

TEST(ColorPopup, AClickOnEachCornerCellAcceptsItsColour)
{
    SKIP_WITHOUT_DISPLAY();
    // The corners 0, 9, 30 and 39 of the ten-by-four grid cover both ends of each axis.
    for (int cell : {0, 9, 30, 39})
    {
        SCOPED_TRACE(cell);
        PickerHost host;
        host.picker.SetSelectedColor(kInitial);
        CColorPopup* popup = host.Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(host.picker.IsDropped());
        // While open, the pop-up holds the mouse capture, so releases outside it still reach it.
        EXPECT_EQ(GetCapture(), popup->GetHwnd());
        const POINT centre = CellCentre(*popup, cell);
        // Moving over a cell makes it hot and sends one hot message with its colour.
        SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(centre.x, centre.y));
        EXPECT_EQ(popup->GetHotCell(), cell);
        // Releasing over the hot cell accepts it. The pop-up then goes away and the picker takes
        // the colour.
        SendMessageW(*popup, WM_LBUTTONUP, 0, ClientPoint(centre.x, centre.y));

        const COLORREF color = CColorPopup::TableColor(cell);
        EXPECT_EQ(host.received, Accepted(kInitial, {color}, color));
        EXPECT_EQ(host.picker.GetSelectedColor(), color);
        EXPECT_FALSE(host.picker.IsDropped());
        EXPECT_EQ(PickerHost::Popup(), nullptr) << "the pop-up is gone";
    }
}

TEST(ColorPopup, TheTableHoldsItsFortyNamedColours)
{
    // This is a sample of the forty entries. Names are compared character for character as stored.
    const struct
    {
        int index;
        COLORREF color;
        const wchar_t* name;
    } cases[] = {{0, RGB(0, 0, 0), L"Black"},
                 {2, RGB(0, 64, 64), L"Dark Olive Green"},
                 {4, RGB(0, 0, 94), L"Dark Teal"},
                 {23, RGB(127, 127, 127), L"Grey"},
                 {35, RGB(152, 251, 152), L"Pale green "},
                 {39, RGB(255, 255, 255), L"White"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(CColorPopup::TableColor(c.index), c.color);
        EXPECT_STREQ(CColorPopup::TableName(c.index), c.name);
    }
    // One past the last index gives CLR_INVALID.
    EXPECT_EQ(CColorPopup::TableColor(40), CLR_INVALID);
}

TEST(ColorPopup, APointLeftOfOrAboveTheGridHitsNoCell)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    // Here m is the margin around the grid and c a cell's side, both as the pop-up reports them.
    const int m = popup->GetEdge();
    const int c = popup->GetCellSize();
    // Shifted by the margin these lie just left of or above cell 0, in (-c, 0).
    for (POINT point : {POINT{m - 3, m + 2}, POINT{m + 2, m - 3}, POINT{-c + 2, -c + 2},
                        POINT{10 * c + m + 1, m + 2}})
    {
        SCOPED_TRACE(testing::Message() << point.x << ", " << point.y);
        // The fourth point lies just past the right end of the first row. With nothing hot yet,
        // every point leaves kNoCell.
        SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(point.x, point.y));
        EXPECT_EQ(popup->GetHotCell(), CColorPopup::kNoCell);
    }
    // Moving off the grid keeps the last hot cell.
    const POINT centre = CellCentre(*popup, 12);
    SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(centre.x, centre.y));
    SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(-1, 3));
    EXPECT_EQ(popup->GetHotCell(), 12);
    // A release outside the pop-up cancels.
    SendMessageW(*popup, WM_LBUTTONUP, 0, ClientPoint(-20, -20));
    // The cancel carries the face colour, the picker's default, and the single hot message sent
    // for cell 12.
    EXPECT_EQ(host.received, Cancelled(GetSysColor(COLOR_BTNFACE), {CColorPopup::TableColor(12)}));
    EXPECT_EQ(host.picker.GetSelectedColor(), GetSysColor(COLOR_BTNFACE));
}

TEST(ColorPopup, AReleaseInTheMarginAcceptsTheLastHotCell)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    host.picker.SetSelectedColor(kInitial);
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    const POINT centre = CellCentre(*popup, 5);
    SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(centre.x, centre.y));
    // The point (0, 0) lies in the margin, on no cell, yet the release still accepts cell 5, the
    // last hot one.
    SendMessageW(*popup, WM_LBUTTONUP, 0, ClientPoint(0, 0));
    EXPECT_EQ(host.picker.GetSelectedColor(), CColorPopup::TableColor(5));
}

TEST(ColorPopup, ArrowKeysMoveAcrossTheGridAndThroughTheCustomEntry)
{
    SKIP_WITHOUT_DISPLAY();
    constexpr int kCustom = CColorPopup::kCustomCell;
    // Down moves ten cells forward and up ten back, while left and right step by one and wrap
    // between rows, such as 29 to 30. The custom entry sits between 39 and 0. Down from the bottom
    // row, right from 39, up from the top row or left from 0 all reach it. From it, up or left go
    // to 39, and down or right go to 0. An unhandled key such as F2 changes nothing.
    const struct
    {
        UINT key;
        int hot;
    } steps[] = {
        {VK_DOWN, kCustom}, // nothing hot
        {VK_DOWN, 0},       {VK_DOWN, 10},       {VK_DOWN, 20}, {VK_DOWN, 30},
        {VK_DOWN, kCustom}, {VK_UP, 39},         {VK_UP, 29},   {VK_LEFT, 28},
        {VK_RIGHT, 29},     {VK_RIGHT, 30},      {VK_LEFT, 29}, {VK_UP, 19},
        {VK_UP, 9},         {VK_UP, kCustom},    {VK_RIGHT, 0}, {VK_LEFT, kCustom},
        {VK_LEFT, 39},      {VK_RIGHT, kCustom}, {VK_UP, 39},   {VK_DOWN, kCustom},
        {VK_F2, kCustom},
    };
    PickerHost host;
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(testing::Message() << "step " << i);
        SendMessageW(*popup, WM_KEYDOWN, steps[i].key, 0);
        EXPECT_EQ(popup->GetHotCell(), steps[i].hot);
    }
    // From the custom entry, right gives 0 and right again gives 1. Enter then accepts cell 1 and
    // closes the pop-up.
    SendMessageW(*popup, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(*popup, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(*popup, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(host.picker.GetSelectedColor(), CColorPopup::TableColor(1));
    EXPECT_EQ(PickerHost::Popup(), nullptr);
}

TEST(ColorPopup, EnterBeforeAnyCellWasHotAcceptsTheInitialColour)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    host.picker.SetSelectedColor(RGB(255, 0, 0));
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    // The picker's red matches table cell 16, so that cell starts as the chosen one, though
    // nothing is hot yet.
    EXPECT_EQ(popup->GetInitialCell(), 16);
    SendMessageW(*popup, WM_KEYDOWN, VK_RETURN, 0);
    // Enter with nothing hot accepts the initial colour, and no hot message is sent.
    EXPECT_EQ(host.received, Accepted(RGB(255, 0, 0), {}, RGB(255, 0, 0)));
}

TEST(ColorPopup, EscapeRestoresThePickersColour)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    host.picker.SetSelectedColor(kInitial);
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    // kInitial is in no table entry, so the initial cell is the custom entry.
    EXPECT_EQ(popup->GetInitialCell(), CColorPopup::kCustomCell);
    SendMessageW(*popup, WM_KEYDOWN, VK_RIGHT, 0); // the custom entry
    SendMessageW(*popup, WM_KEYDOWN, VK_RIGHT, 0); // cell 0
    SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
    // The first key makes the custom entry hot, with the picker's colour as its hot colour. The
    // second moves to cell 0. Escape then reports both and restores kInitial.
    EXPECT_EQ(host.received, Cancelled(kInitial, {kInitial, CColorPopup::TableColor(0)}));
    EXPECT_EQ(host.picker.GetSelectedColor(), kInitial);
}

TEST(ColorPopup, AnotherProgramBecomingActiveClosesThePopupAsCancelled)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    host.picker.SetSelectedColor(kInitial);
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    // Losing activation to another program closes the pop-up as a cancel.
    SendMessageW(*popup, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(PickerHost::Popup(), nullptr);
    EXPECT_EQ(host.received, Cancelled(kInitial, {}));
    EXPECT_FALSE(host.picker.IsDropped());
    // The picker opens again.
    EXPECT_NE(host.Open(), nullptr);
    // Escape closes the reopened pop-up before the host is destroyed.
    SendMessageW(*PickerHost::Popup(), WM_KEYDOWN, VK_ESCAPE, 0);
}

// The colour dialog's seam: what it saw and what it answers.
struct CustomDialog
{
    // The fields are static because the handler is a plain function with no object to hold state.
    // Each one records what the last call saw.
    static inline int calls = 0;
    static inline HWND owner = nullptr;
    static inline bool ownerEnabled = true;
    static inline bool popupEnabled = true;
    static inline COLORREF initial = 0;
    static inline bool answer = true;
    static inline HWND destroyDuringDialog = nullptr;

    // The handler records the owner, whether the owner and the pop-up window (found by its class
    // name) were enabled during the call, and the starting colour. It may destroy a window
    // mid-call. It then always sets RGB(10, 20, 30) and answers OK or Cancel according to answer.
    static bool Handler(HWND dialogOwner, COLORREF start, COLORREF& chosen)
    {
        ++calls;
        owner = dialogOwner;
        ownerEnabled = IsWindowEnabled(dialogOwner) != FALSE;
        popupEnabled = IsWindowEnabled(FindWindowW(L"Tollgate.ColorPopup", nullptr)) != FALSE;
        initial = start;
        if (destroyDuringDialog)
            DestroyWindow(destroyDuringDialog);
        chosen = RGB(10, 20, 30);
        return answer;
    }

    // The constructor installs Handler, and the destructor puts back whichever handler was set
    // before, so other tests get it again.
    explicit CustomDialog(bool ok, HWND destroy = nullptr)
    {
        calls = 0;
        answer = ok;
        destroyDuringDialog = destroy;
        m_before = SetCustomColorHandler(&Handler);
    }
    ~CustomDialog() { SetCustomColorHandler(m_before); }

private:
    CustomColorHandler m_before;
};

TEST(ColorPopup, CustomAsksTheColourDialogWithTheSheetDisabled)
{
    SKIP_WITHOUT_DISPLAY();
    for (bool ok : {true, false})
    {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CustomDialog dialog(ok);
        PickerHost host;
        host.picker.SetSelectedColor(kInitial);
        CColorPopup* popup = host.Open();
        ASSERT_NE(popup, nullptr);
        SendMessageW(*popup, WM_KEYDOWN, VK_UP, 0); // the custom entry
        // Enter on the custom entry calls the handler instead of choosing a table colour.
        SendMessageW(*popup, WM_KEYDOWN, VK_RETURN, 0);

        EXPECT_EQ(dialog.calls, 1);
        EXPECT_EQ(dialog.owner, host.GetHwnd());
        EXPECT_FALSE(dialog.ownerEnabled) << "the picker's window is disabled meanwhile";
        EXPECT_FALSE(dialog.popupEnabled);
        EXPECT_EQ(dialog.initial, kInitial);
        EXPECT_TRUE(IsWindowEnabled(host)) << "and enabled again afterwards";
        // In both cases the custom entry's hot message comes first. OK accepts the handler's
        // colour, while Cancel keeps kInitial.
        if (ok)
            EXPECT_EQ(host.received, Accepted(kInitial, {kInitial}, RGB(10, 20, 30)));
        else
            EXPECT_EQ(host.received, Cancelled(kInitial, {kInitial}));
        EXPECT_EQ(host.picker.GetSelectedColor(), ok ? RGB(10, 20, 30) : kInitial);
        EXPECT_EQ(PickerHost::Popup(), nullptr);
    }
}

TEST(ColorPopup, ClosingTheOwnerWhileTheColourDialogRunsDeletesThePopupOnlyAfterIt)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    // The handler destroys the host window while it is still running.
    CustomDialog dialog(true, host.GetHwnd());
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    SendMessageW(*popup, WM_KEYDOWN, VK_UP, 0);
    SendMessageW(*popup, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(dialog.calls, 1);
    // After the handler returns, both the host and the pop-up are gone, and the pop-up's code has
    // survived resuming after the call.
    EXPECT_FALSE(IsWindow(host));
    EXPECT_EQ(PickerHost::Popup(), nullptr);
}

// Blocks the pop-up's window from being made.
LRESULT CALLBACK RefusePopup(int code, WPARAM wParam, LPARAM lParam)
{
    // A CBT hook sees each window before it is made, and returning 1 for HCBT_CREATEWND cancels
    // that creation.
    if (code == HCBT_CREATEWND)
    {
        const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // lpszClass may be an atom rather than a string, so IS_INTRESOURCE guards the comparison.
        if (!IS_INTRESOURCE(create->lpszClass) &&
            lstrcmpW(create->lpszClass, L"Tollgate.ColorPopup") == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(ColorPopup, APopupThatCannotBeMadeLeavesThePickerIdleAndSilent)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    // The hook is installed on this thread only, where the pop-up is created.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, RefusePopup, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    // With creation refused, Open returns null, the picker is not left dropped, and its parent
    // gets no drop-down message.
    EXPECT_EQ(host.Open(), nullptr);
    // The hook is removed before the second Open, which must succeed.
    UnhookWindowsHookEx(hook);
    EXPECT_FALSE(host.picker.IsDropped());
    EXPECT_TRUE(host.received.empty());
    EXPECT_NE(host.Open(), nullptr) << "the next click opens it";
    SendMessageW(*PickerHost::Popup(), WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(ColorPopup, ASecondClickWhileOpenOpensNoSecondPopup)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    // A second Open while dropped returns the same pop-up, and only the first one sent a drop-down
    // message.
    EXPECT_EQ(host.Open(), popup);
    EXPECT_EQ(host.received.size(), 1u);
    SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
}

TEST(ColorPopup, ShowsTheChosenCellAndStaysOnTheScreen)
{
    SKIP_WITHOUT_DISPLAY();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    {
        PickerHost host;
        // Cell 13's colour is selected so the pop-up draws that cell as the chosen one.
        host.picker.SetSelectedColor(CColorPopup::TableColor(13));
        CColorPopup* popup = host.Open();
        ASSERT_NE(popup, nullptr);
        popup->UpdateWindow();
        const RECT picker = host.picker.GetWindowRect();
        const RECT place = popup->GetWindowRect();
        // With room below, the pop-up's top-left corner sits at the picker's bottom-left.
        EXPECT_EQ(place.left, picker.left);
        EXPECT_EQ(place.top, picker.bottom);
        // The chosen cell: highlight background and a sunken edge; others the face colour.
        RECT cell{};
        popup->GetCellRect(13, cell);
        EXPECT_EQ(PixelAt(*popup, cell.left + 2, cell.top + 2), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(PixelAt(*popup, cell.left, cell.top), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(PixelAt(*popup, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2),
                  CColorPopup::TableColor(13));
        // Cell 14 is not chosen, so the same spot inside it shows the face colour.
        popup->GetCellRect(14, cell);
        EXPECT_EQ(PixelAt(*popup, cell.left + 2, cell.top + 2), GetSysColor(COLOR_BTNFACE));
        // Hot: the cell under the pointer.
        const POINT centre = CellCentre(*popup, 21);
        SendMessageW(*popup, WM_MOUSEMOVE, 0, ClientPoint(centre.x, centre.y));
        // Above the topmost test host, for the screen shot.
        SetWindowPos(*popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        popup->UpdateWindow();
        PumpMessages();
        Sleep(200);
        SaveScreenshot(*popup, L"color-popup");
        SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
    }
    {
        // A picker in the bottom-right corner: the pop-up opens above it, shifted left.
        PickerHost host({screenWidth - 120, screenHeight - 40, screenWidth, screenHeight},
                        {20, 10});
        CColorPopup* popup = host.Open();
        ASSERT_NE(popup, nullptr);
        const RECT picker = host.picker.GetWindowRect();
        const RECT place = popup->GetWindowRect();
        // Near the right and bottom edges, the pop-up is pushed left until its right edge meets
        // the screen's. It is placed with its bottom on the picker's top.
        EXPECT_EQ(place.right, screenWidth);
        EXPECT_EQ(place.bottom, picker.top);
        SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
    }
}

TEST(ColorPopup, GivesEveryColourCellATip)
{
    SKIP_WITHOUT_DISPLAY();
    PickerHost host;
    CColorPopup* popup = host.Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetToolTips(), nullptr);
    // There is one tool per colour cell, 40 in all, so the custom entry has none.
    EXPECT_EQ(SendMessageW(popup->GetToolTips(), TTM_GETTOOLCOUNT, 0, 0), 40);
    SendMessageW(*popup, WM_KEYDOWN, VK_ESCAPE, 0);
}
} // namespace
